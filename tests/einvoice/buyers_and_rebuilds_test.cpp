// Files the exchange system would refuse or misread, mended: a buyer abroad (its recipient code, its own
// VAT number, an address with no room for its postcode), the withholding type of the seller, a priced
// line without a description among merged description lines, and a rebuild refused after an accepted one.
#include <QDir>

#include "core/company_data.h"
#include "core/number_text.h"
#include "core/text_lists.h"
#include "documents/numbering.h"
#include "documents/editing_state.h"
#include "documents/line_editing.h"
#include "einvoice/ddt_references.h"
#include "einvoice/docxml_session.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/emission.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/file_name.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/staged_build.h"
#include "einvoice/year_folder.h"
#include "exchange_ready_fixture.h"

using exchange_ready::ExchangeReadyTest;
using namespace einvoice;

namespace {

std::string ErrorLines() {
    std::string all;
    for (const std::string& e : XmlErrorLines) all += e + "\n";
    return all;
}

// A buyer outside Italy has no recipient code of the exchange system ("XXXXXXX") and keeps its own VAT
// number, letters included, under its own country; one typed with another country's prefix is that
// country's even where the e-invoice data still say Italy.
TEST_F(ExchangeReadyTest, ABuyerAbroadGetsXxxxxxxAndKeepsItsOwnVatNumber) {
    struct Case {
        const char* name;
        const char* country;    // "Prefisso fiscale paese" as the e-invoice data hold it
        const char* code;       // the recipient code typed
        const char* vatNumber;  // the header's
        const char* writtenCode;
        const char* idCountry;
        const char* idCode;
    };
    const Case cases[] = {
        {"French client without a code", "FR", "", "FR40303265045", "XXXXXXX", "FR", "40303265045"},
        {"French client left with the private code", "FR", "0000000", "40303265045", "XXXXXXX", "FR", "40303265045"},
        {"a prefix other than Italy's", "IT", "", "FR40303265045", "XXXXXXX", "FR", "40303265045"},
        {"Dutch number with letters", "NL", "", "123456789B01", "XXXXXXX", "NL", "123456789B01"},
        {"an Italian client keeps the private code", "IT", "", "00743110157", "0000000", "IT", "00743110157"},
        {"a foreign client with a real code keeps it", "DE", "ABC1234", "DE123456789", "ABC1234", "DE", "123456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Private(c.code);
        form().Ed_IT6 = c.country;
        header().PartitaIva = c.vatNumber;
        header().DestFattInd = "Rue de Rivoli 10";
        header().Cap = "75001";
        header().DestFattCit = "Paris";
        header().Prov.clear();
        AddLine("Consulenza", 1, 500, 22);
        ExpectAccepted(Build());
        const std::string xml = Xml();
        EXPECT_TRUE(Has(xml, std::string("<CodiceDestinatario>") + c.writtenCode + "</CodiceDestinatario>"));
        const std::string buyer = xml.substr(xml.find("<CessionarioCommittente>"));
        EXPECT_TRUE(Has(buyer, std::string("<IdPaese>") + c.idCountry + "</IdPaese>\r\n          <IdCodice>" +
                                   c.idCode + "</IdCodice>"))
            << buyer.substr(0, 400);
        EXPECT_TRUE(Has(buyer, std::string("<Nazione>") + c.idCountry + "</Nazione>"));
    }
}

// An address abroad whose postcode does not fit beside the street within the schema's 60 characters: the
// postcode goes beside the town; where neither has room the file goes without it and says so; a street
// longer than 60 characters is refused naming the client's field, never with text the user did not type.
TEST_F(ExchangeReadyTest, AForeignPostcodeGoesWhereItFits) {
    const std::string street53 = "Flat 12, Buckingham Palace Gardens, Westminster Abbey";  // 53 characters
    const std::string town55(55, 'W');
    struct Case {
        const char* name;
        std::string street, town;
        std::string writtenStreet, writtenTown;  // empty: refused
        std::string message;
    };
    const Case cases[] = {
        {"beside the street", "10 Downing Street", "London", "10 Downing Street SW1A 2AA", "London", ""},
        {"beside the town", street53, "London", street53, "SW1A 2AA London", ""},
        {"nowhere", street53, town55, street53, town55,
         "Attenzione! -> 1.4.2 - Il CAP SW1A 2AA del cliente non trova posto accanto all'indirizzo n\xE9 alla "
         "citt\xE0: il file non lo riporta"},
        {"a street too long", std::string(61, 'S'), "London", "", "",
         "1 -> 1.4.2 - Il campo \"Indirizzo\" del cliente ha 61 caratteri, la fattura elettronica ne ammette 60: "
         "accorciarlo ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Private("");
        form().Ed_IT6 = "GB";
        header().PartitaIva = "GB123456789";
        header().DestFattInd = c.street;
        header().Cap = "SW1A 2AA";
        header().DestFattCit = c.town;
        header().Prov.clear();
        AddLine("Consulenza", 1, 500, 22);
        const std::string path = Build();
        if (!c.message.empty()) {
            EXPECT_TRUE(Has(ErrorLines(), c.message)) << ErrorLines();
        }
        if (c.writtenStreet.empty()) {
            EXPECT_EQ(EInvoiceErrorCount, 1) << ErrorLines();
            continue;
        }
        ExpectAccepted(path);
        const std::string buyer = Xml().substr(Xml().find("<CessionarioCommittente>"));
        EXPECT_TRUE(Has(buyer, "<Indirizzo>" + c.writtenStreet +
                                   "</Indirizzo>\r\n        <CAP>00000</CAP>\r\n"
                                   "        <Comune>" +
                                   c.writtenTown + "</Comune>"))
            << buyer;
    }
}

// RT01 is the withholding on a natural person's income, RT02 on a company's: a document without e-invoice
// data of its own opens with the type of its seller, whatever the defaults hold, and a type that
// contradicts the seller is pointed out by the build.
TEST_F(ExchangeReadyTest, TheWithholdingTypeFollowsTheSeller) {
    EInvoiceFormData defaults;
    defaults.Cb_TipRit4 = 1;  // RT02, saved once by a company's defaults
    ASSERT_TRUE(SaveEInvoiceDefaults(defaults, EInvoiceDefaultsFileName()));
    struct Case {
        const char* name;
        bool person;
        int chosen;  // -1: as the window opens
        const char* written;
        bool warned;
    };
    const Case cases[] = {
        {"a person", true, -1, "RT01", false},
        {"a company", false, -1, "RT02", false},
        {"a person choosing RT02", true, 1, "RT02", true},
        {"a company choosing RT01", false, 0, "RT01", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        header().sFattutaPa.clear();
        core::SellerIsPerson = c.person;
        core::SellerFirstName = c.person ? "Anna" : "";
        core::SellerSurname = c.person ? "Bianchi" : "";
        core::SellerName = c.person ? "" : "Ferramenta Rossi S.r.l.";
        documents::WithholdingEnabled = true;
        header().PercRitAcc = 20;
        documents::FreeDocumentLines();
        AddLine("Consulenza", 1, 1000, 22);
        documents::ARTC* lines = nullptr;
        PrepareEInvoiceData(form(), lines);
        FreeLineCopy(lines);
        RecipientNotFound = false;  // the fixture's invoice is to no client of an archive
        Private("ABC1234");
        if (c.chosen >= 0) form().Cb_TipRit4 = c.chosen;
        ExpectAccepted(Build());
        EXPECT_TRUE(Has(Xml(), std::string("<TipoRitenuta>") + c.written + "</TipoRitenuta>"));
        EXPECT_EQ(Has(ErrorLines(), "Attenzione! -> 2.1.1.5 - Tipo ritenuta " + std::string(c.written)), c.warned)
            << ErrorLines();
    }
    // A document that keeps its own choice opens with it.
    form().Cb_TipRit4 = 1;
    header().sFattutaPa = BuildEInvoiceFormState(form());
    core::SellerIsPerson = true;
    documents::ARTC* lines = nullptr;
    PrepareEInvoiceData(form(), lines);
    FreeLineCopy(lines);
    EXPECT_EQ(form().Cb_TipRit4, 1);
}

// The merge of description-only lines never drops a priced line whose description is blank: it takes
// the description lines around it, and where there are none the build names it.
TEST_F(ExchangeReadyTest, TheDescriptionMergeKeepsEveryPricedLine) {
    struct Case {
        const char* name;
        std::vector<std::tuple<const char*, double, double>> lines;  // description, quantity, price
        std::string described;                                       // the written description, or
        std::string error;                                           // the error that names the line
    };
    const Case cases[] = {
        {"between description lines",
         {{"Fornitura come da ordine", 0, 0}, {"", 2, 10}, {"consegna al piano", 0, 0}},
         "<Descrizione>Fornitura come da ordine consegna al piano</Descrizione>",
         ""},
        {"alone",
         {{"Trapano", 1, 80}, {"", 2, 10}},
         "",
         "1 -> 2.2.1 - Dato obbligatorio -> Descrizione della riga 2 (ART1, 2 x 10,00): scriverla nelle righe del "
         "documento"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (const auto& [description, quantity, price] : c.lines) {
            documents::Rec_DettFatt2v line;
            line.DSCR = description;
            line.CODART = core::IsBlank(description) ? "ART1" : "";
            line.QTA1 = quantity;
            line.PRZ = price;
            line.IVA3 = 22;
            documents::AppendNewDocumentLine(line);
        }
        documents::RecalculateDocumentTotals();
        // The copy of the lines the e-invoice window builds from, merged as the window merges it.
        documents::ARTC* lines = CopyDocumentLines(documents::CurrentDocumentLines);
        form().CheckBox4_Parm = true;
        ImportDdtReferences(form(), lines);
        const std::string path = BuildFatturaPaText(form(), lines);
        FreeLineCopy(lines);
        // The priced line is in the file, and its 20.00 in the rate's sum: no 00422.
        EXPECT_TRUE(Has(ReadFile(path.substr(Base().size())), "<PrezzoTotale>20.00</PrezzoTotale>"));
        EXPECT_FALSE(Has(ErrorLines(), "00422")) << ErrorLines();
        if (c.error.empty()) {
            ExpectAccepted(path);
            EXPECT_TRUE(Has(Xml(), c.described)) << Xml();
        } else {
            EXPECT_EQ(path, RefusedEInvoiceFileName(form()));
            EXPECT_EQ(EInvoiceErrorCount, 1) << ErrorLines();
            EXPECT_TRUE(Has(ErrorLines(), c.error)) << ErrorLines();
        }
    }
}

// A rebuild that is refused after an accepted one: the older file (price 100) no longer stands for the
// document (price 999 now): it leaves the e-invoice folder for the refused files' folder, and the life
// cycle no longer records it as emitted; the error list says so. A file already transmitted stays recorded.
TEST_F(ExchangeReadyTest, ARefusedRebuildLeavesNoOlderFileReadyToSend) {
    AddLine("Consulenza", 1, 100, 22);
    const std::string sendable = "Xml/IT12345670017_R9757.xml";
    const std::string aside = "Xml/Scartati/IT12345670017_R9757_precedente.xml";
    for (const bool transmitted : {false, true}) {
        SCOPED_TRACE(transmitted ? "transmitted" : "not yet sent");
        documents::CurrentDocumentLines->REC.PRZ = 100;
        header().PartitaIva = "00743110157";
        ASSERT_EQ(Build(), Base() + sendable);
        ASSERT_EQ(EInvoiceErrorCount, 0);
        ASSERT_TRUE(RecordEmissionAfterBuild());
        if (transmitted) {
            ASSERT_TRUE(RecordTransmission());
        }
        const std::string accepted = ReadFile(sendable);
        ASSERT_TRUE(Has(accepted, "<PrezzoTotale>100.00</PrezzoTotale>"));

        documents::CurrentDocumentLines->REC.PRZ = 999;
        header().PartitaIva = "00743110158";  // a wrong check digit
        Build();
        ASSERT_GT(EInvoiceErrorCount, 0);
        EXPECT_FALSE(Exists(sendable));
        EXPECT_EQ(ReadFile(aside), accepted);
        EXPECT_TRUE(Has(ErrorLines(), "non vale pi\xF9")) << ErrorLines();
        EXPECT_EQ(WithdrawEmissionAfterRefusedBuild(), !transmitted);
        // The record that named the older file: its name follows the VAT number it had then.
        header().PartitaIva = "00743110157";
        LoadCurrentLifecycleRecord();
        EXPECT_EQ(CurrentLifecycle.CheckBox_Fs1, transmitted);
        EXPECT_EQ(CurrentLifecycle.Ed_Fs1_File.empty(), !transmitted);
        EXPECT_EQ(GetEInvoiceLifecycleStatus().rfind("1", 0) == 0, transmitted) << GetEInvoiceLifecycleStatus();
    }
}

// An invoice saved with another printed number than its file states, without a build: the file is set aside
// with its emission and the user told to create it again; one already transmitted stays, the user told it no
// longer matches; either way its name follows it to its new number. A document of another type renumbered
// (a delivery note, which builds no e-invoice) touches no name, although the register knows no type.
TEST_F(ExchangeReadyTest, AnInvoiceRenumberedWithoutABuildHasItsFileSetAsideAndOtherTypesTouchNoName) {
    struct Case {
        const char* what;
        int type;
        bool transmitted;
        bool setAside;
        const char* told;
    } cases[] = {{"invoice", 1, false, true, "Crearla di nuovo dal documento salvato"},
                 {"invoice transmitted", 1, true, false, "\xE8 gi\xE0 stata trasmessa al Sistema di Interscambio"},
                 {"delivery note", 2, false, false, ""}};
    const std::string name = "IT12345670017_R9757", sendable = "Xml/" + name + ".xml";
    documents::CurrentDocumentHeader.REC.NumDoc = 15;  // saved: its record is named after its internal number
    AddLine("Consulenza", 1, 100, 22);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        documents::CurrentDocumentType = 1;
        header().NUM_FATT = 15;
        ASSERT_EQ(Build(), Base() + sendable);
        ASSERT_EQ(EInvoiceErrorCount, 0) << ErrorText();
        ASSERT_TRUE(RegisterEInvoiceFileName(form()));
        ASSERT_TRUE(RecordEmissionAfterBuild());
        if (c.transmitted) {
            ASSERT_TRUE(RecordTransmission());
        }
        documents::CurrentDocumentType = c.type;
        documents::NoteSessionOpenedDocument();  // the session opens it as saved, number 15
        header().NUM_FATT = 16;
        EXPECT_EQ(SettleEInvoiceOfEditedDocument(true), c.setAside);
        documents::CurrentDocumentType = 1;
        EXPECT_EQ(Exists(sendable), !c.setAside);
        EXPECT_EQ(Exists("Xml/Scartati/" + name + "_numero_cambiato.xml"), c.setAside);
        if (*c.told) {
            EXPECT_TRUE(messages.Contains(c.told));
        } else {
            EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
        }
        EXPECT_EQ(documents::FindRegisteredXmlFileName(2018, c.type == 1 ? 16 : 15, 0), name);
        LoadCurrentLifecycleRecord();
        EXPECT_EQ(CurrentLifecycle.CheckBox_Fs1, !c.setAside);
        // Back to invoice 15 with its file for the next case.
        (void)documents::MoveXmlFileName(name, documents::XmlNameHolder(2018, 16, 0),
                                         documents::XmlNameHolder(2018, 15, 0));
        header().NUM_FATT = 15;
        ASSERT_TRUE(QDir(QString::fromStdString(Base() + "Xml")).removeRecursively());
        MakeFolder("Xml");
    }
}

}  // namespace
