// Articles made from the lines of an invoice, as a user without an articles window makes them: a code
// that is not in the archive is typed into the lines grid, kept and marked "New"; "Crea articoli nuovi"
// opens the element editor with the line's values; the saved article is in the archive on disk, and the
// next invoice finds it by its code.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "archives/archive_load.h"
#include "archives/field_values.h"
#include "archives/ui/tform_inser.h"
#include "core/text_lists.h"
#include "core/ui/window_kit.h"
#include "documents/line_editing.h"
#include "documents/ui/tform_mfat3.h"
#include "platform/cp1252.h"
#include "program_fixture.h"
#include "support/window_controls.h"

using namespace documents;
using testing_support::ActiveModalWindow;
using testing_support::Child;
using testing_support::TypeAndConfirm;

namespace {

class NewArticlesTest : public testing_support::ProgramTest {
protected:
    static TFormMfat3* Lines() { return qobject_cast<TFormMfat3*>(ActiveModalWindow()); }
    // The field of the article with the predefined role, trimmed.
    static std::string ArticleField(archives::ELEM* article, int role) {
        std::string text;
        archives::GetElementPredefinedFieldText(*archives::ArticlesArchive, article, role, text);
        return core::TrimBlanks(text);
    }
};

}  // namespace

TEST_F(NewArticlesTest, ACodeTypedInTheLinesBecomesAnArticleThatTheNextInvoiceFinds) {
    AddClient({{1, "Rossi Mario Srl"}});
    std::string markBefore, markAfter, codeKept;
    ToNewInvoiceLines(script);
    script.Do([&] {
        QTableWidget* grid = Child<QTableWidget>(Lines(), "JvSg");
        EXPECT_TRUE(TypeAndConfirm(grid, 1, LinePos(LcCode), "ART1"));
        EXPECT_TRUE(TypeAndConfirm(grid, 1, LinePos(LcDescription), "Vite M6 zincata"));
        EXPECT_TRUE(TypeAndConfirm(grid, 1, LinePos(LcQuantity), "10"));
        EXPECT_TRUE(TypeAndConfirm(grid, 1, LinePos(LcPrice), "0,15"));
        codeKept = core::GridCell(grid, 1, LinePos(LcCode));
        markBefore = core::GridCell(grid, 1, 0);
        Lines()->findChild<QAction*>("CreaArticoli1")->trigger();  // "Confermi la creazione di 1 art.": yes
    });
    script.WaitForWindow("TFormInser")
        .Do([] {
            auto* inser = qobject_cast<archives::TFormInser*>(ActiveModalWindow());
            inser->BitBtn1->click();  // "Salva" with the values the line gave
        })
        .Then([] { return Lines() != nullptr; })
        .Do([&] {
            markAfter = core::GridCell(Child<QTableWidget>(Lines(), "JvSg"), 1, 0);
            Child<QPushButton>(Lines(), "BitBtn3")->click();  // the invoice is saved too
        });
    RunMenuCommand("&Fatture > Nuova");
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(codeKept, "ART1");
    EXPECT_EQ(markBefore, "New");
    EXPECT_EQ(markAfter, "1");
    EXPECT_TRUE(script.SawMessage("Confermi la creazione di 1 articolo?"));

    // In the archive on disk, with the line's description and price.
    ASSERT_TRUE(archives::LoadArchive(*archives::ArticlesArchive, archives::ArticlesArchive->NOME_ARCH7, false, true));
    archives::ELEM* article = archives::ArticlesArchive->PE;
    ASSERT_NE(article, nullptr);
    EXPECT_EQ(article->Psucc, nullptr);
    EXPECT_EQ(ArticleField(article, 1), "ART1");
    EXPECT_EQ(ArticleField(article, 3), "VITE M6 ZINCATA");  // as the line shows and stores it
    EXPECT_EQ(ArticleField(article, 6), "0,15");

    // The next invoice: the code is known, not marked, and its price is shown for the row.
    testing_support::ModalScript next;
    std::string mark, price;
    ToNewInvoiceLines(next);
    next.Do([&] {
        QTableWidget* grid = Child<QTableWidget>(Lines(), "JvSg");
        EXPECT_TRUE(TypeAndConfirm(grid, 1, LinePos(LcCode), "ART1"));
        Lines()->SetCurrentCell(2, LinePos(LcCode));  // onto the row again: its article is shown
        Lines()->SetCurrentCell(1, LinePos(LcDescription));
        mark = core::GridCell(grid, 1, 0);
        price = platform::FromQt(Child<QLabel>(Lines(), "Label11")->text());
        Child<QPushButton>(Lines(), "BitBtn1")->click();  // "Chiudi"
    });
    next.Answers().push_back(core::AnswerNo);  // "Vuoi salvare le modifiche": no
    next.Start();
    window->FindMenuAction("&Fatture > Nuova")->trigger();
    EXPECT_TRUE(next.Finished());
    EXPECT_EQ(mark, "1");
    EXPECT_EQ(price, "0,15");
}
