// The search window's criteria: the rows of field, condition and value, the stored configurations, running
// a search on the whole archive or among the hits, the history of searches and the group search.
#include "archives/ui/tform_ricer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>

#include <string_view>
#include <unordered_map>

#include "archives/archive_load.h"
#include "archives/categories.h"
#include "archives/field_values.h"
#include "archives/search_groups.h"
#include "archives/ui/search_rows_model.h"
#include "archives/ui/tform_riccat.h"
#include "core/messages.h"
#include "core/text_lists.h"
#include "core/two_column_table.h"
#include "core/ui/grid_helpers.h"
#include "core/ui/text_grid.h"
#include "core/ui/table_window.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "platform/cp1252.h"

namespace archives {

namespace {
using platform::Q;

// The criteria panel's designed height, with row 3 shown; without it the panel is 107/130 of that.
constexpr int kCriteriaPanelHeight = 130;
constexpr int kNavy = 0x00800000;
constexpr int kRed = 0x000000FF;

}  // namespace

SearchConfiguration TFormRicer::CurrentConfiguration() const {
    SearchConfiguration c;
    c.showOriginalDuplicates = CheckBox_dpl->isChecked();
    c.singleChoice = CheckBox1->isChecked();
    for (size_t r = 0; r < 3; ++r) {
        c.conditions[r] = ConditionBoxes[r]->currentIndex();
        // A field the archive lacks stays named as it was stored, so that storing again keeps it.
        c.fieldTexts[r] = FieldBoxes[r]->currentIndex() < 0 ? m_missingFields[r]
                                                             : platform::FromQt(FieldBoxes[r]->currentText());
        c.values[r] = platform::FromQt(ValueBoxes[r]->currentText());
    }
    c.activeChoice = AttivoButtons[0]->isChecked() ? 0 : AttivoButtons[1]->isChecked() ? 1 : 2;
    c.row2Shown = !FieldBoxes[1]->isHidden();
    c.row3Shown = !FieldBoxes[2]->isHidden();
    c.lettersAndDigitsOnly = CheckBox_RicA1->isChecked();
    return c;
}

void TFormRicer::ApplyConfiguration(const SearchConfiguration& c) {
    // The boxes are set one by one: the all-fields rule runs once, on the finished rows.
    const bool events = m_events;
    m_events = false;
    CheckBox_dpl->setChecked(c.showOriginalDuplicates);
    CheckBox1->setChecked(c.singleChoice);
    SetRowShown(1, c.row2Shown);
    if (c.row2Shown) SetRowShown(2, c.row3Shown);
    for (size_t r = 0; r < 3; ++r) {
        ConditionBoxes[r]->setCurrentIndex(c.conditions[r]);
        // The field by its name, case and outer blanks ignored as everywhere a field is named; a name
        // that is none of the items leaves the box at none, never at every field.
        int index = -1;
        const std::string wanted = core::UpperText(core::TrimBlanks(c.fieldTexts[r]));
        for (int i = 0; i < FieldBoxes[r]->count() && index < 0; ++i)
            if (core::UpperText(core::TrimBlanks(platform::FromQt(FieldBoxes[r]->itemText(i)))) == wanted) index = i;
        FieldBoxes[r]->setCurrentIndex(index);
        SetMissingField(r, index < 0 ? c.fieldTexts[r] : std::string());
        ValueBoxes[r]->setCurrentText(Q(c.values[r]));
    }
    SetActiveChoice(c.activeChoice);
    CheckBox_RicA1->setChecked(c.lettersAndDigitsOnly);
    m_events = events;
    RefreshRowControls();
}

void TFormRicer::SetMissingField(size_t row, const std::string& name) {
    m_missingFields[row] = name;
    // The box shows the name it lacks, where it shows no item.
    FieldBoxes[row]->setPlaceholderText(name.empty() ? QString() : Q(core::TrimBlanks(name)));
}

std::vector<std::string> TFormRicer::MissingFieldTexts(bool shownRowsOnly) const {
    std::vector<std::string> texts;
    for (size_t r = 0; r < 3; ++r) {
        if (FieldBoxes[r]->currentIndex() >= 0 || (shownRowsOnly && r > 0 && FieldBoxes[r]->isHidden())) continue;
        texts.push_back(UnknownSearchFieldText(*m_archive, m_missingFields[r]) + " (riga " + std::to_string(r + 1) +
                        ")");
    }
    return texts;
}

void TFormRicer::RunSearch(bool wholeArchive) {
    if (!m_archive) return;
    // A row whose field is gone would search something the user did not ask for: nothing runs.
    if (const std::vector<std::string> missing = MissingFieldTexts(true); !missing.empty()) {
        std::string text = "Ricerca non eseguita:";
        for (const std::string& line : missing) text += "\r\n" + line;
        core::ShowWarning(text + "\r\nScegliere il campo da cercare.");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    m_options.lettersAndDigitsOnly = CheckBox_RicA1->isChecked();
    m_options.showOriginalDuplicates = CheckBox_dpl->isChecked();
    std::vector<SearchCriterion> rows;
    for (size_t r = 0; r < 3; ++r) {
        if (r > 0 && FieldBoxes[r]->isHidden()) break;
        const int position = FieldBoxes[r]->currentIndex();
        int condition = NormaliseCondition(position, ConditionBoxes[r]->currentIndex());
        if (r == 0) ConditionBoxes[0]->setCurrentIndex(condition);
        rows.push_back({position, condition, platform::FromQt(ValueBoxes[r]->currentText())});
    }
    RunSearchRows(*m_archive, rows, wholeArchive, m_options);
    CheckBox_dpl->setChecked(m_options.showOriginalDuplicates);
    FillGrid(true);
    if (m_hits > 0) {
        std::vector<std::string> values;
        for (int i = 0; i < ValueBoxes[0]->count(); ++i) values.push_back(platform::FromQt(ValueBoxes[0]->itemText(i)));
        const std::string value = rows[0].value;
        if (AddRecentSearchValue(values, value)) {
            ValueBoxes[0]->clear();
            for (const std::string& v : values) ValueBoxes[0]->addItem(Q(v));
            ValueBoxes[0]->setCurrentText(Q(value));
            // Kept in the kind's recent values when the window closes.
            m_recentChanged = true;
        }
    }
    m_historyPosition = RecordSearchHistory(*m_archive, CurrentConfiguration(), m_rows->Hits());
    RefreshHistoryButtons();
    if (m_hits > 0) BitBtnPrec->setEnabled(true);
    // Hundredths of a second shown in the seconds field of a time.
    Label_Tempo->setText(QTime(0, 0).addMSecs(int(clock.elapsed() * 100 / 1000) * 1000).toString("HH:mm:ss"));
}

void TFormRicer::SearchWholeArchive() { RunSearch(true); }
void TFormRicer::SearchAmongHits() { RunSearch(false); }

void TFormRicer::ShowAll() {
    if (!m_archive) return;
    SetAllElementsHit(m_archive->PE, true);
    FillGrid(false);
}

void TFormRicer::HistoryBack() {
    if (!m_archive || m_historyPosition <= 1) return;
    m_historyPosition /= 2;
    SearchConfiguration c = CurrentConfiguration();
    ShowHistoryPosition(*m_archive, m_historyPosition, c);
    ApplyConfiguration(c);
    FillGrid(false);
    RefreshHistoryButtons();
}

void TFormRicer::HistoryForward() {
    if (!m_archive || m_historyPosition >= m_archive->DAT.MaskNumPrecRic) return;
    m_historyPosition *= 2;
    SearchConfiguration c = CurrentConfiguration();
    ShowHistoryPosition(*m_archive, m_historyPosition, c);
    ApplyConfiguration(c);
    FillGrid(false);
    RefreshHistoryButtons();
}

void TFormRicer::SetRowShown(int row, bool shown) {
    FieldBoxes[size_t(row)]->setVisible(shown);
    ConditionBoxes[size_t(row)]->setVisible(shown);
    ValueBoxes[size_t(row)]->setVisible(shown);
    TableButtons[size_t(row)]->setVisible(shown);
    if (row == 1) {
        // Hiding row 2 hides row 3 too; the second "+" belongs to row 2.
        if (!shown) SetRowShown(2, false);
        BitBtnPiu1->setText(shown ? "-" : "+");
        BitBtnPiu2->setVisible(shown);
    } else if (row == 2) {
        BitBtnPiu2->setText(shown ? "-" : "+");
    }
    RefreshRowControls();
}

void TFormRicer::RefreshHistoryButtons() {
    BitBtnPrec->setEnabled(m_historyPosition > 1);
    BitBtnSucc->setEnabled(m_archive && m_archive->DAT.MaskNumPrecRic >= 2 * m_historyPosition);
}

bool TFormRicer::GroupControlsShown() const { return !CheckBoxGruppi->isHidden(); }

int TFormRicer::ActiveChoice() const {
    return AttivoButtons[0]->isChecked() ? 0 : AttivoButtons[1]->isChecked() ? 1 : 2;
}

void TFormRicer::SetActiveChoice(int choice) { AttivoButtons[size_t(core::ClampInt(choice, 0, 2))]->setChecked(true); }

int TFormRicer::RunGroupSearch() {
    if (!m_archive) return -3;
    const int code = ShowSearchGroups(m_archive->NUMARCH, false, true);
    if (code < 0) return code;
    MarkGroupHits(*m_archive, code);
    FillGrid(true);
    m_historyPosition = RecordSearchHistory(*m_archive, CurrentConfiguration(), m_rows->Hits());
    RefreshHistoryButtons();
    if (m_hits > 0) BitBtnPrec->setEnabled(true);
    return code;
}

void TFormRicer::StoreConfiguration() {
    if (!m_archive) return;
    if (!core::ChooseFileToLoadOrSave("Memorizza configurazione", "", "", "", SearchConfigurationExtension(*m_archive),
                                      "", "", "", true, true)) {
        return;
    }
    WriteSearchConfiguration(core::LastChosenFileName, CurrentConfiguration());
}

void TFormRicer::LoadConfiguration() {
    if (!m_archive) return;
    if (!core::ChooseFileToLoadOrSave("Carica configurazione", "", "", "", SearchConfigurationExtension(*m_archive),
                                      "", "", "", false, true)) {
        return;
    }
    SearchConfiguration c = CurrentConfiguration();
    if (!ReadSearchConfiguration(core::LastChosenFileName, c)) return;
    ApplyConfiguration(c);
    if (const std::vector<std::string> missing = MissingFieldTexts(true); !missing.empty()) {
        std::string text = "Ricerca memorizzata \"" +
                           StoredSearchName(core::LastChosenFileName) + "\":";
        for (const std::string& line : missing) text += "\r\n" + line;
        core::ShowWarning(text + "\r\nScegliere il campo prima di cercare.");
    }
}

bool TFormRicer::FindPhrase(bool ask) {
    if (m_hits < 1) return false;
    const bool found = core::FindPhraseInGrid(ask, DrawGrid1, 1, m_hits);
    if (found) DrawGrid1->scrollTo(DrawGrid1->currentIndex());
    return found;
}

void TFormRicer::RefreshRowControls() {
    if (!m_archive) return;
    // Forcing a condition below must not run this again through the change handlers.
    const bool events = m_events;
    m_events = false;
    bool negated = false;
    for (size_t r = 0; r < 3; ++r) {
        const bool shown = r == 0 || !FieldBoxes[r]->isHidden();
        const int position = FieldBoxes[r]->currentIndex();
        ConditionBoxes[r]->setEnabled(position >= 0);
        // Every field allows only some conditions; a field that is gone keeps the stored one.
        if (position == 0) {
            const int condition = ConditionBoxes[r]->currentIndex();
            const int allowed = NormaliseCondition(0, condition);
            if (allowed != condition) ConditionBoxes[r]->setCurrentIndex(allowed);
        }
        const int condition = ConditionBoxes[r]->currentIndex();
        negated = negated || IsNegatedCondition(condition);
        // Duplicates need no value.
        const bool needsValue = condition != 8 && condition != 12;
        ValueBoxes[r]->setVisible(shown && needsValue);
        TableButtons[r]->setVisible(shown && needsValue);
        const int field = position > 0 ? SearchFieldOfPosition(*m_archive, position) : 0;
        TableButtons[r]->setEnabled(field >= 1 && field <= m_archive->Arita &&
                                    m_archive->DatiCampi[field].EsisteTabOk);
    }
    LabelValore->setVisible(!ValueBoxes[0]->isHidden());
    const bool row2Shown = !FieldBoxes[1]->isHidden();
    const bool allFieldsLabel = ConditionBoxes[0]->isEnabled() && !row2Shown;
    LabelTuttiCampi->setVisible(allFieldsLabel);
    const bool tableMenus = !ValueBoxes[0]->isHidden() && allFieldsLabel;
    MenuTabellaCampo->setVisible(tableMenus);
    MenuTabellaCampo->setEnabled(TableButtons[0]->isEnabled());
    MenuCreaTabella->setVisible(tableMenus);
    // Red warns that a row keeps the elements failing its test.
    const QColor colour = QColor::fromRgb(core::DelphiColorToRgb(negated ? kRed : kNavy));
    for (QLabel* l : {LabelCampo, LabelCondizione, LabelValore}) {
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, colour);
        l->setPalette(palette);
    }
    GroupBox2->setFixedHeight(!FieldBoxes[2]->isHidden() ? kCriteriaPanelHeight
                                                          : int(std::lround(kCriteriaPanelHeight * 107.0 / 130.0)));
    m_events = events;
}

void TFormRicer::PickTableValue(int row) {
    if (!m_archive || row < 0 || row > 2) return;
    // Row 1 with all fields has no field, hence no table.
    const int position = FieldBoxes[size_t(row)]->currentIndex();
    const int field = position > 0 ? SearchFieldOfPosition(*m_archive, position) : 0;
    if (field < 1 || field > m_archive->Arita || !m_archive->DatiCampi[field].EsisteTabOk) return;
    const INF_CAMPI& f = m_archive->DatiCampi[field];
    std::string result;
    core::PickValueFromTable(f.NomeCampo, "", core::TrimBlanks(f.NFTAB) + ".tab",
                             platform::FromQt(ValueBoxes[size_t(row)]->currentText()),
                             IsDueDateCodeField(*m_archive, field), true, true,
                             GetCategoryKindOfField(*m_archive, field, true), result);
    ValueBoxes[size_t(row)]->setCurrentText(Q(result));
}

void TFormRicer::CreateFieldTable() {
    if (!m_archive) return;
    if (!core::AskYesNoDefaultNo("Confermi riscrittura tabella campo")) return;
    // The field shown in row 1: with all fields there is no column to read.
    const int position = FieldBoxes[0]->currentIndex();
    const int field = position > 0 ? SearchFieldOfPosition(*m_archive, position) : 0;
    if (field < 1 || field > m_archive->Arita) return;
    const std::string name = core::TrimBlanks(m_archive->DatiCampi[field].NFTAB);
    if (name.empty()) return;
    const int column = position + 1;
    std::vector<std::string> texts;
    for (int r = 1; r <= m_rows->Listed(); ++r) texts.push_back(core::TrimBlanks(m_rows->Cp1252Cell(r, column)));
    // Each distinct value once, at the place of its last occurrence (found in one pass: a list may hold
    // hundreds of thousands of rows).
    std::unordered_map<std::string_view, size_t> last;
    for (size_t i = 0; i < texts.size(); ++i) last[texts[i]] = i;
    std::vector<core::TableRow> rows;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty() || last[texts[i]] != i) continue;
        rows.emplace_back(core::CleanText(texts[i]), std::string());
    }
    // Nothing listed would leave the user with an empty table: the old one is kept.
    if (rows.empty()) return;
    (void)core::WriteTableFile(core::TableFilePath(name), rows);  // a failure is told
}

}  // namespace archives
