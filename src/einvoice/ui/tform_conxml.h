#pragma once
// The life-cycle window of an issued e-invoice: one panel per phase (emission, signature,
// transmission, notifications, time validation) with its box, dates, files and view buttons, the
// notification table, the active year folder, an information pane and "Salva", "Cartella", "Guida",
// "Chiudi". It edits a copy of the current document's record (einvoice/lifecycle_record.h); the
// record is written when the window closes after "Salva" or a "Si" to "Salvare le modifiche".
#include <functional>
#include <string>

#include "core/ui/window_base.h"
#include "einvoice/lifecycle_record.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;

namespace einvoice {

class TFormConXml : public core::WindowDialog {
public:
    explicit TFormConXml(QWidget* parent = nullptr);

    QFrame *Panel_Fs1, *Panel_Fs2, *Panel_Fs3, *Panel_Fs4, *Panel_Fs5;
    QGroupBox *GroupBox_Fs1, *GroupBox_Fs2, *GroupBox_Fs3, *GroupBox_Fs4, *GroupBox_Fs5, *GroupBox_Dir;
    QCheckBox *CheckBox_Fs1, *CheckBox_Fs2, *CheckBox_Fs3, *CheckBox_Fs4, *CheckBox_Fs5;
    QLineEdit *Ed_Fs1_Numr, *Ed_Fs1_Data, *Ed_Fs1_File;
    QPushButton *SpeedButton_Fs1_Agg, *BitBtn_Fs1_Sel, *Button_Fs1_Vis;
    QLineEdit *Ed_Fs2_File, *Ed_Fs2_Data;
    QPushButton *SpeedButton_Fs2_Data, *SpeedButton_Fs2_Doc, *BitBtn_Fs2_Sel, *Button_Fs2_Vis;
    QLineEdit* Ed_Fs3_DataTra;
    QPushButton *SpeedButton_Fs3_Data, *SpeedButton_Fs3_Doc;
    QComboBox* Cb_Fs3_CanTra;
    QLineEdit *Ed_Fs4_Numr, *Ed_Fs4_DataNot, *Ed_Fs4_FileNot, *Ed_Fs4_Annot;
    QComboBox* Cb_Fs4_EsitoNot;
    QLabel* Label_Fs4_FileNot;
    QPushButton *SpeedButton_Fs4_Data, *BitBtn_Fs4_Sel, *Button_Fs4_Vis, *Button_Fs4_Add, *Button_Fs4_Canc,
        *Button_Fs4_Adatta;
    QTableWidget* StringGrid_Fs4;
    QLineEdit *Ed_Fs5_File, *Ed_Fs5_Data;
    QPushButton *SpeedButton_Fs5_Data, *BitBtn_Fs5_Sel, *Button_Fs5_Vis, *BitBtn_Copy, *BitBtn_Inc;
    QLineEdit* Ed_Dir_Att;
    QTextEdit* RichEdit1;
    QPushButton *BitBtn_Salva, *BitBtn_Cartella, *BitBtn_Help, *BitBtn_Chiudi;

    // The opening: the record of the current document loaded into the controls.
    void Prepare();
    bool Saved() const { return m_saved; }
    const std::string& RecordPath() const { return m_recordPath; }
    // The controls' values as a record.
    LifecycleRecord ReadRecord() const;
    int CurrentNotificationRow() const { return m_row; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WriteRecord(const LifecycleRecord& record);
    void ArrangePanels();
    void RefreshCopyButtons();
    void ShowNotificationRow(int row);
    void StoreNotificationRow();
    void RefreshFileLabel();
    void FitNotificationColumns();
    void PickDate(QLineEdit* edit);
    void ShowHelpPage(int page);
    void ChooseEmission();
    void ChooseSigned();
    void ChooseNotification();
    void ChooseTimeValidation();
    void PickNotes();
    // A phase ticked without its file is told, and the window not saved.
    bool PhasesHaveTheirFiles() const;

    std::string m_recordPath;
    std::string m_snapshot;
    bool m_saved = false;
    bool m_loading = false;
    bool m_placed = false;
    int m_row = 1;
};

void SetConXmlTestDriver(std::function<void(TFormConXml&)> driver);

}  // namespace einvoice
