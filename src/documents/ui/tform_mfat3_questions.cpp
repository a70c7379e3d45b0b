// The lines window's "Testata 2" tab: the header's questions 4..33 and their answers, when the document
// type keeps them in the lines window.
#include "documents/ui/tform_mfat3.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/file_names.h"
#include "core/messages.h"
#include "core/text_lists.h"
#include "core/ui/window_kit.h"
#include "documents/current_document.h"
#include "documents/editing_state.h"
#include "documents/line_editing.h"
#include "documents/line_helpers.h"
#include "documents/type_parameters.h"
#include "documents/ui/question_answers.h"
#include "documents/ui/tform_creasc.h"
#include "documents/ui/tform_mfat1.h"
#include "documents/ui/tform_mfat2.h"
#include "documents/ui/tform_mfat3_parts.h"
#include "platform/cp1252.h"
#include "printing/print_model.h"

namespace documents {

using mfat3_parts::H;

// Builds the "Testata 2" page: a two-column question and answer grid under a bar of three buttons.
// It returns the page kept in TabSheet_Test2.
QWidget* TFormMfat3::BuildQuestionsTab() {
    TabSheet_Test2 = new QWidget;
    TabSheet_Test2->setObjectName("TabSheet_Test2");
    JvSg_Dom = new QTableWidget(TabSheet_Test2);
    JvSg_Dom->setObjectName("JvSg_Dom");
    core::InitStringGrid(JvSg_Dom, 0, 2, 0, 0);
    JvSg_Dom->setHorizontalHeaderLabels({"Domanda", "Risposta"});
    Panel_Test2 = new QWidget(TabSheet_Test2);
    Panel_Test2->setObjectName("Panel_Test2");
    Button_ModDom = core::MakeNonDefaultButton(Panel_Test2, "Button_ModDom", "modifica domande");
    Button_DefDom = core::MakeNonDefaultButton(Panel_Test2, "Button_DefDom", "domande di default");
    Button_TabDom = core::MakeNonDefaultButton(Panel_Test2, "Button_TabDom", "Tabella");
    {
        auto* bar = new QHBoxLayout(Panel_Test2);
        for (QPushButton* b : {Button_TabDom, Button_ModDom, Button_DefDom}) bar->addWidget(b);
        bar->addStretch();
        auto* v = new QVBoxLayout(TabSheet_Test2);
        v->addWidget(Panel_Test2);
        v->addWidget(JvSg_Dom);
    }
    // Unlocks every question cell for editing. The button then stays disabled until
    // FillLinesQuestionGrid locks the cells again and re-enables it.
    connect(Button_ModDom, &QPushButton::clicked, this, [this] {
        for (int r = 0; r < JvSg_Dom->rowCount(); ++r)
            if (QTableWidgetItem* item = JvSg_Dom->item(r, 0)) item->setFlags(item->flags() | Qt::ItemIsEditable);
        Button_ModDom->setEnabled(false);
    });
    connect(Button_DefDom, &QPushButton::clicked, this, [this] { SetDefaultLinesQuestions(); });
    connect(Button_TabDom, &QPushButton::clicked, this, [this] { PickLinesQuestionAnswer(); });
    // A double click on any cell does the same as the "Tabella" button, for the current row.
    connect(JvSg_Dom, &QTableWidget::cellDoubleClicked, this, [this] { PickLinesQuestionAnswer(); });
    JvSg_Dom->installEventFilter(this);
    return TabSheet_Test2;
}

// ---------------------------------------------------------------- "Testata 2" tab and parameters

void TFormMfat3::FillLinesQuestionGrid() {
    // The question map is rebuilt before the count and the position-to-slot lookups below.
    BuildQuestionMap(false);
    // Positions 1 to 3 go to the header window's three boxes, so the grid starts at position 4.
    // With 10 active questions it gets 7 rows; with 3 or fewer it gets none.
    const int rows = std::max(CountActiveQuestions() - 3, 0);
    // m_updatingGrid stays set while the cells are written and is cleared at the very end.
    m_updatingGrid = true;
    JvSg_Dom->setRowCount(rows);
    const Rec_TestFatt2v& h = H();
    for (int r = 0; r < rows; ++r) {
        const size_t slot = size_t(QuestionSlotAtPosition(r + 4));
        core::SetGridCell(JvSg_Dom, r, 0, h.DOMANDE3[slot]);
        core::SetGridCell(JvSg_Dom, r, 1, h.RISPOSTE3[slot]);
        // Question texts are read-only after each fill, while answers stay editable.
        if (QTableWidgetItem* item = JvSg_Dom->item(r, 0)) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
    Button_ModDom->setEnabled(true);
    const int width = JvSg_Dom->viewport()->width();
    // The question column gets 40% of the visible width and the answer column the rest. The answer
    // width is taken as width minus that share, so integer rounding leaves no gap: at 503 pixels,
    // 201 and 302.
    JvSg_Dom->setColumnWidth(0, width * 40 / 100);
    JvSg_Dom->setColumnWidth(1, width - width * 40 / 100);
    m_updatingGrid = false;
}

void TFormMfat3::ReadLinesQuestionGrid() {
    // With 3 or fewer active questions the grid has no rows, so there is nothing to read back.
    if (CountActiveQuestions() <= 3) return;
    Rec_TestFatt2v& h = H();
    // The slots are taken before any question text changes, so an emptied question keeps its row's slot.
    std::vector<size_t> slotList;
    for (int r = 0; r < JvSg_Dom->rowCount(); ++r) slotList.push_back(size_t(QuestionSlotAtPosition(r + 4)));
    for (int r = 0; r < int(slotList.size()); ++r) {
        // Texts are cleaned and trimmed before they are stored. Answers are kept only while
        // ExtraHeaderDataVisible is set; otherwise each row's answer slot is emptied.
        h.DOMANDE3[slotList[size_t(r)]] = core::TrimBlanks(core::CleanText(core::GridCell(JvSg_Dom, r, 0)));
        h.RISPOSTE3[slotList[size_t(r)]] =
            ExtraHeaderDataVisible ? core::TrimBlanks(core::CleanText(core::GridCell(JvSg_Dom, r, 1))) : std::string();
    }
}

// Returns the rows exactly as the grid shows them, without touching the header. The first entry is
// the question at position 4.
std::vector<std::pair<std::string, std::string>> TFormMfat3::LinesQuestionAnswers() const {
    std::vector<std::pair<std::string, std::string>> rows;
    for (int r = 0; r < JvSg_Dom->rowCount(); ++r)
        rows.emplace_back(core::GridCell(JvSg_Dom, r, 0), core::GridCell(JvSg_Dom, r, 1));
    return rows;
}

// Picks an answer for the selected row's question at position row+4, starting from the answer
// already in the cell. Nothing happens with no selection or a document that cannot be edited. Only
// a confirmed pick is written back, marking the document modified and refreshing the caption.
void TFormMfat3::PickLinesQuestionAnswer() {
    const int r = JvSg_Dom->currentRow();
    if (!DocumentIsEditable() || r < 0) return;
    std::string answer = core::GridCell(JvSg_Dom, r, 1);
    if (!PickQuestionAnswer(r + 4, answer)) return;
    core::SetGridCell(JvSg_Dom, r, 1, answer);
    SetDocumentModified(true);
    RefreshLinesCaption();
}

void TFormMfat3::SetDefaultLinesQuestions() {
    // Each row's question text is reset to its slot's default label. Answers are untouched, and
    // the header changes only when ReadLinesQuestionGrid reads the grid back.
    for (int r = 0; r < JvSg_Dom->rowCount(); ++r)
        core::SetGridCell(JvSg_Dom, r, 0, AdditionalQuestionLabels[size_t(QuestionSlotAtPosition(r + 4))]);
}

void TFormMfat3::RefreshQuestionsFromPrintModel() {
    // Only on a yes (the default is no) are the header's questions reloaded from the selected
    // print model and the grid refilled. The refresh of the header grid and the three boxes below
    // runs either way.
    if (core::AskYesNoDefaultNo("Confermi aggiornamento domande testata")) {
        printing::LoadModelHeader2Names(GetSelectedPrintModuleName(), core::kPrintModelExtension);
        // The copy stops at the shorter of DOMANDE3 and AdditionalQuestionLabels, so any slots
        // beyond it keep their text.
        for (size_t q = 0; q < H().DOMANDE3.size() && q < AdditionalQuestionLabels.size(); ++q)
            H().DOMANDE3[q] = AdditionalQuestionLabels[q];
        FillLinesQuestionGrid();
    }
    FillHeader2Grid();
    TFormMfat1& header = HeaderWindow();
    // Positions 1 to 3 fill Edit24 to Edit26. A position past the active count leaves its box
    // empty.
    QLineEdit* questions[] = {header.Edit24, header.Edit25, header.Edit26};
    for (int k = 1; k <= 3; ++k)
        questions[k - 1]->setText(
            k <= CountActiveQuestions() ? platform::ToQt(H().DOMANDE3[size_t(QuestionSlotAtPosition(k))]) : QString());
}

// Plain-function forms of the two grid routines, calling them on the form FormMfat3() returns.
void FillLinesQuestionGrid() { FormMfat3()->FillLinesQuestionGrid(); }
void ReadLinesQuestionGrid() { FormMfat3()->ReadLinesQuestionGrid(); }

}  // namespace documents
