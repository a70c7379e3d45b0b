#pragma once
// Entry routine of the e-mail composer. Until its window is built it shows "Funzione non ancora
// disponibile" and hands nothing over; its body is replaced then, its name and arguments stay.
#include <string>

#include "archives/archive_model.h"

namespace printing {

// Opens the composer on one message: to, cc, subject and body (a non-blank mail text file replaces cc,
// subject and body), attachments as a "|"-list of full file names, "Salta" shown while more documents
// follow, the recipient's element and archive (either may be absent). True when closed by "Invia" or
// "Salta": a caller that composes one message per document goes on while it is true.
bool ComposeEmail(const std::string& to, const std::string& cc, const std::string& subject, const std::string& body,
                  const std::string& attachments, const std::string& mailTextFile, bool showSkip,
                  archives::ELEM* element, archives::RecArchivio* archive);
// Whether the last ComposeEmail handed its message over ("Invia"): "Salta" also returns true, but only
// a message handed over marks its document as e-mailed.
extern bool LastEmailHandedOver;

}  // namespace printing
