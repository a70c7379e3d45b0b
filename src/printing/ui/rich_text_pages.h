#pragma once
// A rich text laid out in pages once, for one sheet: the paper and orientation of the program's printer,
// with or without half an inch of margins. The page preview shows these pages and every print of a rich
// text draws them, so the pages a user prints are the pages the preview showed: the same count, each
// starting on the same line.
//
// The preview and the text window's own "Stampa" lay the text out from the same "Anteprima.rtf", so every print of a
// rich text gives the pages its preview shows; the printer's sheet takes the preview's, so the range offered is the
// range printed.
#include <functional>
#include <memory>
#include <string>

class QPagedPaintDevice;
class QPrinter;
class QTextDocument;
class QWidget;

namespace printing {

class RichTextPages {
public:
    RichTextPages();
    ~RichTextPages();
    RichTextPages(const RichTextPages&) = delete;
    RichTextPages& operator=(const RichTextPages&) = delete;

    // The sheet the pages are laid out for (the preview draws on it).
    QPrinter& Sheet() { return *m_sheet; }
    // Half an inch of margins around the pages, or none.
    void SetMargins(bool on);
    // Lays the text out in pages for the sheet; the text itself is not kept.
    void Paginate(const QTextDocument& text);
    int PageCount() const;
    // Draws pages from..to (1-based; 0 and 0: all) on a paged device of any resolution, `copies` times.
    void Draw(QPagedPaintDevice* device, int from, int to, int copies) const;
    // The print dialog offering the pages, then the pages chosen on the program's printer, which takes the
    // sheet for this print and gets its own back afterwards. Another paper or orientation chosen in the
    // dialog lays the text out again for it first, and `relaidOut` is told. False when the dialog was
    // cancelled.
    bool Print(QWidget* parent, const QTextDocument& text, const std::function<void()>& relaidOut = {});

private:
    std::unique_ptr<QPrinter> m_sheet;
    std::unique_ptr<QTextDocument> m_pages;
};

// Prints an RTF file as the page preview lays it out (margins on), after the print dialog, with the
// given document title. False when the file cannot be read or the dialog was cancelled.
bool PrintRichTextFile(QWidget* parent, const std::string& fileName, const std::string& title);

}  // namespace printing
