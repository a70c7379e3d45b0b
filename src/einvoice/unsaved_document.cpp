#include "einvoice/unsaved_document.h"

#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/dates.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_store.h"
#include "documents/editing_state.h"
#include "documents/numbering.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/emission.h"
#include "einvoice/file_name.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/year_folder.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"

namespace einvoice {

namespace {

// What a document's file states of it: its printed number and date (and the tag its HTML copies are named
// with, which the number makes).
struct Stated {
    int32_t printed = 0;
    std::string text;
    std::string tag;
    uint16_t day = 0, month = 0, year = 0;
    bool SameDate(const Stated& o) const { return day == o.day && month == o.month && year == o.year; }
    bool Same(const Stated& o) const { return printed == o.printed && text == o.text && SameDate(o); }
    std::string Date() const { return core::FormatDateDMY(day, month, year); }
};

Stated StatedNow() {
    const auto& h = documents::CurrentDocumentHeader.REC;
    return {h.NUM_FATT, documents::GetDocumentNumberText(), BuildDocumentTag(), h.DGG, h.DMM, h.DAA};
}

Stated StatedWhenOpened() {
    const documents::OpenedDocument& o = documents::SessionOpenedDocument;
    return {o.printedNumber, o.numberText, BuildDocumentTagOf(o.alphanumericNumber, o.year), o.day, o.month, o.year};
}

// A path a build may write, as it stood before the build that first named it in the session (or since the
// last build made from the document as saved): a saved document's own files are kept, to be put back when
// its edit is left.
struct KeptFile {
    bool existed = false;
    bool kept = false;  // `bytes` hold it
    std::string bytes;
};

// What the builds of the session's document wrote.
struct EditedDocumentTrace {
    bool active = false;         // a build was made
    bool pending = false;        // between NoteBeforeEditorBuild and NoteAfterEditorBuild
    bool savedDocument = false;  // the document was saved before the session
    bool buildFromEdit = false;  // the pending build is made from changes not saved
    std::map<std::string, KeptFile> before;
    std::set<std::string> written;  // accepted files in the e-invoice folder
    std::string lastWritten;        // the last build's file, when it was accepted
    // The names the builds registered or looked at (upper case), each with who held it before.
    std::map<std::string, std::optional<documents::XmlRegisterRecord>> names;
    std::set<int32_t> namedNumbers;  // printed numbers the builds registered names under
    std::string recordPath;          // the life-cycle record under the number the builds were made for
    Stated stated;                   // what the last accepted build's file states
};
EditedDocumentTrace g_trace;

// A saved document's files are kept whole up to this size (an e-invoice with its attachments).
constexpr size_t kMaxKeptBytes = size_t{64} << 20;

KeptFile Keep(const std::string& path, bool withBytes) {
    KeptFile kept;
    const std::string found = platform::FindPathCaseInsensitive(path);
    kept.existed = platform::FileExists(found);
    if (kept.existed && withBytes) kept.kept = bool(platform::ReadWholeFile(found, kMaxKeptBytes, kept.bytes));
    return kept;
}

documents::XmlRegisterRecord HolderWithNumber(int32_t printed) {
    return documents::XmlNameHolder(documents::CurrentDocumentYear, printed, documents::GetCurrentSeries());
}

// Whether the name's holder is the session's document under a printed number it had: one its builds
// registered names under, or the one it was saved with before the session.
bool HeldByEditedDocument(const documents::XmlRegisterRecord& holder) {
    if (holder.year != static_cast<uint16_t>(documents::CurrentDocumentYear) ||
        holder.series != static_cast<uint8_t>(documents::GetCurrentSeries()))
        return false;
    if (g_trace.namedNumbers.count(holder.number)) return true;
    return documents::SessionOpenedDocument.saved && holder.number == documents::SessionOpenedDocument.printedNumber;
}

// The copies a build of the file at `xml` may write, their HTML copies named with `tag`: its HTML copy
// beside it, the copies in the year folder and in the exchange folder (and their HTML copies).
std::vector<std::string> CopiesOf(const std::string& xml, const std::string& tag) {
    const std::string name = core::GetFileNameOfPath(xml);
    const std::string year = core::BuildPath(ConservationYearFolder, name);
    const std::string exchange = core::BuildPath(core::ExchangeFolder, name);
    return {core::MakeXmlViewHtmlPath(xml, tag), year, core::MakeXmlViewHtmlPath(year, tag), exchange,
            core::MakeXmlViewHtmlPath(exchange, tag)};
}

// Moves a file into the e-invoice folder's "Scartati" under its name followed by `suffix` (the first free
// numbered form: nothing there is replaced). The path it took; empty when there was no file or it could
// not be moved (told).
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

void RemoveIfThere(const std::string& path) {
    if (!core::FileExistsAt(path)) return;
    const platform::FileResult removed = platform::RemoveFile(platform::FindPathCaseInsensitive(path));
    if (!removed) core::ReportError(removed.Text());
}

// The file put back as it was kept; true when it had changed.
bool PutBack(const std::string& path, const std::string& bytes) {
    const std::string found = platform::FindPathCaseInsensitive(path);
    std::string now;
    if (platform::FileExists(found) && platform::ReadWholeFile(found, kMaxKeptBytes, now) && now == bytes) return false;
    const platform::FileResult saved = platform::SaveWholeFile(found, bytes);
    if (!saved) {
        core::ReportError(saved.Text());
        return false;
    }
    return true;
}

// The names the builds took for the document go back to whom held them before the session (to none for a
// name it registered).
void PutBackNames() {
    for (const auto& [name, before] : g_trace.names) {
        const std::optional<documents::XmlRegisterRecord> now = documents::FindXmlFileNameHolder(name);
        if (!now || !HeldByEditedDocument(*now)) continue;
        if (!before)
            (void)documents::ReleaseXmlFileName(name, now->year, now->number, now->series);
        else if (now->number != before->number)
            (void)documents::MoveXmlFileName(name, *now, *before);
    }
}

// The names made for the document follow it to the printed number it is saved under: the number it left
// takes none of them (a later document of that number gets a spare name). `alsoThese`: the names of its
// file found for a document renumbered without a build in the session.
void FollowNames(int32_t printed, const std::vector<std::string>& alsoThese) {
    std::set<std::string> names;
    for (const auto& entry : g_trace.names) names.insert(entry.first);
    for (const std::string& name : alsoThese)
        if (!name.empty()) names.insert(core::TrimUpper(name));
    for (const std::string& name : names) {
        const std::optional<documents::XmlRegisterRecord> holder = documents::FindXmlFileNameHolder(name);
        if (holder && holder->number != printed && HeldByEditedDocument(*holder))
            (void)documents::MoveXmlFileName(name, *holder, HolderWithNumber(printed));
    }
}

std::string MovedFilesText(const std::vector<std::string>& moved) {
    if (moved.empty()) return {};
    std::string text = moved.size() == 1 ? "Il file \xE8 stato spostato in:\n" : "I file sono stati spostati in:\n";
    for (const std::string& path : moved) text += path + "\n";
    return text;
}

// Everything the session made for its new document is taken away: files moved aside under their names
// followed by `suffix` (their paths returned), copies removed, names released, the record moved aside.
std::vector<std::string> TakeAway(const std::string& suffix) {
    std::vector<std::string> moved;
    for (const std::string& xml : g_trace.written)
        if (std::string to = MoveAside(xml, suffix); !to.empty()) moved.push_back(to);
    for (const auto& [path, kept] : g_trace.before)
        if (!kept.existed) RemoveIfThere(path);
    PutBackNames();
    if (!g_trace.recordPath.empty()) (void)MoveAside(g_trace.recordPath, suffix);
    return moved;
}

// A saved document's edit left unsaved after a build: the file rebuilt from the edit is moved aside, and
// the files, names and record go back to how they stood before (told).
void PutBackSavedDocument() {
    std::vector<std::string> moved;
    for (const std::string& xml : g_trace.written)
        if (std::string to = MoveAside(xml, "_non_salvato"); !to.empty()) moved.push_back(to);
    bool fileBack = false;
    for (const auto& [path, kept] : g_trace.before) {
        if (kept.kept) {
            const bool back = PutBack(path, kept.bytes);
            fileBack = fileBack || (back && g_trace.written.count(path) > 0);
        } else if (!kept.existed) {
            if (core::SameFileName(path, g_trace.recordPath)) (void)MoveAside(path, "_non_salvato");
            else RemoveIfThere(path);
        }
    }
    PutBackNames();
    if (moved.empty()) return;
    core::ShowInfo(
        "Le modifiche al documento non sono state salvate: la fattura elettronica creata con esse non \xE8 da "
        "inviare.\n" +
        MovedFilesText(moved) +
        (fileBack ? "Il documento resta con la fattura elettronica creata prima delle modifiche." : ""));
}

// A record already standing under the saved document's number (left by a document never saved before this
// was kept) is moved aside: the record the document's own builds wrote takes its place.
void MoveRecordTo(const std::string& from, const std::string& to) {
    if (!core::FileExistsAt(from) || core::SameFileName(from, to)) return;
    if (core::FileExistsAt(to)) (void)MoveAside(to, "_precedente");
    const platform::FileResult moved = platform::RenameToFreeName(platform::FindPathCaseInsensitive(from), to);
    if (!moved) core::ShowErrorWith("Impossibile spostare i dati di archiviazione del documento: ", from);
}

// The e-invoice file of a saved document, as its life-cycle record names it (phase 1), else as the register
// names it for the printed number it was opened with. Empty when it has none.
std::string FileOfOpenedDocument() {
    // A year without a folder has no record (nor is one made for asking).
    if (platform::FolderExists(CurrentYearFolderPath())) {
        LoadCurrentLifecycleRecord();
        const std::string recorded = CurrentLifecycle.Ed_Fs1_File;
        if (CurrentLifecycle.CheckBox_Fs1 && core::UpperText(core::GetFileExtension(recorded)) == "XML")
            return core::BuildPath(core::EInvoiceFolder, core::GetFileNameOfPath(recorded));
    }
    const std::string registered =
        documents::FindRegisteredXmlFileName(documents::CurrentDocumentYear,
                                             documents::SessionOpenedDocument.printedNumber,
                                             documents::GetCurrentSeries());
    return registered.empty() ? std::string() : core::BuildPath(core::EInvoiceFolder, registered + ".xml");
}

std::string NumberAndDate(const Stated& stated, bool withDate) {
    return "il numero " + stated.text + (withDate ? " del " + stated.Date() : "");
}

// The document was saved with another printed number or date than its file (`xml`) states: the file is
// set aside with its copies and its emission, and the user told to create it again. A file transmitted
// stays (told). True when it was set aside.
bool SetAside(const std::string& xml, const Stated& was, const Stated& now) {
    LoadCurrentLifecycleRecord();
    const std::string name = core::GetFileNameOfPath(xml);
    const bool withDate = !was.SameDate(now);
    if (CurrentLifecycle.CheckBox_Fs3 && core::UpperText(CurrentLifecycle.Ed_Fs1_File) == core::UpperText(name)) {
        core::ShowWarning("La fattura elettronica " + name + " \xE8 gi\xE0 stata trasmessa al Sistema di Interscambio con " +
                          NumberAndDate(was, true) + ": il documento, salvato con " + NumberAndDate(now, true) +
                          ", non corrisponde pi\xF9 ad essa.");
        return false;
    }
    std::vector<std::string> moved;
    if (std::string to = MoveAside(xml, "_numero_cambiato"); !to.empty()) moved.push_back(to);
    for (const std::string& copy : CopiesOf(xml, was.tag)) {
        // A new document's builds take away only the copies they made.
        const auto kept = g_trace.before.find(copy);
        if (!g_trace.savedDocument && kept != g_trace.before.end() && kept->second.existed) continue;
        RemoveIfThere(copy);
    }
    const bool withdrawn = WithdrawEmissionOf(name);
    if (moved.empty() && !withdrawn) return false;
    core::ShowInfo("Il documento \xE8 stato salvato con " + NumberAndDate(now, withDate) +
                   ": la fattura elettronica creata con " + NumberAndDate(was, withDate) +
                   " non vale per esso e non \xE8 da inviare.\n" + MovedFilesText(moved) +
                   "Crearla di nuovo dal documento salvato (pagina \"Fattura PA\").");
    return true;
}

// The session's document was saved: its names follow it, a new document's record follows its internal
// number, and a file stating another number or date than the document is set aside. True when set aside.
bool SettleSavedDocument() {
    const Stated now = StatedNow();
    const documents::OpenedDocument& opened = documents::SessionOpenedDocument;
    // Only sales invoices are built as e-invoices and hold names in the register (which knows no type).
    const bool invoice = documents::CurrentDocumentType == 1;
    std::string xml;
    Stated was;
    std::vector<std::string> alsoNames;
    if (g_trace.active) {
        PrepareConservationYearFolder();
        if (!g_trace.lastWritten.empty()) {
            xml = g_trace.lastWritten;
            was = g_trace.stated;
        }
        if (!g_trace.savedDocument) MoveRecordTo(g_trace.recordPath, LifecycleRecordPath());
    } else if (opened.saved && invoice) {
        was = StatedWhenOpened();
        // A document saved as it was opened asks nothing more of its files.
        if (was.Same(now)) return false;
        xml = FileOfOpenedDocument();
        if (!xml.empty()) alsoNames.push_back(core::FileBaseName(xml));
    }
    if (g_trace.active || (invoice && now.printed != opened.printedNumber)) FollowNames(now.printed, alsoNames);
    if (xml.empty() || was.Same(now)) return false;
    return SetAside(xml, was, now);
}

// The files the names of deleted documents stand for are moved aside; their copies in the exchange folder,
// from where they could still be sent, removed.
void TakeAwayFilesOfNames(const std::vector<std::string>& names, std::vector<std::string>& moved) {
    for (const std::string& name : names) {
        if (std::string to = MoveAside(core::BuildPath(core::EInvoiceFolder, name + ".xml"), "_cancellato");
            !to.empty())
            moved.push_back(to);
        RemoveIfThere(core::BuildPath(core::ExchangeFolder, name + ".xml"));
    }
}

}  // namespace

void NoteBeforeEditorBuild(const EInvoiceFormData& form) {
    g_trace.pending = false;
    if (!g_trace.active && g_trace.before.empty()) g_trace.savedDocument = !documents::DocumentIsNew;
    // A build of a saved document made from its figures as saved states it as saved: what stood before it
    // is not put back when the session ends unsaved.
    g_trace.buildFromEdit = !g_trace.savedDocument || documents::DocumentModified;
    PrepareConservationYearFolder();
    // The name the build registers and writes: the progressive as the build will settle it.
    EInvoiceFormData settled = form;
    NormalizeFileProgressive(settled);
    const std::string xml = BuildEInvoiceFileName(settled);
    std::vector<std::string> paths = CopiesOf(xml, BuildDocumentTag());
    if (g_trace.savedDocument) {
        paths.push_back(xml);
        paths.push_back(LifecycleRecordPath());
    }
    for (const std::string& path : paths)
        if (!g_trace.before.count(path)) g_trace.before.emplace(path, Keep(path, g_trace.savedDocument));
    const std::string name = core::TrimUpper(core::FileBaseName(xml));
    std::optional<documents::XmlRegisterRecord> holder = documents::FindXmlFileNameHolder(name);
    g_trace.names.try_emplace(name, holder);
    // A name the document took under the printed number it had follows it to the one it has now: the build
    // then finds the name its own instead of refusing it as another document's.
    const int32_t printed = documents::CurrentDocumentHeader.REC.NUM_FATT;
    if (holder && holder->number != printed && HeldByEditedDocument(*holder))
        (void)documents::MoveXmlFileName(name, *holder, HolderWithNumber(printed));
    g_trace.pending = true;
}

void NoteAfterEditorBuild() {
    if (!g_trace.pending) return;
    g_trace.pending = false;
    g_trace.active = true;
    g_trace.namedNumbers.insert(documents::CurrentDocumentHeader.REC.NUM_FATT);
    g_trace.lastWritten.clear();
    if (EInvoiceErrorCount == 0 && !LastEInvoiceFilePath.empty()) {
        g_trace.written.insert(LastEInvoiceFilePath);
        g_trace.lastWritten = LastEInvoiceFilePath;
        g_trace.stated = StatedNow();
    }
    g_trace.recordPath = LifecycleRecordPath();
    // Built from the saved figures: this is the saved document's e-invoice now, kept whatever follows.
    if (!g_trace.buildFromEdit) {
        g_trace.before.clear();
        g_trace.written.clear();
        for (auto& [name, before] : g_trace.names) before = documents::FindXmlFileNameHolder(name);
    }
}

bool SettleEInvoiceOfEditedDocument(bool saved) {
    // A copy saved as a new document leaves the document edited as it was saved before.
    const bool copied = saved && documents::LastEditSaveOutcome == 2 && documents::SessionOpenedDocument.saved;
    bool setAside = false;
    if (!saved || copied) {
        if (g_trace.active && g_trace.savedDocument) {
            PutBackSavedDocument();
        } else if (g_trace.active) {
            const std::vector<std::string> moved = TakeAway("_non_salvato");
            if (!moved.empty())
                core::ShowInfo(
                    "Il documento non \xE8 stato salvato: la fattura elettronica creata per esso non \xE8 da "
                    "inviare.\n" +
                    MovedFilesText(moved));
        }
    } else {
        setAside = SettleSavedDocument();
    }
    ForgetEditedDocumentEInvoice();
    return setAside;
}

void ForgetEditedDocumentEInvoice() { g_trace = EditedDocumentTrace{}; }

std::vector<std::string> TakeAwayEInvoicesOfDeletedDocuments(const std::vector<documents::DeletedDocumentFacts>& deleted,
                                                             bool wholeYear) {
    std::vector<std::string> moved;
    const bool invoices = documents::CurrentDocumentType == 1;  // the only documents with names in the register
    if ((deleted.empty() && !wholeYear) || (!invoices && !platform::FolderExists(CurrentYearFolderPath())))
        return moved;
    PrepareConservationYearFolder();
    std::vector<std::string> records;
    std::vector<int32_t> printed;
    if (wholeYear) {
        // Every record of the type, year and series, whichever name it has.
        const std::string prefix = core::UpperText(DocumentRecordNamePrefix());
        for (const platform::FolderEntry& entry : platform::ListFolder(ConservationYearFolder))
            if (!entry.folder && platform::MatchesFileMask(entry.name, "*.cdx") &&
                core::UpperText(entry.name).rfind(prefix, 0) == 0)
                records.push_back(entry.name);
    }
    for (const documents::DeletedDocumentFacts& d : deleted) {
        records.push_back(DocumentRecordFileNameOf(d.internal));
        records.push_back(BuildRecordFileName(
            RecordNameParts(d.numberText, d.recipient, d.day, d.month, d.year, d.vatNumber, d.fiscalCode)));
        printed.push_back(d.printed);
    }
    for (const std::string& name : records)
        if (std::string to = MoveAside(core::BuildPath(ConservationYearFolder, name), "_cancellato"); !to.empty())
            moved.push_back(to);
    if (wholeYear) printed.clear();  // every name of the year
    if (invoices && (wholeYear || !printed.empty()))
        TakeAwayFilesOfNames(
            documents::RetireXmlFileNames(documents::CurrentDocumentYear, documents::GetCurrentSeries(), printed),
            moved);
    return moved;
}

}  // namespace einvoice
