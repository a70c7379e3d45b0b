// A business's first day on a brand-new installation, through the program's menus and its real windows:
// the company's data typed into "Dati Azienda", a client into "Clienti > Nuovo", a three-line invoice with
// an exempt line whose VAT code is picked from the VAT table, its FatturaPA file and its PDF. Around that
// road, what a new installation must hold and say: the VAT, due-date and payment tables, the kind of
// recipient decided from the client's codes, the seller named on every document, and amounts written
// "10.000,00".
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <set>

#include "admin/ui/tform_sysazi.h"
#include "archives/ui/tform_inser.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/installation.h"
#include "core/number_text.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/two_column_table.h"
#include "core/ui/table_window.h"
#include "core/ui/window_kit.h"
#include "documents/document_totals.h"
#include "documents/due_date_codes.h"
#include "documents/line_helpers.h"
#include "documents/ui/tform_mfat1.h"
#include "documents/ui/tform_mfat3.h"
#include "einvoice/exchange_checks.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/fill_from_document.h"
#include "einvoice/form_state.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/ui/tform_docxml.h"
#include "einvoice/ui/tform_vsxml3.h"
#include "einvoice/xml_schema.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "printing/pdf_tools.h"
#include "printing/renderer.h"
#include "printing/ui/tform_fattst.h"
#include "first_day_fixture.h"
#include "invoice_steps.h"
#include "printing/render_state.h"
#include "program_fixture.h"
#include "support/thread_gate.h"
#include "support/window_controls.h"

using namespace documents;
using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;
using testing_support::Child;
using testing_support::TypeAndConfirm;

using first_day::FirstDayTest;

namespace {

constexpr const char* kIban = "IT60X0542811101000000123456";

std::vector<std::string> Pieces(const std::string& text, char separator) {
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c == separator) pieces.emplace_back();
        else pieces.back() += c;
    }
    return pieces;
}

}  // namespace

// ---- The whole road

TEST_F(FirstDayTest, CompanyClientAndAThreeLineInvoiceGiveAPdfAndAnAcceptedEInvoice) {
    // "Utilit\xE0 > Dati Azienda": the seller, on the "Fattura PA" page only; the letterhead is left empty.
    {
        // (A finished script still answers messages while it lives: this one ends with its window.)
        testing_support::ModalScript business;
        business.WaitForWindow("TFormSysAzi").Do([] {
            auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
            TypeSeller(*w);
            w->BitBtn_OK->click();
        });
        business.Start();
        window->FindMenuAction("&Utilit\xE0 > Dati Azienda")->trigger();
        ASSERT_TRUE(business.Finished());
    }
    EXPECT_EQ(core::SellerName, "Ferramenta Bianchi S.r.l.");

    // The client: a company with its 7-character recipient code, "Privato o Ente" left blank, paying by
    // bank transfer at 30 and 60 days end of month.
    TypeNewClient({{1, "Bianchi Costruzioni S.p.A."},
                   {3, "Via Emilia 40"},
                   {6, "40121"},  // the CAP first: Bologna has many, the one typed is kept
                   {4, "Bologna"},
                   {5, "BO"},
                   {9, "00743110157"},
                   {10, "00743110157"},
                   {19, "102"},
                   {40, "MP05 bonifico"},
                   {53, "ABC1234"}});
    ASSERT_NE(archives::ClientsArchive->PE, nullptr);

    std::string headerText, groupTitle, errorPage, xmlName, vatPicked, amountShown;
    bool privateChosen = false;
    ToLines(script, &headerText);
    script
        .Do([&] {
            TypeLine(1, "Cancello scorrevole", "2", "5000", "22");
            amountShown = core::GridCell(Child<QTableWidget>(Lines(), "JvSg"), 1, LinePos(LcAmount));
            TypeLine(2, "Posa in opera", "1", "800", "10");
            TypeLine(3, "Spese anticipate in nome del cliente", "1", "150", nullptr);
            DoubleClickCell(Child<QTableWidget>(Lines(), "JvSg"), 3, LinePos(LcVat));  // the choice from the VAT table
        })
        .WaitForWindow("TFormTabell")
        .Do([] { PickTableRow("-1"); })
        .Then([] { return Lines() != nullptr; })
        .Do([&] {
            vatPicked = core::GridCell(Child<QTableWidget>(Lines(), "JvSg"), 3, LinePos(LcVat));
            Child<QPushButton>(Lines(), "Button_FtPa")->click();
        })
        .WaitForWindow("TFormDocXml")
        .Do([&] {
            auto* w = ActiveModalWindowOf<einvoice::TFormDocXml>();
            privateChosen = w->RadioButton_Prv6->isChecked();
            groupTitle = platform::FromQt(w->GroupBox4_Cess->title());
            w->BitBtn1->click();  // "Crea doc. Xml"
            errorPage = platform::FromQt(w->Memo_Err->toPlainText());
        })
        .Then([&] { return script.SawMessage("FatturaPA in formato XML creata con successo."); })
        // What is left is said, and no viewer comes over the window: back to it at once.
        .Then([] { return ActiveModalWindowOf<einvoice::TFormDocXml>() != nullptr; })
        .Do([&] {
            auto* w = ActiveModalWindowOf<einvoice::TFormDocXml>();
            xmlName = platform::FromQt(w->Label_Xml->text());
            errorPage = platform::FromQt(w->Memo_Err->toPlainText());
            w->Button_Salva->click();  // "Salva doc."
        });
    RunMenuCommand("&Fatture > Nuova");
    std::string seen;
    for (const std::string& m : script.Messages()) seen += m + "\n";
    ASSERT_TRUE(script.Finished()) << seen << errorPage;

    // "Salva doc." closed the whole invoice, saying what it kept.
    EXPECT_TRUE(script.SawMessage("Documento salvato: Fattura N. 01 del " +
                                  core::FormatDateDMY(core::TodayDay, core::TodayMonth, core::TodayYear) +
                                  " di Bianchi Costruzioni S.p.A., con i dati della fattura elettronica."))
        << seen;
    EXPECT_EQ(headerText, "Documento per Privati (aziende e persone fisiche)");
    EXPECT_TRUE(privateChosen);
    EXPECT_NE(groupTitle.find("Privato (FPR12)"), std::string::npos) << groupTitle;
    EXPECT_EQ(vatPicked, "-1");
    EXPECT_EQ(amountShown, "10.000,00");
    EXPECT_NE(errorPage.find("Nessun errore riscontrato"), std::string::npos) << errorPage;
    EXPECT_FALSE(script.SawMessage("non presente nella Tabella IVA"));

    // The FatturaPA file: private format, the exempt line with its nature and law, accepted.
    ASSERT_FALSE(xmlName.empty());
    const std::string xml = ReadAll(core::BuildPath(core::EInvoiceFolder, xmlName));
    ASSERT_FALSE(xml.empty()) << xmlName;
    EXPECT_EQ(Refusals(xml), "");
    for (const char* expected :
         {"<FormatoTrasmissione>FPR12</FormatoTrasmissione>", "<CodiceDestinatario>ABC1234</CodiceDestinatario>",
          "<Denominazione>Ferramenta Bianchi S.r.l.</Denominazione>",
          "<Denominazione>Bianchi Costruzioni S.p.A.</Denominazione>", "<Natura>N1</Natura>",
          "<RiferimentoNormativo>Escluse ex art. 15 DPR 633/72</RiferimentoNormativo>",
          "<ModalitaPagamento>MP05</ModalitaPagamento>",
          "<IstitutoFinanziario>Banca del Piemonte</IstitutoFinanziario>", "<IBAN>IT60X0542811101000000123456</IBAN>"})
        EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;

    // Its PDF: the seller from the e-invoice data (the letterhead is empty), the buyer, the payment, the
    // exempt nature in the VAT column and summary, the due dates.
    std::vector<std::string> shown;
    const std::string page = PrintInvoiceToPdf(&shown);
    ASSERT_FALSE(page.empty());
    for (const char* expected :
         {"Ferramenta Bianchi S.r.l.", "Via Garibaldi, 7", "10122 Torino (TO)", "P.IVA 07643520567",
          "Bianchi Costruzioni S.p.A.", "Pagamento: Bonifico", "IBAN: IT60X0542811101000000123456",
          "N1 Escluse ex art. 15 DPR 633/72", "Scadenze:", "10.000,00"})
        EXPECT_NE(page.find(expected), std::string::npos) << expected << "\n" << page;
    EXPECT_EQ(Joined(shown).find(kBlankLetterhead), std::string::npos) << Joined(shown);
}

// ---- One spelling per file

// A day's work on a new installation, through the menus: the company's data, a client, an invoice with its
// e-invoice and its PDF, a backup, a second company switched to and back; then the data read again as a
// start reads them, and the invoice's life-cycle record. Every file the program made is asked for under
// the spelling it was written with (the platform layer hears every name answered under another), and no
// folder holds two names that differ only in case.
TEST_F(FirstDayTest, EveryFileOfADaysWorkIsReadUnderTheSpellingItWasWrittenWith) {
    std::vector<std::string> heard;
    platform::SetSpellingObserver(
        [&heard](const std::string& asked, const std::string& found) { heard.push_back(asked + " -> " + found); });
    {
        testing_support::ModalScript business;
        business.WaitForWindow("TFormSysAzi").Do([] {
            auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
            w->Edit15->setText("Ferramenta Bianchi S.r.l.");
            TypeSeller(*w);
            w->BitBtn_OK->click();
        });
        business.Start();
        window->FindMenuAction("&Utilit\xE0 > Dati Azienda")->trigger();
        ASSERT_TRUE(business.Finished());
    }
    TypeNewClient({{1, "Bianchi Costruzioni S.p.A."},
                   {3, "Via Emilia 40"},
                   {6, "40121"},
                   {4, "Bologna"},
                   {5, "BO"},
                   {9, "00743110157"},
                   {10, "00743110157"},
                   {40, "MP05 bonifico"},
                   {53, "ABC1234"}});
    ToLines(script);
    script.Do([] {
        TypeLine(1, "Cancello scorrevole", "2", "5000", "22");
        Child<QPushButton>(Lines(), "Button_FtPa")->click();
    });
    CreateAndSaveEInvoice(script);
    RunMenuCommand("&Fatture > Nuova");
    ASSERT_TRUE(script.Finished()) << Joined(script.Messages());
    ASSERT_EQ(EInvoiceFiles().size(), 1u);
    ASSERT_FALSE(PrintInvoiceToPdf().empty());
    {
        testing_support::ModalScript backup;
        backup.WaitForWindow("TFormSavPer").Do([] { ClickButton("BitBtnSalva"); });
        backup.Start();
        window->FindMenuAction("&Utilit\xE0 > &Salvataggio Dati")->trigger();
        ASSERT_TRUE(backup.Finished());
    }
    EXPECT_TRUE(platform::FileExists(ProgramBase() + "Scambio/0-Data.txt"));  // the set was committed
    CreateCompanyFromMenu("Seconda Srl");
    SelectCompanyFromMenu("Seconda Srl");
    SelectCompanyFromMenu("Ferramenta Bianchi S.r.l.");

    // Everything read again, as the next start reads it; the invoice's life-cycle record found.
    app::CloseProgramData();
    app::InitProgramFolders();
    LoadInvoice(1);
    EXPECT_EQ(Pieces(einvoice::GetEInvoiceLifecycleStatus(), '|').front(), "1");

    std::string all;
    for (const std::string& h : heard) all += h + "\n";
    EXPECT_TRUE(heard.empty()) << all;
    platform::SetSpellingObserver(nullptr);

    // Every folder under the base folder, the backup's included.
    std::vector<std::string> twins;
    QDirIterator folders(platform::ToQtPath(ProgramBase()), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    std::vector<QString> paths{platform::ToQtPath(ProgramBase())};
    while (folders.hasNext()) paths.push_back(folders.next());
    for (const QString& folder : paths) {
        std::set<QString> folded;
        for (const QString& n : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            if (!folded.insert(n.toLower()).second) twins.push_back(platform::FromQtPath(folder + "/" + n));
    }
    EXPECT_EQ(twins, std::vector<std::string>{});
}

// ---- What a new installation holds

TEST_F(FirstDayTest, TheVatTableHoldsTodaysRatesAndEveryNatureWithItsLaw) {
    // "Tabelle > IVA" as the user opens it.
    std::vector<std::pair<std::string, std::string>> rows;
    script.WaitForWindow("TFormTabell").Do([&] {
        auto* t = ActiveModalWindowOf<core::TFormTabell>();
        for (int r = 1; r < t->StringGrid1_Vis->rowCount(); ++r)
            if (!core::GridCell(t->StringGrid1_Vis, r, 0).empty())
                rows.emplace_back(core::GridCell(t->StringGrid1_Vis, r, 0), core::GridCell(t->StringGrid1_Vis, r, 1));
        t->BitBtn2->click();
    });
    RunMenuCommand("&Tabelle > IVA");
    ASSERT_TRUE(script.Finished());

    std::set<std::string> rates, natures;
    for (const auto& [value, comment] : rows) {
        SCOPED_TRACE(value + " " + comment);
        const double code = core::TextToFloatDef(value, 14);
        std::string label, description, nature, reference;
        GetVatTableEntry(code, label, description);
        einvoice::SplitNatureDescription(core::TrimBlanks(description), nature, reference);
        if (core::GetVatRateOfCode(code) > 0) {
            rates.insert(value);
            EXPECT_EQ(nature, "");  // a rate has no nature
            continue;
        }
        // An exempt code prints its nature (the label) and gives the e-invoice the nature and its law; so
        // does the not-subject code 100, under which a charged stamp duty is stated.
        EXPECT_TRUE(code < 0 || code == 100);
        EXPECT_EQ(label, nature);
        EXPECT_FALSE(reference.empty());
        EXPECT_LE(reference.size(), 100u);  // the schema's limit of RiferimentoNormativo
        natures.insert(nature);
    }
    EXPECT_EQ(rates, (std::set<std::string>{"22", "10", "5", "4"}));
    EXPECT_EQ(natures, (std::set<std::string>{"N1", "N2.1", "N2.2", "N3.1", "N3.2", "N3.3", "N3.4", "N3.5", "N3.6",
                                              "N4", "N5", "N6.1", "N6.2", "N6.3", "N6.4", "N6.5", "N6.6", "N6.7",
                                              "N6.8", "N6.9", "N7"}));
    // A charged stamp duty is stated under a not-subject code the table gives the nature N1.
    const double stampDuty = StampDutyVatCode();
    std::string label, description, nature, reference;
    GetVatTableEntry(stampDuty, label, description);
    einvoice::SplitNatureDescription(core::TrimBlanks(description), nature, reference);
    EXPECT_EQ(stampDuty, 100);
    EXPECT_EQ(nature, "N1");
}

TEST_F(FirstDayTest, ALineCodeMissingFromTheVatTableIsWarnedWhenTheInvoiceIsSaved) {
    AddClient({{1, "Rossi Mario Srl"}, {9, "00743110157"}, {10, "00743110157"}});
    std::string vatPicked;
    ToLines(script);
    script
        .Do([] {
            TypeLine(1, "Riga a un'aliquota che non esiste", "1", "100", "21");
            TypeLine(2, "Prestazione esente", "1", "50", nullptr);
            DoubleClickCell(Child<QTableWidget>(Lines(), "JvSg"), 2, LinePos(LcVat));
        })
        .WaitForWindow("TFormTabell")
        .Do([] { PickTableRow("-4"); })
        .Then([] { return Lines() != nullptr; })
        .Do([&] {
            vatPicked = core::GridCell(Child<QTableWidget>(Lines(), "JvSg"), 2, LinePos(LcVat));
            Child<QPushButton>(Lines(), "BitBtn3")->click();  // "Salva"
        });
    RunMenuCommand("&Fatture > Nuova");
    ASSERT_TRUE(script.Finished());
    EXPECT_EQ(vatPicked, "-4");
    EXPECT_EQ(script.CountMessages("Valore IVA [21] non presente nella Tabella IVA."), 1);
    EXPECT_EQ(script.CountMessages("Valore IVA [-4]"), 0);
}

TEST_F(FirstDayTest, DueDateCodesAndPaymentMethodsMeanWhatTheirNamesSay) {
    // Due dates from 15/01/2025: "30/60 gg f.m." falls at the end of the months 30 and 60 days later.
    std::vector<core::TableRow> dueDates;
    ASSERT_TRUE(core::ReadTableFile(core::TableFilePath("C_CodiceScadenze"), dueDates));
    std::set<std::string> names;
    for (const auto& [value, name] : dueDates) {
        SCOPED_TRACE(value + " " + name);
        names.insert(name);
        int32_t count = 0;
        std::string amount, dates;
        const int32_t code = core::TextToIntDef(value);
        ExpandDueDateCode(15, 1, 2025, code, 0, count, amount, false, dates, 12);
        std::vector<std::string> expected;
        if (name == "Nessuna scadenza") {
        } else if (name.rfind("Rimessa diretta", 0) == 0) {
            expected.push_back(name == "Rimessa diretta" ? "15/01/2025" : "31/01/2025");
        } else {
            const bool endOfMonth = name.find("f.m.") != std::string::npos;
            ASSERT_TRUE(endOfMonth || name.find("d.f.") != std::string::npos);
            std::string days = name.substr(0, name.find(' '));
            for (std::string& d : Pieces(days, '/')) {
                int32_t day = 15, month = 1, year = 2025;
                AddDueDatePeriods(day, month, year, core::TextToIntDef(d) / 15);
                year = core::ExpandTwoDigitYear(year);
                if (endOfMonth) day = core::GetDaysInMonth(month, year);
                expected.push_back(core::FormatDateDMY(day, month, year));
            }
        }
        EXPECT_EQ(Pieces(dates, ' '), expected.empty() ? std::vector<std::string>{""} : expected);
        EXPECT_EQ(count, int32_t(expected.size()));
    }
    for (const char* usual : {"Rimessa diretta", "30 gg d.f.", "60 gg d.f.", "30/60 gg d.f.", "30 gg f.m.",
                              "30/60 gg f.m.", "30/60/90 gg f.m."})
        EXPECT_TRUE(names.count(usual)) << usual;

    // The payment methods: each names a method of the e-invoice by its code.
    std::vector<core::TableRow> methods;
    ASSERT_TRUE(core::ReadTableFile(core::TableFilePath("C_TipoIncasso"), methods));
    std::set<std::string> codes;
    for (const auto& [value, comment] : methods) {
        const std::string code = value.substr(0, 4);
        const bool known = std::any_of(einvoice::PaymentMethodItems.begin(), einvoice::PaymentMethodItems.end(),
                                       [&](const std::string& item) { return item.rfind(code, 0) == 0; });
        EXPECT_TRUE(known) << value;
        codes.insert(code);
    }
    for (const char* usual : {"MP01", "MP02", "MP05", "MP08", "MP12"}) EXPECT_TRUE(codes.count(usual)) << usual;
    // The template of a new company's data holds the same tables.
    for (const char* table : {"A_Iva.tab", "C_CodiceScadenze.tab", "C_TipoIncasso.tab"})
        EXPECT_EQ(ReadAll(core::BuildDataFolderPath(std::string("Archivi2/") + table)),
                  ReadAll(core::BuildPath(core::ArchivesFolder, table)))
            << table;
}

// A data folder that exists is the business's own: a new version of the program adds no table to it.
TEST(FirstDayInstallation, AnExistingDataFolderIsNotGivenTheTables) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(base + "Dati/Archivi")));
    core::PrepareBaseFolder(base, testing_support::SourceDir() + "/share");
    EXPECT_TRUE(QDir(QString::fromStdString(base + "Dati/Archivi")).entryList(QDir::Files).isEmpty());
    const std::string fresh = base + "nuova/";
    core::PrepareBaseFolder(fresh, testing_support::SourceDir() + "/share");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(fresh + "Dati/Archivi/A_Iva.tab")));
}

// ---- The kind of recipient

TEST_F(FirstDayTest, ABlankPrivatoOEnteIsDecidedFromTheRecipientsCodes) {
    struct Case {
        const char* kind;  // "Privato o Ente (P/E)"
        const char* code;  // "Codice Uff. PA/B2B"
        const char* pec;
        bool publicAdministration;
    };
    const Case cases[] = {
        {"", "ABC1234", "", false},       // a company's recipient code
        {"", "UFXY12", "", true},         // an office of the public administration
        {"", "", "rossi@pec.it", false},  // reached by PEC
        {"", "0000000", "rossi@pec.it", false},
        {"", "", "", false},              // a consumer: nothing to say, never an office
        {"E", "ABC1234", "", true},       // an explicit choice stands
        {"P", "UFXY12", "", false},
        {"Ente", "", "", true},
    };
    CurrentDocumentType = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + "|" + c.code + "|" + c.pec);
        CurrentRecipientCode = AddClient({{1, "Cliente"}, {57, c.kind}, {53, c.code}, {58, c.pec}});
        CurrentDocumentHeader.REC.sFattutaPa.clear();
        einvoice::EInvoiceFormData form;
        einvoice::FillRecipientFromArchive(form);
        EXPECT_EQ(form.RadioButton_UPA6, c.publicAdministration);
        EXPECT_EQ(form.RadioButton_Prv6, !c.publicAdministration);
        EXPECT_EQ(einvoice::CurrentDocumentIsForPublicAdministration(), c.publicAdministration);
        // The choice the e-invoice window kept with the document is the one that counts.
        form.RadioButton_UPA6 = !c.publicAdministration;
        CurrentDocumentHeader.REC.sFattutaPa = einvoice::BuildEInvoiceFormState(form);
        EXPECT_EQ(einvoice::CurrentDocumentIsForPublicAdministration(), !c.publicAdministration);
    }
}

TEST_F(FirstDayTest, AnOfficeCodeMakesTheInvoiceOneForThePublicAdministrationInBothWindows) {
    core::TransmitterCountry = core::SellerVatCountry = "IT";
    core::TransmitterTaxId = core::SellerVatNumber = "07643520567";
    core::SellerName = "Ferramenta Bianchi S.r.l.";
    AddClient({{1, "Comune di Pinerolo"}, {9, "01750860015"}, {10, "01750860015"}, {53, "UFXY12"}});
    std::string headerText, groupTitle;
    bool publicChosen = false;
    ToLines(script, &headerText);
    script
        .Do([] {
            TypeLine(1, "Manutenzione", "1", "100", "22");
            Child<QPushButton>(Lines(), "Button_FtPa")->click();
        })
        .WaitForWindow("TFormDocXml")
        .Do([&] {
            auto* w = ActiveModalWindowOf<einvoice::TFormDocXml>();
            publicChosen = w->RadioButton_UPA6->isChecked();
            groupTitle = platform::FromQt(w->GroupBox4_Cess->title());
            w->Button_Dett->click();  // back to the lines
        })
        .Then([] { return Lines() != nullptr; })
        .Do([] { Child<QPushButton>(Lines(), "BitBtn3")->click(); });
    RunMenuCommand("&Fatture > Nuova");
    ASSERT_TRUE(script.Finished());
    EXPECT_EQ(headerText, "Documento per la Pubblica Amministrazione");
    EXPECT_TRUE(publicChosen);
    EXPECT_NE(groupTitle.find("Pubblica Amministrazione (FPA12)"), std::string::npos) << groupTitle;
}

// A wrong VAT number or fiscal code typed in the invoice header is told with what is wrong with it.
TEST_F(FirstDayTest, AWrongCodeInTheHeaderIsToldWithItsReason) {
    AddClient({{1, "Rossi Mario"}});
    script.WaitForWindow("TFormNumFat")
        .Do([] { ClickButton("BitBtn1"); })
        .WaitForWindow("FormRicer")
        .Do([] { ClickButton("BitBtn3"); })
        .WaitForWindow("TFormMfat1")
        .Do([] {
            auto* header = ActiveModalWindowOf<TFormMfat1>();
            ASSERT_NE(header, nullptr);
            header->CheckBox_Mod->click();  // "Modifica dati Cliente"
            for (auto [edit, typed] : {std::pair{header->Edit_Piva, "12345670018"},
                                       std::pair{header->Edit_CF, "RSSMRA80A01H501X"}}) {
                edit->setFocus();
                edit->setText(typed);
                emit edit->editingFinished();
            }
            header->BitBtn3->click();
        })
        .WaitForWindow("TFormMfat3")
        .Do([] { Child<QPushButton>(Lines(), "BitBtn3")->click(); });
    RunMenuCommand("&Fatture > Nuova");
    ASSERT_TRUE(script.Finished());
    EXPECT_TRUE(script.SawMessage(
        "Partita IVA errata: l'ultima cifra (di controllo) della Partita IVA non \xE8 corretta"));
    EXPECT_TRUE(script.SawMessage(
        "Codice Fiscale errato: l'ultimo carattere (di controllo) del Codice Fiscale dovrebbe essere U"));
}

// ---- The seller

// It opens on the page the welcome names, and the first keys typed go into its first field to fill.
TEST_F(FirstDayTest, TheFirstStartOpensTheBusinessDataWhileTheSellerIsMissing) {
    ASSERT_EQ(core::RunMode, 2);
    bool opened = false;
    QString typed;
    testing_support::ModalScript start;
    start
        .Then([&] {
            return start.SawMessage(
                "Prima di iniziare inserire i dati dell'azienda: nella pagina "
                "\"Fattura PA\"");
        })
        .WaitForWindow("TFormSysAzi")
        .Do([&] {
            opened = true;
            auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
            EXPECT_EQ(w->PageControl1->currentWidget(), w->TabSheet2_FtPA);
            // The keyboard, as a user's: the keys reach whatever field of the window has the focus.
            testing_support::TypeText(w->focusWidget() ? w->focusWidget() : w, "07643520567");
            typed = w->Ed_Piva1->text();
            w->Ed_Piva1->clear();
            TypeSeller(*w);
            w->BitBtn_OK->click();
        });
    start.Start();
    window->show();
    ASSERT_TRUE(testing_support::ProcessEventsUntil([&] { return start.Finished(); }));
    EXPECT_TRUE(opened);
    EXPECT_EQ(typed, "07643520567");
    EXPECT_FALSE(core::SellerDataMissing());
    EXPECT_EQ(core::LetterheadLines()[1], "Ferramenta Bianchi S.r.l.");
    EXPECT_EQ(core::LetterheadLines()[4], "P.IVA 07643520567");
}

// Shows the main window and notes every window its first activation opened (each closed at once).
class FirstActivationTest : public FirstDayTest {
protected:
    bool ActivationOpenedAWindow() {
        bool opened = false;
        testing_support::ModalScript start;
        start.Then([] { return !app::MainFirstActivation; }).Do([&] {
            if (QWidget* w = ActiveModalWindow()) {
                opened = true;
                w->close();
            }
        });
        start.Start();
        window->show();
        EXPECT_TRUE(testing_support::ProcessEventsUntil([&] { return start.Finished(); }));
        return opened || !start.Messages().empty();
    }
};

TEST_F(FirstActivationTest, AFirstStartWithTheSellerKnownOpensNothing) {
    core::SellerName = "Ferramenta Bianchi S.r.l.";
    core::SellerVatNumber = "07643520567";
    EXPECT_FALSE(ActivationOpenedAWindow());
}

TEST_F(FirstActivationTest, ALaterStartWithoutTheSellerOpensNothing) {
    core::RunMode = 1;  // installed: the user has had the window once and chose to leave it
    EXPECT_FALSE(ActivationOpenedAWindow());
}

TEST_F(FirstDayTest, APrintWithoutASellerWarnsAndTheLetterheadTakesTheSellersData) {
    AddClient({{1, "Rossi Mario Srl"}, {9, "00743110157"}});
    SaveInvoice(archives::ClientsArchive->PE->CodiceInt, {22});
    // Nothing typed: the PDF is written, after the warning that says where the data go.
    std::vector<std::string> shown;
    std::string page = PrintInvoiceToPdf(&shown);
    EXPECT_FALSE(page.empty());
    const std::string warned = Joined(shown);
    EXPECT_NE(warned.find(kBlankLetterhead), std::string::npos) << warned;
    EXPECT_NE(warned.find("Utilit\xE0 > Dati Azienda: nella pagina \"Fattura PA\""), std::string::npos) << warned;

    // The seller typed for the e-invoice heads the page while the letterhead lines are empty.
    core::SellerName = "Ferramenta Bianchi S.r.l.";
    core::SellerVatNumber = core::SellerFiscalCode = "07643520567";
    core::SellerAddress = "Via Garibaldi";
    core::SellerStreetNumber = "7";
    core::SellerPostcode = "10122";
    core::SellerTown = "Torino";
    core::SellerProvince = "TO";
    page = PrintInvoiceToPdf(&shown);
    for (const char* expected :
         {"Ferramenta Bianchi S.r.l.", "Via Garibaldi, 7", "10122 Torino (TO)", "P.IVA 07643520567"})
        EXPECT_NE(page.find(expected), std::string::npos) << expected << "\n" << page;
    EXPECT_EQ(Joined(shown).find(kBlankLetterhead), std::string::npos) << Joined(shown);

    // A letterhead typed by the user is printed as it stands.
    core::CompanyHeaderLines[1] = "FERRAMENTA BIANCHI";
    core::CompanyHeaderLines[2] = "Utensili e minuteria";
    page = PrintInvoiceToPdf();
    EXPECT_NE(page.find("FERRAMENTA BIANCHI"), std::string::npos) << page;
    EXPECT_NE(page.find("Utensili e minuteria"), std::string::npos) << page;
    EXPECT_EQ(page.find("P.IVA 07643520567"), std::string::npos) << page;
}

TEST_F(FirstDayTest, AnEInvoiceWithoutASellerIsRefusedAndSaysWhereToTypeIt) {
    AddClient({{1, "Rossi Mario Srl"}, {9, "00743110157"}, {53, "ABC1234"}});
    ToLines(script);
    script
        .Do([] {
            TypeLine(1, "Riga", "1", "100", "22");
            Child<QPushButton>(Lines(), "Button_FtPa")->click();
        })
        .WaitForWindow("TFormDocXml")
        .Do([] { ActiveModalWindowOf<einvoice::TFormDocXml>()->BitBtn1->click(); })
        .Then([&] { return script.SawMessage("Fattura elettronica non creata"); })
        .Do([] { ActiveModalWindowOf<einvoice::TFormDocXml>()->Button_Dett->click(); })
        .Then([] { return Lines() != nullptr; })
        .Do([] { Child<QPushButton>(Lines(), "BitBtn3")->click(); });
    RunMenuCommand("&Fatture > Nuova");
    ASSERT_TRUE(script.Finished());
    EXPECT_TRUE(script.SawMessage("Inserire la denominazione (o nome e cognome) e la partita IVA in Utilit\xE0 > "
                                  "Dati Azienda, pagina \"Fattura PA\"."));
    EXPECT_FALSE(script.SawMessage("creata con successo"));
    EXPECT_TRUE(EInvoiceFiles().empty());
}

// ---- What the printed invoice says

TEST_F(FirstDayTest, EveryDefaultModelPrintsThePaymentTheIbanTheDueDatesAndTheNatureOfExemptLines) {
    core::SellerName = "Ferramenta Bianchi S.r.l.";
    core::SellerVatNumber = "07643520567";
    const int client = AddClient({{1, "Rossi Mario Srl"}, {9, "00743110157"}, {40, "MP12 RIBA"}});
    SaveInvoice(client, {22, -22});
    LoadInvoice(1);
    RecalculateDocumentTotals();
    CurrentRecipientCode = client;
    CurrentDocumentHeader.REC.sScadDoc = "2|28/02/2025|100,00|31/03/2025|100,00|";
    struct Case {
        const char* model;
        bool withVat;
    };
    for (const Case& c : {Case{"Fattura Def", true}, Case{"Preventivo Def", true}, Case{"Ordine Def", true},
                          Case{"DdT Def", false}}) {
        SCOPED_TRACE(c.model);
        // Without e-invoice data: the client's method, no account.
        CurrentDocumentHeader.REC.sFattutaPa.clear();
        const std::string pdf = Base() + c.model + ".pdf";
        printing::PdfOutputFileName = pdf;
        ASSERT_TRUE(printing::PrintDocumentWithModel(c.model, false, true, true));
        std::string page = testing_support::PdfText(pdf, 0, true);
        EXPECT_NE(page.find("Pagamento: RIBA"), std::string::npos) << page;
        EXPECT_EQ(page.find("IBAN"), std::string::npos) << page;
        EXPECT_NE(page.find("Scadenze: 28/02/2025 - 100,00; 31/03/2025 - 100,00;"), std::string::npos) << page;
        if (c.withVat) {
            // The exempt line's VAT column and its summary row name the nature; below, its law.
            const std::vector<std::string> lines = Pieces(page, '\n');
            EXPECT_GE(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.find("N2.2") != std::string::npos; }),
                      3)
                << page;
            EXPECT_NE(page.find("N2.2 Non soggette - altri casi (es. regime forfettario art. 1 c. 54-89 L. 190/2014)"),
                      std::string::npos)
                << page;
        }
        // The e-invoice's payment rows: their method and the account to pay into.
        einvoice::EInvoiceFormData form;
        form.CheckBox_24 = true;
        form.StringGrid_242.SetCell(1, 1, "MP05");
        form.StringGrid_242.SetCell(5, 1, "200,00");
        form.StringGrid_242.SetCell(7, 1, kIban);
        CurrentDocumentHeader.REC.sFattutaPa = einvoice::BuildEInvoiceFormState(form);
        ASSERT_TRUE(printing::PrintDocumentWithModel(c.model, false, true, true));
        page = testing_support::PdfText(pdf, 0, true);
        EXPECT_NE(page.find("Pagamento: Bonifico"), std::string::npos) << page;
        EXPECT_NE(page.find(std::string("IBAN: ") + kIban), std::string::npos) << page;
    }
}

// ---- The number format

class FirstDaySettingsTest : public testing_support::BaseFolderTest {
protected:
    void TearDown() override {
        archives::ResetArchiveGlobals();
        BaseFolderTest::TearDown();
    }
};

TEST_F(FirstDaySettingsTest, ANewInstallationWritesAmountsWithDotsAndAnOldSettingsFileKeepsItsChoice) {
    const std::string share = testing_support::SourceDir() + "/share";
    for (const char* kept : {"", "1", "2"}) {
        SCOPED_TRACE(std::string("settings file with line 1 \"") + kept + "\"");
        const std::string base = Base() + "base" + kept + "/";
        core::PrepareBaseFolder(base, share);
        // A settings file of an earlier installation, as it was saved then.
        if (*kept) {
            ASSERT_TRUE(platform::WriteTextLines(base + "Dati/Sys/tbSys.dat", {kept, "1", "22"}));
        }
        app::SetInstallation(share, base);
        app::InitProgramFolders();
        ASSERT_FALSE(app::QuitRequested);
        EXPECT_EQ(core::ThousandsSeparatorMode, *kept ? core::TextToIntDef(kept) : 0);
        ASSERT_TRUE(core::SaveSystemSettings());
        std::vector<std::string> lines;
        ASSERT_TRUE(platform::ReadTextLines(base + "Dati/Sys/tbSys.dat", lines));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], kept);  // "." is written as an empty line
        if (!*kept) {
            EXPECT_EQ(core::FormatNumber(12, false, 10000), "10.000,00");
        }
        archives::ResetArchiveGlobals();
    }
}
