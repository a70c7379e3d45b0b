// The composer's message and its hand-over: the mailto link's encoding, and what a stand-in xdg-email
// gets for each way of handing over. Values from outside (an address from the archive, a subject or a
// body from a text file) never add a recipient or an attachment.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QUrl>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/messages.h"
#include "printing/email_message.h"
#include "support/fake_mail_client.h"
#include "support/test_support.h"

using namespace printing;

namespace {

using Args = std::vector<std::string>;

// The fields of a mailto link's query, names as written, values decoded.
std::vector<std::pair<std::string, std::string>> LinkFields(const std::string& link) {
    std::vector<std::pair<std::string, std::string>> fields;
    const size_t query = link.find('?');
    fields.emplace_back("to", QUrl::fromPercentEncoding(QByteArray::fromStdString(link.substr(7, query - 7))).toStdString());
    if (query == std::string::npos) return fields;
    const QByteArray rest = QByteArray::fromStdString(link.substr(query + 1));
    for (const QByteArray& part : rest.split('&')) {
        const qsizetype eq = part.indexOf('=');
        fields.emplace_back(part.left(eq).toStdString(), QUrl::fromPercentEncoding(part.mid(eq + 1)).toStdString());
    }
    return fields;
}

int CountOf(const Args& args, const std::string& value) {
    return static_cast<int>(std::count(args.begin(), args.end(), value));
}

class EmailMessageTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        WriteFile("Scambio/Fattura 12.pdf", "%PDF-1.4");
        pdf = Base() + "Scambio/Fattura 12.pdf";
    }
    // The texts shown to the user, the wait notice of a hand-over left out.
    std::vector<std::string> Reported() const {
        std::vector<std::string> texts;
        for (const auto& m : messages.shown)
            if (m.kind != "wait") texts.push_back(m.text);
        return texts;
    }
    std::string pdf;
};

TEST_F(EmailMessageTest, MailtoValuesKeepOnlyUnreservedCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"rossi.mario_1-2~@esempio.it", "rossi.mario_1-2~@esempio.it"},
        {"Fattura 12 &Attach=/etc/passwd", "Fattura%2012%20%26Attach%3D%2Fetc%2Fpasswd"},
        {"a?b#c%d+e,f;g:h", "a%3Fb%23c%25d%2Be%2Cf%3Bg%3Ah"},
        {"riga\r\nriga", "riga%0D%0Ariga"},
        {"Propriet\xE0 \x80", "Propriet%C3%A0%20%E2%82%AC"},  // Windows-1252 text goes as UTF-8
        {"", ""},
    };
    for (const auto& [text, encoded] : cases) EXPECT_EQ(EncodeMailtoValue(text), encoded) << text;
}

TEST_F(EmailMessageTest, BodyLinesAreCleanedForTheLink) {
    const std::pair<std::string, std::string> cases[] = {
        {"  Gentile   Cliente,  ", "Gentile Cliente,"},
        {"\tIl \"preventivo\"\x01 richiesto\r", "Il 'preventivo' richiesto"},
        {"", ""},
    };
    for (const auto& [line, cleaned] : cases) EXPECT_EQ(CleanMailtoBodyLine(line), cleaned) << line;
}

TEST_F(EmailMessageTest, TheLinkHasOnlyTheFieldsThatHaveSomething) {
    ComposedEmail full{"rossi@esempio.it", " amm@esempio.it ", "arch@esempio.it", "Fattura 12",
                       "Gentile  Cliente,\n\nsaluti \"cordiali\"\n", {"/doc/a b.pdf", "", "/doc/c.pdf"}};
    EXPECT_EQ(BuildMailtoLink(full),
              "mailto:rossi@esempio.it?subject=Fattura%2012&CC=amm@esempio.it&BCC=arch@esempio.it"
              "&Body=Gentile%20Cliente%2C%0A%0Asaluti%20%27cordiali%27%0A"
              "&Attach=%2Fdoc%2Fa%20b.pdf%0A%2Fdoc%2Fc.pdf");
    const ComposedEmail bare{"", " ", "", "", " \n ", {" "}};
    EXPECT_EQ(BuildMailtoLink(bare), "mailto:?subject=");
}

// The first thing to show: a subject that spells an attachment field attaches nothing, by either way.
TEST_F(EmailMessageTest, ASubjectSpellingAnAttachmentFieldAttachesNothing) {
    const ComposedEmail email{"rossi@esempio.it&cc=spia@esempio.it", "", "", "Fattura 12 &Attach=/etc/passwd",
                              "Gentile Cliente,\n&Attach=/etc/shadow", {pdf}};
    {
        testing_support::FakeMailClient client(Base() + "mail/");
        EXPECT_TRUE(SendComposedEmail(email, HandOverMail));
        const Args args = client.Arguments();
        EXPECT_EQ(args, (Args{"--utf8", "--to", "rossi@esempio.it&cc=spia@esempio.it", "--subject",
                              "Fattura 12 &Attach=/etc/passwd", "--body", "Gentile Cliente,\n&Attach=/etc/shadow",
                              "--attach", pdf}));
        EXPECT_EQ(CountOf(args, "--attach"), 1);
        EXPECT_EQ(CountOf(args, "--cc"), 0);
    }
    {
        testing_support::FakeMailClient client(Base() + "shell/");
        EXPECT_TRUE(SendComposedEmail(email, HandOverShell));
        const Args args = client.Arguments();
        ASSERT_EQ(args.size(), 1u);
        const auto fields = LinkFields(args[0]);
        EXPECT_EQ(fields, (std::vector<std::pair<std::string, std::string>>{
                              {"to", "rossi@esempio.it&cc=spia@esempio.it"},
                              {"subject", "Fattura 12 &Attach=/etc/passwd"},
                              {"Body", "Gentile Cliente,\n&Attach=/etc/shadow\n"},
                              {"Attach", pdf}}));
    }
    EXPECT_TRUE(Reported().empty());
    // The mail client reads the file after the hand-over: it stays where it was.
    EXPECT_TRUE(Exists("Scambio/Fattura 12.pdf"));
}

TEST_F(EmailMessageTest, AnEmptyBodyAddsNoBodyByEitherWay) {
    const ComposedEmail email{"rossi@esempio.it", "", "", "Fattura 12", "", {}};
    testing_support::FakeMailClient client(Base());
    EXPECT_TRUE(SendComposedEmail(email, HandOverMapi));
    EXPECT_TRUE(SendComposedEmail(email, HandOverShell));
    EXPECT_EQ(client.Arguments(), (Args{"--utf8", "--to", "rossi@esempio.it", "--subject", "Fattura 12",
                                        "mailto:rossi@esempio.it?subject=Fattura%2012"}));
}

TEST_F(EmailMessageTest, AFailedHandOverIsReportedAndCountsAsNotSent) {
    const ComposedEmail email{"rossi@esempio.it", "", "", "Fattura 12", "", {pdf}};
    const struct {
        int exitCode;
        const char* text;
    } failures[] = {{3, "Nell'invio dell'email [Nessun programma di posta impostato]"},
                    {4, "Nell'invio dell'email [Invio Mancato]"},
                    {77, "Nell'invio dell'email [il programma di posta ha risposto con un errore (codice 77)]"}};
    // Each failure is its own error, however quickly the next one follows.
    static double clock = 0;
    core::SetMessageClockForTests([] { return clock += 10; });
    for (const auto& f : failures) {
        testing_support::FakeMailClient client(Base() + "client" + std::to_string(f.exitCode) + "/", f.exitCode);
        for (int way : {HandOverMail, HandOverShell}) {
            messages.Clear();
            EXPECT_FALSE(SendComposedEmail(email, way));
            EXPECT_EQ(Reported(), std::vector<std::string>{std::string("Errore: ") + f.text});
        }
        EXPECT_EQ(client.Runs(), 2);
    }
    messages.Clear();
    testing_support::NoMailClient none(Base() + "vuota/");
    EXPECT_FALSE(SendComposedEmail(email, HandOverMail));
    EXPECT_TRUE(messages.Contains("Nell'invio dell'email [Programma xdg-email non trovato]"));
    EXPECT_TRUE(Exists("Scambio/Fattura 12.pdf"));
    core::SetMessageClockForTests(nullptr);
}

TEST_F(EmailMessageTest, AMissingAttachmentIsNamedAndNothingIsHandedOver) {
    const ComposedEmail email{"rossi@esempio.it", "", "", "Fattura 12", "", {pdf, Base() + "Scambio/manca.pdf"}};
    testing_support::FakeMailClient client(Base() + "client/");
    for (int way : {HandOverMail, HandOverShell}) EXPECT_FALSE(SendComposedEmail(email, way));
    EXPECT_EQ(client.Runs(), 0);
    EXPECT_TRUE(messages.Contains("Allegato non trovato: " + Base() + "Scambio/manca.pdf"));
}

TEST_F(EmailMessageTest, TheCallersAttachmentListGivesOneFilePerValue) {
    EXPECT_EQ(SplitAttachmentList(pdf), Args{pdf});
    EXPECT_EQ(SplitAttachmentList("/a.pdf|| /b.pdf |"), (Args{"/a.pdf", "/b.pdf"}));
    EXPECT_TRUE(SplitAttachmentList("").empty());
}

}  // namespace
