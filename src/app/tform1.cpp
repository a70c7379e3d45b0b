/*
 * The main window of the program, and the place where the start-up spine of startup.h runs:
 * creation opens the data (FormCreate), the first showing runs the start check, integrity check
 * and login (FormShow), the first activation handles first-start prompts and schedules the
 * deferred archive load (FormActivate), and closing saves the run and frees the single-copy lock
 * (FormClose). BuildLayout and BuildMenus register every tool button and menu entry in m_commands
 * through AddToolButton and AddCommand, and each of them runs through RunCommand, which begins a
 * user action and loads pending archives before the routine. The constructor fills the
 * MainWindowHooks, so other modules can close the window, refresh its title, status bar and menus,
 * and start or stop the five-minute backup timer. The global Form1 points at the live window, and
 * QuitRequested and ClosingAfterRestore decide what the show, activation and close steps still do.
 */
#include "app/tform1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QWindow>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "admin/backup.h"
#include "admin/integrity.h"
#include "admin/settings_rules.h"
#include "admin/ui/admin_entries.h"
#include "app/startup.h"
#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/ui/archive_parameters_entry.h"
#include "archives/ui/field_activation_entry.h"
#include "archives/ui/field_attributes_entry.h"
#include "archives/ui/field_correspondence_entry.h"
#include "archives/ui/structure_editor_entry.h"
#include "archives/ui/tform_inser_entries.h"
#include "core/company_data.h"
#include "core/command_failure.h"
#include "core/companies.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/named_locks.h"
#include "core/number_text.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/text_buffers.h"
#include "core/text_lists.h"
#include "core/users.h"
#include "core/window_globals.h"
#include "core/window_placement.h"
#include "core/ui/company_windows.h"
#include "core/ui/help_window.h"
#include "core/ui/info_windows_entries.h"
#include "core/ui/message_windows.h"
#include "core/ui/table_window.h"
#include "core/ui/window_base.h"
#include "core/ui/window_kit.h"
#include "documents/current_document.h"
#include "documents/ui/document_summary_entry.h"
#include "documents/ui/editing_session_entry.h"
#include "documents/ui/series_choice_entry.h"
#include "documents/ui/tform_sysfat_entry.h"
#include "einvoice/einvoice_settings.h"
#include "einvoice/ui/einvoice_entries.h"
#include "platform/cp1252.h"
#include "platform/shell.h"
#include "platform/single_copy.h"
#include "platform/text_file.h"
#include "printing/ui/printing_entries.h"

namespace app {

// The one live main window. The constructor sets it before anything else, and the destructor
// clears it only while it still points at that window; the hooks and free routines below test it
// for null before they use it.
TForm1* Form1 = nullptr;
// When set, it is handed each command's routine name before the command runs, and a true answer
// stops the command. ResetMainWindowState clears it.
std::function<bool(const std::string& routine)> TForm1::CommandObserver;

namespace {
// The default addresses, which ResetMainWindowState puts back into the writable copies below.
constexpr const char* kRemoteSupportDownloadUrl = "https://rustdesk.com/download";
constexpr const char* kUpdateDownloadUrl = "https://www.brevoria.it/aggiornamenti";
constexpr const char* kVideoCoursesUrl = "https://www.youtube.com/results?search_query=Brevoria+fatture+elettroniche";
}  // namespace

// These are writable program-wide values, read at the moment the matching menu entry runs, so a
// change takes effect on the next click.
std::string RemoteSupportDownloadUrl = kRemoteSupportDownloadUrl;
std::string UpdateDownloadUrl = kUpdateDownloadUrl;
std::string VideoCoursesUrl = kVideoCoursesUrl;

namespace {
// Held from FormCreate to FormClose. It is null when the lock could not be acquired or after
// ResetMainWindowState drops it.
std::unique_ptr<platform::SingleCopyLock> g_singleCopy;

using platform::Q;

// Splits the 0xRRGGBB value from core::DelphiColorToRgb into its bytes. For example, 0x336699
// gives red 0x33, green 0x66 and blue 0x99.
QColor ToColor(int delphiColor) {
    const unsigned int rgb = core::DelphiColorToRgb(delphiColor);
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// A vertical gradient of the program's colours over the whole widget.
void FillWithGradient(QWidget* widget) {
    QPainter painter(widget);
    // The gradient runs from y = 0 to the widget's current height, with the start colour at the
    // top and the end colour at the bottom, so a resized widget repaints over its whole range.
    QLinearGradient gradient(0, 0, 0, widget->height());
    gradient.setColorAt(0, ToColor(core::FormGradientStartColor));
    gradient.setColorAt(1, ToColor(core::FormGradientEndColor));
    painter.fillRect(widget->rect(), gradient);
}

// The main panel: the gradient behind the pictures.
class GradientPanel : public QWidget {
public:
    using QWidget::QWidget;
    // Called after every resize. BuildLayout sets it to stretch Image1 over the panel and to
    // re-place the logo and the "F i n e" button.
    std::function<void()> onResize;

protected:
    void paintEvent(QPaintEvent*) override { FillWithGradient(this); }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The base class handles the resize first, so the panel's new size is already in place
        // when the callback reads it.
        if (onResize) onResize();
    }
};

// The handle between the command pages and the main panel, in the panel's gradient: painted here, as a
// style sheet on the splitter would make every widget under it drawn through the style-sheet style.
class GradientHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override { FillWithGradient(this); }
};

class GradientSplitter : public QSplitter {
public:
    using QSplitter::QSplitter;

protected:
    // Every handle this splitter creates is a GradientHandle, so the handle between the command
    // pages and the main panel paints the same gradient as the panel.
    QSplitterHandle* createHandle() override { return new GradientHandle(orientation(), this); }
};

// Drops every '&', the menu mnemonic marker. For example, "&Clienti" becomes "Clienti", and both
// characters of "&&" go as well.
std::string WithoutAmpersand(const std::string& caption) {
    std::string result;
    for (char c : caption) {
        if (c != '&') result += c;
    }
    return result;
}

void OpenLink(const std::string& url) { core::OpenWithShell(url); }

// Every press of a key or a mouse button in a window of the program begins an action of the user: a wait
// on a busy archive that an earlier action gave up asks again. An answer to a message or a question is part
// of the action that asked it.
class UserInputWatch : public QObject {
public:
    using QObject::QObject;

protected:
    // It is installed on the application object, so it sees the events of every object in the
    // program. It never consumes an event: it always returns the base result.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            const auto* widget = qobject_cast<QWidget*>(watched);
            // The top-level window that holds the pressed widget. For an object that is not a
            // widget this stays null and no action begins.
            const QWidget* top = widget ? widget->window() : nullptr;
            // A press inside a question, message or string-input window is an answer to the action
            // that opened it, so it does not start a new one.
            const bool answer = dynamic_cast<const core::TFormDomand*>(top) ||
                                dynamic_cast<const core::TFormMessaggio*>(top) ||
                                dynamic_cast<const core::TFormLeggiStr*>(top);
            if (widget && !answer) core::BeginUserAction();
        }
        return QObject::eventFilter(watched, event);
    }
};
}  // namespace

// The main window's part of ResetAppState: it clears the command observer, restores the three
// default addresses and destroys the single-copy lock object.
void ResetMainWindowState() {
    TForm1::CommandObserver = nullptr;
    RemoteSupportDownloadUrl = kRemoteSupportDownloadUrl;
    UpdateDownloadUrl = kUpdateDownloadUrl;
    VideoCoursesUrl = kVideoCoursesUrl;
    g_singleCopy.reset();
}

// ---- Routines behind the commands

std::string GetEditionText() { return "Emissione e Conservazione delle Fatture Elettroniche >>> Multi-Azienda <<<"; }

// The workstation part is filled only in multi-workstation mode. For example, workstation 2 of 5
// with the user name "Cassa" gives "Utente 2-5 Cassa". The signed-in user's display name follows
// after " > " when it is not blank, and the company part always ends the title.
std::string BuildMainTitle() {
    using namespace core;
    std::string workstation;
    if (MultiWorkstationEnabled) {
        workstation = "Utente " + IntToTextBlankZero(WorkstationNumber) + "-" + IntToTextBlankZero(MaxWorkstations) +
                      " " + WorkstationUserName;
    }
    std::string user;
    const std::string userName = GetUserDisplayName(CurrentUserIndex);
    if (IsNotBlank(userName)) user = " > " + userName;
    return ProgramName + " " + ProgramVersion + " " + " - " + GetEditionText() + " - " + workstation + user + " " +
           GetCompanyTitlePart();
}

// A stored height of 70 or more is kept. Below that, the default depends on the width: stored 0 at
// width 700 gives 130, at width 900 gives 90, and a stored 120 stays 120.
int MainPageHeightFor(int mainPageHeight, int windowWidth) {
    if (mainPageHeight >= 70) return mainPageHeight;
    return windowWidth <= 720 ? 130 : 90;
}

// Shares the window width, less 40, among nine tab widths. At width 900, 860 / 9 = 95, so 95 is
// returned. At width 700, 660 / 9 = 73 is below 80, so 0 is returned and LayoutMainWindow leaves
// the tab width free.
int MainTabWidthFor(int windowWidth) {
    const int width = (windowWidth - 40) / 9;
    return width >= 80 ? width : 0;
}

// The pictures show only when the panel is more than 2.4 times as tall as the logo. For a 60-pixel
// logo the threshold is lround(144) = 144, so a 145-pixel panel shows them and a 144-pixel panel
// hides them.
bool MainPicturesVisible(int panelHeight, int logoHeight) {
    return panelHeight > static_cast<int>(std::lround(2.4 * logoHeight));
}

// The step, 1 for signing, 2 for sending by pec and 3 for archiving as the menu passes it, is
// stored before the summary opens in mode (1, 3). The menus are refreshed once the summary
// returns.
void OpenEInvoiceStepSummary(int step) {
    documents::EInvoiceStepForSummary = step;
    documents::RunDocumentSummary(1, 3);
    if (Form1) Form1->UpdateMenuVisibility();
}

// Runs only when reserved commands are on and the administrator check passes once per run. The log
// file is looked up in the archives folder by area, and only area 2 (Fatture) passes true as the
// viewer's last argument.
void OpenActivityLog(const std::string& caption, int area) {
    using namespace core;
    if (!ReservedCommandsEnabled || !RequireAdministratorOncePerRun()) return;
    admin::ShowLogViewer("Log " + WithoutAmpersand(caption), BuildPath(ArchivesFolder, GetActivityLogFileName(area)),
                         "", area == 2);
}

// Needs access to module 5 and a confirmation that defaults to No. ResetSharedLocks(1) then
// decides the outcome: Cancelled says nothing, Done and KeptOthers (the connected workstations'
// locks kept) are reported, and any other result is an error that may end the program.
void UnlockArchives() {
    using namespace core;
    if (!CheckModuleAccess(5, true, true) || !AskYesNoDefaultNo("Confermi sblocco archivi")) return;
    const SharedLocksReset reset = ResetSharedLocks(1);
    if (reset == SharedLocksReset::Cancelled) return;
    if (reset == SharedLocksReset::Done) {
        ShowInfo("Archivi multiutenza sbloccati");
    } else if (reset == SharedLocksReset::KeptOthers) {
        ShowInfo("Archivi multiutenza sbloccati, esclusi i blocchi delle postazioni collegate");
    } else {
        ReportError("Impossibile sbloccare gli archivi");
        // When the user chooses to quit after the network failure, the window is closed with
        // QuitRequested set, so FormClose saves nothing of this run.
        if (AskQuitOnNetworkFailure()) {
            QuitRequested = true;
            if (Form1) Form1->close();
        }
    }
}

// The document parameters are edited only after ChooseSeries confirms a series.
void EditSeriesParams(int type) {
    if (documents::ChooseSeries(type, true, true)) documents::EditDocumentParams(type);
}

namespace {

// A company just created starts with its name alone: the program goes on in it, on its "Fattura PA" page,
// so that its own seller, VAT number and bank account are typed before its first document.
void GoToCompanyCreated(const std::string& name) {
    using namespace core;
    const std::string data =
        KeepCommonLetterhead
            ? " Le aziende hanno in comune i dati aziendali (\"Mantenere la stessa intestazione per i documenti\")."
            : " Dei dati aziendali ha per ora solo il nome: partita IVA, denominazione, indirizzo, banca e IBAN "
              "sono da scrivere.";
    ShowInfo("L'azienda \"" + name + "\" \xE8 stata creata." + data +
             "\r\nSi passa ora alla nuova azienda: scrivere i suoi dati nella pagina \"Fattura PA\" che si apre, "
             "poi \"OK\".");
    // The settings open on the sender page (third argument true) only if EnterCompany actually
    // switched to the new company.
    if (EnterCompany(name)) ShowBusinessSettingsAndReload(false, false, true);
}

}  // namespace

// Pending archives are loaded first, because the dialog and the reload below work on their
// elements. After the dialog the title is refreshed and, when a reload was requested, each archive
// that exists is read again from its NOME_ARCH7 name, with the contacts archive passing false as
// the last flag.
void ShowBusinessSettingsAndReload(bool first, bool second, bool startOnSenderPage, bool startNewCompany) {
    LoadArchivesIfPending();
    admin::ShowBusinessSettings(first, second, false, startOnSenderPage, startNewCompany);
    if (Form1) Form1->UpdateMainTitle();
    if (admin::ReloadArchivesRequested) {
        using namespace archives;
        if (ClientsArchive) LoadArchive(*ClientsArchive, ClientsArchive->NOME_ARCH7, false, true);
        if (SuppliersArchive) LoadArchive(*SuppliersArchive, SuppliersArchive->NOME_ARCH7, false, true);
        if (ArticlesArchive) LoadArchive(*ArticlesArchive, ArticlesArchive->NOME_ARCH7, false, true);
        if (ContactsArchive) LoadArchive(*ContactsArchive, ContactsArchive->NOME_ARCH7, false, false);
    }
    if (Form1) Form1->UpdateMenuVisibility();
    // Only the last company created in the dialog is entered. The list is cleared before
    // GoToCompanyCreated, because that routine calls this one again, and a list left full would
    // loop.
    if (!admin::CompaniesCreated.empty()) {
        const std::string created = admin::CompaniesCreated.back();
        admin::CompaniesCreated.clear();
        GoToCompanyCreated(created);
    }
}

// The flag is cleared before the choice, so only a "Nuova Azienda" asked for during this choice
// counts. It is cleared again before the business settings open in new-company mode, and the
// settings are skipped when the program is quitting.
void RunCompanyChoiceFromMenu() {
    core::CompanyCreationAsked = false;
    RunCompanyChoice(false);
    if (!core::CompanyCreationAsked || QuitRequested) return;
    core::CompanyCreationAsked = false;
    ShowBusinessSettingsAndReload(false, false, false, true);
}

// ---- The window

TForm1::TForm1([[maybe_unused]] const std::string& executablePath, QWidget* parent) : QMainWindow(parent) {
    Form1 = this;
    setObjectName("Form1");
    BuildLayout();
    BuildMenus();
    // The watcher is a child of the window, so it is deleted with the window. Installed on the
    // application, it sees the input of every window of the program.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(new UserInputWatch(this));
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // 300000 ms is five minutes. The timer starts only through the armTimer hook; each tick calls
    // Timer1Timer.
    Timer1->setInterval(300000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    resize(900, 600);

    // Queued, so the close runs from the event loop after the calling module has returned, not
    // inside its call.
    MainWindow.close = [] {
        if (Form1) QMetaObject::invokeMethod(Form1, &QWidget::close, Qt::QueuedConnection);
    };
    MainWindow.updateTitle = [] {
        if (Form1) Form1->UpdateMainTitle();
    };
    MainWindow.updateStatusBar = [] {
        if (Form1) Form1->UpdateStatusBar();
    };
    MainWindow.updateMenuVisibility = [] {
        if (Form1) Form1->UpdateMenuVisibility();
    };
    // Arms or disarms the backup timer. It does nothing while no main window exists.
    MainWindow.armTimer = [](bool enabled) {
        if (!Form1) return;
        if (enabled) Form1->Timer1->start();
        else Form1->Timer1->stop();
    };
    // Runs last, after the hooks are in place, because the start steps it runs can call them.
    FormCreate();
}

// The central widget holds a sunken line, then a vertical splitter with the command pages on top
// and the gradient panel below. The status bar gets four labels.
void TForm1::BuildLayout() {
    auto* central = new QWidget(this);
    central->setObjectName("PanelCentral");
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Bevel1 = new QFrame(central);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Bevel1);

    Splitter1 = new GradientSplitter(Qt::Vertical, central);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(6);
    layout->addWidget(Splitter1, 1);

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName("PageControl1");
    // The tab bar's height is fixed at 24, so LayoutMainWindow's page height is not affected by
    // the tab style.
    PageControl1->tabBar()->setFixedHeight(24);
    TabSheetClienti = new QWidget;
    TabSheetClienti->setObjectName("TabSheetClienti");
    // Tags 1 and 2 follow the same numbering MainStartTab uses: 1 for Clienti and 2 for Fatture.
    TabSheetClienti->setProperty("tag", 1);
    // Each page gets a horizontal layout that the page owns. AddToolButton adds buttons through
    // page->layout(), so the layout must exist before the buttons are added.
    new QHBoxLayout(TabSheetClienti);
    TabSheetFatture = new QWidget;
    TabSheetFatture->setObjectName("TabSheetFatture");
    TabSheetFatture->setProperty("tag", 2);
    new QHBoxLayout(TabSheetFatture);
    PageControl1->addTab(TabSheetClienti, "Clienti");
    PageControl1->addTab(TabSheetFatture, "Fatture");
    Splitter1->addWidget(PageControl1);

    using namespace archives;
    // Each tool button runs the same routine as its menu entry, under the same routine name,
    // through RunCommand.
    ToolButtonNuovoCliente = AddToolButton(TabSheetClienti, "ToolButtonNuovoCliente", "Nuovo Cliente",
                                           "Inserisce un nuovo Cliente", "InsertArchiveElement",
                                           [] { InsertArchiveElement(ClientsArchive, false, false, false); });
    ToolButtonModificaCliente = AddToolButton(TabSheetClienti, "ToolButtonModificaCliente", "Modifica Cliente",
                                              "Modifica i dati dei Clienti gi\xE0 inseriti", "EditArchiveElements",
                                              [] { EditArchiveElements(ClientsArchive, 0); });
    ToolButtonVisualizzaCliente = AddToolButton(TabSheetClienti, "ToolButtonVisualizzaCliente",
                                                " Visualizza Cliente ", "Visualizza i Clienti", "EditArchiveElements",
                                                [] { EditArchiveElements(ClientsArchive, 1); });
    ToolButtonStampaCliente = AddToolButton(TabSheetClienti, "ToolButtonStampaCliente", "Stampa Cliente",
                                            "Stampa i Clienti", "PrintArchive",
                                            [] { printing::PrintArchive(ClientsArchive, 0); });
    ToolButtonNuovaFattura = AddToolButton(TabSheetFatture, "ToolButtonNuovaFattura", "Nuova Fattura",
                                           "Inserisci e/o visualizza Fatture", "EditDocument", [this] {
                                               documents::EditDocument(1, 1, 0, false, false, false, true, true, false);
                                               UpdateMenuVisibility();
                                           });
    ToolButtonModificaFattura = AddToolButton(TabSheetFatture, "ToolButtonModificaFattura", "Modifica Fattura",
                                              "Visualizza e/o modifica le fatture", "EditDocument", [this] {
                                                  documents::EditDocument(1, 3, 0, true, false, false, true, false,
                                                                          false);
                                                  UpdateMenuVisibility();
                                              });
    ToolButtonStampaFattura = AddToolButton(TabSheetFatture, "ToolButtonStampaFattura", "Stampa Fattura",
                                            "Stampa Fatture", "OpenDocumentPrintFromMenu",
                                            [] { printing::OpenDocumentPrintFromMenu(1, 1); });
    ToolButtonRiepilogoFatture = AddToolButton(TabSheetFatture, "ToolButtonRiepilogoFatture",
                                               "Riepilogo delle Fatture", "Riepilogo Fatture inserite",
                                               "RunDocumentSummary", [this] {
                                                   documents::RunDocumentSummary(1, 1);
                                                   UpdateMenuVisibility();
                                               });
    // A stretch after the last button keeps the buttons on the left. It has to come after all the
    // AddToolButton calls, because buttons added later would land after it.
    for (QWidget* page : {TabSheetClienti, TabSheetFatture}) static_cast<QHBoxLayout*>(page->layout())->addStretch();
    // A page change reruns the start check only once the window has shown and before it closes.
    // The page that FormCreate picks therefore triggers no check.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (m_shown && !m_closed) RunStartCheck();
    });

    auto* panel = new GradientPanel;
    PanelMain = panel;
    PanelMain->setObjectName("PanelMain");
    Image1 = core::MakeLabel(PanelMain, "Image1");
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setScaledContents(false);
    Image2 = core::MakeLabel(PanelMain, "Image2");
    Image2->resize(120, 60);
    Image2->setCursor(Qt::PointingHandCursor);
    BitBtnFine = core::MakeButton(PanelMain, "BitBtnFine", "F i n e");
    BitBtnFine->resize(110, 34);
    // The panel keeps room for "F i n e" in its corner however small the window is made.
    PanelMain->setMinimumHeight(BitBtnFine->height() + 16);
    connect(BitBtnFine, &QPushButton::clicked, this, &QWidget::close);
    Image1->installEventFilter(this);
    Image2->installEventFilter(this);
    // Image1 always covers the whole panel. The logo and the button are re-placed only after
    // FormShow's first PlaceMainPanelControls, so resizes made before then leave them where they
    // are.
    panel->onResize = [this] {
        Image1->setGeometry(PanelMain->rect());
        if (m_panelPlaced) PlaceMainPanelControls();
    };
    // The first of "Sfondo.jpg" and "Sfondo.png" in the program folder that loads becomes the
    // background, centred and not scaled. If neither loads, there is no picture.
    for (const char* name : {"Sfondo.jpg", "Sfondo.png"}) {
        const QPixmap picture(platform::ToQtPath(core::BuildProgramFolderPath(name)));
        if (!picture.isNull()) {
            Image1->setPixmap(picture);
            break;
        }
    }
    // The first logo that loads is scaled into the label's 120×60 box, keeping its aspect ratio.
    for (const char* name : {"Logo.jpg", "Logo.png"}) {
        const QPixmap logo(platform::ToQtPath(core::BuildProgramFolderPath(name)));
        if (!logo.isNull()) {
            Image2->setPixmap(logo.scaled(Image2->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            break;
        }
    }
    Splitter1->addWidget(PanelMain);
    // With stretch factors 0 and 1, resizing the window grows or shrinks the main panel and leaves
    // the command pages alone.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    setCentralWidget(central);

    QFont statusFont("Arial");
    statusBar()->setFont(statusFont);
    // The panels' words in blue (a palette: a style sheet would draw the bar through the style-sheet style).
    QPalette statusColours = statusBar()->palette();
    statusColours.setColor(QPalette::WindowText, Qt::blue);
    statusBar()->setPalette(statusColours);
    // Four labels StatusPanel0 to StatusPanel3. Only the last one stretches, so the folder text
    // gets any spare width.
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = core::MakeLabel(this, qPrintable(QString("StatusPanel%1").arg(i)));
        statusBar()->addWidget(StatusPanels[i], i == 3 ? 1 : 0);
    }
    statusBar()->setObjectName("StatusBar1");
    // The bar and each label are filtered so that a double click on any of them opens the
    // workstation settings (eventFilter).
    statusBar()->installEventFilter(this);
    for (QLabel* panelLabel : StatusPanels) panelLabel->installEventFilter(this);
}

// A tool button is recorded with its caption as its path and no action. FindMenuAction needs an
// action, so it never returns a tool button.
QToolButton* TForm1::AddToolButton(QWidget* page, const char* name, const char* caption, const char* hint,
                                   const std::string& routine, std::function<void()> run) {
    auto* button = new QToolButton(page);
    button->setObjectName(name);
    button->setText(Q(caption));
    button->setToolTip(Q(hint));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    page->layout()->addWidget(button);
    m_commands.push_back({nullptr, button, caption, routine});
    // The routine name and the callable are captured by value, and every click goes through
    // RunCommand.
    connect(button, &QToolButton::clicked, this, [this, routine, run] { RunCommand(routine, run); });
    return button;
}

// Walks up the parent widgets while they are menus, putting each title in front, and stops at the
// menu bar. For example, the Clienti submenu of Archivi gives "&Archivi > &Clienti > ", with the
// ampersands kept.
std::string TForm1::MenuPath(QMenu* menu) const {
    std::vector<std::string> parts;
    for (QWidget* w = menu; w; w = w->parentWidget()) {
        auto* m = qobject_cast<QMenu*>(w);
        if (!m) break;
        parts.insert(parts.begin(), platform::FromQt(m->title()));
    }
    std::string path;
    for (const std::string& part : parts) path += part + " > ";
    return path;
}

// The stored path is the menu path plus the caption, for example "&Utilità > &Parametri >
// Fatture". FindMenuAction matches this exact text, ampersands and double blanks included. An
// empty shortcut leaves the entry without one.
QAction* TForm1::AddCommand(QMenu* menu, const std::string& caption, const std::string& routine,
                            std::function<void()> run, const QKeySequence& shortcut) {
    QAction* action = menu->addAction(Q(caption));
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    m_commands.push_back({action, nullptr, MenuPath(menu) + caption, routine});
    connect(action, &QAction::triggered, this, [this, routine, run] { RunCommand(routine, run); });
    return action;
}

// The order matters. The user action begins first, so a wait refused earlier asks again. Pending
// archives load next, so the routine finds its elements. The observer comes after the load, so an
// observer that stops a command still leaves the archives loaded.
void TForm1::RunCommand(const std::string& routine, const std::function<void()>& run) {
    core::BeginUserAction();
    // "Sblocca Archivi" needs no archive, and frees the ones a stopped workstation left held: it is never
    // kept waiting for them.
    if (routine != "UnlockArchives") LoadArchivesIfPending();
    if (CommandObserver && CommandObserver(routine)) return;
    run();
}

// Returns the first recorded menu entry whose path matches, or null when none does.
QAction* TForm1::FindMenuAction(const std::string& path) const {
    for (const Command& c : m_commands) {
        if (c.action && c.path == path) return c.action;
    }
    return nullptr;
}

void TForm1::ShowVersion() {
    core::ShowWait("Versione");
    core::HideWait();
    core::ShowAboutBox();
}

// The QAction pointers kept in members are the ones that UpdateMenuVisibility, UpdateMenuStates
// and FormShow show, hide or disable later.
void TForm1::BuildMenus() {
    using namespace archives;
    using core::ShowInfoDocument;
    QMenuBar* bar = menuBar();

    m_menuClienti = bar->addMenu("&Clienti");
    m_menuClienti->setObjectName("MenuClienti");
    // Opening the Clienti menu brings its page forward. Once the window has shown, that page
    // change also reruns the start check.
    connect(m_menuClienti, &QMenu::aboutToShow, this, [this] { PageControl1->setCurrentWidget(TabSheetClienti); });
    AddCommand(m_menuClienti, "Nuovo", "InsertArchiveElement",
               [] { InsertArchiveElement(ClientsArchive, false, false, false); });
    AddCommand(m_menuClienti, "Modifica", "EditArchiveElements", [] { EditArchiveElements(ClientsArchive, 0); },
               QKeySequence(Qt::Key_F2));
    AddCommand(m_menuClienti, "Visualizza", "EditArchiveElements", [] { EditArchiveElements(ClientsArchive, 1); });
    AddCommand(m_menuClienti, "Stampa", "PrintArchive", [] { printing::PrintArchive(ClientsArchive, 0); });
    AddCommand(m_menuClienti, "Cancella", "EditArchiveElements", [] { EditArchiveElements(ClientsArchive, 2); });
    // One callable serves three entries (Clienti > Parametri, Archivi > Clienti > Parametri and
    // Utilità > Parametri), each of which refreshes the menus afterwards.
    const auto clientParameters = [this] {
        EditArchiveParameters(ClientsArchive);
        UpdateMenuVisibility();
    };
    AddCommand(m_menuClienti, "Parametri", "EditArchiveParameters", clientParameters);

    m_menuFatture = bar->addMenu("&Fatture");
    m_menuFatture->setObjectName("MenuFatture");
    connect(m_menuFatture, &QMenu::aboutToShow, this, [this] { PageControl1->setCurrentWidget(TabSheetFatture); });
    AddCommand(m_menuFatture, "Nuova", "EditDocument", [this] {
        documents::EditDocument(1, 1, 0, false, false, false, true, true, false);
        UpdateMenuVisibility();
    }, QKeySequence(Qt::Key_F4));
    AddCommand(m_menuFatture, "&Modifica", "EditDocument", [this] {
        documents::EditDocument(1, 3, 0, true, false, false, true, false, false);
        UpdateMenuVisibility();
    });
    AddCommand(m_menuFatture, "&Riepilogo", "RunDocumentSummary", [this] {
        documents::RunDocumentSummary(1, 1);
        UpdateMenuVisibility();
    });
    AddCommand(m_menuFatture, "Stampa", "OpenDocumentPrintFromMenu", [] { printing::OpenDocumentPrintFromMenu(1, 1); });
    AddCommand(m_menuFatture, "Cancella", "RunDocumentMaintenance", [] { admin::RunDocumentMaintenance(1, 0); });
    AddCommand(m_menuFatture, "Apri Cartella", "ExploreFolder", [] { core::ExploreFolder(core::EInvoiceFolder); });
    m_menuFatture->addSeparator();
    AddCommand(m_menuFatture, "Crea il Formato Elettronico (Xml)", "OpenDocumentPrintFromMenu",
               [] { printing::OpenDocumentPrintFromMenu(1, 3); });
    AddCommand(m_menuFatture, "Controlla la Fattura sul sito FatturaPA", "OpenLink",
               [] {
                   // OpenToolsPageForCheck chooses between the two e-invoice pages.
                   OpenLink(core::OpenToolsPageForCheck ? einvoice::EInvoiceToolsPageUrl
                                                        : einvoice::EInvoiceCheckPageUrl);
               });
    AddCommand(m_menuFatture, "Firma Digitale", "OpenEInvoiceStepSummary", [] { OpenEInvoiceStepSummary(1); });
    AddCommand(m_menuFatture, "Invio tramite pec", "OpenEInvoiceStepSummary", [] { OpenEInvoiceStepSummary(2); });
    AddCommand(m_menuFatture, "Archiviazione", "OpenEInvoiceStepSummary", [] { OpenEInvoiceStepSummary(3); });
    AddCommand(m_menuFatture, "Conservazione ", "OpenConservationWindow", [] { einvoice::OpenConservationWindow(1); });

    m_menuArchivi = bar->addMenu("&Archivi");
    m_menuArchivi->setObjectName("MenuArchivi");
    QMenu* archiveClients = m_menuArchivi->addMenu("&Clienti");
    AddCommand(archiveClients, "Dati  Campi", "EditFieldAttributes", [] { EditFieldAttributes(ClientsArchive, 1); });
    AddCommand(archiveClients, "Attiva  Campi", "EditFieldActivation", [] { EditFieldActivation(ClientsArchive, 0); });
    // The entries that change an archive's structure are kept, so that UpdateMenuStates can enable
    // them only on a single workstation or on the server.
    m_spostaCampi = AddCommand(archiveClients, "Sposta  Campi", "EditArchiveStructure",
                               [] { EditArchiveStructure(ClientsArchive, 4); });
    AddCommand(archiveClients, "Assegna  Campi", "EditFieldCorrespondence", [this] {
        EditFieldCorrespondence(ClientsArchive);
        UpdateMenuVisibility();
    });
    m_cancellaCampi = AddCommand(archiveClients, "Cancella  Campi", "EditArchiveStructure", [this] {
        EditArchiveStructure(ClientsArchive, 2);
        UpdateMenuVisibility();
    });
    m_aggiungiCampi = AddCommand(archiveClients, "Aggiungi  Campi", "EditArchiveStructure", [this] {
        EditArchiveStructure(ClientsArchive, 3);
        UpdateMenuVisibility();
    });
    AddCommand(archiveClients, "Rinomina  Campi", "EditFieldAttributes", [] { EditFieldAttributes(ClientsArchive, 0); });
    m_lunghezzaCampi = AddCommand(archiveClients, "Lunghezza  Campi", "EditArchiveStructure",
                                  [] { EditArchiveStructure(ClientsArchive, 1); });
    archiveClients->addSeparator();
    AddCommand(archiveClients, "Parametri", "EditArchiveParameters", clientParameters);

    QMenu* tables = bar->addMenu("&Tabelle");
    tables->setObjectName("MenuTabelle");
    AddCommand(tables, "IVA", "ShowArchiveFieldTable", [] { core::ShowArchiveFieldTable(ArticlesArchive, 5); });

    m_menuUtilita = bar->addMenu(Q("&Utilit\xE0"));
    m_menuUtilita->setObjectName("MenuUtilita");
    QMenu* parameters = m_menuUtilita->addMenu("&Parametri");
    AddCommand(parameters, "Archivio Clienti", "EditArchiveParameters", clientParameters);
    AddCommand(parameters, "Fatture", "EditSeriesParams", [] { EditSeriesParams(1); });
    // After the dialog the status bar and menus are refreshed at once. A start check that returns
    // true stops the rest, as it does at start; otherwise the menu states and the backup timer are
    // set from the new settings.
    AddCommand(m_menuUtilita, "&Dati Sistema", "ShowSystemSettings", [this] {
        ShowSystemSettingsAndApply(false, true);
        UpdateStatusBar();
        UpdateMenuVisibility();
        if (RunStartCheck()) return;
        UpdateMenuStates();
        ArmTimedBackup(core::TimedBackupEnabled);
        UpdateStatusBar();
    });
    AddCommand(m_menuUtilita, "Dati Azienda", "ShowBusinessSettingsAndReload",
               [] { ShowBusinessSettingsAndReload(false, false); });
    AddCommand(m_menuUtilita, "Seleziona Azienda", "RunCompanyChoice", [] { RunCompanyChoiceFromMenu(); });
    m_menuUtilita->addSeparator();
    // The calculator's result is not used here.
    AddCommand(m_menuUtilita, "Calcolatrice", "RunCalculator", [] {
        std::string result;
        admin::RunCalculator("", false, result);
    });
    AddCommand(m_menuUtilita, "&Salvataggio Dati", "RunManualBackup", [] { admin::RunManualBackup(); });
    QMenu* logs = m_menuUtilita->addMenu("Log Programma");
    // The submenu's own action is kept, so UpdateMenuVisibility can hide the whole "Log Programma"
    // submenu in one step.
    m_logProgramma = logs->menuAction();
    AddCommand(logs, "Clienti", "OpenActivityLog", [] { OpenActivityLog("Clienti", 1); });
    AddCommand(logs, "Fatture", "OpenActivityLog", [] { OpenActivityLog("Fatture", 2); });
    // Uses the same reserved-command and administrator guard as OpenActivityLog.
    AddCommand(logs, "Documenti", "ShowDocumentRecordViewer", [] {
        if (!core::ReservedCommandsEnabled || !core::RequireAdministratorOncePerRun()) return;
        admin::ShowDocumentRecordViewer();
    });
    AddCommand(m_menuUtilita, "Lista Errori", "ShowLogViewer",
               [] { admin::ShowLogViewer("Lista Errori", core::GetErrorListPath(), "", false); });
    AddCommand(m_menuUtilita, "Controllo Accessi", "EditAccessControl", [this] {
        core::EditAccessControl();
        // After editing, "Metti in Pausa" is shown only while access control is on.
        m_mettiInPausa->setVisible(core::AccessControlEnabled);
    });
    // Its routine name is the one RunCommand exempts from loading pending archives.
    m_sbloccaArchivi = AddCommand(m_menuUtilita, "Sblocca Archivi", "UnlockArchives", [] { UnlockArchives(); });
    m_controlloArchivi = AddCommand(m_menuUtilita, "Controllo Archivi", "ShowIntegrityCheck", [] {
        // The check runs only when RejectUnlessServer returns false.
        if (!core::RejectUnlessServer()) admin::ShowIntegrityCheck(true);
    });
    m_importaArchivi = AddCommand(m_menuUtilita, "Importa e Ripristina Archivi", "RestoreArchives", [this] {
        if (!admin::RestoreArchives()) return;
        // What was restored is loaded at the next start: the window closes as its close button closes
        // it, but nothing of this run (last values, journal numbers, the exit backup) is written over it.
        QuitRequested = true;
        // ClosingAfterRestore, together with QuitRequested, makes FormClose skip the exit backup
        // and the page values, and call CloseProgramData(false).
        ClosingAfterRestore = true;
        close();
    });
    // The main menus are disabled while the login runs. A failed login ends the program with
    // nothing of the run saved. Shortcut: Ctrl+Z.
    m_mettiInPausa = AddCommand(m_menuUtilita, "Metti in Pausa", "LoginAtStart", [this] {
        EnableMainMenus(false);
        if (core::LoginAtStart(true)) {
            EnableMainMenus(true);
        } else {
            QuitRequested = true;
            close();
        }
    }, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QMenu* folders = m_menuUtilita->addMenu("Apri Cartella ...");
    // Opens the folder that contains the program folder.
    AddCommand(folders, "Livello superiore", "ExploreFolder",
               [] { core::ExploreFolder(core::GetFolderPart(core::ProgramFolder)); });
    AddCommand(folders, "Programma", "ExploreFolder", [] { core::ExploreFolder(core::ProgramFolder); });
    AddCommand(folders, "Archivi", "ExploreFolder", [] { core::ExploreFolder(core::ArchivesFolder); });
    AddCommand(folders, "di Scambio (Pdf)", "ExploreFolder", [] { core::ExploreFolder(core::ExchangeFolder); });
    AddCommand(folders, "Fatture PA", "ExploreFolder", [] { core::ExploreFolder(core::EInvoiceFolder); });

    // The remote-support program is one the user put in the help folder: it is started as a program,
    // never handed to the desktop's default application.
    const auto startRemoteSupport = [] {
        const std::string program = core::GetRemoteSupportProgramPath();
        // The program starts only if its file exists; otherwise the entry does nothing.
        if (core::FileExistsAt(program)) platform::StartProgram(program, {});
    };
    QMenu* help = bar->addMenu("&Guida");
    help->setObjectName("MenuHelp");
    m_avviaTeleHelp = AddCommand(help, "Avvia Teleassistenza", "StartRemoteSupport", startRemoteSupport);
    m_scaricaTele = AddCommand(help, "Scarica software per Teleassistenza", "OpenLink",
                               [] { OpenLink(RemoteSupportDownloadUrl); });
    AddCommand(help, "&Versione", "ShowAboutBox", [this] { ShowVersion(); });
    // The answer is asked before the link opens. The link opens whatever the answer is, and the
    // window closes only on Yes.
    AddCommand(help, "Aggiornamenti online", "OpenLink", [this] {
        const bool closeAfter = core::AskYesNo("Chiudo il programma per poter effettuare gli aggiornamenti");
        OpenLink(UpdateDownloadUrl);
        if (closeAfter) close();
    });
    help->addSeparator();
    // Information document 3, shared by the Guida and Assistenza menus.
    const auto phoneSupport = [] {
        ShowInfoDocument(3, "File \"Assistenza Telefonica\" non trovato", "", "");
    };
    AddCommand(help, "Assistenza Telefonica", "ShowInfoDocument", phoneSupport);
    AddCommand(help, "Invio Dati in Assistenza", "CreateSupportDataFolder", [] { admin::CreateSupportDataFolder(); });
    AddCommand(help, "Come utilizzarlo su una chiavetta USB", "ShowInfoDocument", [] {
        ShowInfoDocument(8, "File \"Come utilizzarlo su una chiavetta USB\" non trovato", "", "");
    });
    AddCommand(help, "Come disinstallare il Programma", "ShowInfoDocument",
               [] { ShowInfoDocument(7, "File \"Come disinstallare\" non trovato", "", ""); });
    AddCommand(help, "Elenco Aggiornamenti", "ShowRtfDocument",
               [] { core::ShowRtfDocument("Aggiornamenti", core::GetUpdateNotesPath(), true, false, false); });
    help->addSeparator();
    // Ctrl+M, the same routine that F1 runs in keyPressEvent.
    AddCommand(help, "Manuale", "OpenHelpIntroduction", [] { core::OpenHelpIntroduction(); },
               QKeySequence(Qt::CTRL | Qt::Key_M));
    // FormShow shows this entry only when the PDF file exists, and does the same for
    // "Caratteristiche del programma".
    m_manualePdf = AddCommand(help, "Manuale in \"PDF\"", "OpenWithShell",
                              [] { core::OpenWithShell(core::GetManualPdfPath()); });
    AddCommand(help, "Specifiche Tecniche FatturaPA", "OpenLink",
               [] { OpenLink(einvoice::EInvoiceSpecificationsPageUrl); });
    m_caratteristiche = AddCommand(help, "Caratteristiche del programma", "OpenWithShell",
                                   [] { core::OpenWithShell(core::GetFeaturesPdfPath()); });
    AddCommand(help, "Video Corsi su YouTube", "OpenLink", [] { OpenLink(VideoCoursesUrl); });

    m_menuAssistenza = bar->addMenu("Assisten&za");
    m_menuAssistenza->setObjectName("MenuAssistenza");
    m_avviaTeleAssistenza = AddCommand(m_menuAssistenza, "Avvia Teleassistenza", "StartRemoteSupport",
                                       startRemoteSupport);
    // UpdateMenuVisibility shows this separator only together with the remote-support entry above
    // it.
    m_separatorInformazioni = m_menuAssistenza->addSeparator();
    AddCommand(m_menuAssistenza, "Informazioni", "ShowInfoDocument", phoneSupport);
}

void TForm1::EnableMainMenus(bool enabled) {
    // Only these four menus are switched. Tabelle, Guida and Assistenza stay usable during a
    // login.
    for (QMenu* menu : {m_menuClienti, m_menuFatture, m_menuArchivi, m_menuUtilita}) menu->menuAction()->setEnabled(enabled);
}

void TForm1::UpdateMenuVisibility() {
    using namespace core;
    // File existence and flags are read again on every call. Exactly one of "Avvia" and "Scarica"
    // is shown: the start entries when the remote-support program exists, the download entry when
    // it does not.
    m_logProgramma->setVisible(ReservedCommandsEnabled);
    m_controlloArchivi->setVisible(!MultiWorkstationEnabled || IsServerWorkstation);
    m_mettiInPausa->setVisible(AccessControlEnabled);
    const bool remoteSupport = FileExistsAt(GetRemoteSupportProgramPath());
    m_avviaTeleHelp->setVisible(remoteSupport);
    m_avviaTeleAssistenza->setVisible(remoteSupport);
    m_separatorInformazioni->setVisible(remoteSupport);
    m_scaricaTele->setVisible(!remoteSupport);
}

void TForm1::UpdateMenuStates() {
    using namespace core;
    // "Sblocca Archivi" exists only in multi-workstation mode. Changes of structure, the integrity
    // check and the restore are enabled on a single workstation or on the server alone.
    // FormActivate reapplies this on every activation.
    m_sbloccaArchivi->setVisible(MultiWorkstationEnabled);
    const bool mayChange = !MultiWorkstationEnabled || IsServerWorkstation;
    for (QAction* a : {m_controlloArchivi, m_lunghezzaCampi, m_cancellaCampi, m_aggiungiCampi, m_spostaCampi,
                       m_importaArchivi}) {
        a->setEnabled(mayChange);
    }
}

void TForm1::LayoutMainWindow() {
    // Called on resize and in FormShow. For example, at width 900 the tabs get the style width
    // 95px; at 700 the style sheet is cleared and the tabs size themselves.
    PageControl1->setFixedHeight(MainPageHeightFor(core::MainPageHeight, width()));
    m_tabWidth = MainTabWidthFor(width());
    PageControl1->tabBar()->setStyleSheet(m_tabWidth > 0 ? QString("QTabBar::tab { width: %1px; }").arg(m_tabWidth)
                                                         : QString());
    // The pictures' visibility follows the panel height against the logo's height
    // (MainPicturesVisible).
    const bool pictures = MainPicturesVisible(PanelMain->height(), Image2->height());
    Image1->setVisible(pictures);
    Image2->setVisible(pictures);
}

void TForm1::PlaceMainPanelControls() {
    // Setting this lets later resizes re-place the controls. With 8-pixel margins, the logo goes
    // bottom-left and the button bottom-right: in an 880×400 panel a 110×34 button goes to (762,
    // 358).
    m_panelPlaced = true;
    Image2->move(8, PanelMain->height() - Image2->height() - 8);
    BitBtnFine->move(PanelMain->width() - BitBtnFine->width() - 8, PanelMain->height() - BitBtnFine->height() - 8);
    // Raised above Image1, which covers the whole panel.
    BitBtnFine->raise();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // No layout runs while the program is quitting.
    if (!QuitRequested) LayoutMainWindow();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // A double click on the background shows the version. A double click on the status bar or any
    // of its panels opens only the workstation tab of "Dati Sistema", through RunCommand like a
    // menu entry. All three events are consumed.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Image1) {
            ShowVersion();
            return true;
        }
        // Looks for the watched object among the four status labels.
        if (watched == statusBar() || std::find(std::begin(StatusPanels), std::end(StatusPanels), watched) !=
                                          std::end(StatusPanels)) {
            RunCommand("ShowSystemSettings", [this] {
                ShowSystemSettingsAndApply(true, true);
                UpdateStatusBar();
            });
            return true;
        }
    }
    // A click released on the logo shows the version.
    if (event->type() == QEvent::MouseButtonRelease && watched == Image2) {
        ShowVersion();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // F1 opens the manual at its introduction, as "Guida > Manuale" does.
    const core::WindowFrame help =
        core::WindowFrame().Help([this] { RunCommand("OpenHelpIntroduction", [] { core::OpenHelpIntroduction(); }); });
    // True when the key was F1 and the manual was opened; any other key goes to the default
    // handling.
    if (core::AnswerHelpKey(help, event)) return;
    QMainWindow::keyPressEvent(event);
}

void TForm1::UpdateMainTitle() { setWindowTitle(Q(BuildMainTitle())); }

void TForm1::UpdateStatusBar() {
    using namespace core;
    // Panel 0 shows the workstation number and name only in multi-workstation mode, and is empty
    // otherwise. Panel 1 shows the signed-in user, panel 2 the company.
    StatusPanels[0]->setText(MultiWorkstationEnabled ? Q("Utente " + IntToTextBlankZero(WorkstationNumber) + " " +
                                                         WorkstationUserName)
                                                   : QString());
    StatusPanels[1]->setText(Q(GetUserDisplayName(CurrentUserIndex)));
    StatusPanels[2]->setText(Q(GetCompanyTitlePart()));
    // The folder as it is on disk: the stored text (".Archivi/") is relative to the data folder.
    StatusPanels[3]->setText(Q(TrimBlanks(FolderAsShown(ServerFolder) + " " + GetStatusBarNote())));
}

TForm1::~TForm1() {
    // No read of the archives outlives the window that started it.
    DropArchiveLoad();
    // The global is cleared only when it points at this window. The hooks return to an empty set
    // of pointers.
    if (Form1 == this) Form1 = nullptr;
    MainWindow = MainWindowHooks{};
}

void TForm1::FormCreate() {
    // One copy per data folder: two copies would each write their own last values over the other's, and
    // one would work on data the other is restoring.
    g_singleCopy = std::make_unique<platform::SingleCopyLock>(InstallationBaseFolder());
    // When the lock cannot be taken, the lock object is dropped and the start ends before folders
    // or data are touched. FormShow then sees QuitRequested and closes the window, and closeEvent
    // saves nothing.
    if (!g_singleCopy->Acquire()) {
        g_singleCopy.reset();
        core::ShowInfo("Esiste gi\xE0 una copia in esecuzione");
        QuitRequested = true;
        return;
    }
    // The installation is prepared first, then folders and run mode are set. InitProgramFolders
    // can end the start by setting QuitRequested.
    PrepareInstallation();
    SetProgramFolders();
    core::DetectRunMode();
    core::ShowWait("Avvio programma");
    InitProgramFolders();
    if (QuitRequested) return;
    UpdateMainTitle();
    if (core::BackupAtStart) RunAutomaticBackup();
    const QTime now = QTime::currentTime();
    // The timer is armed only while today's backup time is still ahead. Hour and minute are
    // clamped first, so an hour of 25 becomes 23. With 13:30 set, a start at 12:00 arms it; a
    // start at 14:05 does not.
    const QTime backupTime(std::clamp(core::TimedBackupHour, 0, 23), std::clamp(core::TimedBackupMinute, 0, 59));
    ArmTimedBackup(core::TimedBackupEnabled && backupTime >= QTime(now.hour(), now.minute(), now.second()));
    // A start page choice of 1 or 2 replaces the remembered page; any other value keeps
    // MainStartTab from the last close.
    if (core::StartPageChoice == 1 || core::StartPageChoice == 2) {
        core::MainStartTab = core::StartPageChoice;
        core::MainStartPageIndex = core::StartPageChoice - 1;
    }
    // The page is chosen before the window shows (m_shown is false), so currentChanged runs no
    // start check here.
    PageControl1->setCurrentWidget(core::MainStartTab == 2 ? TabSheetFatture : TabSheetClienti);
    UpdateMenuVisibility();
    // The main window keeps its own colours; its placement is written on closing whatever was loaded. Placed
    // before it shows, it is laid out once, at its size, rather than at a default size and then again.
    core::ShowFrame(this, core::WindowFrame::Placed("Form1").NoColours());
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first showing runs the start steps. The activation steps are queued so that they
    // run after FormShow.
    if (m_shown) return;
    m_shown = true;
    FormShow();
    // Headless platforms may never activate a window: the first activation's steps run all the same.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Each activation after the first showing runs FormActivate, and so does the queued call from
    // showEvent. MainFirstActivation keeps the first-activation part to a single run.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_shown) FormActivate();
}

void TForm1::FormShow() {
    // When the start has already ended or the start check says to stop, the close is queued,
    // because closing now would act inside the show event.
    if (QuitRequested || RunStartCheck()) {
        CloseMainWindowLater();
        return;
    }
    LayoutMainWindow();
    m_manualePdf->setVisible(core::FileExistsAt(core::GetManualPdfPath()));
    m_caratteristiche->setVisible(core::FileExistsAt(core::GetFeaturesPdfPath()));
    PlaceMainPanelControls();
    UpdateMenuVisibility();
    // Single workstation or server: the integrity check runs from the second start of an installation on.
    if (!core::MultiWorkstationEnabled || core::IsServerWorkstation) {
        // At an installation's first start the check is skipped and only armed, so it runs from
        // the next start on. The archives are loaded first only when the check is due.
        if (core::IntegrityCheckArmed) {
            // The check the start runs is an action of its own: one question for an archive in use, told once.
            core::ProgramAction action("Controllo degli archivi non eseguito");
            if (admin::IsIntegrityCheckDueAtStart()) LoadArchivesIfPending();
            admin::ShowIntegrityCheck(false);
        } else {
            core::IntegrityCheckArmed = true;
        }
    }
    UpdateStatusBar();
    core::HideWait();
    // A failed login or a cancelled company choice stops the show steps here.
    if (!RunCompanyChoiceOrLogin()) return;
    AskAboutLocksLeftBehind();
    if (QuitRequested) return;
    if (core::RunMode == 2) {
        // The first start's settings written as one command: a disk that refuses them is told once.
        const core::CommandFailure failure;
        core::LoadLastValues("");
        core::LoadSharedLastValues();
        core::LoadSystemSettings("");
        (void)admin::SaveAllSettingsFiles();  // all or none; a failure is told
    }
    // Logs are trimmed after the login, once the program is known to go on.
    core::TrimLogsAtStartup();
    // "Nuova Azienda" in the company choice of the start: once the program is up, the new company's entry.
    if (core::CompanyCreationAsked) {
        core::CompanyCreationAsked = false;
        // Posted to the event loop, so the new company's entry opens after FormShow returns and
        // the window is up.
        QTimer::singleShot(0, this, [] { ShowBusinessSettingsAndReload(false, false, false, true); });
    }
}

// While the window is not yet exposed, it tries again every 10 ms. With 50 tries that is about
// half a second, after which the load starts anyway. It does nothing when the load is no longer
// pending, for example because a command already loaded the archives.
void TForm1::LoadArchivesWhenPainted(int tries) {
    if (!ArchiveLoadPending()) return;
    const QWindow* handle = windowHandle();
    if (tries > 0 && (!handle || !handle->isExposed())) {
        QTimer::singleShot(10, this, [this, tries] { LoadArchivesWhenPainted(tries - 1); });
        return;
    }
    // Painting is forced before the load starts, so the window shows its contents while the
    // records are read.
    repaint();
    StartArchiveLoad();
}

// Queued, so the close happens once the current event has been handled.
void TForm1::CloseMainWindowLater() { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); }

bool TForm1::RunCompanyChoiceOrLogin() {
    // The company choice replaces the login only when the start asks for a company and RunMode is
    // 1, and its own answer is returned.
    if (core::AskCompanyAtStart() && core::RunMode == 1) return RunCompanyChoice(true);
    EnableMainMenus(false);
    const bool ok = core::LoginAtStart(false);
    EnableMainMenus(true);
    // A failed login ends the program with nothing saved, and the false result makes FormShow
    // stop.
    if (!ok) {
        QuitRequested = true;
        CloseMainWindowLater();
    }
    return ok;
}

void TForm1::FormActivate() {
    // A closed window runs no activation steps. The title is refreshed on every activation,
    // because a login or a company switch can change it.
    if (m_closed) return;
    UpdateMainTitle();
    if (QuitRequested || RunStartCheck()) return;
    UpdateMenuStates();
    if (!MainFirstActivation) return;
    core::ShowWait("Inizio");
    core::HideWait();
    MainFirstActivation = false;
    // The executable's modification day, as "dd/MM/yyyy", stands for the version. It is compared
    // with LastVersionSeen and stored back at the end.
    const std::string version = platform::FromQt(
        QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toString("dd/MM/yyyy"));
    const std::string userDataRequest = core::BuildOthersFolderPath("DatiUtente.txt");
    // A "DatiUtente.txt" request in the others folder opens the business settings once; the file
    // is deleted afterwards so that the request is not repeated.
    if (core::FileExistsAt(userDataRequest)) {
        ShowBusinessSettingsAndReload(true, false);
        core::DeleteFileIfExists(userDataRequest);
    } else if (core::RunMode == 2 && core::SellerDataMissing()) {
        // A new business names itself first: its printed documents and its e-invoices carry these data.
        core::ShowInfo(
            "Benvenuto! Prima di iniziare inserire i dati dell'azienda: nella pagina \"Fattura PA\" la "
            "partita IVA, la denominazione e l'indirizzo, che le fatture elettroniche riportano e, finch\xE9 "
            "le righe della pagina \"Dati Utente\" sono vuote, anche l'intestazione delle stampe.");
        ShowBusinessSettingsAndReload(false, false, true);
    } else if (!core::LastVersionSeen.empty() && core::LastVersionSeen != version) {
        // The notes tell an update: an installation's first start has none to tell.
        const QFileInfo notes(platform::ToQtPath(core::GetUpdateNotesPath()));
        // The update notes are shown only when their file carries the same modification day as the
        // executable.
        if (notes.exists() && platform::FromQt(notes.lastModified().toString("dd/MM/yyyy")) == version) {
            core::ShowRtfDocument("Ultimi aggiornamenti", core::GetUpdateNotesPath(), true, false, false);
        }
    }
    core::LastVersionSeen = version;
    // The archives' elements, left out of the start so that the window shows at once, are read in the
    // background as soon as it is painted; a command chosen before that is done waits for them (RunCommand).
    if (ArchiveLoadPending()) QTimer::singleShot(0, this, [this] { LoadArchivesWhenPainted(50); });
    // When this environment variable is set, the window closes right after its first activation.
    if (qEnvironmentVariableIsSet("BREVORIA_QUIT_AFTER_START")) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A window that never showed has started nothing that its closing would save.
    if (!m_closed && m_shown) {
        m_closed = true;
        FormClose();
    }
    event->accept();
}

void TForm1::FormClose() {
    // The timer stops first, so no backup starts while the program closes.
    Timer1->stop();
    // Closing needs none of the archives: a load still under way is stopped, not finished.
    DropArchiveLoad();
    // A quit without a restore, such as a failed login or an update close that sets it, saves
    // nothing and returns here, before the placement is written and before the lock release below.
    if (QuitRequested && !ClosingAfterRestore) return;
    if (!ClosingAfterRestore) {
        if (core::BackupAtExit) RunAutomaticBackup();
        // The page height and the chosen tab are kept for the next start's LayoutMainWindow and
        // FormCreate.
        core::MainPageHeight = PageControl1->height();
        core::MainStartTab = PageControl1->currentWidget() == TabSheetFatture ? 2 : 1;
    }
    // After a restore, CloseProgramData is told not to write the run's last values or journal
    // numbers.
    CloseProgramData(!ClosingAfterRestore);
    // The main window's placement is written whatever was loaded: width, height, top, left and 0. The
    // position is the client area's, as restoring sets it: the frame's would move the window up by the
    // title bar at every start.
    const QRect placed = geometry();
    (void)platform::WriteTextLines(core::GetPlacementFileName("Form1"),
                                   {std::to_string(placed.width()), std::to_string(placed.height()),
                                    std::to_string(placed.top()), std::to_string(placed.left()), "0"});
    // The lock is released last, after every file of this run has been written.
    if (g_singleCopy) g_singleCopy->Release();
}

void TForm1::Timer1Timer() {
    const QTime now = QTime::currentTime();
    // On each five-minute tick the current hour and minute go to CheckTimedBackup, which decides
    // whether the backup runs now.
    CheckTimedBackup(now.hour(), now.minute());
}


}  // namespace app
