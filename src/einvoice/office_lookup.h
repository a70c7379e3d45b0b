#pragma once
// The office codes of a public administration, asked of the public index by its fiscal code: one
// HTTP POST of form fields whose answer (a JSON text) is read by position, cut at fixed markers, as
// the program always read it. This part builds the request body and scans the answer; the window
// sends the request.
//
// It speaks HTTPS with the certificate checked (plain HTTP only to this computer, for tests), a time limit and a
// size limit; the token is a setting, never shown or logged. Only offices with a code are listed; the first is
// selected after a search, and "Riporta" carries the selected office's code, never a blank.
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
