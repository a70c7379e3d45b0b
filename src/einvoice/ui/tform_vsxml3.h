#pragma once
// The e-invoice viewer: an XML file read through a stylesheet and shown as a page (or as rich text
// when the stylesheet writes something else), with the file's text and a line inspector, its element
// tree and the stylesheet's text; on request the page is kept as a readable HTML copy beside the file.
// The rules (reading, transforming, the version of a file) live in einvoice/xml_view.h.
//
// A file it cannot read shows its refusal above the pages (Label_Errore) and its text as far as it was decoded. Each
// table of lines is drawn as one text object (xml_lines_table.h), only the rows on screen painted; the source and
// tree pages are filled when first shown. bench/einvoice_viewer_bench.cpp; tests
// ViewerTest.InvoicesOfSomeMegabytesShowAtOnce and EInvoiceWindowTest.AFileOfSomeMegabytesShowsItsTreeAndTextAtOnce.
#include <QDialog>
#include <functional>
#include <string>

#include "einvoice/xml_view.h"
#include "core/ui/window_base.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTextBrowser;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace einvoice {

class XmlLinesTables;

class TFormVsXml3 : public core::WindowDialog {
public:
    explicit TFormVsXml3(QWidget* parent = nullptr);

    QLabel* Label_Firma;   // the outcome of a signed file's check, when the file came from one
    QLabel* Label_Errore;  // why the file was not read, when it was not: then nothing else is said of it
    QTabWidget* PageControl1;
    QWidget *TabSheet_Sorgente, *TabSheet_Xml, *TabSheet_Xsl, *TabSheet_Html, *TabSheet_Rtf;
    QPlainTextEdit* Memo_Xml;
    QSpinBox* SpinEdit1;
    QLineEdit* Edit_Riga;
    QLineEdit* Edit_Ascii;
    QPushButton* Button_Ascii;
    QLabel* Label_Ascii;
    QTreeWidget* TreeView1;
    QLabel* Panel_XmlPath;
    QPlainTextEdit* Memo_Xsl;
    QLabel* Panel_XslPath;
    QTextBrowser* WebBrowser1;
    QTextEdit* RichEdit1;

    // The steps of `ShowXmlWithStylesheet` up to the showing. `sourcePath`, when given, is the file the
    // XML came from (a signed file), which the messages name.
    void Prepare(const std::string& xmlPath, const std::string& xslPath, const std::string& htmlTag, bool saveHtml,
                 const std::string& sourcePath = {});
    // Whether the last transformation gave a page, and its text.
    bool ProducedHtml() const { return m_xsl.producesHtml; }
    const std::string& ResultBytes() const { return m_result.bytes; }
    // The page as text, the rows of its tables of lines included (they are drawn, not held as text).
    QString PageText() const;
    // The tables of lines drawn into the page.
    const XmlLinesTables& LinesTables() const { return *m_linesTables; }

    // Sizes the window as it opens: the main window's size less 12 with placement mode 1, else 1050
    // wide (on a screen wider than that) and the screen's height less 45.
    void PlaceOnScreen();

private:
    bool LoadXml();
    void FillSourcePage();
    void FillTreePage();
    void FillShownPage();
    void LoadStylesheetAndTransform();
    bool TransformBehindWaitWindow();
    bool SaveHtmlCopy();
    void ShowLineOfXml();
    void ShowAsciiCodes();

    XmlLinesTables* m_linesTables;
    XmlViewFile m_xml;
    XslViewFile m_xsl;
    XmlTransformResult m_result;
    std::string m_xmlPath, m_xslPath, m_htmlTag;
    bool m_saveHtml = false;
    bool m_sourceFilled = false;
    bool m_treeFilled = false;
};

// Shows the XML file through the stylesheet in the viewer (modally when `show`), and writes the HTML
// copy beside the file when `saveHtml`. A document taken out of a signed file comes with the check of
// its signature, shown above the pages, and the signed file's path, which the messages name.
void ShowXmlWithStylesheet(const std::string& xmlPath, const std::string& xslPath, const std::string& htmlTag,
                           bool show, bool saveHtml, const std::string& signatureCheck = {},
                           const std::string& signedPath = {});
// The file through the FatturaPA stylesheet of its detected version, shown, no HTML copy.
void ShowXmlWithItsStylesheet(const std::string& path, const std::string& signatureCheck = {},
                              const std::string& signedPath = {});

// Tests work the window instead of its modal loop.
void SetVsXml3TestDriver(std::function<void(TFormVsXml3&)> driver);

}  // namespace einvoice
