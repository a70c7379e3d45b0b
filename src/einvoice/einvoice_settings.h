#pragma once
// Addresses of the public e-invoice services and the settings of the public-administration index.
// The index's access token is the one the program always sent; it is a setting (its default is that
// value) so a new token needs no new program, and it is never written to a log or shown.
#include <string>

namespace einvoice {

// The public check page of the interchange system and the tools page of the e-invoice site.
extern std::string EInvoiceCheckPageUrl;
extern std::string EInvoiceToolsPageUrl;
// The public page of the e-invoice format's technical specifications (the official documents of every
// version).
extern std::string EInvoiceSpecificationsPageUrl;

struct OfficeIndexSettings {
    std::string url;    // the index service (HTTPS; plain HTTP only towards this computer)
    std::string token;  // AUTH_ID
};

// Default address and token of the index service.
OfficeIndexSettings DefaultOfficeIndexSettings();
// "tbIndicePA.dat" of the workstation's system folder: line 1 the address, line 2 the token, then
// reserved lines up to the marker. A missing file or a blank line keeps the default.
std::string OfficeIndexSettingsFileName();
OfficeIndexSettings LoadOfficeIndexSettings();
// False after a failure, told naming the file and the cause.
[[nodiscard]] bool SaveOfficeIndexSettings(const OfficeIndexSettings& settings);

// The host named in the connection warning ("Errore nella connessione al sito " + host).
std::string OfficeIndexSiteName(const OfficeIndexSettings& settings);

}  // namespace einvoice
