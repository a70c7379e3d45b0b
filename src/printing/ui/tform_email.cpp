/*
 * The composer window for one email: recipients, subject, a body shown as rich text or plain text,
 * an attachment list with one path per line, and the way the message is handed over. ComposeEmail
 * builds the window, and Fill loads the caller's values, letting a mail text file override the
 * subject, body, Cc and Ccn. The window then runs under exec or under the test driver, and its
 * result flags go back to the caller. The body is kept twice: Memo1 holds the source exactly as
 * loaded and the editor shows it rendered. m_bodyChanged decides which of the two BodySource
 * returns when the text is written to a file. Send builds a ComposedEmail from the controls and
 * hands it to SendComposedEmail, using the radio index as the hand-over way.
 */
#include "printing/ui/tform_email.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "admin/ui/admin_entries.h"
#include "archives/archive_load.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/rtf.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/radio_group.h"
#include "core/ui/rich_text.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "documents/document_types.h"
#include "documents/type_parameters.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "printing/ui/email_composer_entry.h"

namespace printing {

namespace {

// Key passed to WindowFrame::Placed for this window's stored placement.
constexpr const char* kEmailPlacement = "FormEmail";
// Converted by core::DelphiColorToRgb in Edit before it reaches a QPalette.
constexpr int kCreamColor = 0xF0FBFF;  // $00BBGGRR

// When set, ComposeEmail passes the filled window to this driver instead of calling exec; it is
// empty by default.
EmailTestDriver g_emailDriver;

using platform::Q;
using platform::S;

// Every button of this window is made through this helper, so none of them becomes the dialog's
// default button.
QPushButton* Button(QWidget* parent, const char* name, const std::string& caption, const std::string& hint = {}) {
    QPushButton* b = core::MakeButton(parent, name, caption, hint);
    // Enter in an address or the subject must not send the message.
    b->setAutoDefault(false);
    return b;
}

// The hint becomes the tooltip; cream is true only for the Cc and Ccn edits, which then get that
// colour as their palette Base.
QLineEdit* Edit(QWidget* parent, const char* name, const std::string& hint, bool cream) {
    QLineEdit* e = core::MakeEdit(parent, name);
    e->setToolTip(Q(hint));
    if (cream) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, QColor::fromRgb(core::DelphiColorToRgb(kCreamColor)));
        e->setPalette(p);
    }
    return e;
}

}  // namespace

// Reset to false at the start of each ComposeEmail and set from HandedOver when the window closes,
// so it stays false after Skip or Annulla.
bool LastEmailHandedOver = false;

// Passing an empty driver makes ComposeEmail use exec again.
void SetEmailTestDriver(EmailTestDriver driver) { g_emailDriver = std::move(driver); }

TFormEmail::TFormEmail(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame::Placed(kEmailPlacement)
                                     .OnlyFirstShow()
                                     .StoreWhenVisible()
                                     .CentreWhenUnplaced()
                                     .HelpPage("vendite\\gestore_posta_elettronica.html")) {
    setObjectName("TFormEmail");
    setWindowTitle("Gestore di Posta Elettronica");
    auto* main = new QVBoxLayout(this);

    auto* top = new QFrame(this);
    top->setObjectName("GradientTop");
    core::SetGradientPanel(top);
    auto* recipients = new QGridLayout(top);
    const std::string bookHint = "Visualizza la Rubrica con gli indirizzi";
    Edit_A = Edit(top, "Edit_A", "Destinatario dell'email", false);
    Edit_Cc = Edit(top, "Edit_Cc", "Destinatario visibile di una copia carbone dell'email", true);
    Edit_Ccn = Edit(top, "Edit_Ccn", "Destinatario NON visibile di una copia carbone dell'email", true);
    JvXPButton5 = Button(top, "JvXPButton5", "...", bookHint);
    JvXPButton6 = Button(top, "JvXPButton6", "...", bookHint);
    JvXPButton7 = Button(top, "JvXPButton7", "...", bookHint);
    // Each entry gives the caption, edit and address-book button for one grid row; the loop puts
    // them in rows 0 to 2 and columns 0 to 2.
    const struct {
        const char* caption;
        QLineEdit* edit;
        QPushButton* book;
    } rows[] = {{"A:", Edit_A, JvXPButton5}, {"Cc:", Edit_Cc, JvXPButton6}, {"Ccn:", Edit_Ccn, JvXPButton7}};
    int row = 0;
    for (const auto& r : rows) {
        recipients->addWidget(new QLabel(r.caption, top), row, 0);
        recipients->addWidget(r.edit, row, 1);
        recipients->addWidget(r.book, row, 2);
        ++row;
    }
    main->addWidget(top);

    QGroupBox* subjectBox = core::MakeGroup(this, "GroupBox_Oggetto", " Oggetto ");
    auto* subjectRow = new QHBoxLayout(subjectBox);
    Edit_Ogg = core::MakeEdit(subjectBox, "Edit_Ogg");
    SpeedButton2 = Button(subjectBox, "SpeedButton2", "...", "Visualizza tabella degli \"Oggetti\"");
    Button_InsNf = Button(subjectBox, "Button_InsNf", "Nome allegato",
                          "Inserisce nell\x92oggetto il nome del file allegato ");
    BitBtn3_Leggi = Button(subjectBox, "BitBtn3_Leggi", "Leggi");
    subjectRow->addWidget(Edit_Ogg, 1);
    subjectRow->addWidget(SpeedButton2);
    subjectRow->addWidget(Button_InsNf);
    subjectRow->addWidget(BitBtn3_Leggi);
    main->addWidget(subjectBox);

    QGroupBox* bodyBox = core::MakeGroup(this, "GroupBox_Testo", " Testo email ");
    auto* bodyLayout = new QVBoxLayout(bodyBox);
    Editor_TestoEmail = new QTextEdit(bodyBox);
    Editor_TestoEmail->setObjectName("Editor_TestoEmail");
    Editor_TestoEmail->setFont(QFont("Arial", 8));
    // With false, Tab types a tab into the body instead of moving the focus.
    Editor_TestoEmail->setTabChangesFocus(false);
    Editor_TestoEmail->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(Editor_TestoEmail);
    PopupMenu1->setObjectName("PopupMenu1");
    connect(PopupMenu1->addAction("Taglia"), &QAction::triggered, Editor_TestoEmail, &QTextEdit::cut);
    connect(PopupMenu1->addAction("Copia"), &QAction::triggered, Editor_TestoEmail, &QTextEdit::copy);
    connect(PopupMenu1->addAction("Incolla"), &QAction::triggered, Editor_TestoEmail, &QTextEdit::paste);
    // For a scroll area the requested point is in viewport coordinates, so it is mapped from the
    // viewport to global coordinates.
    connect(Editor_TestoEmail, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Editor_TestoEmail->viewport()->mapToGlobal(at)); });
    bodyLayout->addWidget(Editor_TestoEmail, 1);
    // Any change to the document marks the body as edited; SetBodySource clears the flag after it
    // loads a body, because loading also fires this signal.
    connect(Editor_TestoEmail->document(), &QTextDocument::contentsChanged, this, [this] { m_bodyChanged = true; });
    // Hidden store of the body source as given, whether RTF or plain, so BodySource can return it
    // unchanged when nothing was edited.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->hide();
    auto* bodyButtons = new QHBoxLayout;
    Button_Inc = Button(bodyBox, "Button_Inc", "Incolla",
                        "Cancella il testo dell\x92" "email e vi incolla il contenuto degli appunti di Windows");
    Button_Modelli = Button(bodyBox, "Button_Modelli", "Modelli");
    bodyButtons->addWidget(Button_Inc);
    bodyButtons->addWidget(Button_Modelli);
    bodyButtons->addStretch(1);
    bodyLayout->addLayout(bodyButtons);
    main->addWidget(bodyBox, 1);

    GroupBox_Allegati = core::MakeGroup(this, "GroupBox_Allegati", " Allegati ");
    auto* attachRow = new QHBoxLayout(GroupBox_Allegati);
    AttachmentMemo = new QPlainTextEdit(GroupBox_Allegati);
    AttachmentMemo->setObjectName("AttachmentMemo");
    AttachmentMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    AttachmentMemo->setMaximumHeight(90);
    // The filter refreshes the attachment buttons when this memo loses focus, after the user has
    // typed or pasted paths.
    AttachmentMemo->installEventFilter(this);
    auto* attachButtons = new QVBoxLayout;
    JvXPButton2 = Button(GroupBox_Allegati, "JvXPButton2", "Anteprima", "Visualizza l'allegato");
    JvXPButton1 = Button(GroupBox_Allegati, "JvXPButton1", "Aggiungi",
                         "Consente di selezionare un allegato da aggiungere all'email");
    attachButtons->addWidget(JvXPButton2);
    attachButtons->addWidget(JvXPButton1);
    attachButtons->addStretch(1);
    attachRow->addWidget(AttachmentMemo, 1);
    attachRow->addLayout(attachButtons);
    main->addWidget(GroupBox_Allegati);

    auto* wayRow = new QHBoxLayout;
    // The item index is used directly as the hand-over mode: Fill sets it from
    // core::EmailHandOverMode, while Send and ComposeEmail read it back.
    RadioGroup1 = core::MakeRadio(this, "RadioGroup1", " Tipo invio ", {"Mail", "Shell", "Mapi"});
    RadioGroup1->SetColumns(3);
    // Unticked, the radio group is disabled: the stored way is still used but cannot be changed.
    CheckBox1 = core::MakeCheck(this, "CheckBox1", "Cambia tipo invio");
    wayRow->addWidget(RadioGroup1, 1);
    wayRow->addWidget(CheckBox1);
    main->addLayout(wayRow);

    PanelBottom = new QFrame(this);
    PanelBottom->setObjectName("PanelBottom");
    auto* buttons = new QHBoxLayout(PanelBottom);
    JvXPButton4 = Button(PanelBottom, "JvXPButton4", "Guida");
    Button_Def = Button(PanelBottom, "Button_Def", "Default");
    BitBtn4 = Button(PanelBottom, "BitBtn4", "Salva", "Consente di salvare su disco l'oggetto e il testo dell'email ");
    JvXPButton3 = Button(PanelBottom, "JvXPButton3", "Salta", "Salta l'invio di questa email e passa alla successiva");
    BitBtn1 = Button(PanelBottom, "BitBtn1", "Invia", "Richiama il gestore di email predefinito per effettuare l'invio");
    BitBtn2 = Button(PanelBottom, "BitBtn2", "Annulla");
    buttons->addWidget(JvXPButton4);
    buttons->addWidget(Button_Def);
    buttons->addWidget(BitBtn4);
    buttons->addStretch(1);
    buttons->addWidget(JvXPButton3);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    main->addWidget(PanelBottom);
    resize(640, 600);

    // The edit's current text is handed to the picker as its start, and the edit then takes
    // whatever the picker leaves in picked.
    const auto pickAddress = [](QLineEdit* edit) {
        std::string picked;
        core::PickAddressBookEntry(S(edit->text()), picked);
        edit->setText(Q(picked));
    };
    connect(JvXPButton5, &QPushButton::clicked, this, [this, pickAddress] { pickAddress(Edit_A); });
    connect(JvXPButton6, &QPushButton::clicked, this, [this, pickAddress] { pickAddress(Edit_Cc); });
    connect(JvXPButton7, &QPushButton::clicked, this, [this, pickAddress] { pickAddress(Edit_Ccn); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] {
        std::string picked;
        core::PickEmailSubject(S(Edit_Ogg->text()), picked);
        Edit_Ogg->setText(Q(picked));
    });
    connect(Button_InsNf, &QPushButton::clicked, this, &TFormEmail::AppendAttachmentName);
    connect(BitBtn3_Leggi, &QPushButton::clicked, this, &TFormEmail::ReadText);
    connect(BitBtn4, &QPushButton::clicked, this, &TFormEmail::SaveText);
    connect(Button_Def, &QPushButton::clicked, this, &TFormEmail::SaveDefaultText);
    connect(Button_Inc, &QPushButton::clicked, this, &TFormEmail::PasteBody);
    connect(Button_Modelli, &QPushButton::clicked, this, &TFormEmail::FillBodyFromLetter);
    connect(JvXPButton2, &QPushButton::clicked, this, &TFormEmail::PreviewAttachment);
    connect(JvXPButton1, &QPushButton::clicked, this, &TFormEmail::AddAttachments);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { UpdateHandOverControls(); });
    // Keeps the attachments box title in step with the chosen way.
    RadioGroup1->onChanged = [this](int) { UpdateHandOverControls(); };
    connect(JvXPButton4, &QPushButton::clicked, this,
            [] { core::ShowContextHelp("vendite\\gestore_posta_elettronica.html"); });
    connect(BitBtn1, &QPushButton::clicked, this, &TFormEmail::Send);
    connect(JvXPButton3, &QPushButton::clicked, this, &TFormEmail::Skip);
    // Annulla leaves m_result false, as Fill set it.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// The result flags are reset first. A way outside HandOverMail..HandOverMapi, such as a stored
// value past Mapi, falls back to Mail. A non-blank mail text file then overrides the subject and
// body just set, and sets Cc and Ccn from its flags. The "to" address and the attachments always
// come from the arguments. Ccn is set only from the file. Modelli is shown only when both element
// and archive are given.
void TFormEmail::Fill(const std::string& to, const std::string& cc, const std::string& subject,
                      const std::string& body, const std::string& attachments, const std::string& mailTextFile,
                      bool showSkip, archives::ELEM* element, archives::RecArchivio* archive) {
    m_result = false;
    m_handedOver = false;
    m_mailTextFile = mailTextFile;
    m_element = element;
    m_archive = archive;
    Button_Modelli->setVisible(element && archive);
    Button_Modelli->setToolTip(documents::IsSalesDocType() ? "Modelli di email parametrizzabili con i dati del Cliente"
                                                           : "Modelli di email parametrizzabili con i dati del Fornitore");
    const int way = core::EmailHandOverMode;
    RadioGroup1->SetItemIndex(way >= HandOverMail && way <= HandOverMapi ? way : HandOverMail);
    JvXPButton3->setVisible(showSkip);
    Edit_A->setText(Q(to));
    Edit_Cc->setText(Q(cc));
    Edit_Ogg->setText(Q(subject));
    SetBodySource(body);
    QStringList lines;
    for (const std::string& file : SplitAttachmentList(attachments)) lines << Q(file);
    AttachmentMemo->setPlainText(lines.join('\n'));
    if (!core::IsBlank(mailTextFile)) {
        std::string readSubject, source;
        documents::ReadMailTextFile(mailTextFile, readSubject, source);
        Edit_Ogg->setText(Q(readSubject));
        SetBodySource(source);
        Edit_Cc->setText(documents::MailCcEnabled ? Q(documents::MailCcText) : QString());
        Edit_Ccn->setText(documents::MailCcnEnabled ? Q(documents::MailCcnText) : QString());
    }
    UpdateHandOverControls();
    UpdateAttachmentButtons();
}

// RTF is recognised by core::LooksLikeRtf and parsed into the editor's document; anything else is
// shown as plain text. The flag is cleared last, because the loads above mark the body as changed.
void TFormEmail::SetBodySource(const std::string& source) {
    Memo1->setPlainText(Q(source));
    if (core::LooksLikeRtf(source)) {
        core::RtfToTextDocument(core::ParseRtf(source), Editor_TestoEmail->document());
    } else {
        Editor_TestoEmail->setPlainText(Q(source));
    }
    m_bodyChanged = false;
}

// When nothing was edited, the original source comes back unchanged; after any edit the editor is
// converted to RTF, so even a plain-text body returns as RTF.
std::string TFormEmail::BodySource() const {
    if (!m_bodyChanged) return S(Memo1->toPlainText());
    return core::WriteRtf(core::TextDocumentToRtf(Editor_TestoEmail->document()));
}

// Shell and Mapi put their name in the attachments box title; Mail and no selection leave the
// plain title.
void TFormEmail::UpdateHandOverControls() {
    RadioGroup1->setEnabled(CheckBox1->isChecked());
    const int way = RadioGroup1->ItemIndex();
    GroupBox_Allegati->setTitle(way == HandOverShell  ? " Allegati (Shell) "
                                : way == HandOverMapi ? " Allegati (Mapi) "
                                                      : " Allegati ");
}

// The text before the first newline; an empty memo gives an empty string. Only this line drives
// the buttons, the preview and the name inserted into the subject.
std::string TFormEmail::FirstAttachmentLine() const {
    const QString text = AttachmentMemo->toPlainText();
    return text.isEmpty() ? std::string() : S(text.section('\n', 0, 0));
}

// Anteprima and Nome allegato are shown only when the first line names an existing file, with the
// path looked up case-insensitively.
void TFormEmail::UpdateAttachmentButtons() {
    const std::string first = FirstAttachmentLine();
    const bool exists = !core::IsBlank(first) && platform::FileExists(platform::FindPathCaseInsensitive(first));
    JvXPButton2->setVisible(exists);
    Button_InsNf->setVisible(exists);
}

// Returns the base result, so the focus-out is still handled normally.
bool TFormEmail::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AttachmentMemo && event->type() == QEvent::FocusOut) UpdateAttachmentButtons();
    return QDialog::eventFilter(watched, event);
}

// The body sent is the editor's plain text, not BodySource. QString::split keeps empty parts, so a
// trailing newline gives an empty last entry: "a\nb\n" becomes "a", "b", "".
ComposedEmail TFormEmail::Message() const {
    ComposedEmail email;
    email.to = S(Edit_A->text());
    email.cc = S(Edit_Cc->text());
    email.ccn = S(Edit_Ccn->text());
    email.subject = S(Edit_Ogg->text());
    email.body = S(Editor_TestoEmail->toPlainText());
    const QString attachments = AttachmentMemo->toPlainText();
    if (!attachments.isEmpty()) {
        for (const QString& line : attachments.split('\n')) email.attachmentLines.push_back(S(line));
    }
    return email;
}

// m_result is true however the hand-over goes; m_handedOver alone reports whether
// SendComposedEmail succeeded. No selection (-1) is sent as Mail.
void TFormEmail::Send() {
    m_result = true;
    const int way = RadioGroup1->ItemIndex();
    m_handedOver = SendComposedEmail(Message(), way < 0 ? HandOverMail : way);
    accept();
}

// Closes with a positive result and no hand-over, so callers tell a skip from a send by
// LastEmailHandedOver.
void TFormEmail::Skip() {
    m_result = true;
    accept();
}

// The dialog opens in the folder of the first attachment, or in core::DataFolder when there is
// none. Each chosen file that exists is added on its own line; the first file is set rather than
// appended when the memo is empty.
void TFormEmail::AddAttachments() {
    const std::string first = core::TrimBlanks(FirstAttachmentLine());
    const std::string folder = first.empty() ? core::DataFolder : core::GetFolderOfPath(first);
    for (const std::string& file : core::RunOpenFilesDialog("Aggiungi allegati", folder, "All files (*.*)|*")) {
        if (!platform::FileExists(file)) continue;  // the dialog's "file must exist"
        if (AttachmentMemo->toPlainText().isEmpty()) {
            AttachmentMemo->setPlainText(Q(file));
        } else {
            AttachmentMemo->appendPlainText(Q(file));
        }
    }
    UpdateAttachmentButtons();
}

// The blank check uses the first line as typed, while the lookup uses it trimmed; a file that is
// found is opened through the shell.
void TFormEmail::PreviewAttachment() {
    const std::string first = FirstAttachmentLine();
    const std::string found = platform::FindPathCaseInsensitive(core::TrimBlanks(first));
    if (!core::IsBlank(first) && platform::FileExists(found)) core::OpenWithShell(found);
    UpdateAttachmentButtons();
}

// Appends " (name)" to the subject, where name is core::FileBaseName of the trimmed first line;
// nothing is added when that name is empty.
void TFormEmail::AppendAttachmentName() {
    const std::string name = core::FileBaseName(core::TrimBlanks(FirstAttachmentLine()));
    if (name.empty()) return;
    Edit_Ogg->setText(Edit_Ogg->text() + Q(" (" + name + ")"));
}

// Only the subject and body are replaced from the chosen .Tem file in core::SysFolder; Cc and Ccn
// keep what the window holds, unlike in Fill.
void TFormEmail::ReadText() {
    if (!core::ChooseFileToLoadOrSave("Leggere il testo da ...", "", "", core::SysFolder, "Tem", "Testo Email|*.Tem",
                                      "", "", false, false)) {
        return;
    }
    std::string subject, source;
    if (!documents::ReadMailTextFile(core::LastChosenFileName, subject, source)) {
        // What the window holds is kept: a text that cannot be read does not become the type's default.
        core::ReportError("Lettura non riuscita: " + core::LastChosenFileName);
        return;
    }
    Edit_Ogg->setText(Q(subject));
    SetBodySource(source);
}

// The body is BodySource, so a body that was not edited is written exactly as it was loaded.
bool TFormEmail::WriteText(const std::string& path) {
    // The addresses are stored with their flags off: a later opening with the file leaves Cc and Ccn empty.
    // A failure is told, naming the file and the cause.
    return documents::WriteMailTextFile(path, S(Edit_Ogg->text()), S(Edit_Cc->text()), BodySource(), false, false,
                                        S(Edit_Ccn->text()));
}

// The chosen path is left in core::LastChosenFileName, which is then passed to WriteText.
void TFormEmail::SaveText() {
    if (!core::ChooseFileToLoadOrSave("Salvare il testo su...", "", "", core::SysFolder, "Tem", "Testo Email|*.Tem", "",
                                      "", true, false)) {
        return;
    }
    WriteText(core::LastChosenFileName);
}

// The confirmation comes first; nothing is written when Fill received no mail text file, as with
// ComposeEmailWithText.
void TFormEmail::SaveDefaultText() {
    if (!core::AskYesNo("Confermi il salvataggio come \"Default\" della presente email")) return;
    if (core::IsBlank(m_mailTextFile)) return;
    WriteText(m_mailTextFile);
}

// The paste fires contentsChanged, so the pasted body counts as edited.
void TFormEmail::PasteBody() {
    Editor_TestoEmail->clear();
    Editor_TestoEmail->paste();
}

// All elements of the archive are deselected and m_element is made current and selected, so the
// letter templates work on this one element only. If the template window returns false, the body
// is left as it is; otherwise the body is replaced with the letter as plain text.
void TFormEmail::FillBodyFromLetter() {
    if (!m_element || !m_archive) return;
    archives::SetAllElementsSelected(m_archive->PE, false);
    m_archive->PElemtr = m_element;
    m_element->ValidoSel = true;
    if (!admin::ShowLetterTemplates(*m_archive)) return;
    Editor_TestoEmail->setPlainText(Q(admin::LetterPlainText()));
}

// The order is fixed: reset the flag, fill, run, then read the way and the flags. The chosen way
// is stored back into core::EmailHandOverMode even after Annulla, with no selection stored as
// Mail.
bool ComposeEmail(const std::string& to, const std::string& cc, const std::string& subject, const std::string& body,
                  const std::string& attachments, const std::string& mailTextFile, bool showSkip,
                  archives::ELEM* element, archives::RecArchivio* archive) {
    LastEmailHandedOver = false;
    TFormEmail window;
    window.Fill(to, cc, subject, body, attachments, mailTextFile, showSkip, element, archive);
    if (g_emailDriver) {
        g_emailDriver(window);
    } else {
        window.exec();
    }
    core::EmailHandOverMode = window.RadioGroup1->ItemIndex() < 0 ? HandOverMail : window.RadioGroup1->ItemIndex();
    LastEmailHandedOver = window.HandedOver();
    return window.Result();
}

// Opens the window with no subject, attachments, mail text file or skip button; with no element or
// archive given, Modelli is hidden.
bool ComposeEmailWithText(const std::string& to, const std::string& body) {
    return ComposeEmail(to, "", "", body, "", "", false, nullptr, nullptr);
}

}  // namespace printing
