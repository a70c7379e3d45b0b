#pragma once
// The e-mail composer "Gestore di Posta Elettronica": recipients, subject, body and attachments of one
// message, handed to the workstation's mail client. Created by ComposeEmail for each message.
#include <functional>
#include <string>

#include "archives/archive_model.h"
#include "core/ui/window_base.h"
#include "printing/email_message.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

namespace core {
class RadioGroup;
}

namespace printing {

class TFormEmail : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormEmail(QWidget* parent = nullptr);

    QLineEdit* Edit_A;
    QLineEdit* Edit_Cc;
    QLineEdit* Edit_Ccn;
    QPushButton* JvXPButton5;  // address book for To
    QPushButton* JvXPButton6;  // for Cc
    QPushButton* JvXPButton7;  // for Ccn
    QLineEdit* Edit_Ogg;
    QPushButton* SpeedButton2;  // subject table
    QPushButton* Button_InsNf;
    QPushButton* BitBtn3_Leggi;
    QTextEdit* Editor_TestoEmail;
    QMenu* PopupMenu1;  // "Taglia", "Copia", "Incolla" of the body
    // Hidden: the body's rich-text source as it was read, written back unchanged while the body is.
    QPlainTextEdit* Memo1;
    QGroupBox* GroupBox_Allegati;
    QPlainTextEdit* AttachmentMemo;
    QPushButton* JvXPButton2;  // "Anteprima"
    QPushButton* JvXPButton1;  // "Aggiungi"
    core::RadioGroup* RadioGroup1;
    QCheckBox* CheckBox1;
    QFrame* PanelBottom;
    QPushButton* BitBtn1;      // "Invia"
    QPushButton* JvXPButton3;  // "Salta"
    QPushButton* Button_Def;
    QPushButton* Button_Inc;
    QPushButton* Button_Modelli;
    QPushButton* BitBtn4;      // "Salva"
    QPushButton* JvXPButton4;  // "Guida"
    QPushButton* BitBtn2;      // "Annulla"

    // Steps of the opening: the caller's values into the controls (a mail text file replaces Cc,
    // subject and body), then the state of the hand-over and attachment controls.
    void Fill(const std::string& to, const std::string& cc, const std::string& subject, const std::string& body,
              const std::string& attachments, const std::string& mailTextFile, bool showSkip,
              archives::ELEM* element, archives::RecArchivio* archive);
    void UpdateHandOverControls();
    void UpdateAttachmentButtons();

    // The message as the controls hold it.
    ComposedEmail Message() const;
    // The body as stored in a mail text file: the source as read while the body is unchanged, else the
    // body written as rich text.
    std::string BodySource() const;
    // True when closed by "Invia" or "Salta"; HandedOver when the mail client took the message.
    bool Result() const { return m_result; }
    bool HandedOver() const { return m_handedOver; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Send();
    void Skip();
    void AddAttachments();
    void PreviewAttachment();
    void AppendAttachmentName();
    void ReadText();
    void SaveText();
    void SaveDefaultText();
    void PasteBody();
    void FillBodyFromLetter();
    void SetBodySource(const std::string& source);
    bool WriteText(const std::string& path);
    std::string FirstAttachmentLine() const;

    std::string m_mailTextFile;
    archives::ELEM* m_element = nullptr;
    archives::RecArchivio* m_archive = nullptr;
    bool m_result = false;
    bool m_handedOver = false;
    bool m_bodyChanged = false;  // since the source in Memo1 was read
};

// Tests drive the window instead of its modal loop; the driver returns the dialog's result.
using EmailTestDriver = std::function<int(TFormEmail&)>;
void SetEmailTestDriver(EmailTestDriver driver);

}  // namespace printing
