#pragma once
// The office codes of a public administration, asked of the public index by its fiscal code: one
// HTTP POST of form fields whose answer (a JSON text) is read by position, cut at fixed markers, as
// the program always read it. This part builds the request body and scans the answer; the window
// sends the request.
#include <string>
#include <vector>

namespace einvoice {

struct OfficeRow {
    std::string number;       // "N."
    std::string adminCode;    // "Codice": the administration, in the first row only
    std::string adminName;    // "Amministrazione": first row only
    std::string office;       // "Ufficio"
    std::string state;        // "Stato" of the channel
    std::string officeCode;   // "Codice Ufficio"
};

struct OfficeAnswer {
    bool tooShort = false;    // fewer than 15 characters: no usable answer came back
    bool failed = false;      // the service reported an error code other than "0"
    std::string errorCode;
    std::string countLabel;   // "Trovato un solo Ufficio" / "Trovati n Uffici"
    std::vector<OfficeRow> rows;
};

// The form-encoded body: "AUTH_ID=<token>&CF=<fiscal code as typed>", each value percent-encoded.
std::string BuildOfficeLookupBody(const std::string& token, const std::string& fiscalCode);

// Scans an answer text (Windows-1252).
OfficeAnswer ScanOfficeAnswer(const std::string& answer);

}  // namespace einvoice
