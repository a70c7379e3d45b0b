#pragma once
// "Anteprima dati": the window of the text print of a grid, where the user edits the laid-out text,
// prints it, saves it as RTF or TXT, mails it or opens a page preview; the same window is the plain
// editor of a text or RTF file that other windows open (`OpenTextFileEditor`). One window for the run,
// shown modally in one of the two modes.
#include <QDialog>
#include <string>
#include "core/ui/window_base.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableWidget;
class QTextEdit;

namespace printing {

class TFormAnteprimaSt : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormAnteprimaSt(QWidget* parent = nullptr);

    // Text print mode: the laid-out text of TextPrintEditor, "Parametri" offered, "Salva" hidden.
    void EnterTextPrintMode();
    // File editor mode.
    void EnterFileEditorMode(const std::string& caption, bool editable, bool showPrint);
    // Loads the file (".rtf" added to a name without extension) and shows its name in the caption.
    void OpenFile(const std::string& fileName);
    // "Salva": needs the right on "Esporta Archivi"; "SenzaNome" asks a name first. True when saved.
    bool Save();
    bool SaveAs();
    // "Stampa": the print dialog, then the pages "Vis. Pag." shows.
    void PrintText();
    // "Vis. Pag.": the text saved as "Anteprima.rtf" in the temporary folder, shown as pages.
    void ShowPagePreview();
    void SendByEmail();

    QTextEdit* Editor;
    QLabel* FontStampa;   // hidden: its font is the print font
    QLabel* Label1;       // status text
    QPushButton* BitBtn1;  // "Stampa"
    QPushButton* BitBtn4;  // "Salva"
    QPushButton* BitBtn3;  // "Parametri"
    QPushButton* JvXPButton1;  // "Vis. Pag."
    QPushButton* BitBtn2;  // "Esci"
    QTableWidget* StringGrid_st;  // hidden scratch grid of the grid prints
    QMenuBar* MainMenu1;
    QAction* Apri1;
    QAction* Salva1;
    QAction* SalvaConNome1;
    QAction* Stampa1;
    QAction* ImpostaStampante1;
    QAction* Esci1;
    QMenu* Modifica1;
    QAction* Taglia1;
    QAction* Copia1;
    QAction* Incolla1;
    QAction* Cancella1;
    QAction* SelezionaCopia1;
    QAction* SelezionaTutto1;
    QAction* Font1;
    QAction* Parametri1;
    QAction* Email1;
    QMenu* PopupMenu1;

    std::string PathName = "SenzaNome";
    std::string CaptionPrefix = "Anteprima dati ";
    bool ParametersRequested = false;

protected:
    void done(int result) override;

private:
    void RefreshEditActions();
    // The text as the pages take it: saved as "Anteprima.rtf" in the temporary folder. Empty (and told)
    // when it cannot be written.
    std::string SaveTextForPages();
    // The question on a modified text; false when the window must stay open.
    bool ConfirmClose();
    bool m_closing = false;
};

// The one window of the run (created at its first use).
TFormAnteprimaSt& FormAnteprimaSt();
// The window in file editor mode: a missing file is created with the line "Aiuto"; with askFile the
// open dialog chooses the file first.
void OpenTextFileEditor(const std::string& caption, const std::string& fileName, bool editable, bool showPrint,
                        bool askFile);

void DeleteAnteprimaStWindow();

}  // namespace printing
