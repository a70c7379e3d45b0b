#include "printing/ui/tform_anteprimast3.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QVBoxLayout>
#include <algorithm>

#include "core/paths.h"
#include "core/ui/rich_text.h"
#include "core/ui/window_kit.h"
#include "printing/ui/grid_print.h"
#include "printing/ui/printer_device.h"
#include "printing/ui/widget_factory.h"

namespace printing {

using namespace printing::ui;

namespace {
constexpr double kHalfInchMm = 12.7;
// The text keeps 2 cm from the printable area's edges, as a printed rich text always did; lengths of a
// text layout are given at 96 dpi and scaled by the layout to its device.
constexpr double kTextMarginCm = 2.0;
constexpr double kLayoutReferenceDpi = 96.0;
}

TFormAnteprimaSt3::TFormAnteprimaSt3(QWidget* parent)
    : core::WindowDialog(parent,
                         core::WindowFrame::Placed("FormAnteprimaSt3").HelpPage("utilita\\stampa_elenchi.html")),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName("TFormAnteprimaSt3");
    setWindowTitle(Q("Anteprima di stampa - "));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(800, 640);
    // The pages are laid out for the program's printer, with at least half an inch around them.
    m_printer->setPageLayout(ProgramPrinter().pageLayout());
    m_printer->setPageMargins(QMarginsF(kHalfInchMm, kHalfInchMm, kHalfInchMm, kHalfInchMm), QPageLayout::Millimeter);
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    PageControl1->tabBar()->hide();
    Editor = Named(new QTextEdit, "Editor");
    Preview = Named(new QPrintPreviewWidget(m_printer.get()), "Preview");
    PageControl1->addTab(Editor, "tabEditor");
    PageControl1->addTab(Preview, "tabPreview");

    cbScaleMode = Named(new QComboBox(this), "cbScaleMode");
    cbScaleMode->addItems({"Altezza", "Larghezza", "Zoom", Q("Pi\xF9 pagine")});
    udZoom = MakeSpin(this, "udZoom", 1, 500);
    udZoom->setValue(100);
    udCols = MakeSpin(this, "udCols", 1, 99);
    udRows = MakeSpin(this, "udRows", 1, 99);
    mnuMargins = MakeCheck(this, "mnuMargins", "Margini");
    mnuMargins->setChecked(true);
    LabelPagine = MakeLabel(this, "LabelPagine");
    JvXPButton1 = MakeNonDefaultButton(this, "JvXPButton1", "&Stampa");
    BitBtn2n = MakeNonDefaultButton(this, "BitBtn2n", "&Esci");
    JvXPButton2 = MakeNonDefaultButton(this, "JvXPButton2", "Imposta");
    JvXPButton2->hide();
    m_zoomLabel = new QLabel("Zoom", this);
    m_colsLabel = new QLabel("Colonne", this);
    m_rowsLabel = new QLabel("Righe", this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(Q("Visualizza: "), this));
    bottom->addWidget(cbScaleMode);
    bottom->addWidget(m_zoomLabel);
    bottom->addWidget(udZoom);
    bottom->addWidget(m_colsLabel);
    bottom->addWidget(udCols);
    bottom->addWidget(m_rowsLabel);
    bottom->addWidget(udRows);
    bottom->addWidget(mnuMargins);
    bottom->addWidget(LabelPagine);
    bottom->addStretch(1);
    bottom->addWidget(JvXPButton1);
    bottom->addWidget(JvXPButton2);
    bottom->addWidget(BitBtn2n);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(bottom);

    connect(Preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        Paginate();
        DrawPages(printer, 0, 0, 1);
    });
    connect(Preview, &QPrintPreviewWidget::previewChanged, this, [this] {
        if (cbScaleMode->currentIndex() == 3) LayOutPageGrid();
        RefreshControls();
    });
    connect(cbScaleMode, &QComboBox::currentIndexChanged, this, &TFormAnteprimaSt3::ApplyScaleMode);
    connect(udZoom, &QSpinBox::valueChanged, this, &TFormAnteprimaSt3::ApplyScaleMode);
    connect(udCols, &QSpinBox::valueChanged, this, &TFormAnteprimaSt3::ApplyScaleMode);
    connect(udRows, &QSpinBox::valueChanged, this, &TFormAnteprimaSt3::ApplyScaleMode);
    connect(mnuMargins, &QCheckBox::toggled, this, [this](bool on) {
        const double m = on ? kHalfInchMm : 0;
        m_printer->setPageMargins(QMarginsF(m, m, m, m), QPageLayout::Millimeter);
        Preview->updatePreview();
    });
    connect(JvXPButton1, &QPushButton::clicked, this, &TFormAnteprimaSt3::PrintPages);
    connect(JvXPButton2, &QPushButton::clicked, this, [this] { RunGridPrinterSetup(this); });
    connect(BitBtn2n, &QPushButton::clicked, this, &QDialog::reject);
    cbScaleMode->setCurrentIndex(1);
}

TFormAnteprimaSt3::~TFormAnteprimaSt3() = default;

bool TFormAnteprimaSt3::LoadFile(const std::string& fileName) {
    setWindowTitle(Q("Anteprima di stampa - " + core::GetFileNameOfPath(fileName)));
    const bool ok = core::LoadRichTextFile(Editor, fileName);
    Editor->moveCursor(QTextCursor::Start);
    Editor->document()->setModified(false);
    PageControl1->setCurrentWidget(Preview);
    Preview->updatePreview();
    return ok;
}

void TFormAnteprimaSt3::ApplyScaleMode() {
    switch (cbScaleMode->currentIndex()) {
    case 0:
        Preview->setViewMode(QPrintPreviewWidget::SinglePageView);
        Preview->fitInView();
        break;
    case 1:
        Preview->setViewMode(QPrintPreviewWidget::SinglePageView);
        Preview->fitToWidth();
        break;
    case 2:
        Preview->setViewMode(QPrintPreviewWidget::SinglePageView);
        Preview->setZoomFactor(udZoom->value() / 100.0);
        break;
    default:
        Preview->setViewMode(QPrintPreviewWidget::AllPagesView);
        LayOutPageGrid();
        break;
    }
    RefreshControls();
}

void TFormAnteprimaSt3::LayOutPageGrid() {
    // The preview widget chooses its own grid for all pages: its pages are moved into the columns the
    // user gave, and the view shows the rows asked for, from the block that holds the current page.
    auto* view = Preview->findChild<QGraphicsView*>();
    if (!view || !view->scene()) return;
    QList<QGraphicsItem*> pages;
    for (QGraphicsItem* item : view->scene()->items()) {
        if (!item->parentItem()) pages << item;
    }
    if (pages.isEmpty()) return;
    std::sort(pages.begin(), pages.end(), [](const QGraphicsItem* a, const QGraphicsItem* b) {
        return a->pos().y() != b->pos().y() ? a->pos().y() < b->pos().y() : a->pos().x() < b->pos().x();
    });
    const int cols = udCols->value();
    const int rows = udRows->value();
    const QRectF cell = pages.first()->boundingRect();
    for (int i = 0; i < pages.size(); ++i) pages[i]->setPos((i % cols) * cell.width(), (i / cols) * cell.height());
    view->scene()->setSceneRect(view->scene()->itemsBoundingRect());
    const int current = std::clamp(Preview->currentPage(), 1, int(pages.size())) - 1;
    const int firstRow = current / (cols * rows) * rows;
    view->fitInView(QRectF(0, firstRow * cell.height(), cols * cell.width(), rows * cell.height()),
                    Qt::KeepAspectRatio);
}

void TFormAnteprimaSt3::RefreshControls() {
    const int mode = cbScaleMode->currentIndex();
    const bool previewShown = PageControl1->currentWidget() == Preview;
    m_zoomLabel->setVisible(previewShown && mode == 2);
    udZoom->setVisible(previewShown && mode == 2);
    for (QWidget* w : std::initializer_list<QWidget*>{m_colsLabel, udCols, m_rowsLabel, udRows})
        w->setVisible(previewShown && mode == 3);
    cbScaleMode->setVisible(previewShown);
    LabelPagine->setText(QString("Pag. %1").arg(PageCount()));
}

int TFormAnteprimaSt3::PageCount() const { return Preview->pageCount(); }

void TFormAnteprimaSt3::Paginate() {
    m_pages.reset(Editor->document()->clone());
    QAbstractTextDocumentLayout* layout = m_pages->documentLayout();
    // Laid out with the preview printer's font metrics, in its device units, on its printable area.
    layout->setPaintDevice(m_printer.get());
    QTextFrameFormat frame = m_pages->rootFrame()->frameFormat();
    frame.setMargin(kTextMarginCm / 2.54 * kLayoutReferenceDpi);  // the layout scales it to the device
    m_pages->rootFrame()->setFrameFormat(frame);
    m_pages->setPageSize(QSizeF(m_printer->width(), m_printer->height()));
}

void TFormAnteprimaSt3::DrawPages(QPagedPaintDevice* device, int from, int to, int copies) {
    if (!m_pages) Paginate();
    QPainter painter(device);
    if (!painter.isActive()) return;
    const int count = m_pages->pageCount();
    const int first = from > 0 ? std::clamp(from, 1, count) : 1;
    const int last = to > 0 ? std::clamp(to, first, count) : count;
    // The layout's units are the preview printer's pixels; another device draws them at its own resolution.
    const double scaleX = double(device->logicalDpiX()) / m_printer->logicalDpiX();
    const double scaleY = double(device->logicalDpiY()) / m_printer->logicalDpiY();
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

void TFormAnteprimaSt3::PrintPages() {
    Preview->updatePreview();
    QPrinter& printer = ProgramPrinter();
    // The program's printer takes the preview's sheet for this print and gives it back for the others.
    const QPageLayout kept = printer.pageLayout();
    const bool keptFullPage = printer.fullPage();
    printer.setFullPage(m_printer->fullPage());
    printer.setPageLayout(m_printer->pageLayout());
    printer.setFromTo(0, 0);
    if (RunGridPrintDialog(this, PageCount())) {
        // Another paper or orientation chosen in the dialog: the preview shows the pages that are printed.
        const QPageLayout chosen = printer.pageLayout();
        if (!chosen.pageSize().isEquivalentTo(m_printer->pageLayout().pageSize()) ||
            chosen.orientation() != m_printer->pageLayout().orientation()) {
            m_printer->setPageSize(chosen.pageSize());
            m_printer->setPageOrientation(chosen.orientation());
            Preview->updatePreview();
        }
        printer.setPageLayout(m_printer->pageLayout());
        DrawPages(&printer, printer.fromPage(), printer.toPage(),
                  printer.supportsMultipleCopies() ? 1 : printer.copyCount());
    }
    printer.setPageLayout(kept);
    printer.setFullPage(keptFullPage);
}

void TFormAnteprimaSt3::done(int result) {
    Editor->clear();
    core::WindowDialog::done(result);
}

void ShowRichTextPagePreview(const std::string& fileName) {
    TFormAnteprimaSt3 window(QApplication::activeModalWidget());
    window.LoadFile(fileName);
    window.exec();
}

}  // namespace printing
