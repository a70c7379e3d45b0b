/*
 * Keeps the address and token of the public-administration index service in a small text file in
 * the system folder, with built-in defaults, and holds the addresses of the public e-invoice
 * pages. Loading starts from the defaults and replaces a field only with a non-blank line that
 * comes before the marker. Saving writes both values, then the reserved empty lines, then the
 * marker.
 */
#include "einvoice/einvoice_settings.h"

#include <QUrl>

#include "core/param_files.h"
#include "core/settings_save.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"

namespace einvoice {

std::string EInvoiceCheckPageUrl = "https://www.fatturapa.gov.it/it/strumenti/controllare-la-fattura/";
std::string EInvoiceToolsPageUrl = "https://www.fatturapa.gov.it/it/strumenti/";
std::string EInvoiceSpecificationsPageUrl =
    "https://www.fatturapa.gov.it/it/norme-e-regole/documentazione-fattura-elettronica/formato-fatturapa/";

namespace {
constexpr const char* kMarker = "ScNfilVx9Ukj";
// With the two values and the marker, a saved file has 2 + 8 + 1 = 11 lines.
constexpr int kSettingsReservedLines = 8;
}  // namespace

OfficeIndexSettings DefaultOfficeIndexSettings() {
    return {"https://www.indicepa.gov.it/public-ws/WS01_SFE_CF.php", "KQZBRNEL"};
}

std::string OfficeIndexSettingsFileName() { return core::BuildSystemFolderPath("tbIndicePA.dat"); }

OfficeIndexSettings LoadOfficeIndexSettings() {
    OfficeIndexSettings settings = DefaultOfficeIndexSettings();
    platform::TextReader reader;
    // A file that cannot be opened leaves both defaults in place.
    if (!reader.Open(platform::NativePath(OfficeIndexSettingsFileName()))) return settings;
    std::string line;
    if (reader.ReadLine(line) && line != kMarker && core::IsNotBlank(line)) settings.url = core::CleanText(line);
    // The token line is read only when the first line was not the marker, so a file that holds
    // just the marker keeps both defaults.
    if (line != kMarker && reader.ReadLine(line) && line != kMarker && core::IsNotBlank(line))
        settings.token = core::CleanText(line);
    return settings;
}

bool SaveOfficeIndexSettings(const OfficeIndexSettings& settings) {
    std::vector<std::string> lines = {core::CleanText(settings.url), core::CleanText(settings.token)};
    lines.resize(lines.size() + kSettingsReservedLines);
    lines.push_back(kMarker);
    return core::SaveSettingsText(OfficeIndexSettingsFileName(), core::JoinSettingsLines(lines),
                                  "Impostazioni della ricerca degli uffici non salvate");
}

std::string OfficeIndexSiteName(const OfficeIndexSettings& settings) {
    const QUrl url(platform::ToQt(settings.url));
    const QString host = url.host();
    // Text in which QUrl finds no host, such as a bare name, is named exactly as stored.
    return host.isEmpty() ? settings.url : platform::FromQt(host);
}

}  // namespace einvoice
