#include "einvoice/file_name.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/companies.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/line_helpers.h"
#include "documents/numbering.h"
#include "einvoice/file_owner.h"
#include "documents/type_parameters.h"
#include "platform/file_find.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace einvoice {

std::string TextOrDefault(const std::string& text, const std::string& defaultText) {
    return core::IsBlank(text) ? defaultText : text;
}

namespace {

// country + code + "_" + progressive, file-name safe: the base name of the file.
std::string EInvoiceBaseName(const std::string& progressive) {
    const std::string country = core::ResolveCountryCode(core::TransmitterCountry);
    const std::string code = TextOrDefault(core::TransmitterTaxId, "00000000000");
    return core::SafeAsciiNameChars(country + code + "_" + progressive);
}

// The registers of file names of the other companies of the list, with their names.
struct CompanyRegister {
    std::string company;
    std::string path;
};
std::vector<CompanyRegister> OtherCompanyRegisters() {
    // The list as the process knows it: a build never reads the system folder for it.
    std::vector<CompanyRegister> registers;
    for (const core::ListedCompany& other : core::OtherListedCompanies())
        registers.push_back(
            {other.name, platform::FindPathCaseInsensitive(core::BuildPath(other.folder, documents::kXmlRegisterFileName))});
    return registers;
}

// The records of a register (read under its shared lock), given to `visit` until it answers false; nothing
// when it cannot be read.
template <typename Visit>
void ForEachRegisterRecord(const std::string& path, Visit&& visit) {
    platform::RecordFile file(documents::XmlRegisterRecordSize);
    if (!platform::FileExists(path) || !file.Open(path, platform::FileAccess::Read, platform::FileLocking::Wait))
        return;
    (void)documents::ForEachXmlRegisterRecord(
        file, [&visit](uint32_t, const documents::XmlRegisterRecord& record) { return visit(record); });
}

// 36^5 progressives; the ones derived from documents stay below the first spare value (59 years of a
// million, and numbers up to 999,999 in the last series), the rest are for names taken in their place.
constexpr int64_t kProgressiveValues = 60466176;
constexpr int64_t kFirstSpareValue = 59950000;

}  // namespace

std::string BuildEInvoiceFileName(const EInvoiceFormData& form) {
    const std::string progressive =
        core::IsBlank(form.Ed_ProgrFile1) ? PickFileProgressive(form.SpinEdit_Inv) : form.Ed_ProgrFile1;
    return core::BuildPath(core::EInvoiceFolder, EInvoiceBaseName(progressive) + ".xml");
}

std::string CompanyHoldingEInvoiceName(const std::string& baseName) {
    const std::string name = core::TrimUpper(baseName);
    for (const CompanyRegister& r : OtherCompanyRegisters()) {
        bool held = false;
        ForEachRegisterRecord(r.path, [&](const documents::XmlRegisterRecord& record) {
            held = core::TrimUpper(record.name) == name;
            return !held;
        });
        if (held) return r.company.empty() ? r.path : r.company;
    }
    return {};
}

std::string PickFileProgressive(int sending) {
    const std::string derived = documents::BuildXmlFileProgressive(sending);
    const auto key = [](const std::string& progressive) { return core::TrimUpper(EInvoiceBaseName(progressive)); };
    // By the document's identity: another document printed with the same number holds names of its own.
    const documents::XmlRegisterRecord self = CurrentNameHolder();
    const OwnRecords records;
    const auto ofThisDocument = [&](const documents::XmlRegisterRecord& holder) {
        return IsHolderOf(holder, self, holder.name, [&] { return records.Name(holder.name); });
    };
    const std::vector<CompanyRegister> others = OtherCompanyRegisters();
    // Names held by the other companies.
    std::unordered_set<std::string> elsewhere;
    for (const CompanyRegister& r : others)
        ForEachRegisterRecord(r.path, [&](const documents::XmlRegisterRecord& record) {
            elsewhere.insert(core::TrimUpper(record.name));
            return true;
        });
    // A name this company gave to another document (one whose number this one took since, or one
    // deleted) is never given again: the exchange system may have received its file.
    // A name the register lost to a restore was given all the same (the journal of the names given keeps it).
    if (!elsewhere.count(key(derived)) && StandingOfEInvoiceName(key(derived), records).owner != NameOwner::AnotherDocument)
        return derived;
    std::unordered_map<std::string, bool> own;  // this company's names -> held by this document
    ForEachRegisterRecord(documents::GetXmlRegisterPath(), [&](const documents::XmlRegisterRecord& record) {
        if (!record.name.empty()) own.emplace(core::TrimUpper(record.name), ofThisDocument(record));
        return true;
    });
    const std::unordered_set<std::string> given = documents::XmlFileNamesGiven();
    // The search starts at a place of the spare values that the document's own progressive gives, so that a
    // document asking again finds the name it took first.
    constexpr int64_t spare = kProgressiveValues - kFirstSpareValue;
    int64_t start = 0;
    for (char c : derived) start = (start * 36 + (c <= '9' ? c - '0' : c - 'A' + 10)) % spare;
    for (int64_t step = 0; step < spare; ++step) {
        const std::string candidate = documents::XmlProgressiveText(kFirstSpareValue + (start + step) % spare);
        const std::string name = key(candidate);
        if (elsewhere.count(name)) continue;
        const auto held = own.find(name);
        if (held != own.end() ? held->second : !given.count(name)) return candidate;
    }
    return derived;
}

std::string RefusedEInvoiceFolder() { return core::JoinSubfolder(core::EInvoiceFolder, "Scartati"); }

std::string RefusedEInvoiceFileName(const EInvoiceFormData& form) {
    return core::BuildPath(RefusedEInvoiceFolder(), core::FileBaseName(BuildEInvoiceFileName(form)) + "_scartato.xml");
}

std::string AttachmentCopyName(const EInvoiceFormData& form, const std::string& path) {
    return core::FileBaseName(BuildEInvoiceFileName(form)) + "_" + core::GetFileNameOfPath(path);
}

std::string BuildDocumentTag() {
    const auto& h = documents::CurrentDocumentHeader.REC;
    return BuildDocumentTagOf(h.ALFN_FATT2, h.DAA);
}

std::string BuildDocumentTagOf(const std::string& alphanumericNumber, int32_t year) {
    std::string tag = "Fat_" + alphanumericNumber + "_" + core::TwoDigits(year);
    for (char& c : tag)
        if (c == '/') c = '_';
    return core::SafeAsciiNameChars(tag);
}

namespace {
bool IsAsciiAlnum(const std::string& text) {
    for (char c : text) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!ok) return false;
    }
    return true;
}
}  // namespace

std::string CheckFileProgressive(const std::string& progressive) {
    if (progressive.empty()) return "Manca il \"Progressivo File\"";
    if (!IsAsciiAlnum(progressive))
        return "Il \"Progressivo File\" pu\xF2 contenere solo lettere e numeri (" + progressive + ")";
    // The interchange system accepts at most five characters after the "_" of the file name.
    if (progressive.size() > 5)
        return "Il \"Progressivo File\" pu\xF2 contenere al massimo 5 caratteri (" + progressive + ")";
    return "";
}

void NormalizeFileProgressive(EInvoiceFormData& form) {
    form.Ed_ProgrFile1 = core::RemoveSpaces(form.Ed_ProgrFile1);
    if (form.Ed_ProgrFile1.empty()) form.Ed_ProgrFile1 = PickFileProgressive(form.SpinEdit_Inv);
}

namespace {

// The progressive normalised and checked, and the name refused when another company holds it: the checks
// of a name before it is registered or staged. The name (no folder, no extension); empty when refused (told).
std::string AcceptableEInvoiceName(EInvoiceFormData& form) {
    NormalizeFileProgressive(form);
    const std::string problem = CheckFileProgressive(form.Ed_ProgrFile1);
    if (!problem.empty()) {
        core::ShowErrorT(problem);
        return {};
    }
    const std::string name = core::FileBaseName(BuildEInvoiceFileName(form));
    if (const std::string holder = CompanyHoldingEInvoiceName(name); !holder.empty()) {
        core::ShowWarning("Nome file duplicato: " + core::UpperText(name) + " \xE8 gi\xE0 usato dall'azienda \"" +
                          holder +
                          "\", che invia con lo stesso trasmittente: il Sistema di Interscambio rifiuterebbe il "
                          "secondo file. Il documento in Xml non pu\xF2 essere creato con questo nome: svuotare il "
                          "\"Progressivo File\" per averne uno libero.");
        return {};
    }
    return name;
}

}  // namespace

namespace {

// A name another document holds (by the register's identity, or a holder of an earlier version whose file
// this document's records do not name) is refused, told. `formerNumber`: the printed number the document
// was saved with, under which a holder of an earlier version may know it.
bool RefusedAsAnothers(const std::string& name, int32_t formerNumber) {
    const OwnRecords records;
    NameStanding standing = StandingOfEInvoiceName(name, records);
    if (standing.owner == NameOwner::AnotherDocument && standing.holder && formerNumber > 0) {
        documents::XmlRegisterRecord former = CurrentNameHolder();
        former.number = formerNumber;
        if (IsHolderOf(*standing.holder, former, name, [&] { return records.Name(name); }))
            standing.owner = NameOwner::ThisDocument;
    }
    if (standing.owner != NameOwner::AnotherDocument) return false;
    if (standing.holder) documents::TellXmlNameHeld(core::UpperText(name), *standing.holder);
    else (void)documents::IsXmlFileNameFreeFor(name, 0, 0, 0);  // told as given before a restore
    return true;
}

}  // namespace

bool RegisterEInvoiceFileName(EInvoiceFormData& form) {
    const std::string name = AcceptableEInvoiceName(form);
    return !name.empty() && !RefusedAsAnothers(name, 0) &&
           documents::RegisterXmlFileName(name, documents::CurrentDocumentYear,
                                          documents::CurrentDocumentHeader.REC.NUM_FATT, documents::GetCurrentSeries(),
                                          CurrentNameHolder().document);
}

bool CheckEInvoiceFileName(EInvoiceFormData& form, int32_t formerNumber) {
    const std::string name = AcceptableEInvoiceName(form);
    if (name.empty() || RefusedAsAnothers(name, formerNumber)) return false;
    // The document's own name under the printed number it had: the save takes it along to the new one.
    if (formerNumber > 0 && formerNumber != documents::CurrentDocumentHeader.REC.NUM_FATT) {
        const std::optional<documents::XmlRegisterRecord> holder = documents::FindXmlFileNameHolder(name);
        documents::XmlRegisterRecord former = CurrentNameHolder();
        former.number = formerNumber;
        if (holder && documents::IsSameXmlNameHolder(*holder, former)) return true;
    }
    return documents::IsXmlFileNameFreeFor(name, documents::CurrentDocumentYear,
                                           documents::CurrentDocumentHeader.REC.NUM_FATT,
                                           documents::GetCurrentSeries(), CurrentNameHolder().document);
}

}  // namespace einvoice
