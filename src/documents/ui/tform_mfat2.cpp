/*
 * Runs the second header page and a small dialog of a document's printed marks. The second header
 * page is a two-column grid of the question texts and answers that the document holds beyond its
 * first three active questions. Header2Window makes one window on first use and keeps it until
 * FreeHeader2Window. FillHeader2Grid copies DOMANDE3 and RISPOSTE3 into the rows, ShowHeader2Page
 * runs the window and adds the chosen step to the caller's page, and ReadHeader2Grid writes the
 * rows back. Row r always stands for question position r + 4, turned into a record slot by
 * QuestionSlotAtPosition, so the grid's row order need not follow the slot order.
 */
#include "documents/ui/tform_mfat2.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "archives/field_values.h"
#include "core/dates.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/window_kit.h"
#include "documents/current_document.h"
#include "documents/editing_state.h"
#include "documents/line_editing.h"
#include "documents/type_parameters.h"
#include "documents/ui/editing_windows.h"
#include "documents/ui/question_answers.h"
#include "platform/cp1252.h"

namespace documents {

namespace {
using platform::Q;
// A cell that never got an item reads as an empty string, so callers need not check for a missing
// item.
std::string Cell(QTableWidget* grid, int r, int c) {
    const QTableWidgetItem* item = grid->item(r, c);
    return item ? platform::FromQt(item->text()) : std::string();
}
// The item is created on the first write and given to the grid, which keeps it from then on.
void SetCell(QTableWidget* grid, int r, int c, const std::string& text) {
    QTableWidgetItem* item = grid->item(r, c);
    if (!item) grid->setItem(r, c, item = new QTableWidgetItem);
    item->setText(Q(text));
}
// The one second header window, made by Header2Window and deleted only by FreeHeader2Window.
TFormMfat2* g_mfat2Window = nullptr;
// Whether the question column can be typed in. Button1 toggles it, and it outlives each fill of
// the grid until the window is freed.
bool g_questionsEditable = false;

// One row per active question after the third, clamped to 0..30: 5 active questions give 2 rows, 2
// give 0 and 40 give 30.
int Header2Rows() { return std::clamp(CountActiveQuestions() - 3, 0, 30); }

// Only column 0 gets its flags changed, so the answers keep whatever edit flags they had. Rows
// with no item yet are skipped.
void ApplyQuestionColumnMode() {
    TFormMfat2& w = Header2Window();
    for (int r = 0; r < w.StringGrid1->rowCount(); ++r) {
        QTableWidgetItem* item = w.StringGrid1->item(r, 0);
        if (!item) continue;
        item->setFlags(g_questionsEditable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
    }
    w.Button1->setText(g_questionsEditable ? "blocca domande" : "modifica domande");
}

// The split is 40/60 of the visible width. The answer column takes the remainder so integer
// rounding leaves no gap: a width of 501 gives 200 and 301.
void SizeHeader2Columns() {
    TFormMfat2& w = Header2Window();
    const int width = w.StringGrid1->viewport()->width();
    w.StringGrid1->setColumnWidth(0, width * 40 / 100);
    w.StringGrid1->setColumnWidth(1, width - width * 40 / 100);
}
}  // namespace

TFormMfat2& Header2Window() {
    if (!g_mfat2Window) g_mfat2Window = new TFormMfat2;
    return *g_mfat2Window;
}

void FreeHeader2Window() {
    delete g_mfat2Window;
    g_mfat2Window = nullptr;
    g_questionsEditable = false;
}

// Help from the window frame goes through BitBtn5, so both reach the same page chosen by document
// type.
TFormMfat2::TFormMfat2(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().Help([this] { BitBtn5->click(); })) {
    setObjectName("TFormMfat2");
    setWindowTitle("Altri dati testata documento");
    // The header keeps its questions and answers with "~" between them.
    core::ReserveCharacters(this, "~");
    auto* main = new QVBoxLayout(this);
    StringGrid1 = new QTableWidget(0, 2, this);
    StringGrid1->setObjectName("StringGrid1");
    core::InstallGridCellDelegate(StringGrid1);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    main->addWidget(StringGrid1);
    auto* tools = new QHBoxLayout;
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setToolTip("Visualizza tabella associata al campo attivo");
    Button1 = core::MakeButton(this, "Button1", "modifica domande");
    Button2 = core::MakeButton(this, "Button2", "domande di default");
    tools->addWidget(SpeedButton1);
    tools->addWidget(Button1);
    tools->addWidget(Button2);
    main->addLayout(tools);
    auto* buttons = new QHBoxLayout;
    BitBtn3 = core::MakeButton(this, "BitBtn3", "&Testata");
    BitBtn2 = core::MakeButton(this, "BitBtn2", "&Dettaglio");
    BitBtn4 = core::MakeButton(this, "BitBtn4", "Salva");
    BitBtn1 = core::MakeButton(this, "BitBtn1", "Chiudi");
    BitBtn5 = core::MakeButton(this, "BitBtn5", "Guida");
    for (QPushButton* b : {BitBtn3, BitBtn2, BitBtn4, BitBtn1, BitBtn5}) buttons->addWidget(b);
    main->addLayout(buttons);

    // Each button leaves with a page step: -1 back to the header, 1 on to the lines, 10 to save.
    // Close sets -10 itself before rejecting.
    connect(BitBtn3, &QPushButton::clicked, this, [this] { SetAction(-1); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { SetAction(1); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { SetAction(10); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        Header2PageAction = -10;
        core::WindowDialog::reject();
    });
    connect(BitBtn5, &QPushButton::clicked, this, [] {
        static const char* pages[] = {"vendite\\test2_fatture.html", "vendite\\test2_ddt.html",
                                      "vendite\\test2_ordini.html",  "vendite\\test2_preventivi.html",
                                      "acquisti\\test2_fat_ac.html", "acquisti\\test2_ddt_ac.html",
                                      "acquisti\\test2_ord_forn.html"};
        // Type 30 uses the invoice page. Types 1..6 take pages[t - 1], so type 5 gives pages[4].
        // Any other type, 7 included, gets the last page.
        const int t = CurrentDocumentType == 30 ? 1 : CurrentDocumentType;
        core::ShowContextHelp(pages[(t >= 1 && t <= 6) ? t - 1 : 6]);
    });
    connect(Button1, &QPushButton::clicked, this, [] {
        g_questionsEditable = !g_questionsEditable;
        ApplyQuestionColumnMode();
    });
    connect(Button2, &QPushButton::clicked, this, [] { SetDefaultHeader2Questions(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [] { PickHeader2Answer(); });
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [] { PickHeader2Answer(); });
}

// The open cell editor is committed first, so the text still being typed is in the grid when
// ReadHeader2Grid reads it.
void TFormMfat2::SetAction(int delta) {
    core::FinishGridEdit(StringGrid1);
    Header2PageAction = delta;
    accept();
}

// Esc or closing the window gives -10 only when no button chose a step, so a step set by SetAction
// is kept.
void TFormMfat2::reject() {
    if (Header2PageAction == 0) Header2PageAction = -10;
    core::WindowDialog::reject();
}

void TFormMfat2::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    SizeHeader2Columns();
}

// Enter in the grid marks the document modified whether or not a cell changed. It moves down one
// row, stopping at the last one, and is not passed on, so it never triggers a default button.
void TFormMfat2::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && StringGrid1->hasFocus()) {
        SetDocumentModified(true);
        UpdateHeader2Caption();
        const int next = std::min(StringGrid1->currentRow() + 1, StringGrid1->rowCount() - 1);
        StringGrid1->setCurrentCell(next, StringGrid1->currentColumn());
        return;
    }
    core::WindowDialog::keyPressEvent(event);
}

// Holds exactly when Header2Rows would give at least one row.
bool HasHeader2Questions() { return CountActiveQuestions() > 3; }

void UpdateHeader2Caption() {
    TFormMfat2& w = Header2Window();
    w.setWindowTitle(Q("Altri dati (Testata 2) " + HeaderCaptionText + (DocumentModified ? " [modific.]" : "")));
    // After any change, the close button reads "Annulla" rather than "Chiudi".
    w.BitBtn1->setText(DocumentModified ? "Annulla" : "Chiudi");
}

// An empty page returns before sizing and captioning, and ShowHeader2Page then skips it.
void FillHeader2Grid() {
    TFormMfat2& w = Header2Window();
    const int rows = Header2Rows();
    w.StringGrid1->setRowCount(rows);
    if (rows == 0) return;
    SizeHeader2Columns();
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    for (int r = 0; r < rows; ++r) {
        const size_t s = size_t(QuestionSlotAtPosition(r + 4));
        SetCell(w.StringGrid1, r, 0, h.DOMANDE3[s]);
        SetCell(w.StringGrid1, r, 1, h.RISPOSTE3[s]);
    }
    ApplyQuestionColumnMode();
    const int rowHeight = w.StringGrid1->verticalHeader()->defaultSectionSize();
    // The window grows with the rows: 16 or more rows give 480, 5 to 15 give rows × row height +
    // 117 (8 rows of 30 px give 357), and fewer give 207.
    w.resize(w.width(), rows >= 16 ? 480 : rows >= 5 ? rows * rowHeight + 117 : 207);
    UpdateHeader2Caption();
}

void ReadHeader2Grid() {
    // This uses the same threshold as HasHeader2Questions. With three or fewer active questions
    // the record is left untouched.
    if (CountActiveQuestions() <= 3) return;
    TFormMfat2& w = Header2Window();
    Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    // The slotList are found before any question text changes, so an emptied text keeps its row's slot.
    std::vector<int> slotList;
    for (int r = 0; r < w.StringGrid1->rowCount(); ++r) slotList.push_back(QuestionSlotAtPosition(r + 4));
    for (int r = 0; r < int(slotList.size()); ++r) {
        const size_t s = size_t(slotList[size_t(r)]);
        h.DOMANDE3[s] = core::TrimBlanks(core::CleanText(Cell(w.StringGrid1, r, 0)));
        // While the extra header data is hidden (see ShowLinesPage), every answer read back is
        // stored empty.
        h.RISPOSTE3[s] = ExtraHeaderDataVisible ? core::TrimBlanks(core::CleanText(Cell(w.StringGrid1, r, 1)))
                                                : std::string();
    }
}

// The default texts go only into the grid. The record changes on the next ReadHeader2Grid, and the
// document is not marked modified here.
void SetDefaultHeader2Questions() {
    TFormMfat2& w = Header2Window();
    for (int r = 0; r < w.StringGrid1->rowCount(); ++r)
        SetCell(w.StringGrid1, r, 0, AdditionalQuestionLabels[size_t(QuestionSlotAtPosition(r + 4))]);
}

// The picker gets the current answer, and its false return (a cancelled pick) leaves the cell and
// the modified state as they were.
void PickHeader2Answer() {
    TFormMfat2& w = Header2Window();
    const int r = w.StringGrid1->currentRow();
    if (!DocumentEditable || r < 0) return;
    std::string answer = Cell(w.StringGrid1, r, 1);
    if (!PickQuestionAnswer(r + 4, answer)) return;
    SetCell(w.StringGrid1, r, 1, answer);
    SetDocumentModified(true);
    UpdateHeader2Caption();
}

void ShowHeader2Page(int& page) {
    TFormMfat2& w = Header2Window();
    // The step is cleared first so reject can tell whether a button chose one.
    Header2PageAction = 0;
    UpdateHeader2Caption();
    w.StringGrid1->setEditTriggers(DocumentEditable ? QAbstractItemView::AllEditTriggers
                                                    : QAbstractItemView::NoEditTriggers);
    for (QWidget* c : std::initializer_list<QWidget*>{w.SpeedButton1, w.Button1, w.Button2}) c->setEnabled(DocumentEditable);
    w.StringGrid1->setFocus();
    // An empty page is never shown: it counts as the step -1, back to the header.
    if (w.StringGrid1->rowCount() == 0) {
        Header2PageAction = -1;
    } else {
        core::ApplyGridStyle(w.StringGrid1);
        RunEditingWindow(w);
    }
    // The caller's page moves by the step taken, e.g. page 2 with "&Dettaglio" becomes 3.
    if (Header2PageAction != 0) page += Header2PageAction;
}

// Every answer, the empty ones included, is rewritten with its field macros expanded against the
// document date in day-month-year form.
void ExpandAnswerMacros() {
    Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    const std::string date = core::FormatDateDMY(h.DGG, h.DMM, h.DAA);
    for (std::string& answer : h.RISPOSTE3) {
        std::string expanded;
        archives::ExpandFieldMacros(answer, date, expanded);
        answer = expanded;
    }
}

// ---- printed marks ----

TFormScaric::TFormScaric(uint8_t marks, QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().HelpPage("vendite\\test2_fatture.html")) {
    setObjectName("TFormScaric");
    setWindowTitle("Dati");
    auto* main = new QVBoxLayout(this);
    Label1 = core::MakeLabel(this, "Label1", "Documento:");
    Label2 = core::MakeLabel(this, "Label2");
    Label2->hide();
    CheckBox1 = core::MakeCheck(this, "CheckBox1", "Stampato");
    CheckBox2 = core::MakeCheck(this, "CheckBox2", "Creato in PDF");
    CheckBox3 = core::MakeCheck(this, "CheckBox3", "Inviato per email");
    CheckBox4 = core::MakeCheck(this, "CheckBox4", "");
    CheckBox4->hide();
    // Bits 1, 2 and 4 of the marks tick the three shown boxes. The hidden fourth box always starts
    // unticked, so an incoming bit 8 is not kept.
    CheckBox1->setChecked(marks & 1);
    CheckBox2->setChecked(marks & 2);
    CheckBox3->setChecked(marks & 4);
    CheckBox4->setChecked(false);
    Button_Tutti = core::MakeButton(this, "Button_Tutti", "Tutti");
    BitBtn1 = core::MakeButton(this, "BitBtn1", "OK");
    BitBtn2 = core::MakeButton(this, "BitBtn2", "Annulla");
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label2, CheckBox1, CheckBox2, CheckBox3, CheckBox4,
                                                      Button_Tutti})
        main->addWidget(w);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    main->addLayout(buttons);
    // "Tutti" sets all four boxes, the hidden one too, to the opposite of the PDF box's state.
    connect(Button_Tutti, &QPushButton::clicked, this, [this] {
        const bool on = !CheckBox2->isChecked();
        for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4}) c->setChecked(on);
    });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// This packs the boxes back into bits 1, 2, 4 and 8, in the same order the constructor reads them.
uint8_t TFormScaric::Marks() const {
    return uint8_t((CheckBox1->isChecked() ? 1 : 0) | (CheckBox2->isChecked() ? 2 : 0) |
                   (CheckBox3->isChecked() ? 4 : 0) | (CheckBox4->isChecked() ? 8 : 0));
}

// On cancel the caller's marks are left as they were.
bool EditStatusFlags(uint8_t& marks) {
    TFormScaric window(marks);
    if (RunEditingWindow(window) != QDialog::Accepted) return false;
    marks = window.Marks();
    return true;
}

}  // namespace documents
