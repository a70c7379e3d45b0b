#include "einvoice/office_lookup.h"

#include <QUrl>
#include <QUrlQuery>

#include "core/text_lists.h"
#include "platform/cp1252.h"

namespace einvoice {

std::string BuildOfficeLookupBody(const std::string& token, const std::string& fiscalCode) {
    // QUrlQuery leaves "+", "&" and "=" of a decoded value as they are, and a form body reads "+" as a
    // blank: the values go in already percent-encoded, so every character arrives as typed.
    const auto encoded = [](const std::string& value) {
        return QString::fromLatin1(QUrl::toPercentEncoding(platform::ToQt(value)));
    };
    QUrlQuery query;
    query.addQueryItem("AUTH_ID", encoded(token));
    query.addQueryItem("CF", encoded(fiscalCode));
    return query.query(QUrl::FullyEncoded).toStdString();
}

namespace {

// Takes the text up to the marker and drops it with the marker; without the marker the whole rest is
// taken and the rest becomes empty.
std::string TakeUpTo(std::string& rest, const std::string& marker) {
    const size_t at = rest.find(marker);
    if (at == std::string::npos) {
        std::string all;
        all.swap(rest);
        return all;
    }
    std::string taken = rest.substr(0, at);
    rest.erase(0, at + marker.size());
    return taken;
}

}  // namespace

OfficeAnswer ScanOfficeAnswer(const std::string& answer) {
    OfficeAnswer result;
    if (answer.size() < 15) {
        result.tooShort = true;
        return result;
    }
    std::string rest = answer;
    TakeUpTo(rest, "\"cod_err\":");
    result.errorCode = TakeUpTo(rest, ",\"desc_err\":\"");
    if (result.errorCode != "0") {
        result.failed = true;
        return result;
    }
    TakeUpTo(rest, "\"num_items\":");
    const std::string count = TakeUpTo(rest, "},\"data\"");
    result.countLabel = count == "1" ? "Trovato un solo Ufficio" : "Trovati " + count + " Uffici";
    const size_t length = rest.size();
    OfficeRow first;
    TakeUpTo(rest, "\"cod_amm\":\"");
    first.adminCode = TakeUpTo(rest, "\",\"des_amm\":\"");
    first.adminName = TakeUpTo(rest, "\",\"OU\"");
    for (;;) {
        // The administration stands in the first row listed.
        OfficeRow r = result.rows.empty() ? first : OfficeRow{};
        TakeUpTo(rest, "\"des_ou\":\"");
        r.office = TakeUpTo(rest, "\",\"stato_canale\":\"");
        r.state = TakeUpTo(rest, "\",\"cod_uni_ou\":\"");
        r.officeCode = TakeUpTo(rest, "\"");
        // An office without a code is no office to address (an answer of no offices, a cut answer): no row
        // is listed for it, so none can be carried back as a blank code.
        if (!core::TrimBlanks(r.officeCode).empty()) {
            r.number = std::to_string(result.rows.size() + 1);
            result.rows.push_back(std::move(r));
        }
        if (rest.empty() || rest.size() >= length || rest.size() < 10) break;
    }
    return result;
}

}  // namespace einvoice
