#pragma once
#include <QMainWindow>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;

namespace app {

// The main window: its creation, first showing, activation and closing run the program's spine;
// its menus and tool buttons reach every window of the program through their entry routines.
// Every command and button passes through RunCommand, which begins a user action (core::BeginUserAction)
// and first finishes the archives' load left for after the first paint (LoadArchivesIfPending). The first
// activation asks a new business for its data (the business window, on its "Fattura PA" page) while the
// seller's data are missing (core::SellerDataMissing).
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(const std::string& executablePath, QWidget* parent = nullptr);
    ~TForm1() override;

    QFrame* Bevel1;
    QTabWidget* PageControl1;
    QWidget* TabSheetClienti;
    QWidget* TabSheetFatture;
    QToolButton* ToolButtonNuovoCliente;
    QToolButton* ToolButtonModificaCliente;
    QToolButton* ToolButtonVisualizzaCliente;
    QToolButton* ToolButtonStampaCliente;
    QToolButton* ToolButtonNuovaFattura;
    QToolButton* ToolButtonModificaFattura;
    QToolButton* ToolButtonStampaFattura;
    QToolButton* ToolButtonRiepilogoFatture;
    QSplitter* Splitter1;
    QWidget* PanelMain;
    QLabel* Image1;   // the large centred picture
    QLabel* Image2;   // the logo, bottom left
    QPushButton* BitBtnFine;
    QLabel* StatusPanels[4];
    QTimer* Timer1;

    void UpdateMainTitle();
    void UpdateStatusBar();
    void UpdateMenuVisibility();
    void UpdateMenuStates();
    void LayoutMainWindow();
    void PlaceMainPanelControls();
    void EnableMainMenus(bool enabled);

    // One command of the menus and tool buttons: the action and the entry routine it reaches.
    struct Command {
        QAction* action;       // nullptr for a tool button
        QToolButton* button;   // nullptr for a menu item
        std::string path;      // menu path of captions joined by " > ", or the button's caption
        std::string routine;   // the entry routine the command calls first
    };
    const std::vector<Command>& Commands() const { return m_commands; }
    // The menu item at a path of captions ("&Utilità > Apri Cartella ... > Programma"); nullptr if none.
    QAction* FindMenuAction(const std::string& path) const;
    // The tab width last set by LayoutMainWindow (0: automatic).
    int TabWidth() const { return m_tabWidth; }

    // Tests observe every command before it runs; returning true skips the command itself.
    static std::function<bool(const std::string& routine)> CommandObserver;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    void Timer1Timer();
    bool RunCompanyChoiceOrLogin();
    // Closing from inside the first showing would happen before the main loop runs; the close is
    // queued so that it reaches the loop, which then ends with the window.
    void CloseMainWindowLater();
    // The archives the start left for later, read once the window is on screen and painted (waited
    // for at most `tries` short rounds).
    void LoadArchivesWhenPainted(int tries);

    void BuildLayout();
    void BuildMenus();
    QToolButton* AddToolButton(QWidget* page, const char* name, const char* caption, const char* hint,
                               const std::string& routine, std::function<void()> run);
    QAction* AddCommand(QMenu* menu, const std::string& caption, const std::string& routine,
                        std::function<void()> run, const QKeySequence& shortcut = {});
    void RunCommand(const std::string& routine, const std::function<void()>& run);
    std::string MenuPath(QMenu* menu) const;
    void ShowVersion();

    std::vector<Command> m_commands;
    QMenu* m_menuClienti = nullptr;
    QMenu* m_menuFatture = nullptr;
    QMenu* m_menuArchivi = nullptr;
    QMenu* m_menuUtilita = nullptr;
    QMenu* m_menuAssistenza = nullptr;
    QAction* m_logProgramma = nullptr;
    QAction* m_controlloArchivi = nullptr;
    QAction* m_mettiInPausa = nullptr;
    QAction* m_avviaTeleHelp = nullptr;
    QAction* m_avviaTeleAssistenza = nullptr;
    QAction* m_separatorInformazioni = nullptr;
    QAction* m_scaricaTele = nullptr;
    QAction* m_sbloccaArchivi = nullptr;
    QAction* m_lunghezzaCampi = nullptr;
    QAction* m_cancellaCampi = nullptr;
    QAction* m_aggiungiCampi = nullptr;
    QAction* m_spostaCampi = nullptr;
    QAction* m_importaArchivi = nullptr;
    QAction* m_manualePdf = nullptr;
    QAction* m_caratteristiche = nullptr;
    int m_tabWidth = 0;
    bool m_shown = false;
    bool m_closed = false;
    bool m_panelPlaced = false;
};

extern TForm1* Form1;

// Routines behind the commands.
void OpenEInvoiceStepSummary(int step);
void OpenActivityLog(const std::string& caption, int area);
void UnlockArchives();
void EditSeriesParams(int type);
// "Dati Azienda": the business settings, then the archives read again when asked; a company created there
// is where the program goes on, on its own business data (`startNewCompany`: opened on a new company's
// entry).
void ShowBusinessSettingsAndReload(bool first, bool second, bool startOnSenderPage = false,
                                   bool startNewCompany = false);
// "Seleziona Azienda", and its "Nuova Azienda" (the business settings on a new company's entry).
void RunCompanyChoiceFromMenu();
std::string GetEditionText();
// The window caption that UpdateMainTitle sets.
std::string BuildMainTitle();
// LayoutMainWindow's rules: the tab pages' height, the tab width (0 automatic) and whether the
// pictures show in a main panel of the given height.
int MainPageHeightFor(int mainPageHeight, int windowWidth);
int MainTabWidthFor(int windowWidth);
bool MainPicturesVisible(int panelHeight, int logoHeight);

// The main window's program-wide values back to their start values (command observer, addresses,
// the single-copy lock released).
void ResetMainWindowState();

// Addresses opened in the browser (configuration of this installation).
extern std::string RemoteSupportDownloadUrl;
extern std::string UpdateDownloadUrl;
extern std::string VideoCoursesUrl;

}  // namespace app
