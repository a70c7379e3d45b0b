#pragma once
// The header window "Dati testata documento" (page 1 of the editing session) and the routines the
// session uses around it: filling and reading the header, the editability rule, the counterpart change.
//
// Parts: this file (the window), tform_mfat1_form.cpp (filling and reading it), tform_mfat1_counterpart.cpp (the
// recipient and the pickers).
#include <string>
#include <utility>
#include <vector>

#include "core/ui/window_base.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace core {
class DateEdit;
}

namespace documents {

class TFormMfat1 : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormMfat1(QWidget* parent = nullptr);

    QLabel *Label1, *Label8, *Label18, *Label5, *Label9, *Label10, *Label11, *Label22, *Label_sc;
    QLabel *Label12_Trasp, *Label14_Spese, *Label16_Bolli, *Label24_RitAc, *Label23_Contr, *Label31;
    QLabel *Label_c1, *Label_c2, *Label_c3, *Label_FatturaPA, *Label_Pag_Trasf, *Label_Fasi;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9;
    QLineEdit *Edit10, *Edit11, *Edit12, *Edit13, *Edit14, *Edit15, *Edit16, *Edit17, *Edit18, *Edit19, *Edit20;
    QLineEdit *Edit21, *Edit22, *Edit23, *Edit24, *Edit25, *Edit26, *Edit28, *Edit29, *Edit30, *Edit31;
    QLineEdit *Edit_Piva, *Edit_CF, *Edit_TpPag, *Edit_ImPag, *Edit_DtPag, *Edit32a, *Edit32b;
    core::DateEdit* DateTimePicker1;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox6, *CheckBox_Mod, *CheckBox_Fase;
    QCheckBox *CheckBox_FtPa, *CheckBox_SpPy, *CheckBox5_NcReso, *CheckBox_Iva;
    QToolButton *SpeedButton2, *SpeedButton3, *SpeedButton4;
    QPushButton *SpeedButton_CbDest, *Button_AggDest, *Button_Azz, *Button1_dm, *Button1, *JvXPButton1, *Button_ctrl;
    QGroupBox* GroupBox1;
    QPushButton* BitBtn2;  // "Testata &2"
    QPushButton* BitBtn3;  // "&Dettaglio"
    QPushButton* BitBtn4;  // "Salva"
    QPushButton* BitBtn1;  // "Annulla" / "Chiudi"
    QPushButton* BitBtn5;  // "Guida"

    void reject() override;
    // The number text the document was filled with, or the last one typed that the user confirmed: what a
    // "No" to the duplicate number's question puts back.
    std::string m_acceptedNumberText;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetAction(int delta);
    std::vector<std::pair<QLabel*, QCheckBox*>> m_labelBoxes;
};

// The window, created on first use and reused for the whole run.
TFormMfat1& HeaderWindow();
// The long-lived window deleted; the next use makes a new one.
void FreeHeaderWindow();

void ShowHeaderPage(int& page, bool header2Allowed);
void FillHeaderForm();
void ReadHeaderForm(bool full, bool warnYear);
// The header read before the lines page (not the full reading, the year warning given): true when it
// moved the document date (the year rule, or a date typed since the header was last read), so that
// the instalments take new dates.
bool ReadHeaderFormDateMoved();
void UpdateDocEditable();
void UpdateHeaderCaption();
void UpdateHeaderKindLabel();
void ApplyExtraDataVisibility();
void ApplyStatusMarks();
void ChangeRecipient(bool confirmed);
void RefreshRecipientFromArchive();
void MarkHeaderModified();
// Picks the answer of header question q (1..3) from its table; nothing when not editable.
void PickHeaderAnswer(int q);
// Lets the user choose the goods destination of the counterpart from its destinations table.
void ChooseGoodsDestinationForHeader();
// "Controlla": looks for the same document (counterpart, date and printed number) inserted before.
void CheckDuplicateDocument();
// The printed number left after typing: one another document of the year and series is printed with is asked
// about ("No", the default, puts the number back as it was).
void CheckTypedPrintedNumber();
// Town left with "Modifica dati" ticked: town, postcode, province and zone from the municipalities.
void LookUpHeaderTown();
// Double click on a charge's VAT field: a VAT code from the table of the articles' VAT field.
void PickHeaderVatCode(QLineEdit* edit);
// Double click on a charge caption: the user renames it for the whole side.
void RenameChargeLabel(QLabel* label);
// "Visualizza Anagrafica": the counterpart element in the element editor, read-only.
void ViewCounterpartElement();

}  // namespace documents
