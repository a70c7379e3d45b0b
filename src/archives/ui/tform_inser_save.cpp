// The element editor's save and delete: storing the edited element, offering to reload one changed by
// another workstation, and the "Salva" button.
#include "archives/ui/tform_inser.h"

#include <QCheckBox>
#include <QLabel>
#include <QTableWidget>

#include "archives/archive_load.h"
#include "archives/field_values.h"
#include "archives/record_file.h"
#include "archives/structure_files.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/system_settings.h"
#include "core/ui/grid_cell_delegate.h"
#include "platform/cp1252.h"

namespace archives {

bool TFormInser::SaveElement() {
    // The text still in an open cell editor is part of the element; the save counts as leaving the row.
    core::FinishGridEdit(StringGridk2);
    const int row = StringGridk2->currentRow();
    if (row >= 0) {
        ConfirmRow(row, false, false);
        RunModificationRules(row);
    }
    changed = false;
    const std::string newRecord = RecordFromValues(*archive, CurrentValues());
    if (mode == EditorModify) {
        const ElementUpdate saved =
            SaveModifiedElement(*archive, element, editRecord, newRecord, Caption(), CheckBox_Segnala->isChecked());
        if (saved != ElementUpdate::Written) {
            changed = true;
            if (saved == ElementUpdate::ChangedOnDisk) OfferReloadOfChangedElement();
            return false;
        }
        // What is on file now is what the next save compares with.
        if (ReadElementRecordText(*archive, element, editRecord) != ElementRead::Read)
            editRecord = element->STR_ELEM.s;
    } else if (mode == EditorInsert) {
        PuntElem inserted = InsertNewElement(*archive, newRecord, Caption());
        if (!inserted) {
            changed = true;
            return false;
        }
        editRecord.clear();
        Label1->setText(platform::ToQt("Ins.pos. " + core::IntToText(CountElements(archive->PE) + 1)));
        // "Segnala salvataggio" tells the user what became of the element, not just a beep: the window
        // closes, and the code is what the element is found by. The program-wide setting asks the same
        // message for every insert.
        if (CheckBox_Segnala->isChecked()) core::GetMessageBackend()->Beep();
        if (CheckBox_Segnala->isChecked() || core::NotifyArchiveInsert)
            core::ShowInfo(InsertedElementNotice(*archive, *inserted));
        if (CheckBox_Azzera->isChecked()) ClearValues();
    }
    if (archive->DAT.UltimoCodBar != archive->DAT.PrecCodBar) {
        SaveSharedArchiveOptions(*archive);
        archive->DAT.PrecCodBar = archive->DAT.UltimoCodBar;
    }
    return true;
}

void TFormInser::OfferReloadOfChangedElement() {
    if (!core::AskYesNoDefaultNo(
            "L'elemento \xE8 stato modificato da un'altra postazione dopo che \xE8 stato aperto qui: le "
            "modifiche non sono state salvate. Ricaricare l'elemento come \xE8 ora salvato (le "
            "modifiche fatte qui andranno perse)?"))
        return;
    if (ReadElementRecordText(*archive, element, editRecord) != ElementRead::Read) return;
    StoreElementRecordText(element, editRecord);
    LoadGridsFromRecord();
    StartEditing(false);
    changed = false;
}

void TFormInser::DeleteElement() {
    if (DeleteEditedElement(*archive, element, Caption(), !skipElementLogs)) element = nullptr;
}

bool TFormInser::SaveButton() {
    confirmed = true;
    if (mode == EditorInsert || mode == EditorModify) {
        if (!SaveElement()) {
            confirmed = false;
            return false;
        }
        if (mode == EditorInsert && !CheckBox_Succ->isHidden() && CheckBox_Succ->isChecked()) {
            element = nullptr;
            FieldValues values = CurrentValues();
            FillAutomaticCodes(*archive, values);
            ShowValues(values);
            StartEditing(false);
            return false;
        }
    } else if (mode == EditorDelete) {
        DeleteElement();
    }
    return true;
}

}  // namespace archives
