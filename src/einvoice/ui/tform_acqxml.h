#pragma once
// The life-cycle window of a received e-invoice (a purchase document): phase 1 registration, phase 2
// the signed file received (and whether it holds XML), phase 3 time validation, the active year
// folder, an information pane and "Salva", "Cartella", "Guida", "Chiudi". It edits a copy of the
// current document's record (einvoice/purchase_record.h), written when the window closes after
// "Salva" or a "Si" to "Salvare le modifiche".
#include <functional>
#include <string>

#include "core/ui/window_base.h"
#include "einvoice/purchase_record.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace einvoice {

class TFormAcqXml : public core::WindowDialog {
public:
    explicit TFormAcqXml(QWidget* parent = nullptr);

    QFrame *Panel_Fs1, *Panel_Fs2, *Panel_Fs5;
    QGroupBox *GroupBox_Fs1, *GroupBox_Fs2, *GroupBox_Fs5, *GroupBox_Dir;
    QCheckBox *CheckBox_Fs1, *CheckBox_Fs2, *CheckBox_Fs5, *CheckBox_Xml;
    QLineEdit *Ed_Fs1_Progr, *Ed_Fs1_Numr, *Ed_Fs1_Data, *Ed_Fs1_RagSoc;
    QPushButton* SpeedButton_Fs1_Agg;
    QLineEdit* Ed_Fs2_File;
    QPushButton *BitBtn_Fs2_Sel, *Button_Fs2_Vis;
    QLineEdit *Ed_Fs5_File, *Ed_Fs5_Data;
    QPushButton *SpeedButton_Fs5_Data, *BitBtn_Fs5_Sel, *Button_Fs5_Vis, *BitBtn_Copy, *BitBtn_Inc;
    QLineEdit* Ed_Dir_Att;
    QTextEdit* RichEdit1;
    QPushButton *BitBtn_Salva, *BitBtn_Cartella, *BitBtn_Help, *BitBtn_Chiudi;

    void Prepare();
    bool Saved() const { return m_saved; }
    const std::string& RecordPath() const { return m_recordPath; }
    PurchaseRecord ReadRecord() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WriteRecord(const PurchaseRecord& record);
    void ArrangePanels();
    void RefreshCopyButtons();
    void ShowHelpPage(int page);
    void ChooseSigned();
    void ViewSigned();
    // A phase ticked without its file is told, and the window not saved.
    bool PhasesHaveTheirFiles() const;

    std::string m_recordPath;
    std::string m_snapshot;
    bool m_saved = false;
    bool m_placed = false;
};

void SetAcqXmlTestDriver(std::function<void(TFormAcqXml&)> driver);

}  // namespace einvoice
