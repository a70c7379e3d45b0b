// The entry routines of the search window: choosing elements of an archive, picking one for a field (with
// "Nuovo" through the element editor), and the test driver that stands in for the user.
#include "archives/ui/tform_ricer.h"

#include <QCheckBox>
#include <QComboBox>

#include "archives/archive_load.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "archives/search_groups.h"
#include "archives/ui/tform_inser_entries.h"
#include "core/last_values.h"
#include "core/text_lists.h"
#include "core/ui/table_window.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"

namespace archives {

namespace {

std::function<void(TFormRicer&)> g_ricerDriver;

}  // namespace

void SetSearchWindowTestDriver(std::function<void(TFormRicer&)> driver) { g_ricerDriver = std::move(driver); }

namespace {

int ShowSearchWindow(TFormRicer& window) {
    window.SetEventsOn(true);
    if (g_ricerDriver) {
        g_ricerDriver(window);
        return window.result();
    }
    return window.exec();
}

// After "Nuovo": the element editor inserts one; when the list grew, the new element is the choice.
void RunNewElementStep(TFormRicer& window, RecArchivio& archive) {
    PuntElem lastBefore = FindLastElement(archive.PE);
    InsertArchiveElement(&archive, false, false, false);
    PuntElem lastAfter = FindLastElement(archive.PE);
    if (lastAfter && lastAfter != lastBefore) {
        SetAllElementsSelected(archive.PE, false);
        lastAfter->ValidoSel = true;
        archive.PElemtr = lastAfter;
    }
    (void)window;
}

}  // namespace

bool SearchArchive(RecArchivio& archive, const std::string& title, bool singleOnly, bool offerWholeSelection,
                   bool offerNew) {
    if (!EnsureArchiveLoaded(archive.TipoArc7)) return false;
    TFormRicer& window = *FormRicer();
    window.Prepare(archive, title, singleOnly, offerWholeSelection, offerNew, true);
    window.setResult(QDialog::Rejected);
    // The automatic group search comes first; cancelling it cancels the whole search.
    if (window.GroupControlsShown() && window.CheckBoxGruppi->isChecked() && singleOnly &&
        window.RunGroupSearch() < -1) {
        return false;
    }
    ShowSearchWindow(window);
    window.FinishShowing();
    if (!singleOnly) core::SearchSelectSingle = window.CheckBox1->isChecked();
    core::SearchGoToTop = window.CheckBox2->isChecked();
    core::OptimiseSearchColumns = window.CheckBox_Otmz->isChecked();
    archive.DAT.RicSoloLettNumAttOk = window.CheckBox_RicA1->isChecked();
    if (window.NewRequested()) {
        RunNewElementStep(window, archive);
        return archive.PElemtr != nullptr;
    }
    return window.Confirmed() && CountSelectedElements(archive.PE) > 0;
}

void PickArchiveElement(int predefinedField, RecArchivio& archive, const std::string& preset, bool allowNew,
                        std::string& result) {
    result = preset;
    if (!EnsureArchiveLoaded(archive.TipoArc7)) return;
    TFormRicer& window = *FormRicer();
    SetAllElementsSelected(archive.PE, false);
    window.Prepare(archive, GetArchiveKindPluralName(archive.TipoArc7), true, false, allowNew, false);
    window.ValueBoxes[0]->setCurrentText(platform::ToQt(preset));
    window.CheckBox1->setChecked(true);
    const int field = MapPredefinedField(archive, predefinedField);
    const int position = field >= 1 && field <= archive.Arita ? archive.DatiCampi[field].CorrDaNumAAtt12_0Ana1Ric[1] : 0;
    window.FieldBoxes[0]->setCurrentIndex(std::max(0, position));
    window.ConditionBoxes[0]->setCurrentIndex(1);
    // The search looks at every element, active or not; the user's choice comes back afterwards.
    const int activeChoice = window.ActiveChoice();
    window.SetActiveChoice(2);
    if (core::IsNotBlank(preset) || CountElements(archive.PE) < 1000) {
        SearchOptions options;
        options.lettersAndDigitsOnly = window.CheckBox_RicA1->isChecked();
        RunSearchCriterion(archive, {std::max(0, position), 1, preset}, true, false, false, options);
    }
    window.FillGrid(true);
    window.SetActiveChoice(activeChoice);
    window.RefreshRowControls();
    window.setResult(QDialog::Rejected);
    ShowSearchWindow(window);
    window.FinishShowing();
    if (window.NewRequested()) RunNewElementStep(window, archive);
    window.ValueBoxes[0]->setCurrentText(QString());
    if ((window.Confirmed() || window.NewRequested()) && archive.PElemtr) {
        GetElementPredefinedFieldRawText(archive, archive.PElemtr, predefinedField, result);
    }
}

}  // namespace archives
