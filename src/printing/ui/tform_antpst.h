#pragma once
// The page preview "Anteprima di Stampa": the page image last rendered for preview at its natural size,
// with a context menu that copies or saves the page, tells the model coordinates of a clicked point and,
// for documents, asks to open the model editor there ("Modifica Modulo"). The caller reads the request
// and the point after the window closed.
#include <QDialog>
#include <functional>
#include <string>
#include "core/ui/window_base.h"

class QAction;
class QLabel;
class QMenu;
class QScrollArea;

namespace printing {

// Preview state, kept between calls.
extern bool PreviewEditRequested;
extern int PreviewPointX;
extern int PreviewPointY;
// The name the save dialog proposes; the caller sets it, each save replaces it with the name chosen.
extern std::string PreviewImageFileName;
void ResetPreviewState();

class TFormAntpSt : public core::WindowDialog {
    Q_OBJECT
public:
    TFormAntpSt(bool showEdit, QWidget* parent = nullptr);

    // A mouse release over the page at a pixel of the bitmap.
    void ReleasedAt(int px, int py);
    // A double click: the edit request when "Modifica Modulo" is offered.
    void DoubleClicked();
    void SavePreviewImage(int bits);

    QScrollArea* ScrollBox1;
    QLabel* Image1;
    QMenu* PopupMenu1;
    QAction* ModificaModulo1;
    QAction* CoordinatePunto1;
    QAction* CopiaAppunti1;
    QAction* SalvaMonocromatica1;
    QAction* Salva8bit1;
    QAction* Salva16bit1;
    QAction* Salva32bit1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_showEdit;
};

// Shows PageBitmap; nothing when there is none. The scales are bitmap pixels per model unit, the spaces
// the model offsets the renderer added, the margin the renderer's device offset (reduced by 2 above 1).
void ShowPrintPreview(bool showEdit, const std::string& caption, double horizontalScale, double verticalScale,
                      double leftSpace, double topSpace, double margin);

using PreviewTestDriver = std::function<int(TFormAntpSt& window)>;
void SetPreviewTestDriver(PreviewTestDriver driver);

}  // namespace printing
