#pragma once
// Entry routines of the e-mail composer (tform_email.cpp), the one window through which the program
// sends anything by e-mail.
//
// The hand-over waits for xdg-email's exit code however long it takes, behind the wait window with "Annulla"
// (core::ShowWaitWithCancel, platform::StopMailClientWait): only code 0 is a hand-over; a failure is the error box
// with the client's own reason, a stopped wait counts as not sent. Attached files are never moved or deleted.
// "Modelli" reaches admin::ShowLetterTemplates and takes the text from admin::LetterPlainText. Tests put a stand-in
// xdg-email first on PATH (tests/support/fake_mail_client.h) that can be held on a named pipe until the test
// releases it.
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
// Whether the last ComposeEmail handed its message over ("Invia", and the mail client took it): "Salta"
// and a failed hand-over also return true, but only a message handed over marks its document as
// e-mailed.
extern bool LastEmailHandedOver;

// The composer on a To address and a plain-text body: no Cc, subject, attachments or mail text file,
// "Salta" hidden, no element (the text print of grids).
bool ComposeEmailWithText(const std::string& to, const std::string& body);

}  // namespace printing
