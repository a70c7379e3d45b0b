// A saved invoice states what it took from the archives and the defaults when it was typed, whatever they say after
// its save, on a brand-new installation through the program's windows: for every source its figures or its e-invoice
// read (an article's other charge per unit, an article's weight for the charges by weight, a nature the VAT table
// gives, the client's way of paying, the e-invoice defaults' fund type), the invoice saved and the source then
// changed: "Fatture > Modifica" shows the saved total and leaving asks nothing; "Crea doc. Xml" and "Salva doc."
// write what was saved (a source the file keeps is asked about, and "No" keeps it); "Fatture > Stampa" prints it;
// "Fatture > Riepilogo" lists its total, and its detail the line with the weight it took; "Salva come Nuovo Doc."
// makes a new invoice that takes the sources as they are now, which state something else (so each row can fail).
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>

#include "archives/archive_load.h"
#include "archives/field_values.h"
#include "archives/record_file.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/ui/grid_helpers.h"
#include "core/ui/table_window.h"
#include "documents/detail_summary.h"
#include "documents/document_summary.h"
#include "documents/document_totals.h"
#include "documents/line_articles.h"
#include "documents/type_parameters.h"
#include "documents/ui/tform_riepdett.h"
#include "documents/ui/tform_riepdt.h"
#include "documents/ui/tform_riepil.h"
#include "einvoice/form_state.h"
#include "einvoice/ui/tform_docxml.h"
#include "first_day_fixture.h"
#include "platform/whole_file.h"
#include "support/invoice_lines.h"

using first_day::FirstDayTest;
using testing_support::ActiveModalWindowOf;
using testing_support::Child;
using testing_support::ModalScript;
using testing_support::TypeAndConfirm;
using namespace documents;

namespace {

using InvoiceLine = testing_support::InvoiceLine;

constexpr const char* kSourceChangedNotice = "riporta dati che ora sono diversi";
constexpr const char* kArticle = "VITE";
constexpr int kFundTypeTc22 = 21, kFundTypeTc04 = 3;  // fund types by their place in the list

class SavedSourcesTest : public FirstDayTest {
protected:
    void SetUp() override {
        FirstDayTest::SetUp();
        TypeSellerFromTheMenu();
        ASSERT_TRUE(archives::HasPredefinedField(*archives::ClientsArchive, 40));
        client = AddClient({{1, "Rossi Mario Srl"},
                            {3, "Via Roma 1"},
                            {6, "20121"},
                            {4, "Milano"},
                            {9, "12345670017"},
                            {40, "MP05 bonifico"}});
        // An article with a unit weight and an other charge, as the installation's articles archive holds them.
        archives::RecArchivio& articles = *archives::ArticlesArchive;
        for (int role : {1, 3, 48, 53}) ASSERT_TRUE(archives::HasPredefinedField(articles, role)) << role;
        testing_support::AddArchiveElement(articles, {{1, kArticle}, {3, "Vite"}, {48, "2"}, {53, "5"}});
    }
    void TearDown() override {
        SetRiepDtTestDriver(nullptr);
        SetRiepilTestDriver(nullptr);
        SetRpDettRicTestDriver(nullptr);
        SetRiepDettTestDriver(nullptr);
        FirstDayTest::TearDown();
    }

    // Invoice `number` for the client as the editor saves it: its lines, what `fill` sets on its header, its
    // totals worked out (which take what each line's article gives now).
    void SaveInvoice(int number, const std::vector<InvoiceLine>& lines, const std::function<void(Rec_TestFatt2v&)>& fill) {
        Rec_TestFatt2v& h = StartInvoiceForRossi(client, number);
        h.FatturaPaOk = true;  // as the editor sets it for a client that names no other way
        // Dated today, as the copies saved as new between the invoices are.
        h.DGG = uint16_t(core::TodayDay);
        h.DMM = uint16_t(core::TodayMonth);
        FreeDocumentLines();
        testing_support::AppendInvoiceLines(lines);
        if (fill) fill(h);
        RecalculateDocumentTotals();
        ASSERT_TRUE(SaveDocument(true));
        UpdateDocumentIdCounter();
    }
    // The article's field of that role rewritten in the articles archive on disk, and the archive read again.
    static void ChangeArticle(int role, const std::string& value) {
        archives::RecArchivio& a = *archives::ArticlesArchive;
        archives::ELEM* e = FindArticle(kArticle, 1);
        ASSERT_NE(e, nullptr);
        std::string record;
        archives::GetElementRecordText(e, record);
        archives::SetFieldText(a, record, value, archives::MapPredefinedField(a, role));
        ASSERT_TRUE(archives::OpenArchiveRecordFile(a, true, false));
        ASSERT_TRUE(archives::UpdateArchiveRecord(a, archives::LocateElementRecord(a, *e), record, e->CodiceInt, true));
        ASSERT_TRUE(archives::CloseArchiveRecordFile(a));
        ASSERT_TRUE(archives::LoadArchive(a, a.NOME_ARCH7, false, true));
    }
    // The invoices' other charges, per unit (1) or per weight (2), in their parameters file.
    static void ChargesBy(int mode) {
        CurrentDocumentType = 1;
        LoadCurrentDocParams();
        ChargeMode = mode;
        ASSERT_TRUE(WriteDocParamsFile(GetDocParamsPath(1)));
    }
    // The fund type the e-invoice defaults name, as their window saves it (its index in the list of types).
    static void DefaultsFundType(int fundType) {
        einvoice::EInvoiceFormData defaults;
        einvoice::LoadEInvoiceDefaults(defaults, einvoice::EInvoiceDefaultsFileName());
        defaults.Cb_TpCas4 = fundType;
        ASSERT_TRUE(einvoice::SaveEInvoiceDefaults(defaults, einvoice::EInvoiceDefaultsFileName()));
    }
    // "Tabelle > IVA": the text of the VAT code typed anew.
    void ChangeVatCode(const std::string& code, const std::string& text) {
        Run("&Tabelle > IVA", "TFormTabell", [=] {
            auto* t = ActiveModalWindowOf<core::TFormTabell>();
            t->BitBtn_Modifica->click();
            int row = 1;
            while (row < t->StringGrid1_Vis->rowCount() && core::GridCell(t->StringGrid1_Vis, row, 0) != code) ++row;
            EXPECT_LT(row, t->StringGrid1_Vis->rowCount());
            EXPECT_TRUE(TypeAndConfirm(t->StringGrid1_Vis, row, 1, platform::ToQt(text)));
            t->BitBtn1->click();
        });
    }

    // "Fatture > Riepilogo" of every invoice: the cell of the invoice's row in that column.
    std::string SummaryCell(int number, int column) {
        SetRiepDtTestDriver([](TFormRiepDt& w) {
            w.RadioButton_tutti->setChecked(true);
            w.CheckBox2->setChecked(false);
            w.BitBtn1->click();
        });
        std::string cell = "(no row)";
        SetRiepilTestDriver([&](TFormRiepil& w) {
            for (int r = 1; r < w.JvSg->rowCount(); ++r)
                if (core::GridCell(w.JvSg, r, ScDocument) == std::to_string(number)) {
                    cell = core::GridCell(w.JvSg, r, column);
                    break;
                }
            w.BitBtn_Chiudi->click();
        });
        window->FindMenuAction("&Fatture > &Riepilogo")->trigger();
        return cell;
    }
    // The same with the detail of the lines, its weights shown: the quantity, price, amount, unit weight and total
    // weight of the invoice's first line.
    std::vector<std::string> DetailCells(int number) {
        SetRiepDtTestDriver([](TFormRiepDt& w) {
            w.RadioButton_tutti->setChecked(true);
            w.CheckBox2->setChecked(true);  // "Elenca anche il dettaglio dei documenti"
            w.BitBtn1->click();
        });
        SetRiepilTestDriver([](TFormRiepil&) { ADD_FAILURE() << "the detail summary replaces the list"; });
        SetRpDettRicTestDriver([](TFormRpDettRic& w) {
            w.CheckBox12->setChecked(true);  // "Visualizza campi aggiuntivi (Peso, Prezzi, ...)"
            w.BitBtn1->click();
        });
        std::vector<std::string> cells;
        SetRiepDettTestDriver([&](TFormRiepDett& w) {
            for (int r = 1; r < w.JvSg->rowCount() && cells.empty(); ++r)
                if (core::GridCell(w.JvSg, r, DcNumber) == "*" + std::to_string(number))
                    for (int c : {DcQuantity, DcPrice, DcAmount, DcUnitWeight, DcTotalWeight})
                        cells.push_back(core::GridCell(w.JvSg, r, c));
            w.BitBtn2->click();
        });
        window->FindMenuAction("&Fatture > &Riepilogo")->trigger();
        return cells;
    }
    // "Fatture > Modifica" of the invoice, "File > Salva come Nuovo Doc." in its lines window, confirmed.
    std::vector<std::string> SaveAsNew(int number) {
        return ModifyInvoice(
            number,
            [](ModalScript& s) { s.Do([] { Lines()->findChild<QAction*>("SalvaNuovo1")->trigger(); }); },
            {core::AnswerYes});
    }
    // The e-invoice file of the invoice: the one the last build of it wrote.
    std::string FileOf(int number) const {
        const auto at = fileOf.find(number);
        return at == fileOf.end() ? std::string() : ReadAll(core::BuildPath(core::EInvoiceFolder, at->second));
    }
    // "Crea doc. Xml" and "Salva doc." from the invoice's lines window, the questions answered with `answers`;
    // the file it wrote noted as the invoice's. The messages shown.
    std::vector<std::string> Build(int number, std::deque<int> answers = {}) {
        const std::vector<std::string> before = EInvoiceFiles();
        const std::vector<std::string> shown = RebuildInvoice(number, std::move(answers));
        for (const std::string& name : EInvoiceFiles())
            if (std::find(before.begin(), before.end(), name) == before.end()) fileOf[number] = name;
        return shown;
    }

    int client = 0;
    std::map<int, std::string> fileOf;
};

// A total as the lines window and the page write it ("1060,80"), and as the summary lists it ("1.060,80").
std::string TotalText(double amount, int code, bool thousands = false) {
    return core::FormatNumber(code, thousands, amount);
}
std::string FileAmount(double amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
}

}  // namespace

TEST_F(SavedSourcesTest, EverySourceChangedAfterTheSaveLeavesTheInvoiceAsSavedOnEveryRoad) {
    struct SourceCase {
        const char* what;
        std::vector<InvoiceLine> lines;
        std::function<void(Rec_TestFatt2v&)> fill;
        std::function<void()> before, change;
        // The source reaches the document only through its e-invoice: saved with it built, and a new build asks
        // about the change (`asked`, as often as given; "No" keeps what the file states).
        bool keptByFile;
        std::string asked;
        int askedTimes;
        std::vector<std::string> inFile;  // what the file states, besides its total
        std::string onPage, todays;       // on the invoice's page; on the page of a copy saved as new instead
        double weight;                    // the unit weight the line took from its article
    };
    const std::vector<SourceCase> cases = {
        {"an article's other charge per unit, 5 then 7",
         {{2, 100, 22, kArticle, "Vite"}},
         [](Rec_TestFatt2v& h) { h.IVAVARIE = 22; },
         [] { ChargesBy(1); },
         [] { ChangeArticle(53, "7"); },
         false,
         "",
         0,
         {},
         "",
         "",
         2},
        {"an article's weight, other charges per weight, 2 then 3",
         {{4, 10, 22, kArticle, "Vite"}},
         [](Rec_TestFatt2v& h) { h.IVAVARIE = 22; },
         [] { ChargesBy(2); },
         [] { ChangeArticle(48, "3"); },
         false,
         "",
         0,
         {},
         "",
         "",
         2},
        // TC22, the INPS "rivalsa", is withheld on; TC04 is not.
        {"the e-invoice defaults' fund type, TC22 then TC04",
         {{1, 1000, 22, "", "Consulenza"}},
         [](Rec_TestFatt2v& h) {
             h.PercRitAcc = 20;
             h.PercContrb3 = 4;
             h.IvaContrb3 = 22;
         },
         [] {
             invoice_steps::ChargeWithholdingAndFund();
             DefaultsFundType(kFundTypeTc22);
         },
         [] { DefaultsFundType(kFundTypeTc04); },
         false,
         "",
         0,
         {"<TipoCassa>TC22</TipoCassa>", "<ImportoRitenuta>208.00</ImportoRitenuta>"},
         "",
         "",
         0},
        {"a nature the VAT table gives, N4 then N3.6",
         {{1, 50, -4, "", "Visita medica"}},
         {},
         [] {},
         [this] { ChangeVatCode("-4", "N3.6 Non imponibili - altre operazioni art. 9 DPR 633/72 [N3.6]"); },
         true,
         "La natura IVA che la fattura elettronica riporterebbe non \xE8 quella del file creato prima",
         1,
         {"<Natura>N4</Natura>"},
         "N4",
         "N3.6",
         0},
        {"the client's way of paying, MP05 then MP12",
         {{1, 100, 22, "", "Consulenza"}},
         {},
         [] {},
         [this] { ChangeClient(40, "MP12 RIBA"); },
         true,
         "- Modalit\xE0 di pagamento: MP05 Bonifico (in anagrafica: MP12 RIBA)",
         2,  // as the window opens and at the build
         {"<ModalitaPagamento>MP05</ModalitaPagamento>"},
         "Bonifico",
         "RIBA",
         0},
    };
    // A fresh installation may have no parameters file of its own for the invoices yet.
    std::string shippedParameters;
    const bool shippedFile = platform::ReadWholeFile(GetDocParamsPath(1), 1 << 20, shippedParameters).Ok();
    int number = 0;
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.what);
        ++number;
        c.before();
        SaveInvoice(number, c.lines, c.fill);
        if (c.keptByFile) {
            ASSERT_EQ(CountIn(Build(number), "creata con successo"), 1);
        }
        LoadInvoice(number);
        const Rec_TestFatt2v saved = CurrentDocumentHeader.REC;
        const double sent = GrossDocumentTotal(saved, SettingsOfDocument(saved));  // before the withholding
        const int code = SettingsOfDocument(saved).totalsFormatCode;
        const std::string total = TotalText(saved.TOT_FATTURA, code);
        const std::vector<std::string> savedLine = {
            core::FormatNumber(core::QuantityFormatCode, true, c.lines.front().quantity),
            core::FormatNumber(core::SalePriceFormatCode, true, c.lines.front().price),
            core::FormatNumber(core::AmountFormatCode, true, c.lines.front().quantity * c.lines.front().price)};
        c.change();

        // Opened and left untouched: the lines window's full totals state the saved total; nothing is asked.
        std::string shownTotal;
        const std::vector<std::string> left = ModifyInvoice(number, [&shownTotal](ModalScript& s) {
            s.Do([&shownTotal] {
                auto* calculate = Child<QCheckBox>(Lines(), "CheckBox_CalTot");
                if (!calculate->isChecked()) calculate->click();
                shownTotal = Text(Lines(), "Label7");
                ClickButton("BitBtn1");  // "Annulla"
            });
        });
        EXPECT_EQ(shownTotal, total) << "opened";
        EXPECT_TRUE(left.empty()) << Joined(left);

        // "Riepilogo": the saved total; its detail: the line as saved, with the weight it took.
        EXPECT_EQ(SummaryCell(number, ScTotal), TotalText(saved.TOT_FATTURA, code, true));
        std::vector<std::string> detail = DetailCells(number);
        ASSERT_EQ(detail.size(), 5u);
        EXPECT_EQ(std::vector<std::string>(detail.begin(), detail.begin() + 3), savedLine);
        SetWeightFormatCode();
        EXPECT_EQ(detail[3], core::FormatNumber(WeightFormatCode, true, c.weight)) << "unit weight";
        EXPECT_EQ(detail[4], core::FormatNumber(WeightFormatCode, true, c.weight * c.lines.front().quantity))
            << "total weight";

        // Saved as a new invoice, before anything else kept more of it: today's sources, which give another total
        // or another text.
        std::vector<std::string> printed;
        const std::vector<std::string> copied = SaveAsNew(number);
        const int copy = number + 1;
        LoadInvoice(copy);
        ASSERT_TRUE(IsLiveDocument()) << Joined(copied);
        if (c.keptByFile) {
            const std::string copyPage = PrintDocumentToPdf(copy, &printed);
            EXPECT_NE(copyPage.find(c.todays), std::string::npos) << copyPage;
        } else {
            EXPECT_GT(std::fabs(CurrentDocumentHeader.REC.TOT_FATTURA - saved.TOT_FATTURA), 0.005)
                << "the copy takes today's sources";
        }

        // Its e-invoice built and saved with it: the file states what was saved, the archive keeps it. A source
        // the file keeps is asked about, and "No" keeps the file's.
        const std::vector<std::string> built = Build(number, std::deque<int>(size_t(c.askedTimes), core::AnswerNo));
        EXPECT_EQ(CountIn(built, "Vuoi salvare"), 0) << Joined(built);
        if (c.keptByFile) {
            EXPECT_EQ(CountIn(built, c.asked), c.askedTimes) << Joined(built);
        } else {
            // Nothing else is told or asked: the file is made and the invoice saved with it.
            EXPECT_EQ(CountIn(built, "creata con successo"), 1) << Joined(built);
            EXPECT_EQ(CountIn(built, "Documento salvato"), 1) << Joined(built);
            EXPECT_EQ(built.size(), 2u) << Joined(built);
        }
        const std::string xml = FileOf(number);
        EXPECT_NE(xml.find("<ImportoTotaleDocumento>" + FileAmount(sent) + "</ImportoTotaleDocumento>"),
                  std::string::npos)
            << xml;
        for (const std::string& text : c.inFile) EXPECT_NE(xml.find(text), std::string::npos) << text << "\n" << xml;
        LoadInvoice(number);
        EXPECT_NEAR(CurrentDocumentHeader.REC.TOT_FATTURA, saved.TOT_FATTURA, 0.0005);
        EXPECT_NEAR(CurrentDocumentHeader.REC.SPEVARIE, saved.SPEVARIE, 0.0005);

        // Printed: the page states the saved total and what the file states; only a source the file keeps is
        // told as changed.
        const std::string page = PrintDocumentToPdf(number, &printed);
        EXPECT_NE(page.find(total), std::string::npos) << page;
        if (!c.onPage.empty()) {
            EXPECT_NE(page.find(c.onPage), std::string::npos) << page;
            EXPECT_EQ(page.find(c.todays), std::string::npos) << page;
        }
        EXPECT_EQ(CountIn(printed, kSourceChangedNotice), c.keptByFile ? 1 : 0) << Joined(printed);

        number = copy;

        // Back to the installation's parameters.
        if (shippedFile)
            ASSERT_TRUE(platform::SaveWholeFile(GetDocParamsPath(1), shippedParameters).Ok());
        else
            (void)platform::RemoveFile(GetDocParamsPath(1));
        ResetDocParams();
        CurrentDocumentType = 1;
        LoadCurrentDocParams();
    }
}
