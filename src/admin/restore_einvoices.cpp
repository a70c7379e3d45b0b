#include "admin/restore_einvoices.h"

#include <cerrno>
#include <set>

#include "core/dates.h"
#include "core/messages.h"
#include "documents/current_document.h"
#include "platform/file_find.h"
#include "platform/record_file.h"

namespace admin {

namespace {

// Every record of a register; a register that is not there has none. False (with `failure`) when it is there
// but cannot be read.
bool ReadRegister(const std::string& path, std::vector<documents::XmlRegisterRecord>& records, std::string& failure) {
    platform::RecordFile file(documents::XmlRegisterRecordSize);
    const platform::FileResult opened = file.Open(path, platform::FileAccess::Read, platform::FileLocking::Wait);
    if (!opened) {
        if (opened.Step() == platform::FileStep::Open && opened.Error() == ENOENT) return true;
        failure = opened.Text();
        return false;
    }
    if (documents::ForEachXmlRegisterRecord(file, [&](uint32_t, const documents::XmlRegisterRecord& record) {
            records.push_back(record);
            return true;
        }))
        return true;
    failure = "Lettura non riuscita del file " + path;
    return false;
}

// Whether the restore puts back the invoices of that year and series.
bool PutsBack(const RestoreRequest& request, const documents::XmlRegisterRecord& holder) {
    if (request.options.all) return true;
    if (!request.options.invoices) return false;
    const int first = request.lastTenYears ? core::TodayYear - 9 : request.year;
    const int last = request.lastTenYears ? core::TodayYear : request.year;
    return holder.year >= first && holder.year <= last &&
           (request.options.series == 0 || holder.series == request.options.series - 1);
}

}  // namespace

bool EInvoicesTakenBack(const RestoreRequest& request, const std::string& backupFolder,
                        std::vector<documents::XmlRegisterRecord>& names, std::string& failure) {
    names.clear();
    std::vector<documents::XmlRegisterRecord> present, backedUp;
    if (!ReadRegister(documents::GetXmlRegisterPath(), present, failure) ||
        !ReadRegister(platform::FindFileCaseInsensitive(backupFolder, documents::kXmlRegisterFileName), backedUp,
                      failure))
        return false;
    std::set<std::string> before;
    for (const documents::XmlRegisterRecord& record : backedUp) before.insert(record.name);
    // A retired name (its document deleted, number made negative) takes nothing back; a record emptied by a
    // move has no name.
    for (const documents::XmlRegisterRecord& record : present)
        if (!record.name.empty() && record.number > 0 && !before.count(record.name) && PutsBack(request, record))
            names.push_back(record);
    return true;
}

bool ConfirmEInvoicesTakenBack(const RestoreRequest& request, const std::string& backupFolder) {
    if (!request.options.all && !request.options.invoices) return true;
    std::vector<documents::XmlRegisterRecord> names;
    std::string failure;
    if (!EInvoicesTakenBack(request, backupFolder, names, failure))
        return core::AskYesNoDefaultNo(
            "Attenzione! " + failure +
            ": non si pu\xF2 sapere se il ripristino riporta a prima della loro fattura elettronica delle fatture la "
            "cui fattura elettronica \xE8 gi\xE0 stata creata, e forse inviata al Sistema di Interscambio. Continuo?");
    if (names.empty()) return true;
    constexpr size_t kNamed = 10;
    std::string list;
    for (size_t i = 0; i < names.size() && i < kNamed; ++i) {
        const documents::XmlRegisterRecord& n = names[i];
        list += "\r\n- fattura N. " + std::to_string(n.number) + "/" +
                std::string(1, documents::GetSeriesLetterOf(n.series)) + " dell'anno " + std::to_string(n.year) +
                " (file " + n.name + ".xml)";
    }
    if (names.size() > kNamed) list += "\r\n- e altre " + std::to_string(names.size() - kNamed);
    const bool one = names.size() == 1;
    return core::AskYesNoDefaultNo(
        "Attenzione! Il salvataggio in " + backupFolder +
        " \xE8 stato fatto prima che fosse creata la fattura "
        "elettronica di " +
        (one ? "questa fattura, che il Sistema di Interscambio pu\xF2 aver gi\xE0 ricevuto:"
             : "queste fatture, che il Sistema di Interscambio pu\xF2 aver gi\xE0 ricevuto:") +
        list + "\r\nIl ripristino " + (one ? "la riporta a com'era" : "le riporta a com'erano") +
        " nel salvataggio; i file attuali restano nella cartella dei dati di prima del ripristino e " +
        (one ? "il suo numero non viene dato" : "i loro numeri non vengono dati") + " a nuove fatture. Continuo?");
}

}  // namespace admin
