// The end of a session with real windows open: each is closed as its "Annulla"/"No" would, also when
// closing it asks a question of its own.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>

#include "app/session_end.h"
#include "archives/archive_load.h"
#include "archives/element_list_fixture.h"
#include "archives/ui/tform_inser.h"
#include "archives/ui/tform_inser_entries.h"
#include "core/ui/message_windows.h"
#include "platform/cp1252.h"
#include "support/test_support.h"

using namespace archives;

namespace {

class SessionEndTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        core::ArchivesFolder = ".Archivi/";
        WriteFile("Dati/Archivi/.keep", "");
        qApp->installEventFilter(&shownMessages);
    }
    void TearDown() override {
        qApp->removeEventFilter(&shownMessages);
        app::ResetSessionEnd();
        BaseFolderTest::TearDown();
    }

    // Notes the text of every message window that opens.
    class MessageNotes : public QObject {
    public:
        std::vector<std::string> texts;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show) {
                if (auto* message = qobject_cast<core::TFormDomand*>(watched)) {
                    texts.push_back(platform::FromQt(message->Label1->text()));
                }
            }
            return false;
        }
    };

    core::WidgetMessageBackend windows;
    MessageNotes shownMessages;
};

TEST_F(SessionEndTest, AnElementBeingTypedIsClosedAsNoWouldAndTheEditorReturns) {
    AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
    ClientsArchive->NUMARCH = 1;
    testing_support::DefineFields(*ClientsArchive, {testing_support::FieldSpec("CODICE", 6),
                                                    testing_support::FieldSpec("Ragione Sociale", 30)});
    testing_support::WriteAndLoadArchive(*ClientsArchive,
                                         {testing_support::MakeRecord(*ClientsArchive, {"000001", "Primo"})});

    core::SetMessageBackend(&windows);  // from here the real message windows, which wait for a user
    bool typed = false;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TFormInser*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editor->StringGridk2->setCurrentCell(1, 2);
        editor->StringGridk2->item(1, 2)->setText("Rossi Mario");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor->StringGridk2, &enter);
        typed = true;
        app::RequestSessionEnd();
    });
    // Should the windows not close, the test fails instead of waiting for ever.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        ADD_FAILURE() << "the windows stayed open";
        while (QWidget* w = QApplication::activeModalWidget()) static_cast<QDialog*>(w)->done(0);
    });
    guard.start(60000);

    EXPECT_FALSE(InsertArchiveElement(ClientsArchive, false, true, false));
    guard.stop();
    ASSERT_TRUE(typed);
    EXPECT_TRUE(app::SessionEndRequested());
    // The editor asked whether to save; "No" closed it without saving.
    ASSERT_EQ(shownMessages.texts.size(), 1u);
    EXPECT_NE(shownMessages.texts[0].find("Salv"), std::string::npos) << shownMessages.texts[0];
    ASSERT_TRUE(LoadArchive(*ClientsArchive, "CLIENTI", false, true));
    EXPECT_EQ(testing_support::FieldColumn(*ClientsArchive, 2), std::vector<std::string>{"Primo"});
    ResetArchiveGlobals();
}

}  // namespace
