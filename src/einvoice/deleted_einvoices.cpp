#include "einvoice/deleted_einvoices.h"

#include <algorithm>
#include <set>

#include "core/command_failure.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_store.h"
#include "documents/numbering.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/file_name.h"
#include "einvoice/file_owner.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/set_aside.h"
#include "einvoice/year_folder.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace einvoice {

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The HTML copies of an e-invoice file made with any tag: "Visualizza_<tag> _<base>.html", "Visualizza_<base>.html".
bool IsHtmlCopyOf(const std::string& fileName, const std::string& base) {
    const std::string name = core::UpperText(fileName), upperBase = core::UpperText(base);
    return name.rfind("VISUALIZZA_", 0) == 0 &&
           (name == "VISUALIZZA_" + upperBase + ".HTML" || EndsWith(name, " _" + upperBase + ".HTML"));
}

// The record files of the year folder, read; the names every record but `skipped` gives to a file.
std::set<std::string> NamesOtherRecordsGive(const std::vector<platform::FolderEntry>& entries,
                                            const std::set<std::string>& skipped) {
    std::set<std::string> named;
    for (const platform::FolderEntry& e : entries) {
        if (e.folder || !platform::MatchesFileMask(e.name, "*.cdx") || skipped.count(core::UpperText(e.name))) continue;
        std::vector<std::string> lines;
        if (!platform::ReadTextLines(core::BuildPath(ConservationYearFolder, e.name), lines)) continue;
        LifecycleRecord r;
        bool wrongTag = false, badNumber = false;
        ParseLifecycleRecordLines(lines, true, r, wrongTag, badNumber);
        for (const std::string& name : {r.Ed_Fs1_File, r.Ed_Fs2_File, r.Ed_Fs5_File})
            named.insert(core::TrimUpper(name));
        for (size_t row = 1; row < r.StringGrid_Fs4.size(); ++row)
            named.insert(core::TrimUpper(r.StringGrid_Fs4[row][3]));
    }
    named.erase("");
    return named;
}

// The moves of one take-away (copies included, so that each can go back), put back in reverse order when
// a later step fails.
class Moves {
public:
    // The file moved into "Scartati" with `suffix`; false (reported) when it could not be.
    bool Move(const std::string& path, const std::string& suffix) {
        std::string to;
        const platform::FileResult result = MoveIntoRefusedFolder(path, suffix, to);
        if (!result) {
            core::ReportFileFailure(result, "Impossibile spostare il file " + path);
            return false;
        }
        if (!to.empty()) m_done.emplace_back(platform::FindPathCaseInsensitive(path), to);
        return true;
    }
    void PutBack() {
        for (auto it = m_done.rbegin(); it != m_done.rend(); ++it) (void)MoveFileSynced(it->second, it->first);
        m_done.clear();
    }
    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const auto& [from, to] : m_done) targets.push_back(to);
        return targets;
    }

private:
    std::vector<std::pair<std::string, std::string>> m_done;
};

}  // namespace

std::vector<std::string> TakeAwayEInvoicesOfDeletedDocuments(
    const std::vector<documents::DeletedDocumentFacts>& deleted, bool wholeYear) {
    const bool invoices = documents::CurrentDocumentType == 1;  // the only documents with names in the register
    if ((deleted.empty() && !wholeYear) || (!invoices && !platform::FolderExists(CurrentYearFolderPath()))) return {};
    if (!PrepareConservationYearFolder()) return {};
    // Nothing is moved when "Scartati" cannot take it: the deletion stops before it deletes anything.
    if (const platform::FileResult made = EnsureRefusedFolder(); !made) {
        core::ReportFileFailure(made);  // it names the folder and the cause
        return {};
    }
    const std::vector<platform::FolderEntry> yearFiles = platform::ListFolder(ConservationYearFolder);
    // The records: every one of the type, year and series for the whole year; else each document's under
    // its own name, the name earlier versions gave it, and those kept for files sent before a rebuild.
    std::set<std::string> records;
    const std::string prefix = core::UpperText(DocumentRecordNamePrefix());
    for (const platform::FolderEntry& entry : yearFiles) {
        const std::string upper = core::UpperText(entry.name);
        if (entry.folder || !platform::MatchesFileMask(entry.name, "*.cdx") || upper.rfind(prefix, 0) != 0) continue;
        if (wholeYear) {
            records.insert(upper);
            continue;
        }
        for (const documents::DeletedDocumentFacts& d : deleted) {
            const std::string own = core::UpperText(core::FileBaseName(DocumentRecordFileNameOf(d.internal)));
            if (!own.empty() && upper.rfind(own + "-", 0) == 0 && !EndsWith(upper, "-.CDX")) records.insert(upper);
        }
    }
    std::vector<documents::XmlRegisterRecord> holders;
    for (const documents::DeletedDocumentFacts& d : deleted) {
        records.insert(core::UpperText(DocumentRecordFileNameOf(d.internal)));
        records.insert(core::UpperText(BuildRecordFileName(
            RecordNameParts(d.numberText, d.recipient, d.day, d.month, d.year, d.vatNumber, d.fiscalCode))));
        holders.push_back(documents::XmlNameHolder(documents::CurrentDocumentYear, d.printed,
                                                   documents::GetCurrentSeries(), d.internal));
    }
    records.erase("");
    // The files their records name, unless another document's record names them too.
    std::set<std::string> files;
    for (const std::string& record : records) {
        std::vector<std::string> lines;
        if (!platform::ReadTextLines(platform::FindPathCaseInsensitive(core::BuildPath(ConservationYearFolder, record)),
                                     lines))
            continue;
        LifecycleRecord r;
        bool wrongTag = false, badNumber = false;
        ParseLifecycleRecordLines(lines, true, r, wrongTag, badNumber);
        for (const std::string& name : {r.Ed_Fs1_File, r.Ed_Fs2_File, r.Ed_Fs5_File})
            files.insert(core::TrimUpper(name));
        for (size_t row = 1; row < r.StringGrid_Fs4.size(); ++row)
            files.insert(core::TrimUpper(r.StringGrid_Fs4[row][3]));
    }
    files.erase("");
    // The names the register gives the deleted documents, by their identity (file_owner.h: a holder of an
    // earlier version by its printed number only when their records name its file, or no file of the name
    // stands in the e-invoice folder): a document printed with the same number keeps its own.
    const std::set<std::string> namedByTheirRecords = files;
    const auto namesOfDeleted = [&](std::vector<std::string>& out) {
        out.clear();
        std::vector<documents::XmlRegisterRecord> held;
        if (!documents::FindXmlFileNamesOf(documents::CurrentDocumentYear, documents::GetCurrentSeries(),
                                           wholeYear ? std::vector<documents::XmlRegisterRecord>{} : holders, held))
            return false;
        const auto named = [&](const std::string& name) {
            return [&namedByTheirRecords, name] { return namedByTheirRecords.count(core::TrimUpper(name) + ".XML") > 0; };
        };
        for (const documents::XmlRegisterRecord& h : held)
            if (wholeYear || std::any_of(holders.begin(), holders.end(), [&](const documents::XmlRegisterRecord& d) {
                    return IsHolderOf(h, d, h.name, named(h.name));
                }))
                out.push_back(h.name);
        return true;
    };
    std::vector<std::string> names;
    if (invoices && !namesOfDeleted(names)) {
        core::ReportFailure("Registro dei nomi dei file Xml \"" + documents::GetXmlRegisterPath() +
                            "\" non leggibile: nessun documento cancellato");
        return {};
    }
    if (!wholeYear && !files.empty())
        for (const std::string& shared : NamesOtherRecordsGive(yearFiles, records)) files.erase(shared);

    Moves moves;
    bool ok = true;
    for (const std::string& record : records)
        ok = ok && moves.Move(core::BuildPath(ConservationYearFolder, record), "_cancellato");
    for (const std::string& name : names) {
        const std::string base = core::TrimUpper(name);
        files.erase(base + ".XML");
        ok = ok && moves.Move(core::BuildPath(core::EInvoiceFolder, name + ".xml"), "_cancellato");
        // Its copies go with it (kept there too, and told): none may be sent in its place.
        for (const std::string& copy : {core::BuildPath(ConservationYearFolder, name + ".xml"),
                                        core::BuildPath(core::ExchangeFolder, name + ".xml")})
            ok = ok && moves.Move(copy, "_cancellato");
        for (const std::string& folder : {core::ResolveFolder(core::EInvoiceFolder), ConservationYearFolder,
                                          core::ResolveFolderOrData(core::ExchangeFolder)}) {
            if (!ok) break;
            for (const platform::FolderEntry& e : platform::ListFolder(folder))
                if (!e.folder && IsHtmlCopyOf(e.name, name))
                    ok = ok && moves.Move(core::BuildPath(folder, e.name), "_cancellato");
        }
    }
    for (const std::string& file : files)
        if (core::FileExistsAt(core::BuildPath(ConservationYearFolder, file)))
            ok = ok && moves.Move(core::BuildPath(ConservationYearFolder, file), "_cancellato");
    if (ok && invoices && !names.empty()) {
        // The register tells its own failure; a name it still gives to a deleted document stops the deletion.
        (void)documents::RetireXmlFileNames(documents::CurrentDocumentYear, documents::GetCurrentSeries(), names);
        std::vector<documents::XmlRegisterRecord> held;
        ok = documents::FindXmlFileNamesOf(documents::CurrentDocumentYear, documents::GetCurrentSeries(),
                                           wholeYear ? std::vector<documents::XmlRegisterRecord>{} : holders, held) &&
             std::none_of(held.begin(), held.end(), [&names](const documents::XmlRegisterRecord& h) {
                 return std::find(names.begin(), names.end(), h.name) != names.end();
             });
    }
    if (!ok) {
        moves.PutBack();
        return {};
    }
    return moves.Targets();
}

}  // namespace einvoice
