/*
 * Shows a rich-text file as printed pages in a modal dialog. The file is loaded into a text editor
 * that sits on a tab whose tab bar is hidden, and a print preview widget on the other tab asks for
 * its pages, which RichTextPages lays out from the editor's document onto its own sheet. The
 * scale-mode combo and the zoom, column and row spin boxes all lead to ApplyScaleMode, which sets
 * the preview's view; RefreshControls then shows only the controls of the chosen mode. In the
 * several-pages mode LayOutPageGrid rearranges the preview's own scene after every rebuild, and
 * printing goes through the same RichTextPages object, so the printed pages are the ones shown.
 */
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

TFormAnteprimaSt3::TFormAnteprimaSt3(QWidget* parent)
    : core::WindowDialog(parent,
                         core::WindowFrame::Placed("FormAnteprimaSt3").HelpPage("utilita\\stampa_elenchi.html")) {
    setObjectName("TFormAnteprimaSt3");
    // The title ends with a dash; LoadFile adds the file name after it.
    setWindowTitle(Q("Anteprima di stampa - "));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(800, 640);
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    // Without its bar the tab widget changes page only from code: LoadFile shows the preview tab,
    // and RefreshControls hides the scale controls whenever the editor tab is current.
    PageControl1->tabBar()->hide();
    Editor = Named(new QTextEdit, "Editor");
    // The preview is built on the sheet owned by m_pages, so its pages take the size and margins
    // RichTextPages set on that sheet.
    Preview = Named(new QPrintPreviewWidget(&m_pages.Sheet()), "Preview");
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

    // Each repaint lays the editor's document out again before drawing, so a call to updatePreview
    // is enough for a margin change or a newly loaded file to reach the preview.
    connect(Preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        m_pages.Paginate(*Editor->document());
        m_pages.Draw(printer, 0, 0, 1);
    });
    // The widget rebuilds its scene and its own page grid on each change, so in the several-pages
    // mode the user's columns and rows are applied again; the page count label is refreshed in
    // every mode.
    connect(Preview, &QPrintPreviewWidget::previewChanged, this, [this] {
        if (cbScaleMode->currentIndex() == 3) LayOutPageGrid();
        RefreshControls();
    });
    connect(cbScaleMode, &QComboBox::currentIndexChanged, this, &TFormAnteprimaSt3::ApplyScaleMode);
    connect(udZoom, &QSpinBox::valueChanged, this, &TFormAnteprimaSt3::ApplyScaleMode);
    connect(udCols, &QSpinBox::valueChanged, this, &TFormAnteprimaSt3::ApplyScaleMode);
    connect(udRows, &QSpinBox::valueChanged, this, &TFormAnteprimaSt3::ApplyScaleMode);
    connect(mnuMargins, &QCheckBox::toggled, this, [this](bool on) {
        m_pages.SetMargins(on);
        Preview->updatePreview();
    });
    connect(JvXPButton1, &QPushButton::clicked, this, &TFormAnteprimaSt3::PrintPages);
    connect(JvXPButton2, &QPushButton::clicked, this, [this] { RunGridPrinterSetup(this); });
    connect(BitBtn2n, &QPushButton::clicked, this, &QDialog::reject);
    // Set after the connections so that ApplyScaleMode runs: the index moves from 0 to 1, which
    // emits currentIndexChanged, and the dialog opens fitting the page width.
    cbScaleMode->setCurrentIndex(1);
}

TFormAnteprimaSt3::~TFormAnteprimaSt3() = default;

bool TFormAnteprimaSt3::LoadFile(const std::string& fileName) {
    setWindowTitle(Q("Anteprima di stampa - " + core::GetFileNameOfPath(fileName)));
    // The result of loading is returned to the caller, but the preview tab is shown and refreshed
    // even when loading failed.
    const bool ok = core::LoadRichTextFile(Editor, fileName);
    Editor->moveCursor(QTextCursor::Start);
    // The text just read from the file does not count as an edit.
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
        // The spin box holds a percentage: 150 becomes a factor of 1.5, and the minimum of 1
        // becomes 0.01.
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
    // Only top-level items are taken as pages; their child items move with them when the pages are
    // repositioned.
    for (QGraphicsItem* item : view->scene()->items()) {
        if (!item->parentItem()) pages << item;
    }
    if (pages.isEmpty()) return;
    // Sorting by y, then by x, restores reading order, which is page order, whatever grid the
    // widget chose.
    std::sort(pages.begin(), pages.end(), [](const QGraphicsItem* a, const QGraphicsItem* b) {
        return a->pos().y() != b->pos().y() ? a->pos().y() < b->pos().y() : a->pos().x() < b->pos().x();
    });
    const int cols = udCols->value();
    const int rows = udRows->value();
    // Each page is placed in a cell the size of the first page's bounding rectangle.
    const QRectF cell = pages.first()->boundingRect();
    for (int i = 0; i < pages.size(); ++i) pages[i]->setPos((i % cols) * cell.width(), (i / cols) * cell.height());
    view->scene()->setSceneRect(view->scene()->itemsBoundingRect());
    // Worked: 3 columns and 2 rows make blocks of 6 pages; current page 8 gives index 7, block 7/6
    // = 1, first row 1*2 = 2, so the view fits rows 2 and 3, pages 7 to 12. A current page outside
    // 1..count is clamped before this.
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
    // Column and row controls belong to the several-pages mode only, and like the zoom they are
    // hidden while the editor tab is current.
    for (QWidget* w : std::initializer_list<QWidget*>{m_colsLabel, udCols, m_rowsLabel, udRows})
        w->setVisible(previewShown && mode == 3);
    cbScaleMode->setVisible(previewShown);
    LabelPagine->setText(QString("Pag. %1").arg(PageCount()));
}

int TFormAnteprimaSt3::PageCount() const { return Preview->pageCount(); }

void TFormAnteprimaSt3::PrintPages() {
    // Refreshing first makes the layout handed to printing the one now shown; the callback
    // refreshes the preview again once printing is done.
    Preview->updatePreview();
    m_pages.Print(this, *Editor->document(), [this] { Preview->updatePreview(); });
}

void TFormAnteprimaSt3::done(int result) {
    // Every way of closing, accept or reject, clears the editor and so drops the loaded document.
    Editor->clear();
    core::WindowDialog::done(result);
}

void ShowRichTextPagePreview(const std::string& fileName) {
    // Parented to the modal window in front, if any, so the preview stays above it.
    TFormAnteprimaSt3 window(QApplication::activeModalWidget());
    window.LoadFile(fileName);
    window.exec();
}

}  // namespace printing
