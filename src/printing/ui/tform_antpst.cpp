/*
 * Shows the page image last rendered for preview and reports what the user did with it through
 * namespace globals: ShowPrintPreview sets them, the window's handlers change them and the caller
 * reads them after the modal run ends. The scales, spaces and margin given to ShowPrintPreview are
 * kept in file-level variables; a mouse release on the image turns the clicked pixel into model
 * coordinates with them. A double click or "Modifica Modulo" records the edit request and accepts
 * the dialog. The context menu also copies the bitmap to the clipboard or saves it at a chosen bit
 * depth.
 */
#include "printing/ui/tform_antpst.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/command_failure.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/ui/window_kit.h"
#include "printing/bitmap_file.h"
#include "printing/model_editing.h"
#include "printing/render_state.h"
#include "printing/ui/widget_factory.h"

namespace printing {

using namespace printing::ui;

bool PreviewEditRequested = false;
int PreviewPointX = 0;
int PreviewPointY = 0;
std::string PreviewImageFileName;

namespace {

// Empty unless SetPreviewTestDriver stored one; RunModal receives it for each window shown.
PreviewTestDriver g_antpstDriver;
// These keep the values of the last ShowPrintPreview call until the next call or
// ResetPreviewState.
double g_scaleX = 1, g_scaleY = 1, g_leftSpace = 0, g_topSpace = 0, g_margin = 0;

// Shows the wait cursor for the lifetime of the object; the destructor restores the cursor on
// every exit from the scope, exceptions included.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void ResetPreviewState() {
    PreviewEditRequested = false;
    PreviewPointX = PreviewPointY = 0;
    PreviewImageFileName.clear();
    g_scaleX = g_scaleY = 1;
    g_leftSpace = g_topSpace = g_margin = 0;
}

void SetPreviewTestDriver(PreviewTestDriver driver) { g_antpstDriver = std::move(driver); }

TFormAntpSt::TFormAntpSt(bool showEdit, QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame::Placed("TFormAntpSt")
                                     .NoColours()
                                     .StoreWhenVisible()
                                     .HelpPage("utilita\\parametri_modulo_schema.html")),
      m_showEdit(showEdit) {
    setObjectName("TFormAntpSt");
    setWindowTitle("Anteprima di Stampa");
    ScrollBox1 = Named(new QScrollArea(this), "ScrollBox1");
    Image1 = MakeLabel(ScrollBox1, "Image1");
    Image1->setPixmap(QPixmap::fromImage(PageBitmap));
    Image1->resize(PageBitmap.size());
    Image1->setContextMenuPolicy(Qt::DefaultContextMenu);
    // The filter on the label lets the dialog handle releases, double clicks and the context menu
    // over the image itself rather than over the scroll area around it.
    Image1->installEventFilter(this);
    ScrollBox1->setWidget(Image1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox1);

    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    auto add = [this](const char* name, const char* caption, std::function<void()> f) {
        QAction* a = PopupMenu1->addAction(Q(caption));
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [f] { f(); });
        return a;
    };
    ModificaModulo1 = add("ModificaModulo1", "Modifica Modulo", [this] {
        PreviewEditRequested = true;
        accept();
    });
    CoordinatePunto1 = add("CoordinatePunto1", "Coordinate punto", [] {
        core::ShowInfo("Le coordinate del punto sono: x = " + std::to_string(PreviewPointX) +
                       "     y = " + std::to_string(PreviewPointY));
    });
    CopiaAppunti1 = add("CopiaAppunti1", "Copia in appunti", [] {
        BusyCursor busy;
        QApplication::clipboard()->setImage(PageBitmap);
    });
    SalvaMonocromatica1 = add("SalvaMonocromatica1", "Salva immagine monocromatica", [this] { SavePreviewImage(1); });
    PopupMenu1->addSeparator();
    Salva8bit1 = add("Salva8bit1", "Salva immagine a colori (8 bit)", [this] { SavePreviewImage(8); });
    Salva16bit1 = add("Salva16bit1", "Salva immagine a colori (16 bit)", [this] { SavePreviewImage(16); });
    Salva32bit1 = add("Salva32bit1", "Salva immagine a colori (32 bit)", [this] { SavePreviewImage(32); });
    // A hidden action also disables the double click, because DoubleClicked checks the same
    // visibility.
    ModificaModulo1->setVisible(showEdit);
}

void TFormAntpSt::ReleasedAt(int px, int py) {
    // Both axes share the margin; each uses its own scale and space, as stored by
    // ShowPrintPreview.
    PreviewPointX = PreviewCoordinate(px, g_scaleX, g_leftSpace, g_margin);
    PreviewPointY = PreviewCoordinate(py, g_scaleY, g_topSpace, g_margin);
    Image1->setToolTip(QString::number(PreviewPointX) + "," + QString::number(PreviewPointY));
}

void TFormAntpSt::DoubleClicked() {
    // Keeps the double click from asking for the editor when the menu does not offer it.
    if (!ModificaModulo1->isVisible()) return;
    PreviewEditRequested = true;
    accept();
}

void TFormAntpSt::SavePreviewImage(int bits) {
    // The document's name in the exchange folder the first time, then the name the user last chose.
    std::string proposed = core::GetExchangeFolder();
    // A name starting with '/' is used as it stands; any other is joined under the exchange
    // folder, so "page.bmp" is proposed inside that folder.
    if (!PreviewImageFileName.empty())
        proposed = PreviewImageFileName[0] == '/' ? PreviewImageFileName
                                                  : core::BuildPath(proposed, PreviewImageFileName);
    // Whatever the name typed, the file written is a bitmap with ".bmp": that is the name asked about
    // before an existing file is replaced.
    std::string chosen;
    const std::string target =
        core::AskFileNameToWrite("Salva immagine", proposed,
                                 "All (*.jpg;*.bmp)|*.jpg;*.bmp;|JPEG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp",
                                 "bmp", core::SavedExtension::Replaced, &chosen);
    if (target.empty()) return;
    platform::FileResult saved;
    {
        BusyCursor busy;
        saved = WriteBitmapFile(PageBitmap, bits, target);
    }
    if (!saved) core::ReportFileFailure(saved, "Immagine non salvata");
    // The name typed replaces the remembered one even when writing failed, so the next save
    // proposes it again.
    PreviewImageFileName = chosen;
}

bool TFormAntpSt::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1) {
        switch (event->type()) {
        // The release is not consumed; after recording the point it goes on to
        // QDialog::eventFilter.
        case QEvent::MouseButtonRelease: {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            ReleasedAt(p.x(), p.y());
            break;
        }
        // Double clicks and context menu events are consumed here, so the label never handles them
        // itself.
        case QEvent::MouseButtonDblClick:
            DoubleClicked();
            return true;
        case QEvent::ContextMenu:
            PopupMenu1->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}


void ShowPrintPreview(bool showEdit, const std::string& caption, double horizontalScale, double verticalScale,
                      double leftSpace, double topSpace, double margin) {
    PreviewEditRequested = false;
    g_scaleX = horizontalScale;
    g_scaleY = verticalScale;
    g_leftSpace = leftSpace;
    g_topSpace = topSpace;
    // Only margins above 1 are reduced: 5 becomes 3 and 2 becomes 0, while 1 or 0.5 stay as given.
    g_margin = margin > 1 ? margin - 2 : margin;
    // The globals are set before this check, so they hold the new values even when no window
    // opens; PreviewEditRequested is then false, and the caller sees no edit request.
    if (PageBitmap.isNull()) return;
    TFormAntpSt window(showEdit);
    if (!caption.empty()) window.setWindowTitle(Q(caption));
    RunModal(window, g_antpstDriver);
}

}  // namespace printing
