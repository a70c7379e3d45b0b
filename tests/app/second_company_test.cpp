// A second company is its own from "Nuova Azienda" on, walked through the windows of a brand-new installation:
// it starts with its name alone, its first e-invoice and page name the seller, bank and IBAN typed for it, a
// seller and bank changed afterwards reach the next build and page of the same invoice, and the first
// company's files and pages keep naming the first company. A company an earlier version made as a copy of
// another is asked about before its e-invoice or its page goes out under the other company's seller.
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <map>
#include <set>

#include "admin/ui/tform_sysazi.h"
#include "core/companies.h"
#include "core/company_data.h"
#include "einvoice/ui/tform_docxml.h"
#include "first_day_fixture.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"

using first_day::FirstDayTest;
using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;
using testing_support::Child;
using testing_support::ModalScript;
using namespace documents;

namespace {

constexpr const char* kFirstIban = "IT60X0542811101000000123456";  // typed by TypeSeller
constexpr const char* kSecondIban = "IT66A0306909606100000012345";
constexpr const char* kThirdIban = "IT40B0200801633000101234567";

// The second company's seller as typed on the "Fattura PA" page: it is in Milan.
struct Seller {
    const char* vat;
    const char* name;
    const char* bank;
    const char* iban;
};

class SecondCompanyTest : public FirstDayTest {
protected:
    static void TypeOwnSeller(admin::TFormSysAzi& w, const Seller& s) {
        if (w.PageControl1->currentWidget() != w.TabSheet2_FtPA) w.PageControl1->setCurrentWidget(w.TabSheet2_FtPA);
        TypeSellerFields(w, {s.vat, s.name, "Corso Italia", "3", "20122", "Milano", "MI", s.bank, s.iban});
    }
    // "Utilit\xE0 > Dati Azienda" of the company worked on: the seller's name and account changed.
    void ChangeSellerAndBank(const char* name, const char* bank, const char* iban) {
        Run("&Utilit\xE0 > Dati Azienda", "TFormSysAzi", [=] {
            auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
            w->PageControl1->setCurrentWidget(w->TabSheet2_FtPA);
            TypeAndLeave(w->Ed_RagSoc2, name);
            TypeAndLeave(w->Ed_Banca2, bank);
            TypeAndLeave(w->Ed_Iban2, iban);
            w->BitBtn_OK->click();
        });
    }
    // The e-invoice files of the company worked on, by name, with their text.
    std::map<std::string, std::string> EInvoicesOfCompany() const {
        std::map<std::string, std::string> files;
        for (const std::string& name : EInvoiceFiles())
            files[name] = ReadAll(core::BuildPath(core::EInvoiceFolder, name));
        return files;
    }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

// "Nuova Azienda" to the second company's first e-invoice and page, with the seller and bank changed between two
// builds of that invoice: every file and page names its own company's seller, bank and IBAN, and no e-invoice
// name is given twice.
TEST_F(SecondCompanyTest, EachCompanysFilesAndPagesNameItsOwnSellerBankAndIban) {
    TypeSellerFromTheMenu();
    TypeNewClient({{1, "Rossi Mario Srl"}, {3, "Via Roma 1"}, {6, "20121"}, {4, "Milano"}, {9, "12345670017"}});
    ASSERT_NE(Joined(NewOneLineInvoiceWithItsEInvoice()).find("creata con successo"), std::string::npos);
    const std::string firstPage = PrintInvoiceToPdf();
    const std::map<std::string, std::string> firstFiles = EInvoicesOfCompany();
    ASSERT_EQ(firstFiles.size(), 1u);

    // The new company's page opens with its name alone: nothing of the first company is taken.
    std::map<std::string, std::string> opened;
    seen.clear();
    CreateCompanyFromMenu("Seconda Srl", true, [&opened](admin::TFormSysAzi& w) {
        testing_support::SaveScreenShot("nuova-azienda-fattura-pa");
        for (QLineEdit* e : {w.Ed_Piva1, w.Ed_Piva2, w.Ed_CodFisc2, w.Ed_RagSoc2, w.Ed_Ind2, w.Ed_Cit2, w.Ed_Banca2,
                             w.Ed_Iban2, w.Edit15, w.Edit16})
            opened[e->objectName().toStdString()] = platform::FromQt(e->text());
        TypeOwnSeller(w, {"05678120402", "Seconda Srl", "Banca Alpina", kSecondIban});
        testing_support::SaveScreenShot("nuova-azienda-compilata");
    });
    EXPECT_NE(Joined(seen).find("Dei dati aziendali ha per ora solo il nome"), std::string::npos) << Joined(seen);
    EXPECT_EQ(opened, (std::map<std::string, std::string>{{"Ed_Piva1", ""},
                                                          {"Ed_Piva2", ""},
                                                          {"Ed_CodFisc2", ""},
                                                          {"Ed_RagSoc2", ""},
                                                          {"Ed_Ind2", ""},
                                                          {"Ed_Cit2", ""},
                                                          {"Ed_Banca2", ""},
                                                          {"Ed_Iban2", ""},
                                                          {"Edit15", "Seconda Srl"},
                                                          {"Edit16", ""}}));
    ASSERT_EQ(core::CurrentCompanyName, "Seconda Srl");

    TypeNewClient({{1, "Verdi Luigi Srl"}, {3, "Via Po 2"}, {6, "10123"}, {4, "Torino"}, {9, "00743110157"}});
    const std::string built = Joined(NewOneLineInvoiceWithItsEInvoice());
    EXPECT_NE(built.find("creata con successo"), std::string::npos) << built;
    EXPECT_EQ(built.find("lo stesso dell'azienda"), std::string::npos) << built;
    std::map<std::string, std::string> secondFiles = EInvoicesOfCompany();
    ASSERT_EQ(secondFiles.size(), 1u);
    const std::string secondName = secondFiles.begin()->first;
    const std::string secondPage = PrintInvoiceToPdf();
    KeepWithScreenShots(Base() + "fattura1.pdf", "seconda-srl-fattura1.pdf");

    // The seller's name and account corrected, the invoice built again.
    ChangeSellerAndBank("Seconda Srl Unipersonale", "Banca Tre", kThirdIban);
    const std::string rebuilt = Joined(RebuildInvoice(1));
    EXPECT_NE(rebuilt.find("creata con successo"), std::string::npos) << rebuilt;
    const std::map<std::string, std::string> rebuiltFiles = EInvoicesOfCompany();
    const std::string rebuiltPage = PrintInvoiceToPdf();
    KeepWithScreenShots(Base() + "fattura1.pdf", "seconda-srl-fattura1-banca-cambiata.pdf");

    // Back in the first company, its own invoice is printed again.
    SelectCompanyFromMenu("Ferramenta Bianchi S.r.l.");
    ASSERT_EQ(core::SellerVatNumber, "07643520567");
    const std::string firstPageAgain = PrintInvoiceToPdf();
    KeepWithScreenShots(Base() + "fattura1.pdf", "ferramenta-bianchi-fattura1.pdf");
    EXPECT_EQ(EInvoicesOfCompany(), firstFiles);

    struct Expected {
        const char* what;
        std::string text;
        std::vector<std::string> names;
        std::vector<std::string> namesNot;
    };
    const std::string firstXml = firstFiles.begin()->second;
    const std::string secondXml = secondFiles.begin()->second;
    ASSERT_EQ(rebuiltFiles.count(secondName), 1u);
    const std::string rebuiltXml = rebuiltFiles.at(secondName);
    const Expected cases[] = {
        {"first company's file",
         firstXml,
         {"<IdCodice>07643520567</IdCodice>", "<Denominazione>Ferramenta Bianchi S.r.l.</Denominazione>",
          "<IstitutoFinanziario>Banca del Piemonte</IstitutoFinanziario>", std::string("<IBAN>") + kFirstIban},
         {"05678120402", kSecondIban, kThirdIban}},
        {"first company's page",
         firstPage,
         {"P.IVA 07643520567", std::string("IBAN: ") + kFirstIban},
         {"05678120402", kSecondIban, kThirdIban}},
        {"first company's page printed after the second's invoices",
         firstPageAgain,
         {"P.IVA 07643520567", std::string("IBAN: ") + kFirstIban},
         {"05678120402", kSecondIban, kThirdIban}},
        {"second company's first file",
         secondXml,
         {"<IdCodice>05678120402</IdCodice>", "<Denominazione>Seconda Srl</Denominazione>",
          "<IstitutoFinanziario>Banca Alpina</IstitutoFinanziario>", std::string("<IBAN>") + kSecondIban},
         {"07643520567", "Banca del Piemonte", kFirstIban}},
        {"second company's first page",
         secondPage,
         {"Seconda Srl", "P.IVA 05678120402", std::string("IBAN: ") + kSecondIban},
         {"07643520567", kFirstIban}},
        {"second company's file built again",
         rebuiltXml,
         {"<IdCodice>05678120402</IdCodice>", "<Denominazione>Seconda Srl Unipersonale</Denominazione>",
          "<IstitutoFinanziario>Banca Tre</IstitutoFinanziario>", std::string("<IBAN>") + kThirdIban},
         {"07643520567", "Banca del Piemonte", kFirstIban, "Banca Alpina", kSecondIban}},
        {"second company's page printed again",
         rebuiltPage,
         {"P.IVA 05678120402", std::string("IBAN: ") + kThirdIban},
         {"07643520567", kFirstIban, kSecondIban}},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.text.empty());
        for (const std::string& n : c.names) EXPECT_TRUE(Has(c.text, n)) << n << "\n" << c.text;
        for (const std::string& n : c.namesNot) EXPECT_FALSE(Has(c.text, n)) << n << "\n" << c.text;
    }
    EXPECT_EQ(Refusals(rebuiltXml), "");

    // No e-invoice name is given twice: the rebuild kept its invoice's name, and the two companies' names,
    // each under its own transmitter, differ.
    std::set<std::string> names;
    for (const auto* files : {&firstFiles, &rebuiltFiles})
        for (const auto& [name, text] : *files) EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(secondName.rfind("IT05678120402_", 0), 0u) << secondName;
}

// A company an earlier version made as a copy of the first keeps the first company's seller until its own is
// typed. Its e-invoice and its page ask first, Return keeping nothing built or printed; "Si" goes on. A
// document saved meanwhile with the first company's account in its payment rows is offered this company's
// account at the next build once its own is typed.
TEST_F(SecondCompanyTest, ACompanyCopiedByAnEarlierVersionIsAskedAboutBeforeItsSellerGoesOut) {
    TypeSellerFromTheMenu();
    // What an earlier version's copy held: the first company's seller and account under the new name.
    CreateCompanyFromMenu("Seconda Srl", true, [](admin::TFormSysAzi& w) { TypeSeller(w); });
    ASSERT_EQ(core::SellerVatNumber, "07643520567");
    TypeNewClient({{1, "Verdi Luigi Srl"}, {3, "Via Po 2"}, {6, "10123"}, {4, "Torino"}, {9, "00743110157"}});

    // "Crea doc. Xml" asks; Return builds nothing; "Si" builds and the invoice is saved.
    std::vector<std::string> asked;
    size_t filesAfterReturn = 99;
    {
        ModalScript s;
        s.Answers() = {ModalScript::PressReturn};
        ToLines(s);
        s.Do([] {
             TypeLine(1, "Consulenza", "1", "100", "22");
             Child<QPushButton>(Lines(), "Button_FtPa")->click();
         })
            .WaitForWindow("TFormDocXml")
            .Do([] { ActiveModalWindowOf<einvoice::TFormDocXml>()->BitBtn1->click(); })
            .Then([] { return ActiveModalWindowOf<einvoice::TFormDocXml>() != nullptr; })
            .Do([&] {
                filesAfterReturn = EInvoiceFiles().size();
                ActiveModalWindowOf<einvoice::TFormDocXml>()->BitBtn1->click();  // answered "Si"
            })
            .Then([] { return ActiveModalWindowOf<einvoice::TFormDocXml>() != nullptr; })
            .Do([] { ActiveModalWindowOf<einvoice::TFormDocXml>()->Button_Salva->click(); });
        s.Start();
        window->FindMenuAction("&Fatture > Nuova")->trigger();
        ASSERT_TRUE(s.Finished()) << Joined(s.Messages());
        asked = s.Messages();
    }
    EXPECT_EQ(filesAfterReturn, 0u);
    EXPECT_EQ(CountIn(asked,
                      "Il cedente di questa fattura (Partita IVA 07643520567) \xE8 lo stesso dell'azienda "
                      "\"Ferramenta Bianchi S.r.l.\""),
              2)
        << Joined(asked);
    EXPECT_NE(Joined(asked).find("creata con successo"), std::string::npos) << Joined(asked);
    ASSERT_EQ(EInvoiceFiles().size(), 1u);

    // The page asks the same: Return prints nothing, "Si" prints.
    std::vector<std::string> shown;
    EXPECT_EQ(PrintDocumentToPdf(1, &shown, {ModalScript::PressReturn}), "");
    EXPECT_EQ(CountIn(shown, "Stampo comunque?"), 1) << Joined(shown);
    EXPECT_NE(PrintDocumentToPdf(1, &shown, {core::AnswerYes}), "");

    // The invoice's row keeps the copied account as an earlier version saved it: with the bank named otherwise,
    // it is no longer the row that stands for the company's account.
    {
        ModalScript s;
        s.WaitForWindow("TFormNumFat")
            .Do([] {
                ActiveModalWindow()->findChild<QSpinBox*>("SpinEdit1")->setValue(1);
                ClickButton("BitBtn1");
            })
            .WaitForWindow("TFormMfat3")
            .Do([] { Child<QPushButton>(Lines(), "Button_FtPa")->click(); })
            .WaitForWindow("TFormDocXml")
            .Do([] {
                auto* w = ActiveModalWindowOf<einvoice::TFormDocXml>();
                EXPECT_EQ(core::GridCell(w->StringGrid_242, 1, 7), kFirstIban);
                EXPECT_TRUE(testing_support::TypeAndConfirm(w->StringGrid_242, 1, 6, "Banca del Piemonte - Torino"));
                w->Button_Salva->click();
            });
        s.Start();
        window->FindMenuAction("&Fatture > &Modifica")->trigger();
        ASSERT_TRUE(s.Finished()) << Joined(s.Messages());
    }

    // Its own seller and account typed, the next build asks nothing about the seller and offers the account.
    Run("&Utilit\xE0 > Dati Azienda", "TFormSysAzi", [] {
        auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
        TypeOwnSeller(*w, {"05678120402", "Seconda Srl", "Banca Alpina", kSecondIban});
        w->BitBtn_OK->click();
    });
    const std::string rebuilt = Joined(RebuildInvoice(1));
    EXPECT_EQ(rebuilt.find("lo stesso dell'azienda"), std::string::npos) << rebuilt;
    EXPECT_NE(rebuilt.find(std::string("c'\xE8 il conto dell'azienda \"Ferramenta Bianchi S.r.l.\" (IBAN ") +
                           kFirstIban + "), non quello di questa azienda (Banca Alpina " + kSecondIban + ")"),
              std::string::npos)
        << rebuilt;
    std::map<std::string, std::string> files = EInvoicesOfCompany();
    // The file built under the other company's seller is no longer one to send beside the new one.
    ASSERT_FALSE(files.empty());
    for (const auto& [name, xml] : files) EXPECT_EQ(name.rfind("IT07643520567_", 0), std::string::npos) << name;
    bool ownAccount = false;
    for (const auto& [name, xml] : files)
        if (Has(xml, "<IdCodice>05678120402</IdCodice>"))
            ownAccount = Has(xml, std::string("<IBAN>") + kSecondIban) && !Has(xml, kFirstIban);
    EXPECT_TRUE(ownAccount);
    const std::string page = PrintInvoiceToPdf(&shown);
    EXPECT_EQ(CountIn(shown, "Stampo comunque?"), 0) << Joined(shown);
    EXPECT_NE(page.find(std::string("IBAN: ") + kSecondIban), std::string::npos) << page;
}

}  // namespace
