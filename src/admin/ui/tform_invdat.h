#pragma once
// The support data folder window "Creazione Cartella Dati per invio in Assistenza".
#include <functional>

#include "admin/ui/admin_dialog.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

namespace admin {

struct SupportChoice;

class TFormInvDat : public AdminDialog {
    Q_OBJECT
public:
    explicit TFormInvDat(QWidget* parent = nullptr);

    QCheckBox* CheckBoxTutti;
    QWidget* GroupBoxDati;
    QCheckBox* CheckBoxClienti;
    QCheckBox* CheckBoxFatture;
    QLabel* LabelAnno;
    QSpinBox* SpinEditAnno;
    QCheckBox* CheckBoxModuli;
    QCheckBox* CheckBoxAltri;
    QPushButton* BitBtnCrea;
    QPushButton* BitBtnChiudi;

    bool CreateRequested() const { return m_create; }
    SupportChoice Choice() const;

private:
    void ApplyRule();

    bool m_create = false;
};

using InvDatTestDriver = std::function<int(TFormInvDat&)>;
void SetInvDatTestDriver(InvDatTestDriver driver);

}  // namespace admin
