#include "printing/ui/rich_text_pages.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>

#include "core/rtf.h"
#include "core/ui/rich_text.h"
#include "platform/cp1252.h"
#include "printing/ui/grid_print.h"
#include "printing/ui/printer_device.h"

namespace printing {

namespace {
constexpr double kHalfInchMm = 12.7;
// The text keeps 2 cm from the printable area's edges, as a printed rich text always did; lengths of a
// text layout are given at 96 dpi and scaled by the layout to its device.
constexpr double kTextMarginCm = 2.0;
constexpr double kLayoutReferenceDpi = 96.0;
}  // namespace

RichTextPages::RichTextPages() : m_sheet(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    // The pages are laid out for the program's printer, with at least half an inch around them.
    m_sheet->setPageLayout(ProgramPrinter().pageLayout());
    SetMargins(true);
}

RichTextPages::~RichTextPages() = default;

void RichTextPages::SetMargins(bool on) {
    const double m = on ? kHalfInchMm : 0;
    m_sheet->setPageMargins(QMarginsF(m, m, m, m), QPageLayout::Millimeter);
}

void RichTextPages::Paginate(const QTextDocument& text) {
    m_pages.reset(text.clone());
    QAbstractTextDocumentLayout* layout = m_pages->documentLayout();
    // Laid out with the sheet's font metrics, in its device units, on its printable area.
    layout->setPaintDevice(m_sheet.get());
    QTextFrameFormat frame = m_pages->rootFrame()->frameFormat();
    frame.setMargin(kTextMarginCm / 2.54 * kLayoutReferenceDpi);  // the layout scales it to the device
    m_pages->rootFrame()->setFrameFormat(frame);
    m_pages->setPageSize(QSizeF(m_sheet->width(), m_sheet->height()));
}

int RichTextPages::PageCount() const { return m_pages ? m_pages->pageCount() : 0; }

void RichTextPages::Draw(QPagedPaintDevice* device, int from, int to, int copies) const {
    if (!m_pages) return;
    QPainter painter(device);
    if (!painter.isActive()) return;
    const int count = m_pages->pageCount();
    const int first = from > 0 ? std::clamp(from, 1, count) : 1;
    const int last = to > 0 ? std::clamp(to, first, count) : count;
    // The layout's units are the sheet's pixels; another device draws them at its own resolution.
    const double scaleX = double(device->logicalDpiX()) / m_sheet->logicalDpiX();
    const double scaleY = double(device->logicalDpiY()) / m_sheet->logicalDpiY();
    const QSizeF page = m_pages->pageSize();
    bool firstSheet = true;
    for (int copy = 0; copy < std::max(copies, 1); ++copy) {
        for (int i = first; i <= last; ++i) {
            if (!firstSheet) device->newPage();
            firstSheet = false;
            painter.save();
            painter.scale(scaleX, scaleY);
            const QRectF shown(0, (i - 1) * page.height(), page.width(), page.height());
            painter.translate(0, -shown.top());
            painter.setClipRect(shown);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = shown;
            m_pages->documentLayout()->draw(&painter, context);
            painter.restore();
        }
    }
}

bool RichTextPages::Print(QWidget* parent, const QTextDocument& text, const std::function<void()>& relaidOut) {
    if (!m_pages) Paginate(text);
    QPrinter& printer = ProgramPrinter();
    // The program's printer takes the sheet for this print and gives it back for the others.
    const QPageLayout kept = printer.pageLayout();
    const bool keptFullPage = printer.fullPage();
    printer.setFullPage(m_sheet->fullPage());
    printer.setPageLayout(m_sheet->pageLayout());
    printer.setFromTo(0, 0);
    const bool accepted = RunGridPrintDialog(parent, PageCount());
    if (accepted) {
        // Another paper or orientation chosen in the dialog: the pages are laid out for it.
        const QPageLayout chosen = printer.pageLayout();
        if (!chosen.pageSize().isEquivalentTo(m_sheet->pageLayout().pageSize()) ||
            chosen.orientation() != m_sheet->pageLayout().orientation()) {
            m_sheet->setPageSize(chosen.pageSize());
            m_sheet->setPageOrientation(chosen.orientation());
            Paginate(text);
            if (relaidOut) relaidOut();
        }
        printer.setPageLayout(m_sheet->pageLayout());
        Draw(&printer, printer.fromPage(), printer.toPage(),
             printer.supportsMultipleCopies() ? 1 : printer.copyCount());
    }
    printer.setPageLayout(kept);
    printer.setFullPage(keptFullPage);
    return accepted;
}

bool PrintRichTextFile(QWidget* parent, const std::string& fileName, const std::string& title) {
    core::RtfDocument rtf;
    if (!core::LoadRtfFile(fileName, rtf)) return false;
    QTextDocument text;
    core::RtfToTextDocument(rtf, &text);
    RichTextPages pages;
    pages.Paginate(text);
    ProgramPrinter().setDocName(platform::ToQt(title));
    return pages.Print(parent, text);
}

}  // namespace printing
