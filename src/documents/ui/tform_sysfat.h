#pragma once
// The document type parameters window "Parametri Documento": five pages over the parameters of the
// current type and series and the type's e-mail text. The window shows a copy of the values; OK
// puts the shown ones back into the parameters and writes the files. Every parameter the window
// does not show is written back exactly as it was read.
#include <array>
#include <functional>
#include <string>

#include "core/ui/window_base.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTextBrowser;
class QTextEdit;

namespace core {
class RadioGroup;
}

namespace documents {

class TFormSysFat : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormSysFat(QWidget* parent = nullptr);

    // Parameters (and e-mail text) -> controls.
    void FillFromParameters(const std::string& mailSubject, const std::string& mailBody);
    // Controls -> parameters; false (with one "Dati numerici errati") when a number could not be read.
    bool StoreIntoParameters();
    // "OK": the parameters file of `path` (with this user's) and the e-mail text, all saved or none. A failure
    // is told once, naming the file and the cause; the program then holds the parameters the disk holds and
    // the window stays open with what was typed.
    void SetParamsPath(const std::string& path) { m_paramsPath = path; }
    bool Saved() const { return m_saved; }
    std::string MailSubject() const;
    // The body as rich-text source; the source as read when the body was not touched.
    std::string MailBodySource() const;
    bool MailCcChecked() const;
    bool MailCcnChecked() const;
    std::string MailCc() const;
    std::string MailCcn() const;

    QTabWidget* PageControl1;
    // "Dati"
    QTableWidget* StringGrid1;
    QSpinBox* SpinEdit_Pag;
    QPushButton* Button_Tabella;
    QPushButton* Button_Risposte;
    // "Inizializzare"
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QLineEdit* Edit7;
    QLineEdit* Edit10;
    QLineEdit* Edit11;
    QLineEdit* Edit12;
    QCheckBox* CheckBox_NumAlf;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox8_NcReso;
    QCheckBox* CheckBox10;
    QCheckBox* CheckBox_RaAnt;
    QComboBox* ComboBox_Suff;
    // "Stampa"
    std::array<QLineEdit*, 6> ModuleEdits{};
    std::array<QRadioButton*, 6> ModuleButtons{};
    QSpinBox* SpinEdit1;
    QPushButton* Button_Sfoglia;
    QPushButton* Button_Modifica;
    QCheckBox* CheckBox_Anteprima;
    core::RadioGroup* RadioGroup_Pdf;
    QCheckBox* CheckBox_St6;
    QCheckBox* CheckBox16;
    QCheckBox* CheckBox17;
    // "Email"
    QLineEdit* Edit_Oggetto;
    QCheckBox* CheckBox_Cc;
    QLineEdit* Edit_Cc;
    QCheckBox* CheckBox_Ccn;
    QLineEdit* Edit_Ccn;
    QTextEdit* RichEdit_Email;
    QPushButton* Button_LeggiTesto;
    QPushButton* Button_SalvaTesto;
    // "Personalizza"
    QCheckBox* CheckBox15;
    QCheckBox* CheckBox_RigDet;
    QCheckBox* CheckBox20;
    QCheckBox* CheckBox_Buchi;
    QCheckBox* CheckBox_dig;
    core::RadioGroup* RadioGroup1;
    core::RadioGroup* RadioGroup2;
    core::RadioGroup* RadioGroup9;
    // Buttons
    QPushButton* BitBtn_OK;
    QPushButton* BitBtn_Annulla;
    QPushButton* Button_Importa;
    QPushButton* Button_Ripristina;
    QPushButton* BitBtn_Help;
    // The information pane beside the pages, its switch (ShowHelpPane) and its enlarge button.
    QTextBrowser* RichEdit1;
    QCheckBox* CheckBox_VisHelp;
    QPushButton* Button_Ingrandisci;

    // The pane shows the information page of the control (or of its tab).
    void ShowInfoPageOf(const QObject* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildInfoPane(QWidget* dati, QWidget* init, QWidget* print, QWidget* mail, QWidget* custom);
    void FillQuestionGrid();
    void FillMailBody(const std::string& source);
    void UpdateVisibility();
    void ImportSeries();
    void RestoreDefaults();
    void ReadMailTextFrom();
    void SaveMailTextTo();
    int SelectedModule() const;
    // The selected module's model names the question labels; the grid shows them.
    void LoadSelectedModelLabels();
    void BrowseModel();
    void EditModel();

    void ConfirmAndSave();

    std::string m_bodySource;
    std::string m_paramsPath;
    bool m_filling = false;
    bool m_saved = false;
};

// Tests drive the modal window: the function is called instead of the user's session and returns the
// dialog result.
using SysFatTestDriver = std::function<int(TFormSysFat& window)>;
void SetSysFatTestDriver(SysFatTestDriver driver);

}  // namespace documents
