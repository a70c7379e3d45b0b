#pragma once
// The document deletion window "Cancella Documenti": one document, a range of internal numbers or
// every document of a year of one type and series.
#include <functional>
#include <string>

#include "admin/ui/admin_dialog.h"

class QLabel;
class QPushButton;
class QSpinBox;

namespace core {
class RadioGroup;
}

namespace admin {

class TFormCancDc : public AdminDialog {
    Q_OBJECT
public:
    explicit TFormCancDc(int documentType, QWidget* parent = nullptr);

    QLabel* LabelTitolo;
    core::RadioGroup* RadioGroupSerie;
    QLabel* LabelAnno;
    QSpinBox* SpinEditAnno;
    core::RadioGroup* RadioGroupScelta;
    QSpinBox* SpinEditNumero;
    QLabel* LabelDocumento;
    QLabel* LabelDal;
    QSpinBox* SpinEditDal;
    QLabel* LabelAl;
    QSpinBox* SpinEditAl;
    QPushButton* BitBtnCancella;
    QPushButton* BitBtnAnnulla;
    QPushButton* BitBtnHelp;

    // The help page of a document type.
    static std::string HelpTopicOf(int documentType);
    // "Cancella": the deletion chosen, then the window closes.
    void RunDeletion();

private:
    void SetUpDeletionForm();
    void RefreshDocumentNumbers();
    void ShowSingleDocumentLabel();
    void UpdateDeletionRangeControls();

    int m_type;
    bool m_ready = false;
    int m_last = 1;
};

using CancDcTestDriver = std::function<int(TFormCancDc&)>;
void SetCancDcTestDriver(CancDcTestDriver driver);

}  // namespace admin
