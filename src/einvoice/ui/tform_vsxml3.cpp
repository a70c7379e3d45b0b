#include "einvoice/ui/tform_vsxml3.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <thread>

#include "core/command_failure.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/rtf.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/rich_text.h"
#include "core/ui/window_kit.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/einvoice_widgets.h"
#include "einvoice/ui/xml_lines_table.h"
#include "platform/cp1252.h"
#include "platform/whole_file.h"

namespace einvoice {

namespace {

std::function<void(TFormVsXml3&)> g_vsxml3Driver;

// A file's text as its reader decoded it (UTF-8, whatever the file's own encoding).
QString Utf8Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

// Output bytes in the encoding the stylesheet named.
QString DecodeResult(const std::string& bytes, const std::string& encoding) {
    if (encoding == "ISO-8859-1" || encoding == "WINDOWS-1252" || encoding == "LATIN1") return platform::ToQt(bytes);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

QWidget* FindMainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}

}  // namespace

void SetVsXml3TestDriver(std::function<void(TFormVsXml3&)> driver) { g_vsxml3Driver = std::move(driver); }

TFormVsXml3::TFormVsXml3(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().NoColours().HelpPage("vendite\\visualizza_fattura_xml.html")),
      m_linesTables(new XmlLinesTables(this)) {
    setObjectName("TFormVsXml3");
    setWindowTitle("Visualizza Documento Elettronico");
    auto* v = new QVBoxLayout(this);
    Label_Firma = core::MakeLabel(this, "Label_Firma", "");
    Label_Firma->setWordWrap(true);
    Label_Firma->hide();
    v->addWidget(Label_Firma);
    Label_Errore = core::MakeLabel(this, "Label_Errore", "");
    Label_Errore->setWordWrap(true);
    Label_Errore->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label_Errore->setStyleSheet("QLabel { color: #a01010; font-weight: bold; }");
    Label_Errore->hide();
    v->addWidget(Label_Errore);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setStyleSheet("QTabBar::tab { width: 120px; }");
    v->addWidget(PageControl1, 1);

    TabSheet_Sorgente = new QWidget;
    TabSheet_Sorgente->setObjectName("TabSheet_Sorgente");
    auto* s = new QVBoxLayout(TabSheet_Sorgente);
    Memo_Xml = new QPlainTextEdit(TabSheet_Sorgente);
    Memo_Xml->setObjectName("Memo_Xml");
    Memo_Xml->setReadOnly(true);
    Memo_Xml->setLineWrapMode(QPlainTextEdit::NoWrap);
    s->addWidget(Memo_Xml, 1);
    auto* inspector = new QHBoxLayout;
    inspector->addWidget(core::MakeLabel(TabSheet_Sorgente, "Label_Riga", "Riga"));
    SpinEdit1 = core::MakeSpin(TabSheet_Sorgente, "SpinEdit1", 1, 9999999);
    inspector->addWidget(SpinEdit1);
    Edit_Riga = core::MakeEdit(TabSheet_Sorgente, "Edit_Riga");
    Edit_Riga->setReadOnly(true);
    inspector->addWidget(Edit_Riga, 3);
    Button_Ascii = core::MakeNonDefaultButton(TabSheet_Sorgente, "Button_Ascii", "Ascii",
                             "Consente di visualizzare l\x92" "ascii del testo inserito nella casella di destra");
    inspector->addWidget(Button_Ascii);
    Edit_Ascii = core::MakeEdit(TabSheet_Sorgente, "Edit_Ascii");
    inspector->addWidget(Edit_Ascii, 1);
    Label_Ascii = core::MakeLabel(TabSheet_Sorgente, "Label_Ascii", "");
    inspector->addWidget(Label_Ascii, 1);
    s->addLayout(inspector);
    PageControl1->addTab(TabSheet_Sorgente, "XML sorgente");

    TabSheet_Xml = new QWidget;
    TabSheet_Xml->setObjectName("TabSheet_Xml");
    auto* x = new QVBoxLayout(TabSheet_Xml);
    TreeView1 = new QTreeWidget(TabSheet_Xml);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setUniformRowHeights(true);
    FillXmlTreeOnExpanding(TreeView1);
    x->addWidget(TreeView1, 1);
    Panel_XmlPath = core::MakeLabel(TabSheet_Xml, "Panel_XmlPath", "");
    Panel_XmlPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    x->addWidget(Panel_XmlPath);
    PageControl1->addTab(TabSheet_Xml, "XML");

    TabSheet_Xsl = new QWidget;
    TabSheet_Xsl->setObjectName("TabSheet_Xsl");
    auto* t = new QVBoxLayout(TabSheet_Xsl);
    Memo_Xsl = new QPlainTextEdit(TabSheet_Xsl);
    Memo_Xsl->setObjectName("Memo_Xsl");
    Memo_Xsl->setReadOnly(true);
    Memo_Xsl->setLineWrapMode(QPlainTextEdit::NoWrap);
    t->addWidget(Memo_Xsl, 1);
    Panel_XslPath = core::MakeLabel(TabSheet_Xsl, "Panel_XslPath", "");
    Panel_XslPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    t->addWidget(Panel_XslPath);
    PageControl1->addTab(TabSheet_Xsl, "XSLT Stylesheet");

    TabSheet_Html = new QWidget;
    TabSheet_Html->setObjectName("TabSheet_Html");
    auto* h = new QVBoxLayout(TabSheet_Html);
    WebBrowser1 = new QTextBrowser(TabSheet_Html);
    WebBrowser1->setObjectName("WebBrowser1");
    // The page is only read: no link is followed, nothing is fetched.
    WebBrowser1->setOpenLinks(false);
    WebBrowser1->setOpenExternalLinks(false);
    h->addWidget(WebBrowser1);
    PageControl1->addTab(TabSheet_Html, "Documento");

    TabSheet_Rtf = new QWidget;
    TabSheet_Rtf->setObjectName("TabSheet_Rtf");
    auto* r = new QVBoxLayout(TabSheet_Rtf);
    RichEdit1 = new QTextEdit(TabSheet_Rtf);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setReadOnly(true);
    r->addWidget(RichEdit1);
    PageControl1->addTab(TabSheet_Rtf, "Documento");
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet_Rtf), false);

    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { ShowLineOfXml(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { FillShownPage(); });
    connect(Button_Ascii, &QPushButton::clicked, this, [this] { ShowAsciiCodes(); });
}

void TFormVsXml3::ShowLineOfXml() {
    FillSourcePage();
    const int n = SpinEdit1->value();
    const QTextBlock block = Memo_Xml->document()->findBlockByNumber(n - 1);
    Edit_Riga->setText(block.isValid() ? block.text() : QString());
}

void TFormVsXml3::ShowAsciiCodes() {
    std::string codes;
    for (const char c : platform::FromQt(Edit_Ascii->text()))
        codes += std::to_string(int(static_cast<unsigned char>(c))) + " ";
    Label_Ascii->setText(Q(codes));
}

// The text and the tree of a large file cost more than its page: each is filled when its page is first
// shown (`FillShownPage`), or at once when there is no page to show.
bool TFormVsXml3::LoadXml() {
    Memo_Xml->clear();
    TreeView1->clear();
    m_sourceFilled = m_treeFilled = false;
    const bool loaded = LoadXmlForView(m_xmlPath, m_xml);
    if (!loaded) {
        // A refused file shows its refusal and its text as far as it could be read, nothing else: not the
        // check of the signature of the file it came from, which says nothing of what was refused.
        Label_Firma->hide();
        Label_Errore->setText(Q(m_xml.error));
        Label_Errore->show();
        PageControl1->setCurrentWidget(TabSheet_Sorgente);
        ShowLineOfXml();
        core::ReportError(m_xml.error);
    }
    return loaded;
}

void TFormVsXml3::FillSourcePage() {
    if (m_sourceFilled) return;
    m_sourceFilled = true;
    Memo_Xml->setPlainText(ShownSourceText(Utf8Text(m_xml.text)));
}

void TFormVsXml3::FillTreePage() {
    if (m_treeFilled || !m_xml.doc) return;
    m_treeFilled = true;
    // The document opened one level; the items below are made as the user opens them.
    QTreeWidgetItem* documentItem = AddXmlTreeItem(TreeView1, nullptr, ViewTreeOf(m_xml));
    documentItem->setExpanded(true);
    TreeView1->scrollToItem(documentItem, QAbstractItemView::PositionAtTop);
    TreeView1->setCurrentItem(documentItem);
}

void TFormVsXml3::FillShownPage() {
    if (PageControl1->currentWidget() == TabSheet_Sorgente) ShowLineOfXml();
    else if (PageControl1->currentWidget() == TabSheet_Xml) FillTreePage();
}

void TFormVsXml3::LoadStylesheetAndTransform() {
    const bool loaded = LoadStylesheetForView(m_xslPath, m_xsl);
    Memo_Xsl->setPlainText(ShownSourceText(Utf8Text(m_xsl.text)));
    if (loaded) PageControl1->setCurrentWidget(TabSheet_Xsl);
    else core::ReportError(m_xsl.error);
    if (!TransformBehindWaitWindow()) {
        // "Annulla" was the user's own choice: the window shows what it holds, without a page.
        if (!m_result.stopped) core::ReportError("Nella trasformazione: " + m_result.error);
        return;
    }
    if (m_result.bytes.empty()) core::ShowInfo("Nella trasformazione");
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet_Html), m_xsl.producesHtml);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet_Rtf), !m_xsl.producesHtml);
    if (m_xsl.producesHtml) {
        // A page with tables of lines shows them drawn by the viewer (only the rows on screen).
        const std::string& shown = m_result.shownBytes.empty() ? m_result.bytes : m_result.shownBytes;
        WebBrowser1->setHtml(DecodeResult(shown, m_result.encoding));
        if (!m_result.tables.empty()) m_linesTables->Install(WebBrowser1->document(), m_result.tables);
        PageControl1->setCurrentWidget(TabSheet_Html);
    } else {
        // The rich-text page (hidden for a page) shows any other output: RTF as rich text, else plain.
        RichEdit1->setCurrentFont(RichEdit1->font());
        if (core::LooksLikeRtf(m_result.bytes))
            core::RtfToTextDocument(core::ParseRtf(m_result.bytes), RichEdit1->document());
        else
            RichEdit1->setPlainText(DecodeResult(m_result.bytes, m_result.encoding));
        PageControl1->setCurrentWidget(TabSheet_Rtf);
    }
    if (m_saveHtml && SaveHtmlCopy() && m_xsl.producesHtml && m_result.pageCut && !m_result.documentCut) {
        // The page's note names the pages that hold the whole document; the copy holds it too (unless the
        // transformation itself read only the document's start: then the copy ends with the same note).
        QTextCursor end(WebBrowser1->document());
        end.movePosition(QTextCursor::End);
        QTextCharFormat format = end.charFormat();
        format.setFontWeight(QFont::Bold);
        format.setForeground(QColor(0xa0, 0x10, 0x10));
        end.insertBlock();
        end.insertText(Q("Il documento intero \xE8 anche nella copia HTML " +
                         core::MakeXmlViewHtmlPath(m_xmlPath, m_htmlTag) + "."),
                       format);
    }
}

// A large file takes its time through the stylesheet: the transformation runs on a thread of its own
// while this one keeps the windows painted behind the wait window, whose "Annulla" stops it. Nothing
// else touches the file, the stylesheet or the result meanwhile: the wait window keeps the other
// windows out of reach, and this one is not shown yet.
bool TFormVsXml3::TransformBehindWaitWindow() {
    XmlTransformStop stop;
    QEventLoop loop;
    bool transformed = false;
    core::ShowWaitWithCancel("Trasformazione del documento per la visualizzazione ...", [&stop] { stop.Stop(); });
    std::thread worker([&] {
        transformed = TransformXmlForView(m_xml, m_xsl, m_result, &stop);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    core::HideWait();
    return transformed;
}

bool TFormVsXml3::SaveHtmlCopy() {
    const std::string path = core::MakeXmlViewHtmlPath(m_xmlPath, m_htmlTag);
    const platform::FileResult saved = platform::SaveWholeFile(path, m_result.bytes, platform::Durability::OnClose);
    if (!saved) core::ReportFileFailure(saved, "Nel salvataggio della copia HTML");
    return bool(saved);
}

QString TFormVsXml3::PageText() const { return m_linesTables->PageText(WebBrowser1->document()); }

void TFormVsXml3::Prepare(const std::string& xmlPath, const std::string& xslPath, const std::string& htmlTag,
                          bool saveHtml, const std::string& sourcePath) {
    m_xml.name = sourcePath;
    m_xmlPath = xmlPath;
    m_xslPath = xslPath;
    m_htmlTag = htmlTag;
    m_saveHtml = saveHtml;
    setWindowTitle(Q("Documento Elettronico : " + core::FileBaseName(xmlPath)));
    if (!core::FileExistsAt(xmlPath)) {
        core::ReportError("File Xml non trovato (" + xmlPath + ")");
        return;
    }
    Panel_XmlPath->setText(Q(xmlPath));
    if (!core::FileExistsAt(xslPath)) {
        core::ReportError("File Xsl non trovato (" + xslPath + ")");
        return;
    }
    Panel_XslPath->setText(Q(xslPath));
    if (!LoadXml()) return;
    LoadStylesheetAndTransform();
    FillShownPage();
}

void TFormVsXml3::PlaceOnScreen() {
    QWidget* main = FindMainWindow();
    if (core::WindowPlacementMode == 1 && main) {
        resize(main->width() - 12, main->height() - 12);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->availableGeometry();
        resize(g.width() > 1050 ? 1050 : width(), g.height() - 45);
    }
    // The page is laid out once, at the size it is seen at.
    if (layout()) layout()->activate();
}

void ShowXmlWithStylesheet(const std::string& xmlPath, const std::string& xslPath, const std::string& htmlTag,
                           bool show, bool saveHtml, const std::string& signatureCheck, const std::string& signedPath) {
    TFormVsXml3 window;
    if (!signatureCheck.empty()) {
        window.Label_Firma->setText(Q(signatureCheck));
        window.Label_Firma->show();
    }
    window.Prepare(xmlPath, xslPath, htmlTag, saveHtml, signedPath);
    if (!show) return;
    window.PlaceOnScreen();
    RunWindow(window, g_vsxml3Driver);
}

void ShowXmlWithItsStylesheet(const std::string& path, const std::string& signatureCheck,
                              const std::string& signedPath) {
    ShowXmlWithStylesheet(path, StylesheetPathForVersion(DetectFatturaVersion(path)), "", true, false, signatureCheck,
                          signedPath);
}

void ShowEInvoicePreview(const std::string& xmlPath, const std::string& htmlTag, bool show, bool saveHtml) {
    // Nothing to show and no copy to write: the viewer has nothing to do.
    if (!show && !saveHtml) return;
    ShowXmlWithStylesheet(xmlPath, StylesheetPathForVersion(DetectFatturaVersion(xmlPath)), htmlTag, show, saveHtml);
}

}  // namespace einvoice
