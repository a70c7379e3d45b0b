#include "printing/ui/email_composer_entry.h"

#include "core/not_available.h"

namespace printing {

bool LastEmailHandedOver = false;

bool ComposeEmail(const std::string& to, const std::string& cc, const std::string& subject, const std::string& body,
                  const std::string& attachments, const std::string& mailTextFile, bool showSkip,
                  archives::ELEM* element, archives::RecArchivio* archive) {
    (void)to, (void)cc, (void)subject, (void)body, (void)attachments, (void)mailTextFile, (void)showSkip;
    (void)element, (void)archive;
    LastEmailHandedOver = false;
    core::ReportFunctionNotAvailable("ComposeEmail");
    return false;
}

}  // namespace printing
