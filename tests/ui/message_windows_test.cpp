/*
 * Tests the question and message window, the text input and the wait notice through the calls the
 * program makes. The question, message and input calls run their own modal loop and only return
 * once the user answers. So each test first arms a zero-delay timer with WhenMessageOpens or
 * WhenInputOpens, then makes the blocking call; the timer acts on the window once it is visible.
 * The fixture sends messages to the widget backend and replaces the clock with g_now, so the
 * repeated-error rule is tested by moving g_now rather than by waiting. The wait notice is one
 * window kept across calls, so TearDown hides it and frees it after each test.
 */
#include "core/ui/message_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QWindow>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/paths.h"
#include "support/test_support.h"

using namespace core;

namespace {
// Time seen by the message code through FakeClock. SetUp sets it to 100 and only the
// repeated-error test moves it forward.
double g_now = 0;
double FakeClock() { return g_now; }

// Runs `action` on the message window as soon as it is open (the caller then enters its modal loop).
void WhenMessageOpens(std::function<void(TFormDomand*)> action, int tries = 500) {
    // Each empty try schedules a fresh zero-delay timer, so the check runs again from inside
    // whatever modal loop the caller has entered. After 500 tries it records a failure instead of
    // scheduling forever.
    QTimer::singleShot(0, [action, tries] {
        TFormDomand* w = TFormDomand::Current();
        if (w && w->isVisible()) action(w);
        else if (tries > 0) WhenMessageOpens(action, tries - 1);
        else ADD_FAILURE() << "no message window opened";
    });
}

void WhenInputOpens(std::function<void(TFormLeggiStr*)> action, int tries = 500) {
    QTimer::singleShot(0, [action, tries] {
        // The input window is found as the active modal widget. qobject_cast gives null while some
        // other modal widget is on top, so polling goes on until the input window itself is
        // active.
        auto* w = qobject_cast<TFormLeggiStr*>(QApplication::activeModalWidget());
        if (w && w->isVisible()) action(w);
        else if (tries > 0) WhenInputOpens(action, tries - 1);
        else ADD_FAILURE() << "no input window opened";
    });
}

// Uses isHidden, the widget's own flag, so it also works on a window that was never shown, as in
// the layout test. Returns nullptr when all four icons are hidden.
QLabel* VisibleIcon(TFormDomand* w) {
    for (QLabel* i : {w->Image1_pi, w->Image_Ok, w->Image_fr, w->Image_Er}) {
        if (!i->isHidden()) return i;
    }
    return nullptr;
}
}  // namespace

class MessageWindowsTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        // The backend and the fake clock are installed before any test body runs, so every dialog
        // goes to real widgets and reads g_now.
        SetMessageBackend(&m_widgets);
        g_now = 100;
        SetMessageClockForTests(&FakeClock);
    }
    void TearDown() override {
        // The notice is kept for the whole run, so it is hidden and then freed here; the next test
        // then starts without one.
        HideWait();
        FreeWaitWindow();
        BaseFolderTest::TearDown();
    }
    WidgetMessageBackend m_widgets;
};

TEST_F(MessageWindowsTest, QuestionWindowLayout) {
    TFormDomand w;
    // The window is built but never shown, so only its designed geometry and captions are checked
    // here.
    EXPECT_EQ(w.size(), QSize(392, 230));
    EXPECT_EQ(w.findChild<QPushButton*>("Button1_si")->text(), "&Si");
    EXPECT_EQ(w.findChild<QPushButton*>("Button2_no")->text(), "&No");
    EXPECT_EQ(w.findChild<QPushButton*>("Button3_tutti")->text(), "&Tutti");
    EXPECT_EQ(w.findChild<QPushButton*>("Button4_annulla")->text(), "&Annulla");
    EXPECT_EQ(w.findChild<QCheckBox*>("CheckBox1")->text(), "Messaggio letto");

    // The rightmost visible button always sits at 286 and Si at 28. With all four buttons they
    // step by 86, which is 81 of width plus 5: 28, 114, 200, 286.
    const struct {
        bool all, cancel;
        int noLeft, tuttiLeft;  // -1: hidden
        int annullaLeft;
    } cases[] = {
        {false, false, 286, -1, -1},
        {false, true, 162, -1, 286},
        {true, false, 162, 286, -1},
        {true, true, 114, 200, 286},
    };
    for (const auto& c : cases) {
        w.SetupAsk("Titolo", "Procedo?", c.all, c.cancel);
        SCOPED_TRACE(testing::Message() << c.all << c.cancel);
        EXPECT_EQ(w.Button1_si->x(), 28);
        EXPECT_EQ(w.Button2_no->x(), c.noLeft);
        // Compared with isHidden rather than isVisible, because isVisible is false for every
        // button of a window that is not shown.
        EXPECT_EQ(!w.Button3_tutti->isHidden(), c.tuttiLeft >= 0);
        if (c.tuttiLeft >= 0) {
            EXPECT_EQ(w.Button3_tutti->x(), c.tuttiLeft);
        }
        EXPECT_EQ(!w.Button4_annulla->isHidden(), c.annullaLeft >= 0);
        if (c.annullaLeft >= 0) {
            EXPECT_EQ(w.Button4_annulla->x(), c.annullaLeft);
        }
        EXPECT_EQ(VisibleIcon(&w), w.Image1_pi);
        for (QPushButton* b : {w.Button1_si, w.Button2_no, w.Button3_tutti, w.Button4_annulla}) {
            EXPECT_EQ(b->width(), 81);
        }
    }
    // An empty title falls back to the application's display name, as the next check shows.
    w.SetupAsk("", "x", false, false);
    EXPECT_EQ(w.windowTitle(), QApplication::applicationDisplayName());
    w.SetupAsk("Conferma", "x", false, false);
    EXPECT_EQ(w.windowTitle(), "Conferma");
}

TEST_F(MessageWindowsTest, AnswerOfEachButtonAndOfTheCloseBox) {
    const struct {
        const char* button;  // nullptr: closed by the window's close box; "esc": Escape key
        int answer;
    } cases[] = {
        {"Button1_si", AnswerYes}, {"Button2_no", AnswerNo}, {"Button3_tutti", AnswerAll},
        {"Button4_annulla", AnswerCancel}, {nullptr, AnswerCancel}, {"esc", AnswerCancel},
    };
    for (const auto& c : cases) {
        WhenMessageOpens([c](TFormDomand* w) {
            if (!c.button) {
                w->close();
            } else if (std::string(c.button) == "esc") {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(w, &esc);
            } else {
                w->findChild<QPushButton*>(c.button)->click();
            }
        });
        // Both flags are true so all four buttons exist. The close box and Escape give the same
        // answer as Annulla.
        EXPECT_EQ(core::AskDialog("", "Scelta?", true, true), c.answer) << (c.button ? c.button : "close");
    }
    // AskYesNo turns a closed window into false, that is, not a yes.
    WhenMessageOpens([](TFormDomand* w) { w->close(); });
    EXPECT_FALSE(AskYesNo("Continuo"));
    WhenMessageOpens([](TFormDomand* w) { w->close(); });
    EXPECT_EQ(AskSaveChanges(), AnswerCancel);
    // AskSaveChanges offers Annulla but not Tutti, and "No" gives its own answer, distinct from
    // the cancel given by closing.
    WhenMessageOpens([](TFormDomand* w) {
        EXPECT_TRUE(w->Button4_annulla->isVisible());
        EXPECT_FALSE(w->Button3_tutti->isVisible());
        w->Button2_no->click();
    });
    EXPECT_EQ(AskSaveChanges(), AnswerNo);
}

// The icon is chosen from the words of the text, not only from which function shows it. ShowInfo
// with "errore" in its text still gets the error icon.
TEST_F(MessageWindowsTest, MessageIconComesFromTheText) {
    const struct {
        std::function<void()> show;
        const char* icon;
    } cases[] = {
        {[] { ShowInfo("Si \xE8 verificato un errore di lettura"); }, "Image_Er"},
        {[] { ShowWarning("dati incompleti"); }, "Image_fr"},
        {[] { ShowInfo("Tabella copiata"); }, "Image_Ok"},
        {[] { ReportError("file mancante"); }, "Image_Er"},
    };
    for (const auto& c : cases) {
        std::string seen;
        WhenMessageOpens([&seen](TFormDomand* w) {
            if (QLabel* i = VisibleIcon(w)) seen = i->objectName().toStdString();
            EXPECT_EQ(w->Button1_si->text(), "&Ok");
            // A message has a single "&Ok" button centred in the 392-pixel window: (392 - 81) / 2
            // = 155.
            EXPECT_EQ(w->Button1_si->x(), (392 - 81) / 2);
            EXPECT_FALSE(w->Button2_no->isVisible());
            w->Button1_si->click();
        });
        c.show();
        EXPECT_EQ(seen, c.icon);
    }
}

TEST_F(MessageWindowsTest, RequireReadKeepsOkDisabledUntilTicked) {
    WhenMessageOpens([](TFormDomand* w) {
        EXPECT_TRUE(w->CheckBox1->isVisible());
        EXPECT_FALSE(w->CheckBox1->isChecked());
        // With the read box required, Ok stays disabled until the box is ticked, and a click on it
        // leaves the window open.
        EXPECT_FALSE(w->Button1_si->isEnabled());
        w->Button1_si->click();  // disabled: nothing happens
        EXPECT_TRUE(w->isVisible());
        w->CheckBox1->click();
        EXPECT_TRUE(w->Button1_si->isEnabled());
        w->Button1_si->click();
    });
    bool again = true;
    EXPECT_EQ(core::MessageDialog("", "Leggere con attenzione", true, false, again), AnswerYes);
    // Ticking "Messaggio letto" does not change again; only the suppressible warning's second box
    // clears it.
    EXPECT_TRUE(again);

    WhenMessageOpens([](TFormDomand* w) {
        EXPECT_FALSE(w->CheckBox1->isVisible());
        EXPECT_TRUE(w->CheckBox2->isVisible());
        w->CheckBox2->click();
        w->Button1_si->click();
    });
    // A suppressible warning shows CheckBox2 in place of CheckBox1. Ticking it sets again to
    // false, so the caller can stop showing the warning.
    ShowSuppressibleWarning("scorte basse", again);
    EXPECT_FALSE(again);
}

// A message of many lines (the outcome of "Crea doc. Xml" with its file names) shows each of them: the
// window grows under the text, with its check boxes and buttons below; a short one keeps the usual size.
// A message that names an address to open by hand lets the user select and copy it; Return still
// answers with the button.
TEST_F(MessageWindowsTest, TheTextOfAMessageCanBeSelectedAndCopied) {
    QString selected;
    WhenMessageOpens([&selected](TFormDomand* w) {
        // A double click in the label must select part of its text; Return afterwards must still
        // answer with the default button.
        QTest::mouseDClick(w->Label1, Qt::LeftButton, Qt::NoModifier, w->Label1->rect().center());
        selected = w->Label1->selectedText();
        QTest::keyClick(w, Qt::Key_Return);
    });
    bool again = true;
    EXPECT_EQ(
        core::MessageDialog("", "Impossibile aprire l'indirizzo https://www.esempio.it: copiatelo e apritelo a mano.",
                            false, false, again),
        AnswerYes);
    EXPECT_FALSE(selected.isEmpty());
}

TEST_F(MessageWindowsTest, ALongMessageShowsEveryLine) {
    std::string longText = "Documento creato con successo.";
    // Nine CRLF-separated lines are appended, so the text has ten lines.
    for (int i = 1; i <= 9; ++i) longText += "\r\nRiga " + std::to_string(i) + " del resoconto";
    struct Seen {
        QSize size;
        int needed = 0, labelHeight = 0, labelBottom = 0, checkTop = 0, panelTop = 0;
    };
    // The message needs the read box (the fourth argument), so the armed action ticks CheckBox1
    // before Ok can be clicked.
    const auto show = [this](const std::string& text) {
        Seen seen;
        WhenMessageOpens([&seen](TFormDomand* w) {
            seen.size = w->size();
            seen.needed = w->Label1->heightForWidth(w->Label1->width());
            seen.labelHeight = w->Label1->height();
            seen.labelBottom = w->Label1->geometry().bottom();
            seen.checkTop = w->CheckBox1->y();
            seen.panelTop = w->findChild<QWidget*>("Panel1n")->y();
            w->CheckBox1->click();
            w->Button1_si->click();
        });
        bool again = true;
        EXPECT_EQ(core::MessageDialog("", text, true, false, again), AnswerYes);
        return seen;
    };
    const Seen shortOne = show("Leggere con attenzione");
    EXPECT_EQ(shortOne.size, QSize(392, 230));
    const Seen longOne = show(longText);
    EXPECT_GT(longOne.size.height(), 230);
    EXPECT_EQ(longOne.size.width(), 392);
    // The label must be at least as tall as its own heightForWidth at its current width, or a line
    // is cut.
    EXPECT_GE(longOne.labelHeight, longOne.needed) << "a line of the text is cut";
    EXPECT_LT(longOne.labelBottom, longOne.checkTop);
    EXPECT_LT(longOne.checkTop, longOne.panelTop);
    // The panel keeps its distance from the bottom: it sits at 186 in the 230-pixel window and
    // moves down by as much as the window grew. For example, at height 330 it sits at 286.
    EXPECT_EQ(longOne.panelTop, 186 + longOne.size.height() - 230);
}

TEST_F(MessageWindowsTest, SameErrorTwiceWithinThreeSecondsShowsOneWindow) {
    int windows = 0;
    auto countAndClose = [&windows](TFormDomand* w) {
        ++windows;
        // "Errore" once: in the text, the title being the program's as every message's.
        EXPECT_EQ(w->windowTitle(), QApplication::applicationDisplayName());
        EXPECT_EQ(w->Label1->text(), "Errore: Disco pieno");
        w->Button1_si->click();
    };
    WhenMessageOpens(countAndClose);
    ReportError("Disco pieno");
    // At 101 the same text comes within three seconds of the window shown at 100. It is only
    // logged to ErrorNumGlobal.tmp, and no window opens.
    g_now += 1;
    // Nothing is armed to close a window here, so a second window would block the test.
    ReportError("Disco pieno");  // no window: nothing to click
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(ReadFile("Dati/Sys/ErrorNumGlobal.tmp").find("Disco pieno\r\n") != std::string::npos, true);
    // At 103.5, 3.5 seconds after the shown window, the same text opens a window again.
    g_now += 2.5;
    WhenMessageOpens(countAndClose);
    ReportError("Disco pieno");
    EXPECT_EQ(windows, 2);
}

TEST_F(MessageWindowsTest, MessageAskedWhileAnotherIsOpenWaitsForIt) {
    std::vector<std::string> order;
    int nestedAnswer = -1;
    WhenMessageOpens([&](TFormDomand* first) {
        order.push_back("first open");
        // A timer asks a question while the first window is open.
        QTimer::singleShot(0, [&] {
            WhenMessageOpens([&](TFormDomand* second) {
                order.push_back("second open");
                EXPECT_EQ(second->Label1->text(), "Seconda?");
                second->Button2_no->click();
            });
            nestedAnswer = core::AskDialog("", "Seconda?", false, false);
            order.push_back("second answered");
        });
        // Queued after the nested question, yet the expected order puts "first closing" before
        // "second open": the nested call waits without opening, so this timer still runs.
        QTimer::singleShot(0, [&, first] {
            order.push_back("first closing");
            first->Button1_si->click();
        });
    });
    EXPECT_EQ(core::AskDialog("", "Prima?", false, false), AnswerYes);
    EXPECT_EQ(nestedAnswer, AnswerNo);
    EXPECT_EQ(order, (std::vector<std::string>{"first open", "first closing", "second open", "second answered"}));
}

TEST_F(MessageWindowsTest, TextInputAndItsHiddenFieldMark) {
    const struct {
        const char* def;
        bool offerHide;
        std::function<void(TFormLeggiStr*)> act;
        const char* result;
    } cases[] = {
        {"[...]", true, [](TFormLeggiStr* w) {
             EXPECT_TRUE(w->CheckBox1->isChecked());
             EXPECT_TRUE(w->LabeledEdit1->text().isEmpty());
             w->ButtonOk->click();
         }, "[...]"},
        {"[...]", true, [](TFormLeggiStr* w) {
             w->LabeledEdit1->setFocus();
             for (QChar ch : QString("abc")) {
                 // Key presses carrying text make the line edit insert characters as typing would.
                 // This triggers the form's rule that typing clears the hide box.
                 QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                 QApplication::sendEvent(w->LabeledEdit1, &key);
             }
             EXPECT_FALSE(w->CheckBox1->isChecked());  // typing clears the box
             w->ButtonOk->click();
         }, "abc"},
        {"[...]", true, [](TFormLeggiStr* w) { w->ButtonAnnulla->click(); }, "[...]"},
        {"Rossi", false, [](TFormLeggiStr* w) {
             EXPECT_FALSE(w->CheckBox1->isVisible());
             EXPECT_EQ(w->LabeledEdit1->text(), "Rossi");
             // Clearing the text and pressing Ok returns the hidden-field mark, even without the
             // box offered.
             w->LabeledEdit1->clear();
             w->ButtonOk->click();
         }, "[...]"},
        {"Rossi", false, [](TFormLeggiStr* w) { w->close(); }, "Rossi"},
        {"Rossi", true, [](TFormLeggiStr* w) {
             EXPECT_FALSE(w->CheckBox1->isChecked());
             w->CheckBox1->click();
             w->ButtonOk->click();
         }, "[...]"},
    };
    for (const auto& c : cases) {
        WhenInputOpens([&c](TFormLeggiStr* w) {
            EXPECT_EQ(w->windowTitle(), "Campo");
            EXPECT_EQ(w->LabeledEdit1Label->text(), "Valore");
            EXPECT_FALSE(w->SpinEdit1->isVisible());
            c.act(w);
        });
        EXPECT_EQ(core::AskTextInput("Campo", "Valore", c.def, c.offerHide), c.result) << c.def;
    }
}

// A message, a question, a text input and a wait notice open in the middle of the window the user works
// in, wherever that window is on the screen (a message used to open at the screen's top-left corner).
TEST_F(MessageWindowsTest, EveryMessageWindowIsCentredOnTheWindowItBelongsTo) {
    // An application-modal dialog at a known place becomes the active modal widget, which the
    // message windows take as the window they belong to.
    QDialog work;
    work.setWindowModality(Qt::ApplicationModal);
    work.setGeometry(430, 310, 520, 380);
    work.show();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), &work);
    const QPoint centre = work.frameGeometry().center();
    const auto expectCentred = [&](const QWidget* w, const char* what) {
        const QPoint c = w->frameGeometry().center();
        // Allows 4 pixels of Manhattan distance for rounding of the centred position.
        EXPECT_LE((c - centre).manhattanLength(), 4) << what << " at " << c.x() << "," << c.y();  // rounding
    };
    WhenMessageOpens([&](TFormDomand* w) {
        expectCentred(w, "message");
        w->Button1_si->click();
    });
    ShowInfo("Documento salvato");
    WhenMessageOpens([&](TFormDomand* w) {
        expectCentred(w, "question");
        w->Button1_si->click();
    });
    EXPECT_TRUE(AskYesNo("Salvare le modifiche"));
    WhenInputOpens([&](TFormLeggiStr* w) {
        expectCentred(w, "input");
        w->ButtonOk->click();
    });
    AskTextInput("Campo", "Valore", "Rossi", false);
    // ShowWait does not block, so the notice is checked directly rather than through an armed
    // timer.
    ShowWait("Copia archivi");
    ASSERT_NE(WaitWindow(), nullptr);
    expectCentred(WaitWindow(), "wait");
    HideWait();
}

// A wait notice belongs to the window the user works in, each time it is shown: the window manager keeps it
// over that window and on it, not wherever it puts a window of its own (behind the window, off the screen).
TEST_F(MessageWindowsTest, AWaitNoticeBelongsToTheWindowItIsShownOver) {
    QDialog work;
    work.setWindowModality(Qt::ApplicationModal);
    work.show();
    QApplication::processEvents();
    for (const char* text : {"Attesa dei salvataggi in corso sulle altre postazioni", "Copia di backup"}) {
        SCOPED_TRACE(text);
        ShowWait(text);
        TFormMessaggio* w = WaitWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->windowHandle(), nullptr);
        // The notice's native window must be transient for the working dialog's window, each time
        // it is shown.
        EXPECT_EQ(w->windowHandle()->transientParent(), work.windowHandle());
        HideWait();
    }
}

// A window shown while the notice was the active one belongs to the notice; a notice shown again over that
// window never belongs to it in turn: such a loop hung every modal window shown after it.
TEST_F(MessageWindowsTest, AWaitNoticeIsNeverOverAWindowThatIsOverIt) {
    ShowWait("Copia archivi");
    TFormMessaggio* w = WaitWindow();
    ASSERT_NE(w, nullptr);
    // A dialog whose parent is the notice gets the notice as its transient parent, as asserted
    // just below.
    QDialog message(w);
    message.setWindowModality(Qt::ApplicationModal);
    message.show();
    QApplication::processEvents();
    ASSERT_EQ(message.windowHandle()->transientParent(), w->windowHandle());
    HideWait();
    ShowWait("Copia di backup");
    int steps = 0;
    // Walks up the transient parents, at most ten steps. Meeting the notice's own handle means a
    // loop; reaching ten steps means the chain did not end.
    for (const QWindow* t = w->windowHandle()->transientParent(); t && steps < 10; t = t->transientParent(), ++steps)
        ASSERT_NE(t, w->windowHandle());
    EXPECT_LT(steps, 10);
    HideWait();
}

TEST_F(MessageWindowsTest, WaitWindowRepaintsOnlyWhenTheBarMoves) {
    UpdateWait("Copia archivi", 50, 100);
    TFormMessaggio* w = WaitWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(477, 98));
    EXPECT_EQ(w->windowTitle(), "Messaggio");
    EXPECT_EQ(w->LabelTitolo->text(), "Attendere ...");
    EXPECT_EQ(w->LabelMessaggio->text(), "Copia archivi");
    EXPECT_FALSE(w->ProgressBar1->isHidden());
    // The call that creates the window leaves the bar at 0; the next call moves it.
    EXPECT_EQ(w->ProgressBar1->value(), 0);
    const int painted = w->RepaintCount();
    UpdateWait("Copia archivi", 50, 100);
    // The bar runs on a scale of 1000: 50 of 100 reads 500. Later calls with 500 of 1000 give the
    // same position and so no repaint.
    EXPECT_EQ(w->ProgressBar1->value(), 500);
    EXPECT_EQ(w->RepaintCount(), painted + 1);
    for (int i = 0; i < 5; ++i) UpdateWait("Copia archivi", 500, 1000);  // same bar: no repaint
    EXPECT_EQ(w->RepaintCount(), painted + 1);
    SetWaitText("Quasi finito");
    EXPECT_EQ(w->LabelMessaggio->text(), "Quasi finito");
    // Changing the text repaints once, even though the bar did not move.
    EXPECT_EQ(w->RepaintCount(), painted + 2);

    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // A click on a plain notice hides it and removes any override cursor.
    QApplication::sendEvent(w, &click);  // a click puts the wait window away
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ShowWait("Avvio programma");
    // The same object comes back. ShowWait without progress hides the bar that UpdateWait had
    // shown.
    EXPECT_EQ(WaitWindow(), w);  // kept for the whole run
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->ProgressBar1->isHidden());
    HideWait();
    EXPECT_FALSE(w->isVisible());
}

// A wait the user may stop: "Annulla" under the notice, the other windows out of reach, and a click on the
// notice or its close box does not put it away without stopping; the next plain notice has no "Annulla".
TEST_F(MessageWindowsTest, AWaitTheUserMayStopOffersAnnulla) {
    int stops = 0;
    // The stop callback is counted so the test can tell which actions stop the wait.
    ShowWaitWithCancel("Consegna dell'email al programma di posta ...", [&] { ++stops; });
    TFormMessaggio* w = WaitWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isModal());
    EXPECT_TRUE(w->ButtonAnnulla->isVisible());
    EXPECT_EQ(w->LabelMessaggio->text(), "Consegna dell'email al programma di posta ...");
    // A wait the user may stop is modal and has no busy cursor, so the user can reach Annulla.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &click);
    // Unlike a plain notice, this one stays open on a click and does not call stop.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(stops, 0);
    w->ButtonAnnulla->click();
    EXPECT_EQ(stops, 1);
    // The close box calls stop as Annulla does, so stops reaches 2.
    w->close();
    EXPECT_EQ(stops, 2);
    HideWait();
    EXPECT_FALSE(w->isVisible());
    ShowWait("Avvio programma");
    // The next plain notice drops Annulla and the modal state, and goes back to the usual size.
    EXPECT_TRUE(w->ButtonAnnulla->isHidden());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->size(), QSize(477, 98));
    HideWait();
}
