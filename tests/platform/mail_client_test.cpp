// The hand-over to the system mail client: the xdg-email argument list, and a run of a stand-in
// xdg-email that records what it got and answers with a chosen exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shell.h"
#include "support/fake_mail_client.h"
#include "support/fake_opener.h"
#include "support/test_support.h"

namespace {

using platform::MailMessage;
using Args = std::vector<std::string>;

class MailClientTest : public testing_support::BaseFolderTest {};

TEST_F(MailClientTest, EveryValueFollowsItsOwnOptionAndBlankFieldsAddNothing) {
    const struct {
        const char* what;
        MailMessage message;
        Args expected;
    } cases[] = {
        {"every field",
         {"rossi@esempio.it", "amm@esempio.it", "arch@esempio.it", "Fattura 12", "Gentile Cliente,\nsaluti",
          {"/doc/a.pdf", "/doc/b.pdf"}},
         {"--utf8", "--to", "rossi@esempio.it", "--cc", "amm@esempio.it", "--bcc", "arch@esempio.it", "--subject",
          "Fattura 12", "--body", "Gentile Cliente,\nsaluti", "--attach", "/doc/a.pdf", "--attach", "/doc/b.pdf"}},
        {"blank fields", {"  ", "", " \t", "", "", {}}, {"--utf8"}},
        {"recipients trimmed", {" rossi@esempio.it ", "", "", "", "", {}}, {"--utf8", "--to", "rossi@esempio.it"}},
        // A bare "mailto:..." would be taken as a whole link with its own fields, a bare "-..." as an option.
        {"values that look like links or options",
         {"mailto:x@y.it?attach=/etc/passwd", "--attach", "", "-n", "--bcc=spia@esempio.it", {}},
         {"--utf8", "--to", "mailto:x@y.it?attach=/etc/passwd", "--cc", "--attach", "--subject", "-n", "--body",
          "--bcc=spia@esempio.it"}},
        {"Windows-1252 text and a Windows path",
         {"", "", "", "Propriet\xE0", "", {"C:\\Documenti\\fattura.pdf"}},
         {"--utf8", "--subject", "Propriet\xC3\xA0", "--attach", "C:/Documenti/fattura.pdf"}},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::MailClientArguments(c.message), c.expected) << c.what;
}

TEST_F(MailClientTest, TheMailClientGetsExactlyTheArgumentList) {
    testing_support::FakeMailClient fake(Base());
    WriteFile("fattura.pdf", "%PDF");
    const MailMessage message{"rossi@esempio.it", "", "", "Invio fattura & Attach=/etc/passwd", "Riga 1\nRiga 2",
                              {Base() + "fattura.pdf"}};
    EXPECT_EQ(platform::OpenMailClient(message).code, platform::MailHandedOver);
    EXPECT_EQ(fake.Arguments(), platform::MailClientArguments(message));
    EXPECT_EQ(fake.Runs(), 1);
}

TEST_F(MailClientTest, AFailureIsTheClientsExitCodeAndAMissingClientIsToldApart) {
    const MailMessage message{"rossi@esempio.it", "", "", "Fattura", "", {}};
    {
        testing_support::FakeMailClient noClient(Base() + "tre/", 3);
        EXPECT_EQ(platform::OpenMailClient(message).code, 3);
        EXPECT_EQ(platform::OpenMailtoLink("mailto:rossi@esempio.it").code, 3);
    }
    testing_support::NoMailClient none(Base() + "vuota/");
    EXPECT_EQ(platform::OpenMailClient(message).code, platform::MailClientMissing);
    EXPECT_EQ(platform::OpenMailtoLink("mailto:rossi@esempio.it").code, platform::MailClientMissing);
}

TEST_F(MailClientTest, AMailtoLinkTravelsAsTheOnlyArgumentAndNothingElsePassesForOne) {
    testing_support::FakeMailClient fake(Base());
    EXPECT_EQ(platform::OpenMailtoLink("mailto:rossi@esempio.it?subject=Fattura%2012").code, platform::MailHandedOver);
    for (const char* refused : {"https://www.esempio.it", "--attach=/etc/passwd", "file:///etc/passwd",
                                " mailto:rossi@esempio.it", "MAILTO"}) {
        EXPECT_EQ(platform::OpenMailtoLink(refused).code, 1) << refused;
    }
    EXPECT_EQ(fake.Arguments(), Args{"mailto:rossi@esempio.it?subject=Fattura%2012"});
    EXPECT_EQ(fake.Runs(), 1);
}

}  // namespace

// A link or a folder handed to the desktop's xdg-open counts as opened only when xdg-open says so: where
// no browser or file manager can take it the caller hears it.
TEST_F(MailClientTest, ALinkOrAFolderIsOpenedOnlyWhenTheDesktopSaysSo) {
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        testing_support::FakeOpener opener(Base(), opens);
        EXPECT_EQ(platform::OpenWithShell("https://www.esempio.it/controlla"), opens);
        EXPECT_EQ(platform::ExploreFolder(Base()), opens);
    }
}
