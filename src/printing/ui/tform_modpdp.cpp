/*
 * Edits a print model file and the document type's parameter file in one tabbed window: sheet
 * sizes and coordinate tools, nine grids of data slots, images, and preferences. One instance
 * lives for the whole run. EditPrintModel opens it through Open, which resolves the file paths,
 * loads the model into CurrentPrintModel along with the type's parameters, and fills the controls
 * and grids through ModelToGrids. m_shown keeps the model as loaded, and ReadEditorIntoModel
 * starts from it, so values without a control and real numbers left untouched come back unchanged.
 * OK runs GridsToModelAndSave, which writes the model, the parameters and the settings together
 * and only then copies the result into CurrentPrintModel; the bottom-panel commands first run
 * FinishEdits, so a cell still being typed is in its grid.
 */
#include "printing/ui/tform_modpdp.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <climits>

#include "admin/ui/admin_entries.h"
#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "core/settings_save.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "core/window_globals.h"
#include "documents/current_document.h"
#include "documents/document_types.h"
#include "documents/type_parameters.h"
#include "platform/file_find.h"
#include "printing/print_model_file.h"
#include "printing/ui/widget_factory.h"

namespace printing {

using namespace printing::ui;

namespace {

// Test driver for RunModal, empty until SetModPdPTestDriver is called.
ModPdPTestDriver g_modpdpDriver;
// Placement key given to the window frame, which loads the placement and stores it while the
// window is visible.
constexpr const char* kModpdpPlacement = "FormModPdP";
// Model values are shown exactly: the spin edits hold every integer a model file can.
constexpr int kSpinMin = INT_MIN + 1;
constexpr int kSpinMax = INT_MAX;

// Spin edit over the whole model range, for values read straight from the model.
QSpinBox* ModelSpin(QWidget* parent, const char* name) { return MakeSpin(parent, name, kSpinMin, kSpinMax); }

// Real values in edits: an untouched text gives back the exact value it was filled from.
void ShowReal(QLineEdit* edit, double value) { edit->setText(Q(EditorRealText(value))); }

// Returns the shown value when the text still reads as EditorRealText made it, so a number with
// more digits than its text keeps all of them. Any other text is parsed. A failed parse records
// only the first bad edit, so focus later goes to the earliest one read. Its value is still
// returned, but the caller then refuses to save.
double ReadReal(QLineEdit* edit, double shown, QWidget*& bad) {
    const std::string text = S(edit->text());
    if (text == EditorRealText(shown)) return shown;
    bool failed = false;
    const double v = core::TextToFloatChecked(text, 11, failed);
    if (failed && !bad) bad = edit;
    return v;
}

// Places a caption and its field side by side starting at column, so two pairs can share a row
// (columns 0 and 2). The buddy ties the caption to its field.
void AddRow(QGridLayout* g, int row, const char* caption, QWidget* field, int column = 0) {
    auto* label = new QLabel(Q(caption));
    label->setBuddy(field);
    g->addWidget(label, row, column);
    g->addWidget(field, row, column + 1);
}

}  // namespace

void SetModPdPTestDriver(ModPdPTestDriver driver) { g_modpdpDriver = std::move(driver); }

TFormModPdP& FormModPdP() {
    // Created once and kept for the run: the editor's own options stay as the user left them.
    static TFormModPdP* window = new TFormModPdP;
    return *window;
}

// The frame's help key clicks BitBtn_Help, so the key and the button open the same page. Each
// grid's key presses reach GridKeyPressed through eventFilter. Cells start editing on a typed key
// or the edit key, not on a double-click.
TFormModPdP::TFormModPdP(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame::Placed(kModpdpPlacement).StoreWhenVisible().Help([this] {
          BitBtn_Help->click();
      })) {
    setObjectName("TFormModPdP");
    setWindowTitle("Modifica Parametri");
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    // Nine grids, one per slot kind 1..9, stored at their kind's index so Grid(kind) finds them;
    // index 0 is not filled here.
    for (int kind = 1; kind <= 9; ++kind) {
        auto* grid = new QTableWidget(this);
        grid->setObjectName(QString("StringGrid%1").arg(kind));
        grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->installEventFilter(this);
        StringGrids[size_t(kind)] = grid;
    }
    PageControl1->addTab(BuildDimensionsTab(), "Dimensioni");
    // Adds the grid of a kind as a tab. The optional title label is named Label_TitoloClienti so
    // that Open can find it and name the archive in use.
    auto gridTab = [this](int kind, const char* caption, const char* title = nullptr) {
        auto* page = new QWidget;
        auto* l = new QVBoxLayout(page);
        if (title) l->addWidget(MakeLabel(page, "Label_TitoloClienti", title));
        l->addWidget(Grid(kind));
        PageControl1->addTab(page, Q(caption));
    };
    gridTab(1, "Testata");
    gridTab(2, "Testata 2");
    gridTab(3, "Dettaglio");
    gridTab(4, "Totali");
    gridTab(5, "Clienti ", "Campi dell'anagrafica Clienti  da stampare nel documento");
    gridTab(6, "Costanti");
    gridTab(7, "Schema");
    PageControl1->addTab(BuildImagesTab(), "Immagini");
    PageControl1->addTab(BuildPreferencesTab(), "Preferenze");
    gridTab(8, "Nomi D.");
    gridTab(9, "Articoli D.");
    // Tab 11 is "Articoli D." (grid 9). The tabs run Dimensioni at 0, grids 1 to 7 at tabs 1 to 7,
    // Immagini at 8, Preferenze at 9, and grids 8 and 9 at 10 and 11. The hidden grid is still
    // styled and painted in showEvent.
    PageControl1->setTabVisible(11, false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(BuildBottomPanel());

    // Any tab change resets the active cell to kind 0, row 0, column 0, the same start Open uses.
    // Grid(0) is null, so that cell belongs to no grid.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { SelectEditorCell(0, 0, 0); });
    // Runs once every grid has been placed.
    InitGrids();
}

// Builds the sheet-size page: seven spins over the whole model range, the frame check that
// EditPrintModel copies to ShowSlotFrames, and three labels that UpdateExtentLabels fills. Column
// 4 holds the move/shrink/zero tool, the schema buttons and the one-font-for-all group.
QWidget* TFormModPdP::BuildDimensionsTab() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    SpinEdit1 = ModelSpin(page, "SpinEdit1");
    SpinEdit2 = ModelSpin(page, "SpinEdit2");
    SpinEdit3 = ModelSpin(page, "SpinEdit3");
    SpinEdit4 = ModelSpin(page, "SpinEdit4");
    SpinEdit5 = ModelSpin(page, "SpinEdit5");
    SpinEdit6 = ModelSpin(page, "SpinEdit6");
    SpinEdit7 = ModelSpin(page, "SpinEdit7");
    AddRow(g, 0, "Altezza foglio", SpinEdit1);
    AddRow(g, 1, "Larghezza foglio", SpinEdit2);
    AddRow(g, 2, "Spazio iniziale", SpinEdit3);
    AddRow(g, 3, "Spazio a sx", SpinEdit4);
    AddRow(g, 4, "Y inizio dettaglio", SpinEdit5);
    AddRow(g, 5, "Y fine dettaglio", SpinEdit6);
    AddRow(g, 6, "Passo fra due righe del dettaglio", SpinEdit7);
    CheckBox3 = MakeCheck(page,
                          "CheckBox3", "Stampare rettangolo intorno ai dati (utile per vedere la lunghezza effettiva dei "
                                       "dati durante la creazione del modello)");
    g->addWidget(CheckBox3, 7, 0, 1, 4);
    Label57 = MakeLabel(page, "Label57");
    Label58 = MakeLabel(page, "Label58");
    Label59 = MakeLabel(page, "Label59");
    g->addWidget(Label57, 8, 0, 1, 4);
    g->addWidget(Label58, 9, 0, 1, 4);
    g->addWidget(Label59, 10, 0, 1, 4);
    g->addWidget(MakeLabel(page, "Label8",
                           "Le coordinate sono espresse nell'unit\xE0 di misura scelta (mm o decimi di mm): X dal "
                           "bordo sinistro del foglio all'inizio del dato,"),
                 11, 0, 1, 4);
    g->addWidget(MakeLabel(page, "Label10", "Y dal bordo superiore del foglio al centro della riga del dato;"), 12, 0,
                 1, 4);
    g->addWidget(MakeLabel(page, "Label9", "la larghezza del foglio fissa la scala della stampa."), 13, 0, 1, 4);

    // Coordinate tools.
    auto* tools = MakeGroup(page, "GroupBox_Trasla", " Sposta, riduci o azzera i dati ");
    auto* t = new QGridLayout(tools);
    RadioButton_Trasla = Named(new QRadioButton("Trasla", tools), "RadioButton_Trasla");
    RadioButton_Riduci = Named(new QRadioButton("Riduci", tools), "RadioButton_Riduci");
    RadioButton_Azzera = Named(new QRadioButton("Azzera", tools), "RadioButton_Azzera");
    RadioButton_Trasla->setChecked(true);
    CheckBox_X = MakeCheck(tools, "CheckBox_X", "X");
    CheckBox_Y = MakeCheck(tools, "CheckBox_Y", "Y");
    SpinEdit_xDa = MakeSpin(tools, "SpinEdit_xDa", -99999, 99999);
    SpinEdit_xA = MakeSpin(tools, "SpinEdit_xA", -99999, 99999);
    SpinEdit_yDa = MakeSpin(tools, "SpinEdit_yDa", -99999, 99999);
    SpinEdit_yA = MakeSpin(tools, "SpinEdit_yA", -99999, 99999);
    // The upper bounds start at 999. The tool's spins are not model values and keep a range of
    // ±99999.
    SpinEdit_xA->setValue(999);
    SpinEdit_yA->setValue(999);
    SpinEdit_xDi = MakeSpin(tools, "SpinEdit_xDi", -99999, 99999);
    SpinEdit_yDi = MakeSpin(tools, "SpinEdit_yDi", -99999, 99999);
    Label_xDi = MakeLabel(tools, "Label_xDi", "trasla la X di");
    Label_yDi = MakeLabel(tools, "Label_yDi", " di ");
    Button_Trasla = MakeNonDefaultButton(tools, "Button_Trasla", "Trasla");
    t->addWidget(RadioButton_Trasla, 0, 0);
    t->addWidget(RadioButton_Riduci, 0, 1);
    t->addWidget(RadioButton_Azzera, 0, 2);
    t->addWidget(MakeLabel(tools, "Label_Compresi", "i cui valori sono compresi"), 1, 0, 1, 3);
    t->addWidget(CheckBox_X, 2, 0);
    AddRow(t, 2, "da X", SpinEdit_xDa, 1);
    AddRow(t, 2, " a X", SpinEdit_xA, 3);
    t->addWidget(CheckBox_Y, 3, 0);
    AddRow(t, 3, "da Y", SpinEdit_yDa, 1);
    AddRow(t, 3, " a Y", SpinEdit_yA, 3);
    t->addWidget(Label_xDi, 4, 1);
    t->addWidget(SpinEdit_xDi, 4, 2);
    t->addWidget(Label_yDi, 4, 3);
    t->addWidget(SpinEdit_yDi, 4, 4);
    t->addWidget(Button_Trasla, 5, 0, 1, 2);
    JvXPButton1 = MakeNonDefaultButton(page, "JvXPButton1", "Centra", "Centra lo schema rispetto al foglio");
    JvXPButton2 = MakeNonDefaultButton(page, "JvXPButton2", "Fine dettaglio",
                             "Imposta la fine del dettaglio al limite della scritta \x93Segue\x94");
    auto* font = MakeGroup(page, "GroupBox_Car", " Utilizza per tutti i dati il seguente carattere ... ");
    Edit_Car = MakeEdit(font, "Edit_Car");
    Button_Car = MakeNonDefaultButton(font, "Button_Car", "Carattere", "Consente di scegliere il carattere da utilizzare");
    Button_AssCar = MakeNonDefaultButton(font, "Button_AssCar", "Assegna",
                               "Assegna a tutti i dati del modello il carattere indicato a lato");
    {
        auto* l = new QHBoxLayout(font);
        l->addWidget(Edit_Car);
        l->addWidget(Button_Car);
        l->addWidget(Button_AssCar);
    }
    g->addWidget(tools, 0, 4, 7, 1);
    auto* schema = new QHBoxLayout;
    schema->addWidget(JvXPButton1);
    schema->addWidget(JvXPButton2);
    g->addLayout(schema, 7, 4);
    g->addWidget(font, 8, 4, 2, 1);
    g->setRowStretch(14, 1);
    g->setColumnStretch(5, 1);

    // Every change to the tool's mode, its X/Y checks or the font name refreshes the tool controls
    // through UpdateTransformControls.
    for (QRadioButton* r : {RadioButton_Trasla, RadioButton_Riduci, RadioButton_Azzera})
        connect(r, &QRadioButton::toggled, this, [this] { UpdateTransformControls(); });
    for (QCheckBox* c : {CheckBox_X, CheckBox_Y})
        connect(c, &QCheckBox::toggled, this, [this] { UpdateTransformControls(); });
    connect(Edit_Car, &QLineEdit::textChanged, this, [this] { UpdateTransformControls(); });
    connect(Button_Trasla, &QPushButton::clicked, this, [this] { TransformCoordinates(); });
    connect(JvXPButton1, &QPushButton::clicked, this, [this] { CentreSchema(); });
    connect(JvXPButton2, &QPushButton::clicked, this, [this] { SetDetailEndAtContinues(); });
    // The font dialog starts from the typed name, and only the name is copied back; a cancelled
    // dialog leaves the edit as it was.
    connect(Button_Car, &QPushButton::clicked, this, [this] {
        FontChoice f;
        f.name = S(Edit_Car->text());
        if (RunEditorFontDialog(f)) Edit_Car->setText(Q(f.name));
    });
    connect(Button_AssCar, &QPushButton::clicked, this, [this] { AssignFontToAllSlots(); });
    return page;
}

// Builds the pictures page: four image boxes laid out 2 × 2 (box i at row i / 2, column i % 2),
// the preset row below them, and the article-photo and barcode boxes. Object names carry the image
// number, so image 3's first spin is SpinEditIm3x1.
QWidget* TFormModPdP::BuildImagesTab() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        ImageControls& c = Images[size_t(i)];
        auto* box = new QGroupBox(Q(" Immagine " + n + " "), page);
        box->setObjectName(Q("GroupBoxIm" + n));
        auto* l = new QGridLayout(box);
        auto name = [&n](const char* prefix, const char* suffix = "") { return QString::fromStdString(prefix + n + suffix); };
        c.on = MakeCheck(box, qPrintable(name("CheckBoxIm")), "Inserire");
        c.name = MakeEdit(box, qPrintable(name("EditIm")));
        c.name->setToolTip(Q("Nome del file (bmp/jpg/jpeg/png) contenente il logo o l'immagine che si vuole inserire "));
        c.browse = MakeNonDefaultButton(box, qPrintable(name("ButtonIm")), "Sfoglia...");
        c.x1 = MakeSpin(box, "", kSpinMin, kSpinMax);
        c.x1->setObjectName(name("SpinEditIm", "x1"));
        c.x2 = MakeSpin(box, "", kSpinMin, kSpinMax);
        c.x2->setObjectName(name("SpinEditIm", "x2"));
        c.y1 = MakeSpin(box, "", kSpinMin, kSpinMax);
        c.y1->setObjectName(name("SpinEditIm", "y1"));
        c.y2 = MakeSpin(box, "", kSpinMin, kSpinMax);
        c.y2->setObjectName(name("SpinEditIm", "y2"));
        c.centreX = MakeCheck(box, qPrintable(name("CheckBox_CtrX")), "Centra");
        c.centreY = MakeCheck(box, qPrintable(name("CheckBox_CtrY")), "Centra");
        auto* lx1 = new QLabel("da X1", box);
        auto* lx2 = new QLabel("a X2 (=0 auto)", box);
        auto* ly1 = new QLabel("da Y1", box);
        auto* ly2 = new QLabel("a Y2 (=0 auto)", box);
        l->addWidget(c.on, 0, 0);
        l->addWidget(c.name, 0, 1, 1, 3);
        l->addWidget(c.browse, 0, 4);
        l->addWidget(lx1, 1, 0);
        l->addWidget(c.x1, 1, 1);
        l->addWidget(lx2, 1, 2);
        l->addWidget(c.x2, 1, 3);
        l->addWidget(c.centreX, 1, 4);
        l->addWidget(ly1, 2, 0);
        l->addWidget(c.y1, 2, 1);
        l->addWidget(ly2, 2, 2);
        l->addWidget(c.y2, 2, 3);
        l->addWidget(c.centreY, 2, 4);
        // Everything except the Inserire check; UpdateImageControls shows these only while that
        // check is on.
        c.details = {c.name, c.browse, c.x1, c.x2, c.y1, c.y2, c.centreX, c.centreY, lx1, lx2, ly1, ly2};
        g->addWidget(box, i / 2, i % 2);
        connect(c.on, &QCheckBox::toggled, this, [this] { UpdateImageControls(); });
        // i is captured by value, so each button edits its own image. A cancel keeps the current
        // text. A chosen name gets bmp as its default extension and, unless Riporta percorso file
        // is checked at the moment of the click, loses its folder: ".../Loghi/logo" becomes
        // "logo.bmp".
        connect(c.browse, &QPushButton::clicked, this, [this, i] {
            ImageControls& im = Images[size_t(i)];
            const std::string current = S(im.name->text());
            const std::string chosen = core::RunFileDialog(
                false, "File Immagine da inserire", core::ResolveFolderOrData(core::SharedDataFolder),
                "File Immagine|*.jpg;*.jpeg;*.bmp;*.png|File jpeg|*.jpg;*.jpeg|File PNG|*.png|File BitMap|*.bmp");
            std::string result = chosen.empty() ? current : core::AddDefaultExtension(chosen, "bmp");
            if (!CheckBox_cart->isChecked()) result = core::GetFileNameOfPath(result);
            im.name->setText(Q(result));
        });
    }
    ButtonDefIm1sx = MakeNonDefaultButton(page, "ButtonDefIm1sx", "Logo a sinistra",
                                "Imposta i dati di default del logo in alto a sinistra");
    ButtonDefIm1dx = MakeNonDefaultButton(page, "ButtonDefIm1dx", "Logo a destra",
                                "Imposta i dati di default del logo in alto a DESTRA");
    ButtonDefIm2 = MakeNonDefaultButton(page, "ButtonDefIm2", "Filigrana", "Imposta i dati di Default per l\x92" "effetto filigrana");
    Button_Int = MakeNonDefaultButton(page, "Button_Int", "Pagina intera",
                            "Inserisce l\x92immagine sull\x92intera pagina come sfondo. Serve quando si utilizza la "
                            "stampa su carta intestata per poterla visualizzare nel formato pdf.");
    Button_Pdf = MakeNonDefaultButton(page, "Button_Pdf", "Versione Pdf",
                            "Serve per creare il duplicato del documento esistente per la stampa in formato pdf");
    CheckBox2 = MakeCheck(page, "CheckBox2", "Stampa con Stretch-Draw");
    CheckBox_cart = MakeCheck(page, "CheckBox_cart", "Riporta percorso file");
    auto* defaults = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonDefIm1sx, ButtonDefIm1dx, ButtonDefIm2, Button_Int,
                                                      Button_Pdf, CheckBox2, CheckBox_cart})
        defaults->addWidget(w);
    // Row 2, spanning both columns, under the two rows of image boxes.
    g->addLayout(defaults, 2, 0, 1, 2);

    auto* photo = MakeGroup(page, "GroupBox_Ft", " Foto degli Articoli nel dettaglio dei documenti ");
    CheckBox_Ft = MakeCheck(photo, "CheckBox_Ft", "Inserire");
    SpinEdit1_Ft = ModelSpin(photo, "SpinEdit1_Ft");
    SpinEdit2_Ft = ModelSpin(photo, "SpinEdit2_Ft");
    SpinEdit3_Ft = ModelSpin(photo, "SpinEdit3_Ft");
    SpinEdit4_Ft = ModelSpin(photo, "SpinEdit4_Ft");
    {
        auto* l = new QGridLayout(photo);
        l->addWidget(CheckBox_Ft, 0, 0);
        AddRow(l, 1, "da X1", SpinEdit1_Ft);
        AddRow(l, 1, "a X2 (=0 auto)", SpinEdit2_Ft, 2);
        AddRow(l, 2, "spazio sopra", SpinEdit3_Ft);
        AddRow(l, 2, "a H (=0 auto)", SpinEdit4_Ft, 2);
    }
    auto* barcode = MakeGroup(page, "GroupBox_Cb", " Codice a Barre nel dettaglio dei documenti ");
    CheckBox_Cb = MakeCheck(barcode, "CheckBox_Cb", "Inserire");
    Edit_xCb = MakeEdit(barcode, "Edit_xCb");
    Edit_suCb = MakeEdit(barcode, "Edit_suCb");
    Edit_hCb = MakeEdit(barcode, "Edit_hCb");
    Edit_hCb->setToolTip("Altezza Codice a Barre in mm");
    Edit_SpCb = MakeEdit(barcode, "Edit_SpCb");
    CheckBox_CfCb = MakeCheck(barcode, "CheckBox_CfCb", "Stampare le cifre");
    {
        auto* l = new QGridLayout(barcode);
        l->addWidget(CheckBox_Cb, 0, 0);
        AddRow(l, 1, " X ", Edit_xCb);
        AddRow(l, 1, "Sopra", Edit_suCb, 2);
        AddRow(l, 2, " H ", Edit_hCb);
        AddRow(l, 2, "Spessore", Edit_SpCb, 2);
        l->addWidget(CheckBox_CfCb, 3, 0, 1, 2);
    }
    // Photo and barcode boxes sit side by side on row 3; row 4 takes the spare height.
    g->addWidget(photo, 3, 0);
    g->addWidget(barcode, 3, 1);
    g->setRowStretch(4, 1);
    connect(CheckBox_Ft, &QCheckBox::toggled, this, [this] { UpdateImageControls(); });
    connect(CheckBox_Cb, &QCheckBox::toggled, this, [this] { UpdateImageControls(); });
    // The four preset buttons hand their preset to ApplyPictureDefault; Versione Pdf retargets the
    // save to the _Pdf file.
    connect(ButtonDefIm1sx, &QPushButton::clicked, this, [this] { ApplyPictureDefault(PictureDefault::LogoLeft); });
    connect(ButtonDefIm1dx, &QPushButton::clicked, this, [this] { ApplyPictureDefault(PictureDefault::LogoRight); });
    connect(ButtonDefIm2, &QPushButton::clicked, this, [this] { ApplyPictureDefault(PictureDefault::Watermark); });
    connect(Button_Int, &QPushButton::clicked, this, [this] { ApplyPictureDefault(PictureDefault::WholePage); });
    connect(Button_Pdf, &QPushButton::clicked, this, [this] { SwitchToPdfVariant(); });
    return page;
}

// Builds the preferences page: font size change and description, separator line, two forms per
// sheet, document number, and a right-hand column of detail options.
QWidget* TFormModPdP::BuildPreferencesTab() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    SpinEdit14 = ModelSpin(page, "SpinEdit14");
    AddRow(g, 0, "Aumento/Riduzione del carattere utilizzato nella stampa", SpinEdit14);
    Edit1 = MakeEdit(page, "Edit1");
    Edit1->setPlaceholderText(Q("Inserire eventuali informazioni sul modello documento"));
    // Watched so that a double-click on an empty description copies in the tooltip (see
    // eventFilter).
    Edit1->installEventFilter(this);
    AddRow(g, 1, "Descrizione", Edit1);
    CheckBox_nc = MakeCheck(page, "CheckBox_nc", "Campi articoli preceduti dal nome");
    g->addWidget(CheckBox_nc, 2, 0, 1, 2);

    auto* sep = MakeGroup(page, "GroupBox_sep", " Riga separatrice ");
    CheckBox_sep = MakeCheck(sep, "CheckBox_sep", "Inserire una Riga separatrice nel dettaglio");
    Edit_sepX1 = MakeEdit(sep, "Edit_sepX1");
    Edit_sepX2 = MakeEdit(sep, "Edit_sepX2");
    Edit_sepSp = MakeEdit(sep, "Edit_sepSp");
    // A framed swatch whose background shows the separator colour; clicking it opens the colour
    // picker through eventFilter.
    Panel_sep = Named(new QFrame(sep), "Panel_sep");
    Panel_sep->setFrameShape(QFrame::Box);
    Panel_sep->setMinimumSize(40, 18);
    Panel_sep->setAutoFillBackground(true);
    Panel_sep->installEventFilter(this);
    CheckBox_PrzDiv = MakeCheck(sep, "CheckBox_PrzDiv", "solo su righe con Importi <> 0");
    CheckBox_Dopo = MakeCheck(sep, "CheckBox_Dopo", "dopo");
    JvXPButton3 = MakeNonDefaultButton(sep, "JvXPButton3", "Default", "Imposta i parametri di default per la riga separatrice");
    const std::vector<QLabel*> sepLabels{new QLabel("da X1", sep), new QLabel("a X2", sep),
                                           new QLabel("spazio sotto", sep), new QLabel("colore", sep)};
    {
        auto* l = new QGridLayout(sep);
        l->addWidget(CheckBox_sep, 0, 0, 1, 4);
        l->addWidget(sepLabels[0], 1, 0);
        l->addWidget(Edit_sepX1, 1, 1);
        l->addWidget(sepLabels[1], 1, 2);
        l->addWidget(Edit_sepX2, 1, 3);
        l->addWidget(sepLabels[2], 2, 0);
        l->addWidget(Edit_sepSp, 2, 1);
        l->addWidget(sepLabels[3], 2, 2);
        l->addWidget(Panel_sep, 2, 3);
        l->addWidget(CheckBox_PrzDiv, 3, 0, 1, 2);
        l->addWidget(CheckBox_Dopo, 3, 2);
        l->addWidget(JvXPButton3, 3, 3);
    }
    // Kept so that UpdateSeparatorControls hides the captions together with their edits.
    m_separatorLabels.assign(sepLabels.begin(), sepLabels.end());
    g->addWidget(sep, 3, 0, 1, 2);

    auto* twice = MakeGroup(page, "GroupBox_StDp", " Stampa doppia sullo stesso foglio ");
    RadioButton_StDpNo = Named(new QRadioButton("No", twice), "RadioButton_StDpNo");
    RadioButton_StDpVt = Named(new QRadioButton("2 vert.", twice), "RadioButton_StDpVt");
    RadioButton_StDpOr = Named(new QRadioButton("2 oriz.", twice), "RadioButton_StDpOr");
    {
        auto* l = new QHBoxLayout(twice);
        l->addWidget(RadioButton_StDpNo);
        l->addWidget(RadioButton_StDpVt);
        l->addWidget(RadioButton_StDpOr);
    }
    g->addWidget(twice, 4, 0, 1, 2);

    auto* number = MakeGroup(page, "GroupBox_Num", " Numero documento ");
    CheckBox_StBollt = MakeCheck(number, "CheckBox_StBollt", "Stampare bollettario (/A /B...) dopo il numero documento");
    CheckBox6 = MakeCheck(number, "CheckBox6", "Stampare l\x92" "anno (/2013 /2014...) dopo il numero documento");
    SpinEdit8 = ModelSpin(number, "SpinEdit8");
    CheckBox7 = MakeCheck(number, "CheckBox7", "Stampare \"N.\"  d\x92" "avanti al numero documento");
    Button1 = MakeNonDefaultButton(number, "Button1", "Num. doc. = 01/2015",
                         "Stampa il numero del documento nella notazione progressiva con l\x92" "anno di emissione");
    {
        auto* l = new QGridLayout(number);
        l->addWidget(CheckBox_StBollt, 0, 0, 1, 2);
        l->addWidget(CheckBox6, 1, 0, 1, 2);
        AddRow(l, 2, "Numero di cifre minimo del numero documento", SpinEdit8);
        l->addWidget(CheckBox7, 3, 0, 1, 2);
        l->addWidget(Button1, 4, 0);
    }
    g->addWidget(number, 5, 0, 1, 2);

    CheckBox_IvaC = MakeCheck(page, "CheckBox_IvaC", "Importi IVA compresa nel dettaglio");
    CheckBox8 = MakeCheck(page, "CheckBox8", "Ridurre i caratteri in modo automatico");
    SpinEdit_RdCb = ModelSpin(page, "SpinEdit_RdCb");
    Edit_SpCb2 = MakeEdit(page, "Edit_SpCb2");
    SpinEdit_CaCb = ModelSpin(page, "SpinEdit_CaCb");
    RadioGroup1 = Named(new core::RadioGroup(" Categorie Articoli :  stampare ... ", page), "RadioGroup1");
    RadioGroup1->SetItems({"Numero", "Descrizione", "Numero e Descrizione"});
    CheckBox4 = MakeCheck(page, "CheckBox4", "Differenziare le annotazioni inserite nel dettaglio");
    SpinEdit9 = ModelSpin(page, "SpinEdit9");
    CheckBox9 = MakeCheck(page, "CheckBox9", "Dettaglio su pi\xF9 colonne");
    SpinEdit10 = ModelSpin(page, "SpinEdit10");
    Edit2 = MakeEdit(page, "Edit2");
    Edit2->setToolTip("Larghezza colonne in mm");
    CheckBox10 = MakeCheck(page, "CheckBox10", "Decodificare solo l\x92IVA esente");
    CheckBox_DivDesc = MakeCheck(page, "CheckBox_DivDesc", "Dividere le descrizioni lunghe del dettaglio");
    SpinEdit11 = ModelSpin(page, "SpinEdit11");
    CheckBox5 = MakeCheck(page, "CheckBox5",
                          "Nell\x92incolla da appunti copiare anche il nome del campo nella tabella \"Testata 2\"");
    // An editor option, not a model value: ModelToGrids and ReadEditorIntoModel never touch it.
    // Since there is one window, it keeps the user's choice from one model to the next.
    CheckBox5->setChecked(true);
    auto* right = new QGridLayout;
    int r = 0;
    right->addWidget(CheckBox_IvaC, r++, 0, 1, 2);
    right->addWidget(CheckBox8, r++, 0, 1, 2);
    AddRow(right, r++, "Riduzione modulo codice a barre in %", SpinEdit_RdCb);
    AddRow(right, r++, "Spessore modulo codice a barre", Edit_SpCb2);
    AddRow(right, r++, "Lunghezza max in caratteri del codice a barre", SpinEdit_CaCb);
    right->addWidget(RadioGroup1, r++, 0, 1, 2);
    right->addWidget(CheckBox4, r++, 0, 1, 2);
    // The captions of the optional rows are members, so UpdateSeparatorControls can hide them
    // along with their fields.
    m_notesStepLabel = new QLabel("Passo", page);
    right->addWidget(m_notesStepLabel, r, 0);
    right->addWidget(SpinEdit9, r++, 1);
    right->addWidget(CheckBox9, r++, 0, 1, 2);
    m_columnsLabel = new QLabel("N. colonne", page);
    right->addWidget(m_columnsLabel, r, 0);
    right->addWidget(SpinEdit10, r++, 1);
    m_columnWidthLabel = new QLabel("Larghezza", page);
    right->addWidget(m_columnWidthLabel, r, 0);
    right->addWidget(Edit2, r++, 1);
    right->addWidget(CheckBox10, r++, 0, 1, 2);
    right->addWidget(CheckBox_DivDesc, r++, 0, 1, 2);
    AddRow(right, r++, "Riga costanti da utilizzare per lo \"Split Payment\"", SpinEdit11);
    right->addWidget(CheckBox5, r++, 0, 1, 2);
    // The options column sits in column 2, beside rows 0–6 of the left side.
    g->addLayout(right, 0, 2, 7, 1);
    g->setRowStretch(7, 1);

    // The four checks share one update, which also handles the notes step and the column rows.
    for (QCheckBox* c : {CheckBox_sep, CheckBox4, CheckBox9, CheckBox_PrzDiv})
        connect(c, &QCheckBox::toggled, this, [this] { UpdateSeparatorControls(); });
    connect(Button1, &QPushButton::clicked, this, [this] { PresetDocumentNumber(); });
    connect(JvXPButton3, &QPushButton::clicked, this, [this] { SetSeparatorDefaults(); });
    // Skipped while ModelToGrids fills the controls, because it sets this spin before FillGrids
    // has put the new model in the grids.
    connect(SpinEdit11, &QSpinBox::valueChanged, this, [this] {
        if (!m_filling) PaintGrid(ConstantsGrid);
    });
    // Leaving a real-value edit shows its number again in the program's form.
    for (QLineEdit* e : {Edit_xCb, Edit_suCb, Edit_hCb, Edit_SpCb, Edit_sepSp, Edit_sepX1, Edit_sepX2, Edit_SpCb2, Edit2})
        connect(e, &QLineEdit::editingFinished, this,
                [e] { e->setText(Q(core::ReformatNumberTextBlankZero(S(e->text()), 11))); });
    return page;
}

// Builds the two command rows. Row 0 holds the grid commands; row 1 holds the row commands and the
// Sposta/Taglia checks, followed by the Importa/Guida/OK/Annulla group. Row 1's seven widgets
// leave c = 7, so the group spans columns 7 to 9.
QWidget* TFormModPdP::BuildBottomPanel() {
    auto* panel = Named(new QFrame(this), "Panel_Bottom");
    auto* l = new QGridLayout(panel);
    BitBtn_OK = MakeNonDefaultButton(panel, "BitBtn_OK", "OK");
    BitBtn_Annulla = MakeNonDefaultButton(panel, "BitBtn_Annulla", "Annulla");
    BitBtn_Importa = MakeNonDefaultButton(panel, "BitBtn_Importa", "Importa", "Copia i dati da un'altro file parametri");
    BitBtn4_car = MakeNonDefaultButton(panel, "BitBtn4_car", "Carattere", "Consente di scegliere il carattere");
    BitBtn6_dis = MakeNonDefaultButton(panel, "BitBtn6_dis", "Disegno", "Consente di scegliere il tipo di disegno da utilizzare");
    BitBtn7_Col = MakeNonDefaultButton(panel, "BitBtn7_Col", "Colore");
    BitBtn7_All = MakeNonDefaultButton(panel, "BitBtn7_All", "Allinea",
                             "Consente di scegliere l\x92" "allineamento da dare al dato sulla riga attiva");
    BitBtn5_dupl = MakeNonDefaultButton(panel, "BitBtn5_dupl", "Duplica riga", "Duplica i dati della riga attiva sulla successiva");
    BitBtn_Canc = MakeNonDefaultButton(panel, "BitBtn_Canc", "Cancella riga", "Cancella i dati sulla riga attiva");
    BitBtn_Copia = MakeNonDefaultButton(panel, "BitBtn_Copia", "Copia riga in appunti");
    BitBtn_Aggiungi = MakeNonDefaultButton(panel, "BitBtn_Aggiungi", "Aggiungi riga in appunti");
    BitBtn_Incolla = MakeNonDefaultButton(panel, "BitBtn_Incolla", "Incolla da appunti",
                                "Incolla i dati contenuti negli appunti a partire dalla riga attiva");
    CheckBox_Sposta = MakeCheck(panel, "CheckBox_Sposta", "Sposta");
    CheckBox_Sposta->setToolTip("Indica se spostare le righe quando si copia o si cancella una riga");
    CheckBox_Taglia = MakeCheck(panel, "CheckBox_Taglia", "Taglia");
    BitBtn_Agenti = MakeNonDefaultButton(panel, "BitBtn_Agenti", "Agenti",
                               "Imposta le richieste relative alla gestione degli Agenti e Sub-agenti");
    BitBtn_Attiva = MakeNonDefaultButton(panel, "BitBtn_Attiva", "Attiva", "Consente di attivare il parametro");
    BitBtn_Disattiva = MakeNonDefaultButton(panel, "BitBtn_Disattiva", "Disattiva",
                                  "Consente di disattivare e non far stampare il parametro presente sulla riga attiva");
    BitBtn_Calc = MakeNonDefaultButton(panel, "BitBtn_Calc", "Calcolatrice", "Visualizza la calcolatrice");
    BitBtn_Help = MakeNonDefaultButton(panel, "BitBtn_Help", "Guida");
    BitBtn_Adatta = MakeNonDefaultButton(panel, "BitBtn_Adatta", "Adatta",
                               "Adatta la larghezza delle colonne al contenuto delle stesse nella tabella");
    BitBtn_NomiDef = MakeNonDefaultButton(panel, "BitBtn_NomiDef", "Nomi default", "Visualizza le posizioni dei dati di default");
    int c = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn4_car, BitBtn6_dis, BitBtn7_Col, BitBtn7_All, BitBtn_Attiva,
                                                      BitBtn_Disattiva, BitBtn_Agenti, BitBtn_NomiDef, BitBtn_Adatta,
                                                      BitBtn_Calc})
        l->addWidget(w, 0, c++);
    c = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn5_dupl, BitBtn_Canc, BitBtn_Copia, BitBtn_Aggiungi,
                                                      BitBtn_Incolla, CheckBox_Sposta, CheckBox_Taglia})
        l->addWidget(w, 1, c++);
    auto* main = new QHBoxLayout;
    for (QPushButton* b : {BitBtn_Importa, BitBtn_Help, BitBtn_OK, BitBtn_Annulla}) main->addWidget(b);
    l->addLayout(main, 1, c, 1, 10 - c);

    connect(BitBtn_OK, &QPushButton::clicked, this, [this] { GridsToModelAndSave(); });
    connect(BitBtn_Annulla, &QPushButton::clicked, this, [this] { reject(); });
    connect(BitBtn_Importa, &QPushButton::clicked, this, [this] { ImportModelValues(); });
    // Wraps a command so FinishEdits runs first, putting any cell still being typed into its grid
    // before the command reads it.
    auto command = [this](QPushButton* b, void (TFormModPdP::*f)()) {
        connect(b, &QPushButton::clicked, this, [this, f] {
            FinishEdits();
            (this->*f)();
        });
    };
    command(BitBtn4_car, &TFormModPdP::EditSlotFont);
    command(BitBtn6_dis, &TFormModPdP::EditShapeKind);
    command(BitBtn7_Col, &TFormModPdP::EditGridColour);
    command(BitBtn7_All, &TFormModPdP::EditSlotAlignment);
    command(BitBtn5_dupl, &TFormModPdP::DuplicateEditorRow);
    command(BitBtn_Canc, &TFormModPdP::DeleteEditorRow);
    command(BitBtn_Incolla, &TFormModPdP::PasteEditorRows);
    command(BitBtn_Agenti, &TFormModPdP::SetAgentHeader2Names);
    command(BitBtn_NomiDef, &TFormModPdP::NumberHeader2Rows);
    command(BitBtn_Adatta, &TFormModPdP::FitEditorColumns);
    // Copia and Aggiungi make the same call, with the flag false and true respectively.
    connect(BitBtn_Copia, &QPushButton::clicked, this, [this] {
        FinishEdits();
        CopyEditorRowToFile(false);
    });
    connect(BitBtn_Aggiungi, &QPushButton::clicked, this, [this] {
        FinishEdits();
        CopyEditorRowToFile(true);
    });
    // Column 10 of the active row holds the on/off mark: a blank for Attiva, S for Disattiva.
    // Nothing is written when no grid is active or the row is 0. The cell is then selected again
    // so the editor reflects the change.
    for (QPushButton* b : {BitBtn_Attiva, BitBtn_Disattiva})
        connect(b, &QPushButton::clicked, this, [this, b] {
            FinishEdits();
            QTableWidget* grid = Grid(m_activeKind);
            if (!grid || m_activeRow < 1) return;
            core::SetGridCell(grid, m_activeRow, 10, b == BitBtn_Attiva ? " " : "S");
            SelectEditorCell(m_activeRow, m_activeColumn, m_activeKind);
        });
    connect(CheckBox_Taglia, &QCheckBox::toggled, this, [this] { UpdateTaglia(); });
    // The calculator's result is not used.
    connect(BitBtn_Calc, &QPushButton::clicked, this, [] {
        std::string ignored;
        admin::RunCalculator("", false, ignored);
    });
    connect(BitBtn_Help, &QPushButton::clicked, this, [] { core::ShowContextHelp("vendite\\stampa_ddt.html"); });
    // Applies the initial Taglia state; Open applies it again for each model.
    UpdateTaglia();
    return panel;
}

// Returns null outside 1..9. FocusBadCell takes null to mean the bad value is not in a grid.
QTableWidget* TFormModPdP::Grid(int kind) const {
    return kind >= 1 && kind <= 9 ? StringGrids[size_t(kind)] : nullptr;
}

// Prepares the kept window for one model. The recipients archive and the caption and title of tab
// 5 follow the sales or purchase side of the current type. The PDF variant is the base name plus
// _Pdf, so "Model1" pairs with "Model1_Pdf". The window starts on the first tab with no active
// cell.
void TFormModPdP::Open(const std::string& name, const std::string& extension, int x, int y) {
    using namespace documents;
    m_confirmed = false;
    setResult(0);  // the window is kept for the run: its last closing says nothing about this one
    m_extension = extension;
    const bool sales = IsSalesDocType();
    // Recipient fields come from the clients archive for sales types and from the suppliers
    // archive otherwise.
    m_recipients = sales ? archives::ClientsArchive : archives::SuppliersArchive;
    LoadChargeCaptions();
    // An existing file is edited under its own spelling, so saving never makes a second file that
    // differs only in case.
    const std::string base = core::FileBaseName(name);
    m_modelPath = platform::FindPathCaseInsensitive(core::BuildPathWithExtension(core::SharedDataFolder, name, extension));
    // "Model1_pdf" counts as the PDF variant as well, and a base shorter than four characters
    // never does. For a variant, both paths are the same, so Versione Pdf stays hidden.
    const bool isPdf = base.size() >= 4 && core::UpperText(base.substr(base.size() - 4)) == "_PDF";
    m_pdfPath = isPdf ? m_modelPath
                      : platform::FindPathCaseInsensitive(
                            core::BuildPathWithExtension(core::SharedDataFolder, base + "_Pdf", extension));
    // The current type's parameter file, written back together with the model on OK.
    m_docParamsPath = GetDocParamsPath(CurrentDocumentType);
    const std::string recipientsCaption = sales ? "Clienti " : "Fornitori";
    PageControl1->setTabText(5, Q(recipientsCaption));
    if (auto* title = PageControl1->widget(5)->findChild<QLabel*>("Label_TitoloClienti"))
        title->setText(Q("Campi dell'anagrafica " + recipientsCaption + " da stampare nel documento"));
    LoadModelIntoEditor(m_modelPath);
    UpdateImageControls();
    UpdateSeparatorControls();
    UpdateTaglia();
    UpdateEditorCaption();
    CheckBox3->setChecked(core::ShowSlotFrames);
    BitBtn_Agenti->setVisible(core::AgentLevels > 0);
    UpdateTransformControls();
    PageControl1->setCurrentIndex(0);
    SelectEditorCell(0, 0, 0);
    // Only positive coordinates search for a slot. The chooser's Modifica passes 0, 0, so it opens
    // with no slot sought.
    if (x > 0 && y > 0) FindSlotAtPoint(x, y);
}

// Fills CurrentPrintModel from the file, reloads the type's parameters (including its question
// labels), and refills every control. Import uses it too and leaves m_modelPath alone, so an
// imported model is saved under the name that was opened.
void TFormModPdP::LoadModelIntoEditor(const std::string& path) {
    LoadPrintModel(path);
    documents::ReadDocParamsFile(m_docParamsPath);
    SelectEditorCell(0, 0, 0);
    ModelToGrids();
}

// Copies CurrentPrintModel into every control and grid with m_filling set, which the constants-row
// handler checks. It then records that model in m_shown as the baseline for ReadEditorIntoModel
// and computes the schema extent. The visibility of the optional controls is updated once filling
// is over.
void TFormModPdP::ModelToGrids() {
    const PrintModel& m = CurrentPrintModel;
    m_filling = true;
    SpinEdit1->setValue(m.SheetHeight);
    SpinEdit2->setValue(m.SheetWidth);
    SpinEdit3->setValue(m.TopSpace);
    SpinEdit4->setValue(m.LeftSpace);
    SpinEdit5->setValue(m.DetailStartY);
    SpinEdit6->setValue(m.DetailEndY);
    SpinEdit7->setValue(m.DetailRowStep);
    for (size_t i = 0; i < 4; ++i) {
        const ModelImage& im = m.Images[i];
        ImageControls& c = Images[i];
        c.on->setChecked(im.on);
        c.name->setText(Q(im.fileName));
        c.x1->setValue(im.X1);
        c.x2->setValue(im.X2);
        c.y1->setValue(im.Y1);
        c.y2->setValue(im.Y2);
        c.centreX->setChecked(im.centreHorizontal);
        c.centreY->setChecked(im.centreVertical);
    }
    CheckBox2->setChecked(m.StretchDrawImages);
    CheckBox_Ft->setChecked(m.ArticlePhoto.on);
    SpinEdit1_Ft->setValue(m.ArticlePhoto.X1);
    SpinEdit2_Ft->setValue(m.ArticlePhoto.X2);
    SpinEdit3_Ft->setValue(m.ArticlePhoto.spaceAbove);
    SpinEdit4_Ft->setValue(m.ArticlePhoto.height);
    CheckBox_Cb->setChecked(m.DetailBarcode.on);
    ShowReal(Edit_xCb, m.DetailBarcode.x);
    ShowReal(Edit_suCb, m.DetailBarcode.spaceAbove);
    ShowReal(Edit_hCb, m.DetailBarcode.height);
    ShowReal(Edit_SpCb, m.DetailBarcode.moduleWidth);
    CheckBox_CfCb->setChecked(m.DetailBarcode.printDigits);
    SpinEdit14->setValue(m.FontSizeDelta);
    Edit1->setText(Q(m.ModelDescription));
    CheckBox_nc->setChecked(m.ArticleFieldsWithNames);
    CheckBox_sep->setChecked(m.Separator.on);
    ShowReal(Edit_sepX1, m.Separator.X1);
    ShowReal(Edit_sepX2, m.Separator.X2);
    ShowReal(Edit_sepSp, m.Separator.spaceBelow);
    SetSeparatorColour(m.Separator.colour);
    CheckBox_PrzDiv->setChecked(m.Separator.onlyNonZeroAmounts);
    CheckBox_Dopo->setChecked(m.Separator.after);
    // Vertical wins when a file sets both flags, so it shows as 1. ReadEditorIntoModel writes the
    // flags only when the choice changes, so such a file keeps both flags when saved untouched.
    m_shownTwoForms = m.TwoFormsVertical ? 1 : m.TwoFormsHorizontal ? 2 : 0;
    (m_shownTwoForms == 1 ? RadioButton_StDpVt : m_shownTwoForms == 2 ? RadioButton_StDpOr : RadioButton_StDpNo)
        ->setChecked(true);
    CheckBox_StBollt->setChecked(m.NumberWithSeries);
    CheckBox6->setChecked(m.NumberWithYear);
    SpinEdit8->setValue(m.NumberDigits);
    CheckBox7->setChecked(m.NumberWithPrefix);
    CheckBox_IvaC->setChecked(m.VatIncludedAmounts);
    CheckBox8->setChecked(m.AutoShrinkText);
    SpinEdit_RdCb->setValue(m.BarcodeReduction);
    ShowReal(Edit_SpCb2, m.DefaultModuleWidth);
    SpinEdit_CaCb->setValue(m.BarcodeMaxChars);
    // A stored category outside the three items is shown clamped to the group.
    RadioGroup1->SetItemIndex(core::ClampIndex(m.CategoryPrintMode, RadioGroup1->Count()));
    CheckBox4->setChecked(m.NotesDistinct);
    SpinEdit9->setValue(m.NotesStep);
    CheckBox9->setChecked(m.MultiColumnDetail);
    SpinEdit10->setValue(m.DetailColumns);
    ShowReal(Edit2, m.DetailColumnWidth);
    CheckBox10->setChecked(m.VatTextOnlyExempt);
    CheckBox_DivDesc->setChecked(m.SplitLongDescriptions);
    SpinEdit11->setValue(m.SplitPaymentConstantRow);

    FillGrids();
    m_shown = m;
    m_extent = ComputeSchemaExtent(m);
    UpdateExtentLabels();
    m_filling = false;
    UpdateImageControls();
    UpdateSeparatorControls();
}

// Shows the extent of the schema and the position of header slot 13, the "Segue" text, in the
// editor's number format.
void TFormModPdP::UpdateExtentLabels() {
    auto n = [](double v) { return EditorRealText(v); };
    Label57->setText(Q("Dimensioni Schema: - Orizzontali Min " + n(m_extent.minX) + "   Max " + n(m_extent.maxX)));
    Label58->setText(Q("- Verticali Min " + n(m_extent.minY) + "   Max " + n(m_extent.maxY)));
    const RecParDoc2& continues = CurrentPrintModel.HeaderSlots[13];
    Label59->setText(Q("Posizione scritta \"Segue\" x1=" + n(continues.x1) + "  y1=" + n(continues.y1)));
}

// Builds the model to save in m. It starts from m_shown, so any value without a control is carried
// over. Spins and checks are read directly, and real-number edits through ReadReal. A bad real
// number stops before the grids are read; otherwise the grids decide the result.
bool TFormModPdP::ReadEditorIntoModel(PrintModel& m) {
    const PrintModel& shown = m_shown;
    m = shown;
    QWidget* bad = nullptr;
    m.SheetHeight = SpinEdit1->value();
    m.SheetWidth = SpinEdit2->value();
    m.TopSpace = SpinEdit3->value();
    m.LeftSpace = SpinEdit4->value();
    m.DetailStartY = SpinEdit5->value();
    m.DetailEndY = SpinEdit6->value();
    m.DetailRowStep = SpinEdit7->value();
    for (size_t i = 0; i < 4; ++i) {
        ModelImage& im = m.Images[i];
        const ImageControls& c = Images[i];
        im.on = c.on->isChecked();
        im.fileName = S(c.name->text());
        im.X1 = c.x1->value();
        im.X2 = c.x2->value();
        im.Y1 = c.y1->value();
        im.Y2 = c.y2->value();
        im.centreHorizontal = c.centreX->isChecked();
        im.centreVertical = c.centreY->isChecked();
    }
    m.StretchDrawImages = CheckBox2->isChecked();
    m.ArticlePhoto.on = CheckBox_Ft->isChecked();
    m.ArticlePhoto.X1 = SpinEdit1_Ft->value();
    m.ArticlePhoto.X2 = SpinEdit2_Ft->value();
    m.ArticlePhoto.spaceAbove = SpinEdit3_Ft->value();
    m.ArticlePhoto.height = SpinEdit4_Ft->value();
    m.DetailBarcode.on = CheckBox_Cb->isChecked();
    m.DetailBarcode.x = ReadReal(Edit_xCb, shown.DetailBarcode.x, bad);
    m.DetailBarcode.spaceAbove = ReadReal(Edit_suCb, shown.DetailBarcode.spaceAbove, bad);
    m.DetailBarcode.height = ReadReal(Edit_hCb, shown.DetailBarcode.height, bad);
    m.DetailBarcode.moduleWidth = ReadReal(Edit_SpCb, shown.DetailBarcode.moduleWidth, bad);
    m.DetailBarcode.printDigits = CheckBox_CfCb->isChecked();
    m.FontSizeDelta = SpinEdit14->value();
    m.ModelDescription = S(Edit1->text());
    m.ArticleFieldsWithNames = CheckBox_nc->isChecked();
    m.Separator.on = CheckBox_sep->isChecked();
    m.Separator.X1 = ReadReal(Edit_sepX1, shown.Separator.X1, bad);
    m.Separator.X2 = ReadReal(Edit_sepX2, shown.Separator.X2, bad);
    m.Separator.spaceBelow = ReadReal(Edit_sepSp, shown.Separator.spaceBelow, bad);
    m.Separator.colour = m_separatorColour;
    m.Separator.onlyNonZeroAmounts = CheckBox_PrzDiv->isChecked();
    m.Separator.after = CheckBox_Dopo->isChecked();
    const int twoForms = RadioButton_StDpVt->isChecked() ? 1 : RadioButton_StDpOr->isChecked() ? 2 : 0;
    if (twoForms != m_shownTwoForms) {
        m.TwoFormsVertical = twoForms == 1;
        m.TwoFormsHorizontal = twoForms == 2;
    }
    m.NumberWithSeries = CheckBox_StBollt->isChecked();
    m.NumberWithYear = CheckBox6->isChecked();
    m.NumberDigits = SpinEdit8->value();
    m.NumberWithPrefix = CheckBox7->isChecked();
    m.VatIncludedAmounts = CheckBox_IvaC->isChecked();
    m.AutoShrinkText = CheckBox8->isChecked();
    m.BarcodeReduction = SpinEdit_RdCb->value();
    m.DefaultModuleWidth = ReadReal(Edit_SpCb2, shown.DefaultModuleWidth, bad);
    m.BarcodeMaxChars = SpinEdit_CaCb->value();
    const int category = RadioGroup1->ItemIndex();
    // Written only when another item is picked, so a stored category that the group cannot show
    // survives an untouched save.
    if (category != core::ClampIndex(shown.CategoryPrintMode, RadioGroup1->Count())) m.CategoryPrintMode = category;
    m.NotesDistinct = CheckBox4->isChecked();
    m.NotesStep = SpinEdit9->value();
    m.MultiColumnDetail = CheckBox9->isChecked();
    m.DetailColumns = SpinEdit10->value();
    m.DetailColumnWidth = ReadReal(Edit2, shown.DetailColumnWidth, bad);
    m.VatTextOnlyExempt = CheckBox10->isChecked();
    m.SplitLongDescriptions = CheckBox_DivDesc->isChecked();
    m.SplitPaymentConstantRow = SpinEdit11->value();
    // Kind 0 is no grid, so FocusBadCell opens the tab holding the edit and focuses it.
    if (bad) {
        FocusBadCell(bad, 0, 0, 0);
        return false;
    }
    return ReadGridsIntoModel(m);
}

// Reports the number error against the model file, then brings the bad value into view. For a
// grid, its parent page is selected and the cell made current. Any other widget is walked up its
// parents to the first one that is a page of the tab widget.
void TFormModPdP::FocusBadCell(QWidget* widget, int kind, int row, int column) {
    core::ReportNumberError(true, m_modelPath);
    if (QTableWidget* grid = Grid(kind)) {
        PageControl1->setCurrentWidget(grid->parentWidget());
        grid->setCurrentCell(row, column);
        SelectEditorCell(row, column, kind);
        grid->setFocus();
        return;
    }
    for (QWidget* p = widget ? widget->parentWidget() : nullptr; p; p = p->parentWidget()) {
        const int index = PageControl1->indexOf(p);
        if (index >= 0) {
            PageControl1->setCurrentIndex(index);
            break;
        }
    }
    if (widget) widget->setFocus();
}

void TFormModPdP::GridsToModelAndSave() {
    // Commits a cell still being edited before anything is read.
    FinishEdits();
    PrintModel model;
    // A bad number is refused with its cell shown: saving zeros in its place would lose the value.
    if (!ReadEditorIntoModel(model)) return;
    // The model and the parameters that name its questions: both or neither. A failure is told; the window
    // stays open with the edits, and the program goes on with the model and the labels the files hold (the
    // new ones when only a step after their renames failed).
    QTableWidget* names = Grid(Header2Grid);
    // Column 1 of the Header2Grid grid names the additional questions: rows 1..Header2SlotCount go
    // into AdditionalQuestionLabels before the parameter file is written.
    for (int n = 1; n <= Header2SlotCount; ++n)
        documents::AdditionalQuestionLabels[size_t(n - 1)] = core::GridCell(names, n, 1);
    bool saved = false;
    {
        // Writing stops at the first failure, and Commit is reached only when both files were
        // written.
        core::SettingsSave save;
        saved = WritePrintModel(m_modelPath, model) && documents::WriteDocParamsFile(m_docParamsPath) && save.Commit();
    }
    if (!saved) {
        (void)LoadPrintModel(m_modelPath);
        documents::ReadDocParamsFile(m_docParamsPath);
        return;
    }
    // Only after a full save do the global model and the baseline take the new values, and
    // Confirmed turns true for EditPrintModel.
    CurrentPrintModel = model;
    m_shown = model;
    m_confirmed = true;
    accept();
}

// Loads the values of another parameter file into the editor. The file saved on OK stays the one
// that was opened, and a cancelled choice changes nothing.
void TFormModPdP::ImportModelValues() {
    FinishEdits();
    if (!core::ChooseFileToLoadOrSave("Parametri da copiare", "Copia", "", core::SharedDataFolder, m_extension,
                                      "File parametri|*." + m_extension + "|Tutti *.*|*.*", "", "", false, false))
        return;
    LoadModelIntoEditor(core::LastChosenFileName);
    FitEditorColumns();
}

// From now on OK writes the values in the editor to the _Pdf file resolved in Open. The button
// then hides, since the two paths are equal, and the caption names the new file.
void TFormModPdP::SwitchToPdfVariant() {
    m_modelPath = m_pdfPath;
    UpdateImageControls();
    UpdateEditorCaption();
}

// Shows each image's details only while its Inserire check is on. The logo and whole-page presets
// need image 1, and the watermark preset needs image 2. Versione Pdf needs image 1 and a model
// that is not already the PDF variant. The photo spins and the barcode fields follow their own
// checks.
void TFormModPdP::UpdateImageControls() {
    for (const ImageControls& c : Images)
        for (QWidget* w : c.details) w->setVisible(c.on->isChecked());
    const bool first = Images[0].on->isChecked();
    ButtonDefIm1sx->setVisible(first);
    ButtonDefIm1dx->setVisible(first);
    ButtonDefIm2->setVisible(Images[1].on->isChecked());
    Button_Int->setVisible(first);
    Button_Pdf->setVisible(first && m_pdfPath != m_modelPath);
    for (QSpinBox* s : {SpinEdit1_Ft, SpinEdit2_Ft, SpinEdit3_Ft, SpinEdit4_Ft}) s->setVisible(CheckBox_Ft->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_xCb, Edit_suCb, Edit_hCb, Edit_SpCb, CheckBox_CfCb})
        w->setVisible(CheckBox_Cb->isChecked());
}

// CheckBox_Dopo shows only when the separator is on and limited to rows with amounts; the notes
// step and the column rows follow their own checks.
void TFormModPdP::UpdateSeparatorControls() {
    const bool sep = CheckBox_sep->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_sepX1, Edit_sepX2, Edit_sepSp, Panel_sep, JvXPButton3,
                                                      CheckBox_PrzDiv})
        w->setVisible(sep);
    for (QLabel* l : m_separatorLabels) l->setVisible(sep);
    CheckBox_Dopo->setVisible(sep && CheckBox_PrzDiv->isChecked());
    m_notesStepLabel->setVisible(CheckBox4->isChecked());
    SpinEdit9->setVisible(CheckBox4->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{m_columnsLabel, SpinEdit10, m_columnWidthLabel, Edit2})
        w->setVisible(CheckBox9->isChecked());
}

// The description's tooltip is the first word of the file's base name; a double-click copies it
// into an empty description.
void TFormModPdP::UpdateEditorCaption() {
    const std::string base = core::FileBaseName(m_modelPath);
    setWindowTitle(Q("Modifica File Parametri " + base));
    Edit1->setToolTip(Q(core::GetFirstWord(base)));
}

// The stored colour keeps its value even when negative; only the swatch shows a negative colour as
// 0.
void TFormModPdP::SetSeparatorColour(int colour) {
    m_separatorColour = colour;
    QPalette p = Panel_sep->palette();
    p.setColor(QPalette::Window, QColor::fromRgb(core::DelphiColorToRgb(colour < 0 ? 0 : colour)));
    Panel_sep->setPalette(p);
}

// Windows up to 1199 pixels wide pass 10 to the column fitting instead of the last column index.
// Each tab gets a twelfth of the width less one pixel when that twelfth exceeds 60: at 1440 pixels
// it is 120, giving 119-pixel tabs, while at 700 pixels (58) the default tab width stays.
void TFormModPdP::FitEditorColumns() {
    const bool narrow = width() <= 1199;
    for (int kind = 1; kind <= 9; ++kind) {
        QTableWidget* grid = Grid(kind);
        core::AutoSizeGridColumns(grid, 0, grid->columnCount() - 1, 0, grid->rowCount() - 1,
                                  narrow ? 10 : grid->columnCount() - 1, 45, false);
    }
    const int tab = width() / 12;
    PageControl1->tabBar()->setStyleSheet(tab > 60 ? QString("QTabBar::tab { width: %1px; }").arg(tab - 1) : QString());
}

// The double-click on an empty description fills it from the tooltip and is consumed. A click on
// the swatch opens the colour picker, keeps the colour only when PickColour returns true, and is
// consumed. Key presses on any of the nine grids go to GridKeyPressed, whose result says whether
// they are consumed.
bool TFormModPdP::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::MouseButtonDblClick && core::IsBlank(S(Edit1->text()))) {
        Edit1->setText(Edit1->toolTip());
        return true;
    }
    if (watched == Panel_sep && event->type() == QEvent::MouseButtonRelease) {
        int colour = m_separatorColour;
        if (PickColour(colour)) SetSeparatorColour(colour);
        return true;
    }
    for (int kind = 1; kind <= 9; ++kind)
        if (watched == Grid(kind) && event->type() == QEvent::KeyPress) return GridKeyPressed(kind, event);
    return QDialog::eventFilter(watched, event);
}

// Styles and paints the grids on every show, after the base class has placed the window, then fits
// the columns to the final width.
void TFormModPdP::showEvent(QShowEvent* event) {
    core::WindowDialog::showEvent(event);
    for (int kind = 1; kind <= 9; ++kind) {
        core::ApplyGridStyle(Grid(kind));
        PaintGrid(kind);
    }
    FitEditorColumns();
}

// Before the window is shown the width is not final; showEvent does the fitting then.
void TFormModPdP::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isVisible()) FitEditorColumns();
}

bool EditPrintModel(const std::string& name, const std::string& extension, int kind, int x, int y) {
    (void)kind;  // document models are the only kind
    // Models shape every document of every type: editing them is a change to the parameters.
    if (!core::CheckModuleAccess(4, true, true)) return false;
    // The current type is put back after the session, whatever the editor changed.
    const int type = documents::CurrentDocumentType;
    // If EnsureArchiveLoaded fails, the editor does not open and nothing is confirmed.
    if (!archives::EnsureArchiveLoaded(4)) return false;
    TFormModPdP& window = FormModPdP();
    window.Open(name, extension, x, y);
    // The modal result is not used: Open resets it, and Confirmed is set only by a full save.
    RunModal(window, g_modpdpDriver);
    // The frame check is taken back into ShowSlotFrames even on Annulla.
    core::ShowSlotFrames = window.CheckBox3->isChecked();
    documents::CurrentDocumentType = type;
    return window.Confirmed();
}

}  // namespace printing
