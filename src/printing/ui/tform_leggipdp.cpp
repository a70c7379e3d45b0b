/*
 * Lets the user pick a print model from the shared data folder while seeing it drawn with a real
 * document, and provides the shape-kind and alignment pickers of the model editor.
 * ShowModelChooser saves the current document context, loads a document to draw, builds the
 * window, lists the models, previews the current name and runs the window modally; afterwards it
 * frees the document lines and restores the context. Inside the window, m_names matches
 * ListBox_Vis row for row, and m_current holds the base name being previewed, which selection,
 * editing, deletion and OK all act on. Each preview renders into the shared PageBitmap, which
 * ShowPreviewPicture either scales to the viewport or shows at full size, according to
 * ChooserPreviewEnlarged. ChooseShapeKind and ChooseAlignment turn stored codes into radio indexes
 * and back.
 */
#include "printing/ui/tform_leggipdp.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/dates.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "core/window_globals.h"
#include "core/window_placement.h"
#include "documents/current_document.h"
#include "documents/document_store.h"
#include "platform/file_find.h"
#include "printing/model_editing.h"
#include "printing/render_state.h"
#include "printing/renderer.h"
#include "printing/ui/tform_modpdp.h"
#include "printing/ui/widget_factory.h"

namespace printing {

using namespace printing::ui;

// One flag for every chooser window of the run, and both Ingrandisci and Riduci flip it. While it
// is true, the models side is hidden, the window is maximized, and previews are drawn without
// ThumbnailMode. Resizes then do not rescale the picture, and closing does not store the
// placement.
bool ChooserPreviewEnlarged = false;

namespace {

// Test drivers handed to RunModal in place of the user's session. Each stays an empty function
// until its setter is called.
LeggiPdpTestDriver g_leggipdpDriver;
ScTipoTestDriver g_shapeDriver;
ScAllineamTestDriver g_alignDriver;

// Key under which showEvent loads the chooser's size and position and done stores them.
constexpr const char* kLeggipdpPlacement = "FormLeggiPdp";

// Full path of a model in the shared data folder with the model extension. It is looked up
// case-insensitively, so the stored name still reaches the file whatever case it has on disk.
std::string FoundModelPath(const std::string& name) {
    return platform::FindPathCaseInsensitive(
        core::BuildPathWithExtension(core::SharedDataFolder, name, core::kPrintModelExtension));
}

}  // namespace

// Each setter moves the function into this file's static slot. A test sets it before the window
// opens, and it stays in force for later openings, since nothing resets it.
void SetLeggiPdpTestDriver(LeggiPdpTestDriver driver) { g_leggipdpDriver = std::move(driver); }
void SetScTipoTestDriver(ScTipoTestDriver driver) { g_shapeDriver = std::move(driver); }
void SetScAllineamTestDriver(ScAllineamTestDriver driver) { g_alignDriver = std::move(driver); }

// Builds the preview group (three parts of the width) beside the models group (one part), then
// wires the list, the feature filter and the buttons. Checking a filter item and toggling the Non
// check both re-list without rebuilding the filter, so the checked labels survive. Changing the
// row previews that model.
TFormLeggiPdp::TFormLeggiPdp(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().NoColours().HelpPage("utilita\\parametri_modulo_schema.html")) {
    setObjectName("TFormLeggiPdp");
    setWindowTitle(" Elenco Modelli documento");

    GroupBox_Modelli = MakeGroup(this, "GroupBox_Modelli", " Modelli ");
    ListBox_Vis = Named(new QListWidget(GroupBox_Modelli), "ListBox_Vis");
    GroupBox3 = MakeGroup(GroupBox_Modelli, "GroupBox3", "");
    CheckListBox1 = Named(new QListWidget(GroupBox3), "CheckListBox1");
    // Sorting the display does no harm: CheckedLabels reads the item texts, not their positions.
    CheckListBox1->setSortingEnabled(true);
    CheckBox1 = MakeCheck(GroupBox3, "CheckBox1", "Non ...");
    CheckBox1->setToolTip(Q("NON visualizzare i modelli con ..."));
    {
        auto* l = new QVBoxLayout(GroupBox3);
        l->addWidget(CheckListBox1);
        l->addWidget(CheckBox1);
    }
    BitBtn_OK = MakeNonDefaultButton(GroupBox_Modelli, "BitBtn_OK", "OK", "Seleziona il documento visualizzato");
    BitBtn_Annulla = MakeNonDefaultButton(GroupBox_Modelli, "BitBtn_Annulla", "Annulla");
    BitBtn_Help = MakeNonDefaultButton(GroupBox_Modelli, "BitBtn_Help", "Guida");
    BitBtn_Ingrandisci = MakeNonDefaultButton(GroupBox_Modelli, "BitBtn_Ingrandisci", "Ingrandisci", "Ingrandisce l\x92" "Anteprima");
    BitBtn_Modifica = MakeNonDefaultButton(GroupBox_Modelli, "BitBtn_Modifica", "Modifica",
                                 "Consente la modifica del modulo selezionato");
    BitBtn_Cancella = MakeNonDefaultButton(GroupBox_Modelli, "BitBtn_Cancella", "Cancella",
                                 "Consente la cancellazione del modulo selezionato");
    {
        auto* l = new QVBoxLayout(GroupBox_Modelli);
        l->addWidget(ListBox_Vis, 1);
        l->addWidget(GroupBox3);
        auto* row1 = new QHBoxLayout;
        for (QPushButton* b : {BitBtn_OK, BitBtn_Annulla, BitBtn_Help}) row1->addWidget(b);
        auto* row2 = new QHBoxLayout;
        for (QPushButton* b : {BitBtn_Ingrandisci, BitBtn_Modifica, BitBtn_Cancella}) row2->addWidget(b);
        l->addLayout(row1);
        l->addLayout(row2);
    }

    GroupBox_Anteprima = MakeGroup(this, "GroupBox_Anteprima", " Anteprima ");
    ScrollBox1 = Named(new QScrollArea(GroupBox_Anteprima), "ScrollBox1");
    Image1 = MakeLabel(ScrollBox1, "Image1");
    Image1->setAlignment(Qt::AlignCenter);
    ScrollBox1->setWidget(Image1);
    Panel_Nav = Named(new QWidget(GroupBox_Anteprima), "Panel_Nav");
    BitBtn_Prec = MakeNonDefaultButton(Panel_Nav, "BitBtn_Prec", "<<", "Visualizza l'anteprima del documento precedente");
    BitBtn_Scegli = MakeNonDefaultButton(Panel_Nav, "BitBtn_Scegli", "Scegli", "Seleziona il documento visualizzato");
    BitBtn_Riduci = MakeNonDefaultButton(Panel_Nav, "BitBtn_Riduci", "Riduci", "Riduci Anteprima");
    BitBtn_Succ = MakeNonDefaultButton(Panel_Nav, "BitBtn_Succ", ">>", "Visualizza l'anteprima del documento successivo");
    {
        auto* l = new QHBoxLayout(Panel_Nav);
        for (QPushButton* b : {BitBtn_Prec, BitBtn_Scegli, BitBtn_Riduci, BitBtn_Succ}) l->addWidget(b);
        auto* v = new QVBoxLayout(GroupBox_Anteprima);
        v->addWidget(Panel_Nav);
        v->addWidget(ScrollBox1, 1);
    }
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(GroupBox_Anteprima, 3);
    layout->addWidget(GroupBox_Modelli, 1);

    // Rows match m_names by index, because ListPrintModels adds one item per name in order and
    // this list is not sorted. A row of -1 (nothing selected) is ignored.
    connect(ListBox_Vis, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || row >= int(m_names.size())) return;
        PreviewModelInChooser(m_names[size_t(row)]);
        UpdateNavigation();
    });
    connect(ListBox_Vis, &QListWidget::itemDoubleClicked, this, [this] { Choose(); });
    connect(CheckListBox1, &QListWidget::itemChanged, this, [this] {
        UpdateFilterCaption();
        ListPrintModels(false);
    });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] {
        UpdateFilterCaption();
        ListPrintModels(false);
    });
    connect(BitBtn_OK, &QPushButton::clicked, this, [this] { Choose(); });
    connect(BitBtn_Scegli, &QPushButton::clicked, this, [this] { Choose(); });
    connect(BitBtn_Annulla, &QPushButton::clicked, this, [this] { reject(); });
    connect(BitBtn_Help, &QPushButton::clicked, this,
            [] { core::ShowContextHelp("utilita\\parametri_modulo_schema.html"); });
    // Ingrandisci sits in the models group and Riduci in Panel_Nav, and SetChooserLayout shows
    // only one of the two, so the shared toggle does what the visible button says.
    for (QPushButton* b : {BitBtn_Ingrandisci, BitBtn_Riduci})
        connect(b, &QPushButton::clicked, this, [this] {
            ChooserPreviewEnlarged = !ChooserPreviewEnlarged;
            SetChooserLayout();
        });
    // Step only moves the list row; the currentRowChanged handler then draws the new preview.
    connect(BitBtn_Prec, &QPushButton::clicked, this, [this] { Step(-1); });
    connect(BitBtn_Succ, &QPushButton::clicked, this, [this] { Step(1); });
    connect(BitBtn_Modifica, &QPushButton::clicked, this, [this] { EditCurrentModel(); });
    connect(BitBtn_Cancella, &QPushButton::clicked, this, [this] { DeleteCurrentModel(); });
}

// Texts of the checked filter rows, in their sorted display order.
std::vector<std::string> TFormLeggiPdp::CheckedLabels() const {
    std::vector<std::string> labels;
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        const QListWidgetItem* item = CheckListBox1->item(i);
        if (item->checkState() == Qt::Checked) labels.push_back(S(item->text()));
    }
    return labels;
}

// Reads the model names afresh from the shared data folder on every call. With rebuildFilter, the
// feature checkboxes are recreated from those names, all unchecked, under a signal blocker, so
// adding them does not re-enter here through itemChanged. The filter group is hidden when no name
// yields a label. The visible list is then refilled from m_names under another blocker, so no
// preview is drawn for each row, and the current model is marked again.
void TFormLeggiPdp::ListPrintModels(bool rebuildFilter) {
    const std::vector<std::string> all = ListPrintModelNames(core::SharedDataFolder);
    if (rebuildFilter) {
        const QSignalBlocker block(CheckListBox1);
        CheckListBox1->clear();
        for (const std::string& label : FeatureLabelsOf(all)) {
            auto* item = new QListWidgetItem(Q(label), CheckListBox1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        const bool any = CheckListBox1->count() > 0;
        GroupBox3->setVisible(any);
        CheckBox1->setVisible(any);
        FitFilterHeight();
    }
    // Uses isHidden rather than isVisible: before the window is first shown every child reports
    // not visible, but only an explicit hide sets isHidden. On a rebuild the filter is skipped, so
    // every name is listed.
    const bool filtering = !rebuildFilter && !GroupBox3->isHidden();
    const std::vector<std::string> checked = CheckedLabels();
    m_names.clear();
    for (const std::string& name : all)
        if (!filtering || ModelPassesFilter(name, checked, CheckBox1->isChecked())) m_names.push_back(name);
    {
        const QSignalBlocker block(ListBox_Vis);
        ListBox_Vis->clear();
        for (const std::string& name : m_names) ListBox_Vis->addItem(Q(ModelDisplayName(name)));
    }
    SelectCurrentInList();
}

void TFormLeggiPdp::SelectCurrentInList() {
    // The list marks the model the preview shows; none when that one is not listed (filtered out, or a
    // name the folder does not hold), so a click on any row previews it.
    const std::string current = core::UpperText(m_current);
    // Names are compared upper-cased, so a name stored in another case still finds its row. The
    // first match wins.
    int row = -1;
    for (size_t i = 0; i < m_names.size() && row < 0; ++i)
        if (core::UpperText(m_names[i]) == current) row = int(i);
    // Blocked because setting the row fires currentRowChanged, whose handler would preview the
    // model again and come back here.
    const QSignalBlocker block(ListBox_Vis);
    ListBox_Vis->setCurrentRow(row);
    // Called here because the blocked signal skips the handler's own call.
    UpdateNavigation();
}

// Only a visible filter is retitled. Its caption says whether the checked labels select models or
// exclude them.
void TFormLeggiPdp::UpdateFilterCaption() {
    if (GroupBox3->isHidden()) return;
    GroupBox3->setTitle(CheckBox1->isChecked() ? " NON visualizzare i modelli con ... "
                                               : " Visualizza solo i modelli con ... ");
}

// Fits the filter group to its rows: rows × row height (at least 12) + 18 + the check box's
// height, kept between 120 and half the models group less 6. With 5 labels of 16 pixels and a
// 20-pixel check box, 80 + 18 + 20 = 118 becomes 120; with 30 such labels in a 606-pixel group,
// 518 becomes 300. It runs on show and on resize because the upper bound follows the group's
// height.
void TFormLeggiPdp::FitFilterHeight() {
    if (GroupBox3->isHidden()) return;
    const int item = std::max(CheckListBox1->sizeHintForRow(0), 12);
    GroupBox3->setFixedHeight(core::ClampInt(CheckListBox1->count() * item + 18 + CheckBox1->sizeHint().height(), 120,
                                             (GroupBox_Modelli->height() - 6) / 2));
}

// Draws the named model into the shared PageBitmap and shows it. Only the base name becomes
// m_current. The drawn flag is kept on Image1, so resizes and layout changes can rescale the
// existing bitmap without rendering again. A failed render or an empty bitmap leaves the picture
// blank.
void TFormLeggiPdp::PreviewModelInChooser(const std::string& name) {
    m_current = core::FileBaseName(name);
    // Thumbnails for the side-by-side layout, full rendering when enlarged.
    ThumbnailMode = !ChooserPreviewEnlarged;
    // Errors are not shown here: a model that cannot be drawn shows an empty picture.
    const bool drawn =
        PrintDocumentWithModel(core::PrintModelFileName(m_current), true, false, false) && !PageBitmap.isNull();
    Image1->setProperty("drawn", drawn);
    ShowPreviewPicture();
    GroupBox_Anteprima->setTitle(Q(" Anteprima: " + ModelDisplayName(m_current) + " "));
    SelectCurrentInList();
}

// When enlarged, the page is shown at its own size in a scroll area that does not resize the
// label, so the scroll bars reach all of it. Otherwise the label follows the viewport and the page
// is scaled to fit, keeping its proportions.
void TFormLeggiPdp::ShowPreviewPicture() {
    if (!Image1->property("drawn").toBool()) {
        Image1->setPixmap(QPixmap());
        return;
    }
    QPixmap page = QPixmap::fromImage(PageBitmap);
    if (ChooserPreviewEnlarged) {
        ScrollBox1->setWidgetResizable(false);
        Image1->setPixmap(page);
        Image1->resize(page.size());
    } else {
        ScrollBox1->setWidgetResizable(true);
        // At least 50 by 50, so a viewport not yet laid out does not shrink the page to nothing.
        const QSize area = ScrollBox1->viewport()->size().expandedTo(QSize(50, 50));
        Image1->setPixmap(page.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

// Switches between the side-by-side layout and the enlarged one (models group hidden, navigation
// shown, window maximized). It then redraws the preview, since ThumbnailMode follows the flag. The
// state checks avoid setting a window state that is already right.
void TFormLeggiPdp::SetChooserLayout() {
    GroupBox_Modelli->setVisible(!ChooserPreviewEnlarged);
    Panel_Nav->setVisible(ChooserPreviewEnlarged);
    if (ChooserPreviewEnlarged && !(windowState() & Qt::WindowMaximized)) setWindowState(Qt::WindowMaximized);
    if (!ChooserPreviewEnlarged && (windowState() & Qt::WindowMaximized)) setWindowState(Qt::WindowNoState);
    PreviewModelInChooser(m_current);
    UpdateNavigation();
}

// With no row selected (-1) both arrows are off; otherwise they stop at the first and the last
// row.
void TFormLeggiPdp::UpdateNavigation() {
    const int row = ListBox_Vis->currentRow();
    BitBtn_Prec->setEnabled(row > 0);
    BitBtn_Succ->setEnabled(row >= 0 && row < ListBox_Vis->count() - 1);
}

// Moves past either end are ignored, so stepping never wraps.
void TFormLeggiPdp::Step(int delta) {
    const int row = ListBox_Vis->currentRow() + delta;
    if (row >= 0 && row < ListBox_Vis->count()) ListBox_Vis->setCurrentRow(row);
}

// ShowModelChooser reads this flag, not the modal result, so only OK, Scegli and a double-click
// return a model.
void TFormLeggiPdp::Choose() {
    m_chosen = true;
    accept();
}

// There is nothing to edit once a deletion has cleared m_current. The preview is drawn again
// afterwards so saved changes show at once, and focus goes back to the list.
void TFormLeggiPdp::EditCurrentModel() {
    if (m_current.empty()) return;
    EditPrintModel(m_current, core::kPrintModelExtension, 0, 0, 0);
    PreviewModelInChooser(m_current);
    ListBox_Vis->setFocus();
}

void TFormLeggiPdp::DeleteCurrentModel() {
    const std::string path = FoundModelPath(m_current);
    if (m_current.empty() || !platform::FileExists(path)) return;
    // Deleting a model changes the print set-up of every document type: the same right as editing it.
    if (!core::CheckModuleAccess(4, true, true)) return;
    // The question defaults to No.
    if (!core::AskYesNoDefaultNo("Confermi cancellazione modello \"" + m_current + "\"")) return;
    core::DeleteFileIfExists(path);
    if (platform::FileExists(path)) return;  // not deleted: still the current model
    // The model is gone: nothing is current until the user previews another, so "OK" cannot return it.
    m_deleted.push_back(core::UpperText(m_current));
    m_current.clear();
    Image1->setProperty("drawn", false);
    ShowPreviewPicture();
    GroupBox_Anteprima->setTitle(" Anteprima: ");
    // Re-lists with the filter kept. The deleted name is gone and, since m_current is empty, no
    // row is marked.
    ListPrintModels(false);
}

// Normalised the same way m_deleted is filled: trimmed, reduced to the base name and upper-cased.
// So " model1.Pdp " and "MODEL1" both match an entry made from "Model1".
bool TFormLeggiPdp::WasDeleted(const std::string& name) const {
    const std::string upper = core::UpperText(core::FileBaseName(core::TrimBlanks(name)));
    return std::find(m_deleted.begin(), m_deleted.end(), upper) != m_deleted.end();
}

// Applies the colour scheme and the list's background colour on every show, but the placement only
// on the first. Without a stored placement, the window takes nine tenths of the available screen
// height (768 pixels if there is no screen) and widens by 0.707 of the height it gained. From 800
// × 500 on a 1000-pixel screen, h = 900 and w = 800 + round(400 × 0.707) = 1083, with the top at
// 1. The picture is redrawn after the base class has shown the window, when the viewport has its
// real size.
void TFormLeggiPdp::showEvent(QShowEvent* event) {
    core::ApplyColorScheme(this);
    QPalette list = ListBox_Vis->palette();
    list.setColor(QPalette::Base, QColor::fromRgb(core::DelphiColorToRgb(core::ListBoxColor)));
    ListBox_Vis->setPalette(list);
    if (!m_placed) {
        m_placed = true;
        int w = 0, h = 0, t = 0, l = 0;
        if (core::TryLoadFormPlacement(kLeggipdpPlacement, w, h, t, l)) {
            setGeometry(l, t, w, h);
        } else {
            // No placement yet: nine tenths of the screen high, widened in the proportion of the page.
            const QScreen* screen = QGuiApplication::primaryScreen();
            const int screenHeight = screen ? screen->availableGeometry().height() : 768;
            const int height0 = this->height();
            h = int(std::lround(screenHeight * 0.9));
            w = width() + int(std::lround((h - height0) * 0.707));
            t = 1;
            l = x();
            setGeometry(l, t, w, h);
        }
        setProperty("loadedPlacement", QRect(l, t, w, h));
    }
    core::WindowDialog::showEvent(event);
    FitFilterHeight();
    ShowPreviewPicture();
}

// An enlarged picture is at its natural size and needs no rescaling.
void TFormLeggiPdp::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitFilterHeight();
    if (!ChooserPreviewEnlarged) ShowPreviewPicture();
}

// Stored only while visible and side by side, so the maximized enlarged size never becomes the
// chooser's saved placement.
void TFormLeggiPdp::done(int result) {
    if (isVisible() && !ChooserPreviewEnlarged) core::StoreWindowPlacement(this, kLeggipdpPlacement);
    core::WindowDialog::done(result);
}

// The chooser draws previews with the current document, so the context is saved first. A number of
// at least 1 and a year between 1 and 3000 are enforced (an out-of-range year becomes this year),
// and then the document is loaded. The window lives in an inner block, so it is destroyed before
// the document lines are freed, ThumbnailMode is reset for normal printing and the context is
// restored.
std::string ShowModelChooser(const std::string& currentName) {
    using namespace documents;
    DocumentContext context;
    SaveDocumentContext(context);
    if (CurrentDocumentNumber <= 0) CurrentDocumentNumber = 1;
    if (CurrentDocumentYear <= 0 || CurrentDocumentYear > 3000) CurrentDocumentYear = core::TodayYear;
    LoadDocument();
    std::string result = currentName;
    {
        TFormLeggiPdp window;
        // The list and the filter are built before the first preview, so PreviewModelInChooser can
        // mark the current name's row.
        window.ListPrintModels(true);
        window.PreviewModelInChooser(currentName);
        window.SetChooserLayout();
        window.UpdateFilterCaption();
        RunModal(window, g_leggipdpDriver);
        // An OK with nothing previewed, as after a deletion, keeps the incoming name.
        if (window.Chosen() && !window.CurrentModelName().empty()) result = window.CurrentModelName();
        // A model deleted here leaves the slot empty rather than naming a file that is gone.
        if (window.WasDeleted(result)) result.clear();
    }
    FreeDocumentLines();
    ThumbnailMode = false;
    RestoreDocumentContext(context);
    return result;
}

// An empty result from the file dialog means cancel, which keeps the current name.
std::string ChoosePrintModel(bool withPreview, const std::string& currentName, const std::string& slotLabel) {
    if (withPreview) return ShowModelChooser(currentName);
    const std::string chosen = core::RunFileDialog(false, "Parametri per la stampa su modulo prestampato " + slotLabel,
                                                   core::ResolveFolderOrData(core::SharedDataFolder),
                                                   "File Parametri |*.Pdp");
    // The slots hold model names without extension, as the chooser returns them.
    return chosen.empty() ? currentName : core::FileBaseName(chosen);
}

// ---- The two small choice dialogs of the editor's grids

namespace {

// The content above an "OK" / "Annulla" row that accepts or cancels the dialog.
void LayOutChoiceDialog(QDialog* dialog, std::initializer_list<QWidget*> content, QPushButton*& ok,
                        QPushButton*& cancel) {
    ok = MakeNonDefaultButton(dialog, "BitBtn_OK", "OK");
    cancel = MakeNonDefaultButton(dialog, "BitBtn_Annulla", "Annulla");
    auto* l = new QVBoxLayout(dialog);
    for (QWidget* w : content) l->addWidget(w);
    auto* row = new QHBoxLayout;
    row->addWidget(ok);
    row->addWidget(cancel);
    l->addLayout(row);
    // The Choose functions compare the run's result with QDialog::Accepted, which OK gives.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

}  // namespace

// The six shapes in this order; the stored kind is the item index plus one.
TFormScTipo::TFormScTipo(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().NoColours().HelpPage("utilita\\parametri_modulo_schema.html")) {
    setObjectName("TFormScTipo");
    setWindowTitle("Tipo di disegno");
    RadioGroup1 = Named(new core::RadioGroup("", this), "RadioGroup1");
    RadioGroup1->SetItems({"Rettangolo", "Linea", "Rettangolo arrotondato", "Ellisse", "Rettangolo pieno",
                           "Rettangolo arrotondato pieno"});
    Label1 = MakeLabel(this, "Label1", "Negli spazi viene inserito il carattere di riempimento specificato");
    Label1->hide();
    LayOutChoiceDialog(this, {RadioGroup1, Label1}, BitBtn_OK, BitBtn_Annulla);
}

bool ChooseShapeKind(int& kind) {
    TFormScTipo window;
    core::ApplyColorScheme(&window);
    // A stored kind of 1..6 selects items 0..5; ClampIndex keeps any other value inside the group.
    window.RadioGroup1->SetItemIndex(core::ClampIndex(kind - 1, window.RadioGroup1->Count()));
    if (RunModal(window, g_shapeDriver) != QDialog::Accepted) return false;
    // No selection counts as the first item: "Ellisse" (index 3) returns 4, and nothing selected
    // returns 1.
    kind = std::max(window.RadioGroup1->ItemIndex(), 0) + 1;
    return true;
}

// The item index is the alignment code: 0 default, 1 left, 2 centred, 3 right.
TFormScAllineam::TFormScAllineam(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().NoColours().HelpPage("utilita\\parametri_modulo_schema.html")) {
    setObjectName("TFormScAllineam");
    setWindowTitle("Scelta Allineamento");
    RadioGroup1 = Named(new core::RadioGroup(" Allinemanto ", this), "RadioGroup1");
    RadioGroup1->SetItems({"default", "a sinistra", "centrato", "a destra"});
    GroupBox_Spaziare = MakeGroup(this, "GroupBox_Spaziare", "Spaziare parola");
    GroupBox_Spaziare->hide();
    CheckBox1 = MakeCheck(this, "CheckBox1", "Stampare ache il nome del campo");
    LayOutChoiceDialog(this, {RadioGroup1, GroupBox_Spaziare, CheckBox1}, BitBtn_OK, BitBtn_Annulla);
}

// Splits the code: 102 checks the field-name box and selects "centrato", and choosing "a destra"
// with the box cleared then returns 3. When offerFieldName is false the box is hidden but still
// holds its state from the code, so a 100 already present is kept.
bool ChooseAlignment(int& code, bool offerFieldName) {
    TFormScAllineam window;
    core::ApplyColorScheme(&window);
    window.CheckBox1->setVisible(offerFieldName);
    window.CheckBox1->setChecked(code >= 100);
    const int alignment = code % 100;
    window.RadioGroup1->SetItemIndex(core::ClampIndex(alignment, window.RadioGroup1->Count()));
    if (RunModal(window, g_alignDriver) != QDialog::Accepted) return false;
    code = 100 * (window.CheckBox1->isChecked() ? 1 : 0) + std::max(window.RadioGroup1->ItemIndex(), 0);
    return true;
}

}  // namespace printing
