#pragma once
// The checks that the exchange system (SdI) runs on the content of a FatturaPA file and that need
// nothing but the file: a file that fails one of them is refused ("scartato") even when it is valid
// against the schema. Each problem names the FatturaPA block and starts with the exchange system's
// own error code ("Codice 00422 - ..."); the few coherence checks of our own have no code.
//
// The sums add up as the exchange system adds them (00422: ImponibileImporto = the lines' PrezzoTotale +
// ImportoContributoCassa + Arrotondamento), the same way invoice_body.h works them out; where the build already
// named the cause of amounts that cannot add up (a fifth VAT code, a deducted contribution) the sums that only
// follow from it are not listed.
#include <libxml/tree.h>

#include <cstddef>
#include <string>
#include <vector>

namespace einvoice {

// The largest file the exchange system takes (megabytes of a million bytes, as the messages count them):
// a larger one is refused whole, before its content is read (00003).
constexpr size_t kExchangeMaxFileBytes = 5 * 1000 * 1000;

// "Codice 00003 - ..." for a file of `bytes` past kExchangeMaxFileBytes, naming both sizes; empty within it.
std::string ExchangeFileSizeProblem(size_t bytes);

struct ExchangeProblem {
    std::string block;     // FatturaPA block number, such as "2.2.2"
    std::string message;   // Windows-1252 text
    bool amounts = false;  // amounts that do not add up: only a consequence when their cause is known
};

// The date the exchange system would receive a file on, "yyyy-mm-dd": today by the computer's clock, or the
// date a test set with SetExchangeTodayForTests.
std::string ExchangeToday();
// Makes ExchangeToday answer `isoDate` ("yyyy-mm-dd"); an empty text gives the clock back.
void SetExchangeTodayForTests(std::string isoDate);

// Runs every check on a parsed FatturaPA document, in the order of the file. `today` ("yyyy-mm-dd") is the
// day the file would be received: a document dated after it is refused (00403).
std::vector<ExchangeProblem> CheckExchangeRules(xmlDoc* doc, const std::string& today = ExchangeToday());

}  // namespace einvoice
