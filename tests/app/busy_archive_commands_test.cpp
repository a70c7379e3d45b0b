#include <QDialog>
#include <QTimer>

#include "core/param_files.h"
#include "core/slot_file.h"
#include "core/ui/message_windows.h"
#include "documents/document_store.h"
#include "documents/document_types.h"
#include "program_fixture.h"
#include "support/forked_workstation.h"

using testing_support::ForkedWorkstation;
using testing_support::ModalScript;

namespace {

class WindowCloser : public QObject {
public:
    std::vector<std::string> opened;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && w->isWindow() && !dynamic_cast<core::TFormDomand*>(w) && !dynamic_cast<core::TFormMessaggio*>(w) &&
                w->objectName() != "Form1" && !w->objectName().isEmpty()) {
                opened.push_back(w->objectName().toStdString());
                QPointer<QWidget> p(w);
                QTimer::singleShot(0, [p] {
                    if (!p) return;
                    if (auto* d = qobject_cast<QDialog*>(p.data())) d->reject();
                    else p->close();
                });
            }
        }
        return false;
    }
};

class BusyArchiveTest : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        core::SetWaitFunctionForTests([](double) {});
    }
    void TearDown() override {
        core::DropPresenceHold();
        core::SetWaitFunctionForTests(nullptr);
        ProgramTest::TearDown();
    }
};

}  // namespace

TEST_F(BusyArchiveTest, Explore) {
    const int client = AddClient({{1, "Rossi Mario Srl"}});
    ASSERT_TRUE(testing_support::BecomeServer(2));
    SaveInvoice(client, {22});
    documents::CurrentDocumentType = 1;
    documents::CurrentDocumentYear = core::TodayYear;
    documents::SetCurrentSeries(0);
    const int docSlot = documents::DocArchiveLockId();
    struct C { const char* path; int slot; };
    const C cases[] = {{"&Fatture > Nuova", docSlot}, {"&Fatture > &Modifica", docSlot}, {"&Fatture > &Riepilogo", docSlot},
                       {"&Fatture > Stampa", docSlot}, {"&Fatture > Crea il Formato Elettronico (Xml)", docSlot},
                       {"&Fatture > Cancella", docSlot}, {"&Clienti > Nuovo", 51}, {"&Clienti > Modifica", 51},
                       {"&Utilit\xE0 > &Salvataggio Dati", 51}, {"&Utilit\xE0 > Controllo Archivi", docSlot}};
    for (const C& c : cases) {
        ForkedWorkstation other([&](ForkedWorkstation& self) {
            core::WorkstationNumber = 2;
            core::IsServerWorkstation = false;
            core::HoldPresence();
            core::BeginUserAction();
            const bool held = !core::LockSlot(c.slot, false);
            self.Send(held ? "up" : "failed");
            self.Receive();
            return true;
        });
        ASSERT_EQ(other.Receive(), "up");
        WindowCloser closer;
        qApp->installEventFilter(&closer);
        ModalScript s;
        s.Answers().assign(10, core::AnswerNo);
        s.Start();
        QAction* action = window->FindMenuAction(c.path);
        ASSERT_NE(action, nullptr) << c.path;
        action->trigger();
        qApp->removeEventFilter(&closer);
        std::cerr << "=== " << c.path << "\n";
        for (auto& m : s.Messages()) std::cerr << "  MSG: " << m << "\n";
        for (auto& w : closer.opened) std::cerr << "  WIN: " << w << "\n";
        other.Send("end");
        other.Finish();
        core::UnlockSlot(c.slot, false, false);
    }
}
