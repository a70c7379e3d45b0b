#include "einvoice/unsaved_document.h"

#include <cerrno>
#include <map>
#include <set>
#include <vector>

#include "core/folders.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "documents/current_document.h"
#include "documents/editing_state.h"
#include "documents/numbering.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/file_name.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/year_folder.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"

namespace einvoice {

namespace {

// A name the builds registered for the document (the register keys it by the printed number).
struct RegisteredName {
    int32_t year = 0, number = 0, series = 0;
    bool before = false;  // already registered when the session's first build named it
};

// What the builds of the session's unsaved document wrote. The paths are kept with whether a file stood
// there before the first build that named them: only what the session made is taken away with it.
struct EditedDocumentTrace {
    bool active = false;                        // a build was made for a document not saved yet
    bool pending = false;                       // between NoteBeforeEditorBuild and NoteAfterEditorBuild
    std::map<std::string, bool> existedBefore;  // copies the builds may write, by path
    std::set<std::string> written;              // accepted files in the e-invoice folder
    std::map<std::string, RegisteredName> names;
    std::string recordPath;     // the life-cycle record under the number the builds were made for
    int32_t printedNumber = 0;  // the printed number the files state
    std::string printedText;    // as the document shows it
};
EditedDocumentTrace g_trace;

// The copies a build of the file at `xml` may write: its HTML copy beside it, the copies in the year folder
// and in the exchange folder (and their HTML copies).
std::vector<std::string> CopiesOf(const std::string& xml) {
    const std::string tag = BuildDocumentTag();
    const std::string name = core::GetFileNameOfPath(xml);
    const std::string year = core::BuildPath(ConservationYearFolder, name);
    const std::string exchange = core::BuildPath(core::ExchangeFolder, name);
    return {core::MakeXmlViewHtmlPath(xml, tag), year, core::MakeXmlViewHtmlPath(year, tag), exchange,
            core::MakeXmlViewHtmlPath(exchange, tag)};
}

// Moves a file into the e-invoice folder's "Scartati" under its name followed by `suffix` (the first free
// numbered form: nothing there is replaced). The path it took; empty when it could not be moved (told).
std::string MoveAside(const std::string& path, const std::string& suffix) {
    const std::string from = platform::FindPathCaseInsensitive(path);
    if (!platform::FileExists(from)) return {};
    const std::string folder = RefusedEInvoiceFolder();
    if (!core::EnsureFolder(folder)) {
        core::ShowErrorWith("Nella creazione della cartella ", folder);
        return {};
    }
    const std::string name = core::FileBaseName(from) + suffix + "." + core::GetFileExtension(from);
    constexpr int kMaxNumbered = 9999;
    for (int n = 1; n <= kMaxNumbered; ++n) {
        const std::string target = core::BuildPath(folder, n == 1 ? name : NumberedFileName(name, n));
        const platform::FileResult moved = platform::RenameToFreeName(from, target);
        if (moved) return target;
        if (moved.Error() != EEXIST) break;
    }
    core::ShowErrorWith("Impossibile spostare il file: ", from);
    return {};
}

// Everything the session made for its document is taken away: files moved aside under their names followed by
// `suffix` (their paths returned), copies removed, names released, the record moved aside.
std::vector<std::string> TakeAway(const std::string& suffix) {
    std::vector<std::string> moved;
    for (const std::string& xml : g_trace.written)
        if (std::string to = MoveAside(xml, suffix); !to.empty()) moved.push_back(to);
    for (const auto& [path, existed] : g_trace.existedBefore)
        if (!existed && core::FileExistsAt(path)) (void)platform::RemoveFile(platform::FindPathCaseInsensitive(path));
    for (const auto& [name, held] : g_trace.names)
        if (!held.before) documents::ReleaseXmlFileName(name, held.year, held.number, held.series);
    if (!g_trace.recordPath.empty()) (void)MoveAside(g_trace.recordPath, suffix);
    return moved;
}

std::string MovedFilesText(const std::vector<std::string>& moved) {
    std::string text = moved.size() == 1 ? "Il file \xE8 stato spostato in:\n" : "I file sono stati spostati in:\n";
    for (const std::string& path : moved) text += path + "\n";
    return text;
}

// A record already standing under the saved document's number (left by a document never saved before this
// was kept) is moved aside: the record the document's own builds wrote takes its place.
void MoveRecordTo(const std::string& from, const std::string& to) {
    if (!core::FileExistsAt(from) || core::SameFileName(from, to)) return;
    if (core::FileExistsAt(to)) (void)MoveAside(to, "_precedente");
    const platform::FileResult moved = platform::RenameToFreeName(platform::FindPathCaseInsensitive(from), to);
    if (!moved) core::ShowErrorWith("Impossibile spostare i dati di archiviazione del documento: ", from);
}

}  // namespace

void NoteBeforeEditorBuild(const EInvoiceFormData& form) {
    g_trace.pending = false;
    // A document that was saved before has its number for good: what is built for it stays with it.
    if (!documents::DocumentIsNew) return;
    PrepareConservationYearFolder();
    // The name the build registers and writes: the progressive as the build will settle it.
    EInvoiceFormData settled = form;
    NormalizeFileProgressive(settled);
    const std::string xml = BuildEInvoiceFileName(settled);
    for (const std::string& copy : CopiesOf(xml)) g_trace.existedBefore.emplace(copy, core::FileExistsAt(copy));
    const std::string name = core::FileBaseName(xml);
    if (!g_trace.names.count(name)) {
        RegisteredName held;
        held.year = documents::CurrentDocumentYear;
        held.number = documents::CurrentDocumentHeader.REC.NUM_FATT;
        held.series = documents::GetCurrentSeries();
        held.before = documents::IsXmlFileNameRegistered(name);
        g_trace.names.emplace(name, held);
    }
    g_trace.pending = true;
}

void NoteAfterEditorBuild() {
    if (!g_trace.pending) return;
    g_trace.pending = false;
    g_trace.active = true;
    if (EInvoiceErrorCount == 0 && !LastEInvoiceFilePath.empty()) g_trace.written.insert(LastEInvoiceFilePath);
    g_trace.recordPath = LifecycleRecordPath();
    g_trace.printedNumber = documents::CurrentDocumentHeader.REC.NUM_FATT;
    g_trace.printedText = documents::GetDocumentNumberText();
}

void SettleEInvoiceOfEditedDocument(bool saved) {
    if (!g_trace.active) {
        ForgetEditedDocumentEInvoice();
        return;
    }
    if (!saved) {
        const std::vector<std::string> moved = TakeAway("_non_salvato");
        ForgetEditedDocumentEInvoice();
        if (!moved.empty())
            core::ShowInfo(
                "Il documento non \xE8 stato salvato: la fattura elettronica creata per esso non \xE8 da "
                "inviare.\n" +
                MovedFilesText(moved));
        return;
    }
    if (documents::CurrentDocumentHeader.REC.NUM_FATT != g_trace.printedNumber) {
        const std::string builtAs = g_trace.printedText;
        const std::vector<std::string> moved = TakeAway("_numero_cambiato");
        ForgetEditedDocumentEInvoice();
        if (!moved.empty())
            core::ShowInfo("Il documento \xE8 stato salvato con il numero " + documents::GetDocumentNumberText() +
                           ": la fattura elettronica creata con il numero " + builtAs +
                           " non vale per esso e non \xE8 da inviare.\n" + MovedFilesText(moved) +
                           "Crearla di nuovo dal documento salvato (pagina \"Fattura PA\").");
        return;
    }
    // Saved with the number the file states: the file and its name stay; the record follows the internal
    // number the document was saved under.
    PrepareConservationYearFolder();
    MoveRecordTo(g_trace.recordPath, LifecycleRecordPath());
    ForgetEditedDocumentEInvoice();
}

void ForgetEditedDocumentEInvoice() { g_trace = EditedDocumentTrace{}; }

}  // namespace einvoice
