#include "einvoice/file_owner.h"

#include <set>
#include <vector>

#include "core/file_names.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/type_parameters.h"
#include "einvoice/outside_xml.h"
#include "einvoice/year_folder.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace einvoice {

namespace {

bool SameName(const std::string& a, const std::string& b) { return core::TrimUpper(a) == core::TrimUpper(b); }

// "IT01_1.xml.p7m", "it01_1" -> "IT01_1": the name up to its first extension, upper-cased.
std::string Stem(const std::string& fileName) {
    const std::string file = core::GetFileNameOfPath(fileName);
    return core::TrimUpper(file.substr(0, file.find('.')));
}

std::string XmlName(const std::string& fileName) { return Stem(fileName) + ".xml"; }

bool ReadRecordAt(const std::string& path, LifecycleRecord& record) {
    std::vector<std::string> lines;
    if (!core::FileExistsAt(path) || !platform::ReadTextLines(platform::FindPathCaseInsensitive(path), lines))
        return false;
    bool wrongTag = false, badNumber = false;
    ParseLifecycleRecordLines(lines, true, record, wrongTag, badNumber);
    return true;
}

// The e-invoice folder's file of a name, and its copy in the year folder.
std::vector<std::string> PlacesOf(const std::string& fileName) {
    const std::string name = XmlName(fileName);
    return {core::BuildPath(core::EInvoiceFolder, name), core::BuildPath(CurrentYearFolderPath(), name)};
}

std::string HolderText(const documents::XmlRegisterRecord& holder) {
    const bool retired = holder.number < 0;
    const int32_t number =
        retired ? (holder.number == documents::kRetiredUnnumbered ? 0 : -holder.number) : holder.number;
    std::string text = "anno " + std::to_string(holder.year) + " N. " + std::to_string(number) + "/" +
                       std::string(1, documents::GetSeriesLetterOf(holder.series));
    if (holder.document > 0 && holder.document != number) text += ", N. progressivo " + std::to_string(holder.document);
    return retired ? text + ", documento cancellato" : text;
}

}  // namespace

documents::XmlRegisterRecord CurrentNameHolder() {
    const auto& header = documents::CurrentDocumentHeader;
    // The number the document is kept under; a new one has it in the record only.
    const int32_t internal = header.REC.NumDoc > 0 ? header.REC.NumDoc : header.NumDoc;
    return documents::XmlNameHolder(documents::CurrentDocumentYear, header.REC.NUM_FATT,
                                    documents::GetCurrentSeries(), internal);
}

std::string KeptRecordPath(const std::string& recordPath, const std::string& fileName) {
    return core::BuildPath(
        core::GetFolderOfPath(recordPath),
        core::FileBaseName(recordPath) + "-" + core::FileBaseName(fileName) + "." + core::kLifecycleRecordExtension);
}

OwnRecords::OwnRecords() {
    const std::string folder = CurrentYearFolderPath();
    const std::string own = DocumentRecordFileName();
    const std::string legacy = core::BuildPath(folder, BuildRecordFileName(CurrentRecordNameParts()));
    m_recordPath = own.empty() ? legacy : core::BuildPath(folder, own);
    // A record an earlier version named after the header is read where it is until a load takes it over.
    if (!ReadRecordAt(m_recordPath, m_record) && !own.empty() && ReadRecordAt(legacy, m_record)) m_recordPath = legacy;
}

bool OwnRecords::Name(const std::string& fileName) const {
    if (!core::IsBlank(m_record.Ed_Fs1_File) && Stem(m_record.Ed_Fs1_File) == Stem(fileName)) return true;
    return core::FileExistsAt(KeptRecordPath(m_recordPath, XmlName(fileName)));
}

bool OwnRecords::SignedOrSent(const std::string& fileName) const {
    const LifecycleRecord& r = m_record;
    if (r.CheckBox_Fs1 && SameName(r.Ed_Fs1_File, XmlName(fileName)) && (r.CheckBox_Fs2 || r.CheckBox_Fs3))
        return true;
    return core::FileExistsAt(KeptRecordPath(m_recordPath, XmlName(fileName)));
}

SendingStanding OwnRecords::Standing(const std::string& fileName) const {
    const LifecycleRecord& r = m_record;
    if (r.CheckBox_Fs1 && SameName(r.Ed_Fs1_File, XmlName(fileName))) return SendingStandingOf(r);
    LifecycleRecord kept;
    if (!ReadRecordAt(KeptRecordPath(m_recordPath, XmlName(fileName)), kept)) return {};
    SendingStanding standing = SendingStandingOf(kept);
    // A record is kept beside only for a file signed or sent.
    if (standing.state == SendingState::NotSent) standing.state = SendingState::Signed;
    return standing;
}

bool IsHolderOf(const documents::XmlRegisterRecord& holder, const documents::XmlRegisterRecord& doc,
                const std::string& name, const std::function<bool()>& namedByItsRecords) {
    if (!documents::IsSameXmlNameHolder(holder, doc)) return false;
    if (holder.document > 0 && doc.document > 0) return true;
    // A holder of an earlier version names a printed number, which another document may have too: its file,
    // when there is one, is this document's only when this document's records name it.
    return !core::FileExistsAt(core::BuildPath(core::EInvoiceFolder, XmlName(name))) || namedByItsRecords();
}

NameStanding StandingOfEInvoiceName(const std::string& fileName, const OwnRecords& records) {
    NameStanding standing;
    const std::string name = Stem(fileName);
    if (name.empty()) return standing;
    standing.holder = documents::FindXmlFileNameHolder(name);
    if (standing.holder) {
        standing.owner = IsHolderOf(*standing.holder, CurrentNameHolder(), name, [&] { return records.Name(name); })
                             ? NameOwner::ThisDocument
                             : NameOwner::AnotherDocument;
    } else if (records.Name(name)) {
        standing.owner = NameOwner::ThisDocument;
    } else if (documents::WasXmlFileNameGiven(name)) {
        // Given to a document the register no longer knows (a restore took it back).
        standing.owner = NameOwner::AnotherDocument;
    }
    standing.signedOrSent = standing.owner == NameOwner::ThisDocument && records.SignedOrSent(name);
    return standing;
}

std::string AnotherOwnerText(const NameStanding& standing) {
    return standing.holder ? "di un altro documento (" + HolderText(*standing.holder) + ")" : "di un altro documento";
}

std::string OwnBuildRefusal(const std::string& path) {
    std::string chosen, error;
    if (!ReadOutsideFile(path, chosen, error)) return error;
    return OwnBuildRefusal(core::GetFileNameOfPath(path), chosen);
}

std::string OwnBuildRefusal(const std::string& fileName, const std::string& chosen) {
    std::string error;
    const OwnRecords records;
    // The names the document's build may stand under: the chosen file's own, its record's phase-1 file and
    // every name the register gives it.
    std::vector<std::string> names = {Stem(fileName), Stem(records.Record().Ed_Fs1_File)};
    for (const documents::XmlRegisterRecord& held : documents::FindRegisteredXmlFileNames(CurrentNameHolder()))
        names.push_back(held.name);
    std::set<std::string> seen;
    for (const std::string& name : names) {
        if (name.empty() || !seen.insert(name).second) continue;
        if (StandingOfEInvoiceName(name, records).owner != NameOwner::ThisDocument) continue;
        for (const std::string& place : PlacesOf(name)) {
            std::string built;
            if (core::FileExistsAt(place) && ReadOutsideFile(platform::FindPathCaseInsensitive(place), built, error) &&
                built == chosen)
                return {};
        }
    }
    const NameStanding standing = StandingOfEInvoiceName(Stem(fileName), records);
    if (standing.owner == NameOwner::AnotherDocument) return "\xE8 la fattura elettronica " + AnotherOwnerText(standing);
    return "non \xE8 la fattura elettronica creata dal programma per questo documento";
}

}  // namespace einvoice
