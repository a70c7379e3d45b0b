// A saved invoice states the same figures wherever it is opened, printed or sent, whatever the settings say
// after its save, on a brand-new installation through the program's windows: for every setting the totals
// read (prices with VAT, hidden decimals, the decimals of prices, amounts, totals and quantities, header
// discounts in the lines, gifts, withholding and its base, the stamp duty's amount, keyword and rate), the
// invoice saved under one value and the setting changed: "Fatture > Modifica" shows the saved total and
// leaving asks nothing; "Crea doc. Xml" and "Salva doc." write the saved total to the file and keep it in
// the archive; "Fatture > Stampa" prints it and tells nothing.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBrowser>

#include <cmath>
#include <cstdio>
#include <functional>

#include "admin/ui/tform_sysazi.h"
#include "core/number_format.h"
#include "core/system_settings.h"
#include "documents/document_totals.h"
#include "documents/type_parameters.h"
#include "einvoice/form_state.h"
#include "einvoice/ui/tform_docxml.h"
#include "first_day_fixture.h"
#include "platform/whole_file.h"
#include "support/info_pages.h"
#include "support/invoice_lines.h"
#include "support/totals_settings.h"

using first_day::FirstDayTest;
using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;
using testing_support::Child;
using testing_support::ModalScript;
using namespace documents;

namespace {

using Line = testing_support::InvoiceLine;

class SavedFiguresTest : public FirstDayTest {
protected:
    void SetUp() override {
        FirstDayTest::SetUp();
        TypeSellerFromTheMenu();
        client =
            AddClient({{1, "Rossi Mario Srl"}, {3, "Via Roma 1"}, {6, "20121"}, {4, "Milano"}, {9, "12345670017"}});
    }

    // Invoice `number` for the client, saved as the editor saves it: its lines, what `fill` sets on its header,
    // its totals worked out. `earlier`: saved as an earlier version saved it, without its settings.
    void SaveInvoice(int number, const std::vector<Line>& lines, const std::function<void(Rec_TestFatt2v&)>& fill,
                     bool earlier) {
        Rec_TestFatt2v& h = StartInvoiceForRossi(client, number);
        FreeDocumentLines();
        testing_support::AppendInvoiceLines(lines);
        if (fill) fill(h);
        RecalculateDocumentTotals();
        if (earlier) h.TotalsSettingsUsed.reset();
        ASSERT_TRUE(SaveDocument(true));
        UpdateDocumentIdCounter();
    }

    int client = 0;
};

// The total as the page and the windows write it ("305,00"), with the decimals its totals were worked out under.
std::string Shown(double total, int code) { return core::FormatNumber(code, false, total); }
std::string InFile(double amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
}

struct SettingCase {
    const char* what;
    std::vector<Line> lines;
    std::function<void(Rec_TestFatt2v&)> fill;
    std::function<void()> before, after;
    bool alsoEarlier = false;  // also saved by an earlier version, which kept no settings
};

}  // namespace

TEST_F(SavedFiguresTest, EverySettingChangedAfterTheSaveLeavesTheInvoiceStatingItsSavedFigures) {
    const auto typeParameters = [] { ASSERT_TRUE(WriteDocParamsFile(GetDocParamsPath(1))); };
    const auto stampDuty = [&](const char* keyword, double amount, double perMille) {
        CurrentDocumentType = 1;
        LoadCurrentDocParams();
        StampDutyEnabled = true;
        StampDutyKeyword = keyword;
        StampDutyAmount = amount;
        StampDutyPerMille = perMille;
        typeParameters();
    };
    const auto withholding = [&](bool enabled, bool onExemptLines) {
        CurrentDocumentType = 1;
        LoadCurrentDocParams();
        WithholdingEnabled = enabled;
        WithholdingIncludesExemptLines = onExemptLines;
        typeParameters();
    };
    const auto stampAnswer = [](Rec_TestFatt2v& h) { h.RISPOSTE3[0] = "Bollo virtuale"; };
    const std::vector<SettingCase> cases = {
        // The setting as the user switches it: "Utilità > Dati Azienda", sale prices with VAT.
        {"prezzi di vendita IVA inclusa",
         {{1, 250, 22}},
         {},
         [] { core::SalesPricesIncludeVat = false; },
         [this] {
             Run("&Utilit\xE0 > Dati Azienda", "TFormSysAzi", [] {
                 auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
                 w->RadioButton_c1->click();
                 w->BitBtn_OK->click();
             });
             ASSERT_TRUE(core::SalesPricesIncludeVat);
         }},
        {"prezzi IVA inclusa no more",
         {{1, 305, 22}},
         {},
         [] { core::SalesPricesIncludeVat = true; },
         [] { core::SalesPricesIncludeVat = false; }},
        {"gifts",
         {{1, 100, 22}, {1, 200, 22, "", "Omaggio"}},
         {},
         [] { core::GiftVatEnabled = true; },
         [] { core::GiftVatEnabled = false; }},
        {"hidden decimals no longer cut",
         {{1.5, 1.23456, 22}},
         {},
         [] { core::TruncateHiddenDecimals = true; },
         [] { core::TruncateHiddenDecimals = false; }},
        {"prices of three decimals, then two",
         {{3, 1.235, 22}},
         {},
         [] { core::SalePriceFormatCode = 15; },
         [] { core::SalePriceFormatCode = 12; },
         true},
        {"amounts of two decimals, then whole",
         {{1, 10.4, 22}},
         {},
         [] { core::AmountFormatCode = 12; },
         [] { core::AmountFormatCode = 1; }},
        {"totals of two decimals, then three",
         {{1, 1.2, 22}, {1, 1.1, 4}},
         {},
         [] { core::DocumentTotalsFormatCode = 12; },
         [] { core::DocumentTotalsFormatCode = 15; },
         true},
        {"quantities of three decimals, then whole",
         {{1.5, 10, 22}},
         {},
         [] { core::QuantityFormatCode = 14; },
         [] { core::QuantityFormatCode = 1; }},
        {"header discounts in the lines",
         {{1, 100, 22}},
         [](Rec_TestFatt2v& h) { h.ScontoPerc1 = 10; },
         [] { core::AddHeaderDiscountsToLines = true; },
         [] { core::AddHeaderDiscountsToLines = false; }},
        {"withholding",
         {{1, 1000, 22}},
         [](Rec_TestFatt2v& h) { h.PercRitAcc = 20; },
         [&] { withholding(true, true); },
         [&] { withholding(false, true); }},
        {"withholding on exempt lines",
         {{1, 1000, 22}, {1, 200, -4}},
         [](Rec_TestFatt2v& h) { h.PercRitAcc = 20; },
         [&] { withholding(true, false); },
         [&] { withholding(true, true); }},
        {"the stamp duty's amount",
         {{1, 100, -4}},
         stampAnswer,
         [&] { stampDuty("BOLLO", 1.81, 0); },
         [&] { stampDuty("BOLLO", 2, 0); }},
        {"the stamp duty's keyword",
         {{1, 100, -4}},
         stampAnswer,
         [&] { stampDuty("IMPOSTA", 2, 0); },
         [&] { stampDuty("BOLLO", 2, 0); }},
        {"the stamp duty's rate per thousand",
         {{1, 1000, -4}},
         stampAnswer,
         [&] { stampDuty("BOLLO", 0, 1); },
         [&] { stampDuty("BOLLO", 0, 2); }},
    };
    const TotalsSettings shipped = [] {
        CurrentDocumentType = 1;
        return TodaysTotalsSettings();
    }();
    // A fresh installation has no parameters file of its own for the invoices yet.
    std::string shippedParameters;
    const bool shippedFile = platform::ReadWholeFile(GetDocParamsPath(1), 1 << 20, shippedParameters).Ok();
    int number = 0;
    for (const SettingCase& c : cases) {
        for (const bool earlier : {false, true}) {
            if (earlier && !c.alsoEarlier) continue;
            ++number;
            SCOPED_TRACE(std::string(c.what) + (earlier ? ", saved by an earlier version" : ""));
            c.before();
            SaveInvoice(number, c.lines, c.fill, earlier);
            const Rec_TestFatt2v saved = CurrentDocumentHeader.REC;
            const double sent = GrossDocumentTotal(CurrentDocumentHeader.REC, CurrentTotalsSettings());
            const int code = CurrentTotalsSettings().totalsFormatCode;
            c.after();
            // Today's settings would give the invoice another total: the case proves something.
            CurrentDocumentType = 1;
            EXPECT_GT(std::fabs(testing_support::TotalUnder(saved, TodaysTotalsSettings()) - saved.TOT_FATTURA), 0.0005)
                << "no other total";

            // Opened and left untouched: the lines window's full totals state the saved total; nothing is asked.
            std::string shownTotal;
            const std::vector<std::string> left = ModifyInvoice(number, [&shownTotal](ModalScript& s) {
                s.Do([&shownTotal] {
                    Child<QCheckBox>(Lines(), "CheckBox_CalTot")->setChecked(true);
                    shownTotal = platform::FromQt(Child<QLabel>(Lines(), "Label7")->text());
                    ClickButton("BitBtn1");  // "Annulla"
                });
            });
            EXPECT_EQ(shownTotal, Shown(saved.TOT_FATTURA, code));
            EXPECT_EQ(CountIn(left, "Vuoi salvare"), 0) << Joined(left);
            EXPECT_EQ(CountIn(left, "non \xE8 stato salvato per intero"), 0) << Joined(left);

            // Its e-invoice built and saved with it: the file states the saved total, the archive keeps it.
            std::string errors;
            const std::vector<std::string> filesBefore = EInvoiceFiles();
            const std::vector<std::string> built = ModifyInvoice(number, [&errors](ModalScript& s) {
                s.Do([] { Child<QPushButton>(Lines(), "Button_FtPa")->click(); })
                    .WaitForWindow("TFormDocXml")
                    .Do([] { ActiveModalWindowOf<einvoice::TFormDocXml>()->BitBtn1->click(); })
                    .Then([] { return ActiveModalWindowOf<einvoice::TFormDocXml>() != nullptr; })
                    .Do([&errors] {
                        auto* w = ActiveModalWindowOf<einvoice::TFormDocXml>();
                        errors = platform::FromQt(w->Memo_Err->toPlainText());
                        w->Button_Salva->click();
                    });
            });
            EXPECT_EQ(CountIn(built, "creata con successo"), 1) << Joined(built) << errors;
            EXPECT_EQ(CountIn(built, "Vuoi salvare"), 0) << Joined(built);
            std::string xml;
            for (const std::string& name : EInvoiceFiles())
                if (std::find(filesBefore.begin(), filesBefore.end(), name) == filesBefore.end())
                    xml = ReadAll(core::BuildPath(core::EInvoiceFolder, name));
            ASSERT_FALSE(xml.empty()) << "no file for invoice " << number;
            EXPECT_NE(xml.find("<ImportoTotaleDocumento>" + InFile(sent) + "</ImportoTotaleDocumento>"),
                      std::string::npos)
                << xml;
            LoadInvoice(number);
            EXPECT_NEAR(CurrentDocumentHeader.REC.TOT_FATTURA, saved.TOT_FATTURA, 0.0005);
            EXPECT_NEAR(CurrentDocumentHeader.REC.TOT_IMPOSTA, saved.TOT_IMPOSTA, 0.0005);

            // Printed: the page states the saved total, and nothing is told.
            std::vector<std::string> printed;
            const std::string page = PrintDocumentToPdf(number, &printed);
            EXPECT_NE(page.find(Shown(saved.TOT_FATTURA, code)), std::string::npos) << page;
            EXPECT_EQ(CountIn(printed, "non \xE8 stato salvato per intero"), 0) << Joined(printed);
            EXPECT_EQ(CountIn(printed, "riporta dati che ora sono diversi"), 0) << Joined(printed);

            // Back to the installation's settings.
            testing_support::PutBackProgramSettings(shipped);
            if (shippedFile)
                ASSERT_TRUE(platform::SaveWholeFile(GetDocParamsPath(1), shippedParameters).Ok());
            else
                (void)platform::RemoveFile(GetDocParamsPath(1));
            ResetDocParams();
            CurrentDocumentType = 1;
            LoadCurrentDocParams();
        }
    }
}

// The help of the price setting (the page the pane of "Dati Azienda", "Parametri Programma", shows for it)
// says what the program does: the choice is for new documents, and a saved invoice reopened to edit it reads
// its prices the way it was written; its lines window says which way, and its total stays.
TEST_F(SavedFiguresTest, ThePriceSettingsHelpSaysWhatASavedInvoiceKeeps) {
    core::SalesPricesIncludeVat = false;
    SaveInvoice(1, {{1, 100, 22}}, {}, false);
    const double saved = CurrentDocumentHeader.REC.TOT_FATTURA;
    const int code = CurrentTotalsSettings().totalsFormatCode;
    std::string help;
    Run("&Utilit\xE0 > Dati Azienda", "TFormSysAzi", [&help] {
        auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
        w->PageControl1->setCurrentWidget(w->TabSheet4_Parm);
        if (!w->CheckBox27->isChecked()) w->CheckBox27->click();  // the help pane shown
        help = platform::FromQt(testing_support::PaneTextOnEntering(w->RadioButton_c1, w->RichEdit1));
        w->RadioButton_c1->click();  // "IVA Compresa"
        w->BitBtn_OK->click();
    });
    ASSERT_TRUE(core::SalesPricesIncludeVat);
    EXPECT_NE(help.find("vale per i documenti di vendita nuovi"), std::string::npos) << help;
    EXPECT_NE(help.find("Un documento gi\xE0 salvato tiene il modo in cui \xE8 stato scritto: riaperto per "
                        "modificarlo"),
              std::string::npos)
        << help;
    EXPECT_EQ(help.find("nel modo scelto ora"), std::string::npos) << help;

    std::string basis, shownTotal;
    ModifyInvoice(1, [&](ModalScript& s) {
        s.Do([&] {
            basis = Text(Lines(), "Label_PrezziIva");
            Child<QCheckBox>(Lines(), "CheckBox_CalTot")->setChecked(true);
            shownTotal = Text(Lines(), "Label7");
            ClickButton("BitBtn1");  // "Annulla"
        });
    });
    EXPECT_EQ(basis, "Prezzi IVA esclusa");
    EXPECT_EQ(shownTotal, Shown(saved, code));
}

// The e-invoice defaults' fund type changed after the save (TC22, the INPS "rivalsa" withheld on, then TC04) of an
// invoice that names none of its own, with a 20 % withholding and a 4 % contribution: the lines window's totals,
// full and quick, state the saved figures and leaving asks nothing; "Crea doc. Xml" and "Salva doc." write the
// fund type and withholding it was saved with, with no question, and the archive keeps its total; the page prints
// it. Today's defaults would give another withholding and total, so the case can fail.
TEST_F(SavedFiguresTest, TheDefaultsFundTypeChangedAfterTheSaveLeavesTheInvoiceAndItsFileAsSaved) {
    invoice_steps::ChargeWithholdingAndFund();
    const auto defaultsFund = [](int fundType) {
        einvoice::EInvoiceFormData defaults;
        einvoice::LoadEInvoiceDefaults(defaults, einvoice::EInvoiceDefaultsFileName());
        defaults.Cb_TpCas4 = fundType;
        ASSERT_TRUE(einvoice::SaveEInvoiceDefaults(defaults, einvoice::EInvoiceDefaultsFileName()));
    };
    constexpr int kTc22 = 21, kTc04 = 3;
    defaultsFund(kTc22);
    SaveInvoice(1, {{1, 1000, 22}},
                [](Rec_TestFatt2v& h) {
                    h.PercRitAcc = 20;
                    h.PercContrb3 = 4;
                    h.IvaContrb3 = 22;
                },
                false);
    const Rec_TestFatt2v saved = CurrentDocumentHeader.REC;
    const int code = CurrentTotalsSettings().totalsFormatCode;
    ASSERT_NEAR(saved.TotaleRitAcc, 208, 0.0005);
    ASSERT_NEAR(saved.TOT_FATTURA, 1060.80, 0.0005);
    defaultsFund(kTc04);
    // Today's defaults would withhold on the fee alone.
    {
        Rec_TestFatt2v today = saved;
        today.TotalsSettingsUsed.reset();
        EXPECT_GT(std::fabs(testing_support::TotalUnder(today, TodaysTotalsSettings()) - saved.TOT_FATTURA), 0.0005);
    }

    std::string full, quick;
    const std::vector<std::string> left = ModifyInvoice(1, [&](ModalScript& s) {
        s.Do([&] {
            auto* calculate = Child<QCheckBox>(Lines(), "CheckBox_CalTot");
            const bool was = calculate->isChecked();
            // Clicked as the user does: the totals follow the box.
            const auto tick = [calculate](bool on) {
                if (calculate->isChecked() != on) calculate->click();
                return platform::FromQt(Child<QLabel>(Lines(), "Label7")->text());
            };
            quick = tick(false);
            full = tick(true);
            tick(was);
            ClickButton("BitBtn1");  // "Annulla"
        });
    });
    EXPECT_EQ(full, Shown(saved.TOT_FATTURA, code));
    EXPECT_EQ(quick, Shown(saved.TOT_FATTURA, code));
    EXPECT_EQ(CountIn(left, "Vuoi salvare"), 0) << Joined(left);

    std::string errors;
    const std::vector<std::string> built = ModifyInvoice(1, [&errors](ModalScript& s) {
        s.Do([] { Child<QPushButton>(Lines(), "Button_FtPa")->click(); })
            .WaitForWindow("TFormDocXml")
            .Do([] { ActiveModalWindowOf<einvoice::TFormDocXml>()->BitBtn1->click(); })
            .Then([] { return ActiveModalWindowOf<einvoice::TFormDocXml>() != nullptr; })
            .Do([&errors] {
                auto* w = ActiveModalWindowOf<einvoice::TFormDocXml>();
                errors = platform::FromQt(w->Memo_Err->toPlainText());
                w->Button_Salva->click();
            });
    });
    EXPECT_EQ(CountIn(built, "creata con successo"), 1) << Joined(built) << errors;
    EXPECT_EQ(CountIn(built, "non corrisponde"), 0) << Joined(built);
    EXPECT_EQ(CountIn(built, "Vuoi salvare"), 0) << Joined(built);
    const std::vector<std::string> files = EInvoiceFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string xml = ReadAll(core::BuildPath(core::EInvoiceFolder, files.front()));
    EXPECT_NE(xml.find("<TipoCassa>TC22</TipoCassa>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<ImportoRitenuta>208.00</ImportoRitenuta>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<ImportoPagamento>1060.80</ImportoPagamento>"), std::string::npos) << xml;
    LoadInvoice(1);
    EXPECT_NEAR(CurrentDocumentHeader.REC.TOT_FATTURA, saved.TOT_FATTURA, 0.0005);
    EXPECT_NEAR(CurrentDocumentHeader.REC.TotaleRitAcc, saved.TotaleRitAcc, 0.0005);

    std::vector<std::string> printed;
    const std::string page = PrintDocumentToPdf(1, &printed);
    EXPECT_NE(page.find(Shown(saved.TOT_FATTURA, code)), std::string::npos) << page;
    EXPECT_EQ(CountIn(printed, "riporta dati che ora sono diversi"), 0) << Joined(printed);
}

// The lines window's quick totals ("Calcola totali" unticked) round each line's amount and each rate's VAT as the
// saved totals do: an invoice of 1,5 x 2,47 at 22 % saved at 4,53 shows 4,53 either way.
TEST_F(SavedFiguresTest, TheQuickTotalsStateTheSavedTotal) {
    SaveInvoice(1, {{1.5, 2.47, 22}}, {}, false);
    const Rec_TestFatt2v saved = CurrentDocumentHeader.REC;
    const int code = CurrentTotalsSettings().totalsFormatCode;
    ASSERT_EQ(Shown(saved.TOT_FATTURA, code), "4,53");
    std::string full, quick;
    ModifyInvoice(1, [&](ModalScript& s) {
        s.Do([&] {
            auto* calculate = Child<QCheckBox>(Lines(), "CheckBox_CalTot");
            const bool was = calculate->isChecked();
            // Clicked as the user does: the totals follow the box.
            const auto tick = [calculate](bool on) {
                if (calculate->isChecked() != on) calculate->click();
                return platform::FromQt(Child<QLabel>(Lines(), "Label7")->text());
            };
            quick = tick(false);
            full = tick(true);
            tick(was);
            ClickButton("BitBtn1");  // "Annulla"
        });
    });
    EXPECT_EQ(quick, "4,53");
    EXPECT_EQ(full, "4,53");
}
