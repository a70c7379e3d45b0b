/*
 * Tests the message layer through the base fixture's `messages` recorder, which keeps every box
 * shown and hands out queued answers in order, with a fake clock in place of the real one. The
 * tests cover the repeat rule for errors, icon choice from the text, composed and prefixed texts,
 * question marks, answers to closed windows, the wait window's bar and the debug log. SetUp sets
 * g_now back to 1000 and installs FakeClock, so time passes only when a test adds seconds to
 * g_now. ErrorBoxes counts only boxes that begin with "Errore: ", and ErrorList reads the file
 * where each reported error is written as one line.
 */
#include "core/messages.h"

#include "core/paths.h"
#include "core/program_values.h"
#include "support/test_support.h"

using namespace core;

namespace {
// Read by FakeClock. Tests move time by adding seconds here, so the three-second repeat window can
// be crossed exactly, as 2.9 s versus 3.1 s.
double g_now = 1000.0;
double FakeClock() { return g_now; }

// Counts newline bytes, so a file whose last line ends in a newline gives its number of lines.
// Text after the last newline is not counted.
int CountLines(const std::string& bytes) {
    int n = 0;
    for (char c : bytes) n += c == '\n';
    return n;
}
}  // namespace

class MessagesTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        g_now = 1000.0;
        // Installed after the base SetUp, so every ReportError in the test reads g_now rather than
        // the real clock.
        SetMessageClockForTests(&FakeClock);
    }
    int ErrorBoxes() const {
        int n = 0;
        // rfind with position 0 only tests for the prefix at the start. Entries of another kind,
        // or messages without "Errore: " in front, are not counted.
        for (const auto& e : messages.shown) n += e.kind == "message" && e.text.rfind("Errore: ", 0) == 0;
        return n;
    }
    std::string ErrorList() const { return ReadFile("Dati/Sys/ErrorNumGlobal.tmp"); }
};

TEST_F(MessagesTest, SameErrorWithinThreeSecondsShowsOneBoxAndOneListLine) {
    ReportError("Archivio danneggiato");
    // 2.9 s after the first report is still inside the window, so the second report adds neither a
    // box nor a list line.
    g_now += 2.9;
    ReportError("Archivio danneggiato");
    EXPECT_EQ(ErrorBoxes(), 1);
    EXPECT_EQ(CountLines(ErrorList()), 1);
    EXPECT_NE(ErrorList().find("Archivio danneggiato"), std::string::npos);
    EXPECT_EQ(messages.shown[0].text, "Errore: Archivio danneggiato");

    g_now += 0.2;  // 3.1 s after the first box
    ReportError("Archivio danneggiato");
    EXPECT_EQ(ErrorBoxes(), 2);
    EXPECT_EQ(CountLines(ErrorList()), 2);
}

TEST_F(MessagesTest, DifferentErrorInBetweenResetsTheRepeatRule) {
    // Only the error just before counts as a repeat. A after B is shown again with no time passing
    // on the fake clock, so the boxes and list lines are three each.
    ReportError("A");
    ReportError("B");
    ReportError("A");
    EXPECT_EQ(ErrorBoxes(), 3);
    EXPECT_EQ(CountLines(ErrorList()), 3);
}

TEST_F(MessagesTest, IconFollowsTheText) {
    const struct {
        const char* text;
        MessageIcon icon;
    } cases[] = {
        {"Errore: file mancante", MessageIcon::Error},
        {"c'\xE8 stato un errore", MessageIcon::Error},  // lower case, through ShowInfo too
        {"Attenzione: dati incompleti", MessageIcon::Warning},
        {"ATTENZIONE ERRORE", MessageIcon::Error},  // error wins
        {"Operazione completata", MessageIcon::Information},
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseMessageIcon(c.text), c.icon) << c.text;
}

TEST_F(MessagesTest, MessageCompositions) {
    // Each helper joins its pieces in order. The warning and error helpers put their prefix in
    // front of the whole text, the info helper adds none, and the warning's title stays empty.
    ShowWarningFramed("Il file ", "a.dat", " manca");
    ShowInfoWith("Copiati: ", "3");
    ShowErrorSuffixed("x.dat", " illeggibile");
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[0].text, "Attenzione: Il file a.dat manca");
    EXPECT_EQ(messages.shown[0].title, "");
    EXPECT_EQ(messages.shown[1].text, "Copiati: 3");
    EXPECT_EQ(messages.shown[2].text, "Errore: x.dat illeggibile");
}

// Every question ends with its question mark whatever its caller wrote, and a warning that begins with
// "Attenzione" by itself is not prefixed with it a second time.
TEST_F(MessagesTest, QuestionsEndWithAQuestionMarkAndWarningsSayAttenzioneOnce) {
    // Trailing spaces and line breaks are dropped and a final period becomes the question mark. An
    // existing mark is kept, and an ellipsis keeps its dots with the mark added after them.
    const std::pair<const char*, const char*> questions[] = {
        {"Vuoi salvare le modifiche", "Vuoi salvare le modifiche?"},
        {"Il file esiste. Confermi creazione.", "Il file esiste. Confermi creazione?"},
        {"Riprovare?", "Riprovare?"},
        {"Archivio occupato, riprovare \r\n", "Archivio occupato, riprovare?"},
        {"Continuo con i prossimi...", "Continuo con i prossimi...?"},
    };
    for (const auto& [asked, shown] : questions) {
        messages.Clear();
        AskYesNo(asked);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, shown);
    }
    const std::pair<const char*, const char*> warnings[] = {
        {"Il file a.dat manca", "Attenzione: Il file a.dat manca"},
        {"Attenzione! Il ripristino non \xE8 possibile", "Attenzione! Il ripristino non \xE8 possibile"},
        {"ATTENZIONE: archivio pieno", "ATTENZIONE: archivio pieno"},
    };
    for (const auto& [warned, shown] : warnings) {
        messages.Clear();
        ShowWarning(warned);
        // The suppressible form takes showAgain by reference and must word the warning exactly as
        // ShowWarning does, including leaving an upper-case "ATTENZIONE" unprefixed.
        bool showAgain = true;
        ShowSuppressibleWarning(warned, showAgain);
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_EQ(messages.shown[0].text, shown);
        EXPECT_EQ(messages.shown[1].text, shown);
    }
}

TEST_F(MessagesTest, QuestionsClosedWithoutAButton) {
    // Answers are used in order. Cancel, a window closed without a button, makes AskYesNo false;
    // AskSaveChanges returns Cancel and No as given; the final Yes makes AskYesNoWith true.
    messages.answers = {AnswerCancel, AnswerCancel, AnswerNo, AnswerYes};
    EXPECT_FALSE(AskYesNo("Continuo"));
    EXPECT_EQ(AskSaveChanges(), AnswerCancel);
    EXPECT_EQ(AskSaveChanges(), AnswerNo);
    EXPECT_TRUE(AskYesNoWith("Cancello ", "Rossi"));
    EXPECT_EQ(messages.shown[1].text, "Salvare le modifiche?");
    EXPECT_EQ(messages.shown[3].text, "Cancello Rossi?");
}

TEST_F(MessagesTest, ConfirmOverwriteAsksOnlyForExistingFiles) {
    // A file that does not exist is confirmed without any box being shown.
    EXPECT_TRUE(ConfirmOverwriteFile(Base() + "nuovo.txt"));
    EXPECT_TRUE(messages.shown.empty());
    WriteFile("vecchio.txt", "x");
    messages.answers = {AnswerNo};
    EXPECT_FALSE(ConfirmOverwriteFile(Base() + "vecchio.txt"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Confermi riscrittura " + Base() + "vecchio.txt?");
}

TEST_F(MessagesTest, UpdateWaitRepaintsOnlyWhenTheBarMoves) {
    UpdateWait("Copia", 50, 100);  // not shown yet: shown with the bar at 0
    EXPECT_TRUE(messages.waitShown);
    EXPECT_EQ(messages.waitBar, 0);
    EXPECT_EQ(messages.waitUpdates, 0);

    // The second call at the same position repaints: 50 of 100 puts the bar at 500.
    UpdateWait("Copia", 50, 100);
    EXPECT_EQ(messages.waitBar, 500);
    EXPECT_EQ(messages.waitUpdates, 1);
    UpdateWait("Copia 2", 50, 100);  // same position: no repaint, text unchanged
    EXPECT_EQ(messages.waitUpdates, 1);
    EXPECT_EQ(messages.waitText, "Copia");
    UpdateWait("Copia 3", 3, 2);  // past the end: clamped
    EXPECT_EQ(messages.waitBar, kWaitBarMaximum);
    SetWaitText("Fine");  // no total: always repainted
    SetWaitText("Fine");
    // Four repaints in all: the one at 50, the clamped one and both SetWaitText calls.
    EXPECT_EQ(messages.waitUpdates, 4);
    EXPECT_EQ(messages.waitText, "Fine");

    HideWait();
    EXPECT_FALSE(messages.waitShown);
    HideWait();  // hiding a hidden window is harmless
    ShowWait("Avvio programma");
    EXPECT_TRUE(messages.waitShown);
    EXPECT_EQ(messages.waitText, "Avvio programma");
}

TEST_F(MessagesTest, DebugMessageShowsOnlyWithTheDebugSwitch) {
    // With DebugLogging off, the text only goes into DebugMess.dat. Once the switch is set, the
    // next text is also shown.
    AppendDebugMessage("traccia");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_NE(ReadFile("Dati/Sys/DebugMess.dat").find("traccia"), std::string::npos);
    DebugLogging = true;
    AppendDebugMessage("traccia 2");
    EXPECT_TRUE(messages.Contains("traccia 2"));
}
