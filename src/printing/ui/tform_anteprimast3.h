#pragma once
// "Anteprima di stampa": an RTF file shown as printed pages, with the scale modes (page height, page
// width, zoom, several pages), margins and printing of a page range. Used by the text print window's
// "Vis. Pag.".
#include <QDialog>
#include <memory>
#include <string>
#include "core/ui/window_base.h"
#include "printing/ui/rich_text_pages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPrintPreviewWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTextEdit;

namespace printing {

class TFormAnteprimaSt3 : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormAnteprimaSt3(QWidget* parent = nullptr);
    ~TFormAnteprimaSt3() override;

    bool LoadFile(const std::string& fileName);
    // Scale modes: 0 "Altezza", 1 "Larghezza", 2 "Zoom", 3 "Più pagine".
    void ApplyScaleMode();
    // "Più pagine": the pages in udCols columns, udRows rows of them in view.
    void LayOutPageGrid();
    // "&Stampa": the print dialog offers the pages the preview shows, and the pages printed are those
    // pages, drawn from the same layout on the printer's sheet set up as the preview's.
    void PrintPages();
    int PageCount() const;

    QTabWidget* PageControl1;
    QTextEdit* Editor;            // the file, on a hidden tab
    QPrintPreviewWidget* Preview;  // on the tab "tabPreview"
    QComboBox* cbScaleMode;
    QSpinBox* udZoom;
    QSpinBox* udCols;
    QSpinBox* udRows;
    QCheckBox* mnuMargins;
    QLabel* LabelPagine;
    QPushButton* JvXPButton1;  // "&Stampa"
    QPushButton* BitBtn2n;     // "&Esci"
    QPushButton* JvXPButton2;  // "Imposta" (hidden)

protected:
    void done(int result) override;

private:
    void RefreshControls();
    RichTextPages m_pages;
    QLabel* m_zoomLabel;
    QLabel* m_colsLabel;
    QLabel* m_rowsLabel;
};

// Shows the file as pages, modally.
void ShowRichTextPagePreview(const std::string& fileName);

}  // namespace printing
