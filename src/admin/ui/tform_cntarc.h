#pragma once
// The integrity check window "Controllo integrità degli Archivi", with its second page, a raw viewer
// of a document line file reached by the users with the reserved commands on.
#include <functional>

#include "admin/ui/admin_dialog.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

namespace core {
class RadioGroup;
}

namespace admin {

class TFormCntArc : public AdminDialog {
    Q_OBJECT
public:
    explicit TFormCntArc(bool fromMenu, QWidget* parent = nullptr);

    QStackedWidget* PageControl;
    QCheckBox* CheckBoxAnagrafica;
    QCheckBox* CheckBoxDocumenti;
    QLabel* LabelDal;
    QSpinBox* SpinEditDal;
    QLabel* LabelAl;
    QSpinBox* SpinEditAl;
    QLabel* LabelAvviso;
    QLabel* LabelPeriodico;
    QPushButton* BitBtnControlla;
    QPushButton* BitBtnChiudi;
    // The line-file viewer.
    QSpinBox* SpinEditAnno;
    core::RadioGroup* RadioGroupSerie;
    core::RadioGroup* RadioGroupDocumento;
    QPushButton* BitBtnLeggi;
    QPushButton* BitBtnTrova;
    QPushButton* BitBtnTrovaAncora;
    QTableWidget* StringGridRighe;

    bool CheckRequested() const { return m_check; }
    // The double-click on the warning label: the viewer page, for reserved commands only.
    void OpenLineViewer();
    // "Leggi" of the viewer page.
    void ReadLineFile();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateControls();

    bool m_check = false;
};

using CntArcTestDriver = std::function<int(TFormCntArc&)>;
void SetCntArcTestDriver(CntArcTestDriver driver);

}  // namespace admin
