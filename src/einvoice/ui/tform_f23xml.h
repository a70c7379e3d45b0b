#pragma once
// The signature, sending and time-stamp launcher: starts the outside tool the user configured for a
// step (a program on this computer or a web link), shows which file the step is about, and records
// the phase in the document's life cycle once the user confirms that the step was done.
#include <functional>
#include <string>

#include "core/ui/window_base.h"
#include "einvoice/launcher_settings.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextEdit;

namespace einvoice {

class TFormF23Xml : public core::WindowDialog {
public:
    explicit TFormF23Xml(int mode, QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QWidget *TabSheet_Fs2, *TabSheet_Fs3, *TabSheet_Fs5;
    QRadioButton *RadioButton_pgm2, *RadioButton_link2, *RadioButton_pgm3, *RadioButton_link3, *RadioButton_link5;
    QLineEdit *Edit_pgm2, *Edit_link2, *Edit_pgm3, *Edit_link3, *Edit_link5;
    QPushButton *BitBtn_Sel2, *BitBtn_Sel3, *Button_Ab2, *Button_Ab3, *Button_Ab5, *Button_Sav2, *Button_Sav3,
        *Button_Sav5;
    QLabel *Label_nf2, *Label_nf3, *Label_doc2, *Label_doc3;
    QLineEdit *Edit_nf2, *Edit_nf3;
    QPushButton *Button_copy2, *Button_copy3;
    QTextEdit* RichEdit1;
    QPushButton *Button_Esegui2, *Button_Esegui3, *Button_Esegui5, *Button_Arch2, *Button_Arch3, *Button_Pec,
        *Button_Arch, *BitBtn3_Cart, *Button_Help, *Button_Chiudi;
    QCheckBox* CheckBox_mod;

    // The opening steps up to the showing.
    void Prepare();
    void Refresh();
    bool SigningPhase() const { return m_signing; }
    int HighestStep() const { return m_highest; }
    bool Result() const { return m_result; }
    LauncherSettings SettingsFromBoxes() const;

private:
    void ApplySettings(const LauncherSettings& settings);
    void SetEditing(bool editing);
    void SaveSettings();
    void Sign();
    void ArchiveSigned();
    void Send();
    void MarkSent();
    std::string HelpPage() const;

    int m_mode;
    bool m_signing = false;
    int m_highest = 0;
    bool m_result = false;
    bool m_refreshing = false;
    std::string m_recordPath;
    std::string m_label;
    QButtonGroup *m_group2, *m_group3;
};

void SetF23XmlTestDriver(std::function<void(TFormF23Xml&)> driver);

}  // namespace einvoice
