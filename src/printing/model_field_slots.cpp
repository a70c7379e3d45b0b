/*
 * Keeps the print models' field slots in step with a change to an archive's fields. ReadModels
 * loads each .Pdp model of the shared data folder that parses. ListModelFieldSlots reports the
 * active slots of fields that leave. FollowModelFieldSlots moves each slot to its field's new
 * number and writes back only the models whose slots changed. FieldSlots picks the slot array by
 * archive kind, so only the clients and articles archives ever touch a model.
 */
#include "printing/model_field_slots.h"

#include <QDir>

#include <algorithm>

#include "core/folders.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"
#include "printing/print_model.h"
#include "printing/print_model_file.h"

namespace printing {

namespace {

// The slots of a model that print the archive's fields, and their count; nullptr for an archive no
// model prints by number.
RecParDoc2* FieldSlots(PrintModel& model, const archives::RecArchivio& archive, int& count) {
    switch (archive.TipoArc7) {
    case archives::AClienti7: count = RecipientFieldSlotCount; return model.RecipientFieldSlots.data();
    case archives::AArticoli78: count = ArticleFieldSlotCount; return model.ArticleFieldSlots.data();
    default: count = 0; return nullptr;
    }
}

struct ModelFile {
    std::string path;
    std::string name;
    PrintModel model;
};

// Every model of the shared data folder that reads as one.
std::vector<ModelFile> ReadModels() {
    std::vector<ModelFile> models;
    const std::string folder = core::ResolveFolderOrData(core::SharedDataFolder);
    const QDir dir(platform::ToQtPath(folder));
    // Only names matching *.Pdp are listed, sorted by name; a file that ReadPrintModelInto rejects
    // is dropped without a message.
    for (const QString& entry : dir.entryList({"*.Pdp"}, QDir::Files, QDir::Name)) {
        ModelFile file;
        file.path = core::BuildPath(folder, platform::FromQt(entry));
        file.name = core::RemoveExtension(platform::FromQt(entry));
        if (ReadPrintModelInto(file.path, file.model)) models.push_back(std::move(file));
    }
    return models;
}

std::string FieldName(const archives::FieldChange& change, int n) {
    // Field numbers index oldNames directly, so entry 0 is not read here; a number past the list
    // gives an empty name instead of failing.
    return size_t(n) < change.oldNames.size() ? core::TrimBlanks(change.oldNames[size_t(n)]) : std::string();
}

}  // namespace

std::vector<std::string> ListModelFieldSlots(const archives::RecArchivio& archive,
                                             const archives::FieldChange& change) {
    std::vector<std::string> lines;
    const std::vector<int> leaving = archives::FieldsLeaving(change);
    if (leaving.empty()) return lines;
    for (ModelFile& file : ReadModels()) {
        int count = 0;
        const RecParDoc2* fieldSlots = FieldSlots(file.model, archive, count);
        for (const int n : leaving) {
            // Slot n-1 holds field n; a number above count has no slot and is skipped, and
            // inactive slots are not reported.
            if (fieldSlots && n <= count && IsSlotActive(fieldSlots[n - 1]))
                lines.push_back("il modello di stampa \"" + file.name + "\" (casella del campo " + std::to_string(n) +
                                " \"" + FieldName(change, n) + "\")");
        }
    }
    return lines;
}

std::vector<std::string> FollowModelFieldSlots(archives::RecArchivio& archive, const archives::FieldChange& change) {
    std::vector<std::string> broken;
    bool renumbered = false;
    // newNumber[i] is the new number of old field i, with index 0 unread; when every field keeps
    // its own number no model is read.
    for (size_t i = 1; i < change.newNumber.size(); ++i) renumbered = renumbered || change.newNumber[i] != int(i);
    if (!renumbered) return broken;
    for (ModelFile& file : ReadModels()) {
        if (archives::CameWithLayout(change, file.path)) continue;  // put back with the layout: it prints its fields
        int count = 0;
        RecParDoc2* fieldSlots = FieldSlots(file.model, archive, count);
        if (!fieldSlots) continue;
        // The moves read from this copy, because fieldSlots is emptied first; the final comparison
        // uses it too.
        const std::vector<RecParDoc2> old(fieldSlots, fieldSlots + count);
        // Only fields present in both the change and the slots are moved: with 31 entries (30
        // fields) and 20 slots, fields 21..30 stay as they are.
        const int fields = std::min(int(change.newNumber.size()) - 1, count);
        // The places the old fields held are emptied, then each field's slot goes to its new number:
        // a new field starts with an empty slot.
        for (int i = 1; i <= fields; ++i) ClearModelSlot(fieldSlots[i - 1]);
        for (int i = 1; i <= fields; ++i) {
            const int to = change.newNumber[size_t(i)];
            // A new number outside 1..count has no slot, so the old slot stays cleared and is
            // reported only if it printed something.
            if (to >= 1 && to <= count)
                fieldSlots[to - 1] = old[size_t(i - 1)];
            else if (IsSlotActive(old[size_t(i - 1)]))
                broken.push_back("il modello di stampa \"" + file.name + "\" non stampa pi\xF9 il campo \"" +
                                 FieldName(change, i) + "\"");
        }
        if (std::equal(old.begin(), old.end(), fieldSlots)) continue;
        // A failed write is reported, and the remaining models are still processed.
        if (!WritePrintModel(file.path, file.model))
            broken.push_back("il modello di stampa \"" + file.name + "\" non \xE8 stato aggiornato");
    }
    return broken;
}

archives::FieldReferenceKeeper ModelFieldSlotsKeeper() { return {ListModelFieldSlots, FollowModelFieldSlots}; }

}  // namespace printing
