#include "core/command_failure.h"
#include "core/ui/info_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <memory>

#include "core/folders.h"
#include "core/info_documents.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/rtf.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/rich_text.h"
#include "core/ui/translation_ui.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/shell.h"
#include "platform/text_file.h"

namespace core {
namespace {

constexpr int kZoomStep = 20;
constexpr int kZoomMin = 40;

// A button drawn as a web link.
QPushButton* MakeLink(QWidget* parent, const char* name, const std::string& caption) {
    auto* b = MakeButton(parent, name, caption);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet("QPushButton { color: blue; text-decoration: underline; border: none; text-align: left; }");
    return b;
}

QFrame* MakePanel(QWidget* parent, const char* name) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

void PrintDocument(QWidget* owner, QTextBrowser* edit) {
    QPrinter printer;
    printer.setDocName(owner->windowTitle());
    QPrintDialog dialog(&printer, owner);
    if (dialog.exec() == QDialog::Accepted) edit->document()->print(&printer);
}

// The path a document is read from: the user's saved copy when there is one, found whatever its case.
std::string ReadPath(const std::string& fileName) {
    return platform::FindPathCaseInsensitive(ReadableProgramFilePath(fileName));
}

bool LoadInto(QTextBrowser* edit, const std::string& fileName) {
    const std::string path = ReadPath(fileName);
    if (!FileExistsAt(path)) return false;
    RtfDocument doc;
    if (!LoadRtfFile(path, doc)) return false;
    RtfToTextDocument(doc, edit->document());
    edit->document()->setModified(false);
    return true;
}

void OpenLink(const QString& link) {
    QString target = link.trimmed();
    if (target.startsWith("www.", Qt::CaseInsensitive)) target = "https://" + target;
    OpenWithShell(platform::FromQt(target));
}

}  // namespace

void ScaleDocumentFonts(QTextDocument* document, double factor) {
    QFont base = document->defaultFont();
    const double baseSize = base.pointSizeF() > 0 ? base.pointSizeF() : 10.0;
    base.setPointSizeF(baseSize * factor);
    document->setDefaultFont(base);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            QTextCharFormat format = fragment.charFormat();
            const double size = format.fontPointSize() > 0 ? format.fontPointSize() : baseSize;
            format.setFontPointSize(size * factor);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
    cursor.endEditBlock();
}

QString WebAddressAt(const QString& text, int index) {
    if (index < 0 || index >= text.size() || text[index].isSpace()) return {};
    int start = index, end = index;
    while (start > 0 && !text[start - 1].isSpace()) --start;
    while (end < text.size() && !text[end].isSpace()) ++end;
    QString word = text.mid(start, end - start);
    // Punctuation that closes a sentence or a bracket is not part of the address.
    while (!word.isEmpty() && QString(".,;:)]>\"'").contains(word.back())) word.chop(1);
    while (!word.isEmpty() && QString("(<[\"'").contains(word.front())) word.remove(0, 1);
    const QString lower = word.toLower();
    if (lower.startsWith("http://") || lower.startsWith("https://") || lower.startsWith("www.")) return word;
    return {};
}

// ---- The rich-text viewer

TFormVisMan::TFormVisMan(QWidget* parent)
    : WindowDialog(parent, WindowFrame::Placed("TFormVisMan").HelpPage("utilita\\visualizzatore.html")) {
    setObjectName("TFormVisMan");
    setWindowTitle("Manuale programma");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    RichEdit1 = new QTextBrowser(this);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setOpenLinks(false);
    RichEdit1->setPlainText("Manuale Programma non trovato.");
    RichEdit1->document()->setModified(false);
    BitBtn1 = MakeButton(this, "BitBtn1", "Chiudi");
    BitBtn2 = MakeButton(this, "BitBtn2", "Stampa");
    BitBtn3 = MakeButton(this, "BitBtn3", " Word");
    Button_sav = MakeButton(this, "Button_sav", "Salva");
    Button_Ingr = MakeButton(this, "Button_Ingr", "Zoom +");
    Button_Ridc = MakeButton(this, "Button_Ridc", "Zoom -");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button_Ingr);
    buttons->addWidget(Button_Ridc);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(Button_sav);
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RichEdit1, 1);
    layout->addLayout(buttons);
    resize(800, 600);

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { PrintDocument(this, RichEdit1); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        // The rich-text manual goes to the desktop's word processor, whatever document was shown.
        reject();
        OpenWithShell(ReadPath(GetWordProcessorManualPath()));
    });
    connect(Button_sav, &QPushButton::clicked, this, [this] {
        if (SaveDocument()) accept();
    });
    connect(Button_Ingr, &QPushButton::clicked, this, [this] { ZoomBy(kZoomStep); });
    connect(Button_Ridc, &QPushButton::clicked, this, [this] { ZoomBy(-kZoomStep); });
    connect(RichEdit1, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { OpenLink(url.toString()); });
}

bool TFormVisMan::LoadDocument(const std::string& fileName) {
    m_fileName = fileName;
    m_loaded = LoadInto(RichEdit1, fileName);
    return m_loaded;
}

void TFormVisMan::Configure(bool showPrint, bool showWord, bool editable) {
    BitBtn2->setVisible(showPrint);
    BitBtn3->setVisible(showWord);
    Button_sav->setVisible(editable);
    RichEdit1->setReadOnly(!editable);
    if (editable) RichEdit1->setTextInteractionFlags(Qt::TextEditorInteraction | Qt::LinksAccessibleByMouse);
    RichEdit1->setFocus();
}

bool TFormVisMan::SaveDocument() {
    // A missing document that the user left as it was is not created holding the "not found" note.
    if (!m_loaded && !RichEdit1->document()->isModified()) return true;
    std::unique_ptr<QTextDocument> copy(RichEdit1->document()->clone());
    if (m_zoom != 100) ScaleDocumentFonts(copy.get(), 100.0 / m_zoom);
    const std::string path = WritableProgramFilePath(m_fileName);
    platform::MakeFolder(GetFolderOfPath(path));
    if (const platform::FileResult saved = SaveRtfFile(path, TextDocumentToRtf(copy.get())); !saved) {
        ReportFileFailure(saved, "Impossibile salvare il documento");
        return false;
    }
    RtfDocumentSaved = true;
    RichEdit1->document()->setModified(false);
    return true;
}

void TFormVisMan::ZoomBy(int delta) {
    if (delta < 0 && m_zoom <= kZoomMin) return;
    const int next = m_zoom + delta;
    ScaleDocumentFonts(RichEdit1->document(), static_cast<double>(next) / m_zoom);
    m_zoom = next;
}

void ShowRtfDocument(const std::string& title, const std::string& fileName, bool showPrint, bool showWord,
                     bool editable) {
    RtfDocumentSaved = false;
    TFormVisMan window(QApplication::activeWindow());
    if (!TrimBlanks(title).empty()) window.setWindowTitle(platform::ToQt(title));
    if (!window.LoadDocument(fileName)) ShowErrorSuffixed(fileName, " non trovato");
    window.Configure(showPrint, showWord, editable);
    TranslateWindowControls(&window);
    window.exec();
}

void EnlargeInfoPanelPage() {
    if (InfoPanelPage.empty()) return;
    ShowRtfDocument("Guida", InfoPanelPage, true, false, true);
}

// ---- The information window

TFormVisMes::TFormVisMes(QWidget* parent)
    : WindowDialog(parent,
                   WindowFrame::Placed("TFormVisMes").CentreWhenUnplaced().HelpPage("utilita\\informazioni.html")) {
    setObjectName("TFormVisMes");
    setWindowTitle("Informazioni");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Panel1 = MakePanel(this, "Panel1");
    Label_Titolo = MakeLabel(Panel1, "Label_Titolo");
    QFont bold = Label_Titolo->font();
    bold.setBold(true);
    Label_Titolo->setFont(bold);
    Label_Oggetto = MakeLabel(Panel1, "Label_Oggetto");
    Label_Oggetto->setWordWrap(true);
    auto* top = new QVBoxLayout(Panel1);
    top->addWidget(Label_Titolo);
    top->addWidget(Label_Oggetto);

    RichEdit1 = new QTextBrowser(this);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setOpenLinks(false);
    RichEdit1->viewport()->installEventFilter(this);

    Panel2 = MakePanel(this, "Panel2");
    Label_Info = MakeLabel(Panel2, "Label_Info", "Informazioni su:");
    Link_Aggiornamenti = MakeLink(Panel2, "Link_Aggiornamenti", "Aggiornamenti");
    BitBtn1 = MakeButton(Panel2, "BitBtn1", "Chiudi");
    BitBtn2 = MakeButton(Panel2, "BitBtn2", "Stampa");
    Button_Ingr = MakeButton(Panel2, "Button_Ingr", "Zoom +");
    Button_Ridc = MakeButton(Panel2, "Button_Ridc", "Zoom -");
    auto* bottom = new QHBoxLayout(Panel2);
    bottom->addWidget(Label_Info);
    bottom->addWidget(Link_Aggiornamenti);
    bottom->addStretch(1);
    bottom->addWidget(Button_Ingr);
    bottom->addWidget(Button_Ridc);
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addWidget(RichEdit1, 1);
    layout->addWidget(Panel2);
    resize(720, 560);

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { PrintDocument(this, RichEdit1); });
    connect(Button_Ingr, &QPushButton::clicked, this, [this] { ZoomBy(kZoomStep); });
    connect(Button_Ridc, &QPushButton::clicked, this, [this] { ZoomBy(-kZoomStep); });
    connect(Link_Aggiornamenti, &QPushButton::clicked, this, [] { OpenLink(platform::ToQt(UpdatesPageUrl)); });
    connect(RichEdit1, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { OpenLink(url.toString()); });
}

bool TFormVisMes::LoadDocument(const std::string& fileName) { return LoadInto(RichEdit1, fileName); }

void TFormVisMes::SetHeading(const std::string& heading, const std::string& subject) {
    Label_Titolo->setText(platform::ToQt(heading));
    Label_Oggetto->setText(platform::ToQt(subject));
    Panel1->setVisible(!TrimBlanks(subject).empty());
}

void TFormVisMes::ZoomBy(int delta) {
    if (delta < 0 && m_zoom <= kZoomMin) return;
    const int next = m_zoom + delta;
    ScaleDocumentFonts(RichEdit1->document(), static_cast<double>(next) / m_zoom);
    m_zoom = next;
}

bool TFormVisMes::eventFilter(QObject* watched, QEvent* event) {
    // A web address written in the text opens in the browser on a left click.
    if (watched == RichEdit1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && RichEdit1->anchorAt(mouse->position().toPoint()).isEmpty()) {
            const QTextCursor cursor = RichEdit1->cursorForPosition(mouse->position().toPoint());
            const QTextBlock block = cursor.block();
            const QString address = WebAddressAt(block.text(), cursor.position() - block.position());
            if (!address.isEmpty()) OpenLink(address);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShowInfoDocument(int kind, const std::string& missingMessage, const std::string& heading,
                      const std::string& subject) {
    const std::string path = GetInfoDocumentPath(kind);
    if (!FileExistsAt(platform::FindPathCaseInsensitive(path))) {
        ReportError(missingMessage.empty() ? path + " non trovato" : missingMessage);
        return;
    }
    TFormVisMes window(QApplication::activeWindow());
    // Titled after what it shows: the version is the about box's, not these documents' subject.
    window.setWindowTitle(platform::ToQt(GetInfoDocumentTitle(kind)));
    window.LoadDocument(path);
    window.SetHeading(heading, subject);
    window.BitBtn2->setVisible(true);
    window.RichEdit1->setFocus();
    TranslateWindowControls(&window);
    window.exec();
}

// ---- The about box

TAboutBox::TAboutBox(QWidget* parent) : WindowDialog(parent, WindowFrame().HelpPage("utilita\\informazioni.html")) {
    setObjectName("TAboutBox");
    setWindowTitle("Versione");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ProgramIcon = MakeLabel(this, "ProgramIcon");
    ProgramIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(64, 64));
    ProductName = MakeLabel(this, "ProductName");
    QFont big = ProductName->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    ProductName->setFont(big);
    Version = MakeLabel(this, "Version");
    Comments = MakeLabel(this, "Comments");
    Label_Agg = MakeLabel(this, "Label_Agg", "Per aggiornamenti visitate il sito:");
    Link_Sito = MakeLink(this, "Link_Sito", MakerHomeUrl);
    Link_Email = MakeLink(this, "Link_Email", "Richiesta informazioni");
    BitBtn_Video = MakeButton(this, "BitBtn_Video", "Video corsi");
    BitBtn_Manuale = MakeButton(this, "BitBtn_Manuale", "Visualizza Manuale");
    OKButton = MakeButton(this, "OKButton", "Chiudi");
    CheckBox1 = MakeCheck(this, "CheckBox1", "Mostra questa finestra all'avvio del programma");

    auto* texts = new QVBoxLayout;
    texts->addWidget(ProductName);
    texts->addWidget(Version);
    texts->addWidget(Comments);
    texts->addSpacing(8);
    texts->addWidget(Label_Agg);
    texts->addWidget(Link_Sito);
    texts->addWidget(Link_Email);
    auto* head = new QHBoxLayout;
    head->addWidget(ProgramIcon, 0, Qt::AlignTop);
    head->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn_Video);
    buttons->addWidget(BitBtn_Manuale);
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(CheckBox1);
    layout->addLayout(buttons);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn_Video, &QPushButton::clicked, this, [] { OpenVideoCourses(); });
    connect(BitBtn_Manuale, &QPushButton::clicked, this, [] { OpenHelpIntroduction(); });
    connect(Link_Sito, &QPushButton::clicked, this, [] { OpenLink(platform::ToQt(MakerHomeUrl)); });
    connect(Link_Email, &QPushButton::clicked, this, [] { OpenLink(platform::ToQt(BuildInfoRequestMailLink())); });
}

void TAboutBox::Fill() {
    ProductName->setText(platform::ToQt(ProgramName));
    Version->setText(platform::ToQt("Versione " + ProgramVersion));
    std::string date;
    GetProgramFileDate(date);
    Comments->setText(platform::ToQt("Aggiornata al " + date));
    Link_Sito->setText(platform::ToQt(MakerHomeUrl));
    const std::string logo = platform::FindPathCaseInsensitive(GetAboutLogoPath());
    QPixmap picture;
    if (FileExistsAt(logo) && picture.load(platform::ToQtPath(logo))) {
        ProgramIcon->setPixmap(picture.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    CheckBox1->setChecked(ShowAboutAtStart);
}

void ShowAboutBox() {
    TAboutBox window(QApplication::activeWindow());
    window.Fill();
    TranslateWindowControls(&window);
    window.exec();
    ShowAboutAtStart = window.CheckBox1->isChecked();
}

void OpenVideoCourses() { OpenLink(platform::ToQt(VideoCoursesUrl)); }

}  // namespace core
