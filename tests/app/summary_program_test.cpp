// The invoice summary as the running program shows it: every window under its real modal loop, the
// program's own message windows answered with their buttons.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

#include "core/number_text.h"
#include "core/system_settings.h"
#include "core/ui/window_kit.h"
#include "documents/document_summary.h"
#include "documents/summary_fixture.h"
#include "documents/ui/summary_widgets.h"
#include "documents/ui/tform_riepdt.h"
#include "documents/ui/tform_riepil.h"
#include "platform/cp1252.h"
#include "program_fixture.h"

using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;

namespace {

// Each test starts and ends with the summary parameters' state reset, so what one test leaves in
// it never carries into the next.
class SummaryProgramTest : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        documents::ResetSummaryParametersState();
    }
    void TearDown() override {
        documents::ResetSummaryParametersState();
        ProgramTest::TearDown();
    }
};

}  // namespace

TEST_F(SummaryProgramTest, ToolButtonOpensTheParametersThenTheListAndASearchWithoutHitsComesBack) {
    documents::CurrentDocumentType = 1;
    // The current year and the start year are both today's, so the summary works on this year's
    // archive, where the seven invoices are saved.
    documents::CurrentDocumentYear = documents::StartYear = core::TodayYear;
    documents::SetCurrentSeries(0);
    ASSERT_TRUE(summary_fixture::SaveSevenInvoices());
    std::vector<std::string> names;
    std::string totals;
    script.WaitForWindow("TFormRiepDt")
        .Do([] {
            auto* w = ActiveModalWindowOf<documents::TFormRiepDt>();
            // The parameters window opens with 7 in SpinEdit2, as many as the invoices just saved.
            EXPECT_EQ(w->SpinEdit2->value(), 7);
            // "NESSUNO" in ComboBox1 matches no invoice: the list shows an empty document cell in
            // row 1, and closing it brings the parameters window back.
            w->ComboBox1->setEditText("NESSUNO");
            w->BitBtn1->click();
        })
        .WaitForWindow("FormRiepil")
        .Do([] {
            auto* w = ActiveModalWindowOf<documents::TFormRiepil>();
            EXPECT_EQ(core::GridCell(w->JvSg, 1, documents::ScDocument), "");
            w->BitBtn_Chiudi->click();
        })
        .WaitForWindow("TFormRiepDt")  // nothing found: the parameters come back
        .Do([] {
            auto* w = ActiveModalWindowOf<documents::TFormRiepDt>();
            // With the combo cleared, the second search lists every invoice.
            w->ComboBox1->setEditText("");
            w->BitBtn1->click();
        })
        .WaitForWindow("FormRiepil")
        .Do([&] {
            auto* w = ActiveModalWindowOf<documents::TFormRiepil>();
            // Rows 1 to 8 are read: seven named rows, "Blu" twice, then an empty eighth that shows
            // the list ends there.
            for (int r = 1; r <= 8; ++r) names.push_back(core::GridCell(w->JvSg, r, documents::ScName));
            totals = platform::FromQt(w->Label26a->text());
            w->BitBtn_Chiudi->click();
        });
    script.Start();
    window->ToolButtonRiepilogoFatture->click();
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(names, (std::vector<std::string>{"Rossi", "Bianchi", "Verdi", "Neri", "Gialli", "Blu", "Blu", ""}));
    // The net total expected is 830 plus 22%, that is 1012.60, in the document totals format.
    EXPECT_NE(totals.find("Netto a pagare  " + core::FormatNumber(core::DocumentTotalsFormatCode, true, 830 * 1.22)),
              std::string::npos)
        << totals;
    // The whole run, both searches included, showed no message window.
    EXPECT_TRUE(script.Messages().empty());
}
