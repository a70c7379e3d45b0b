// The whole build: golden files of small fixture invoices, compared byte for byte and validated
// against the public schema of their version; the checks of the header as tables of cases.
#include "einvoice/fatturapa_builder.h"

#include <gtest/gtest-spi.h>

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "archives/code_checks.h"
#include "core/company_data.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "einvoice/fill_from_document.h"
#include <functional>
#include "documents/document_totals.h"
#include "einvoice/file_name.h"
#include "einvoice/emission.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/year_folder.h"
#include "documents/numbering.h"
#include "core/folders.h"
#include "einvoice/xml_text_writer.h"
#include "einvoice_test_support.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"
#include "support/fault_hooks.h"

using namespace einvoice;

namespace {

std::string ReadBytes(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

class FatturaPaBuilderTest : public EInvoiceTest {
protected:
    void SetUp() override {
        EInvoiceTest::SetUp();
        SetSellerAndInvoice("Ferramenta Citt\xE0 & Pi\xF9 S.r.l.", "Comune di Esempio", "Piazza Grande 1");
        core::SellerFirstName = "non usato";
        core::DocumentTotalsFormatCode = 12;
        core::AmountFormatCode = 12;
        documents::CurrentDocumentHeader.REC.CodiceFisc = "00743110157";

        form().Ed_ProgrFile1 = "R9757";
        form().Ed_NumInvio1 = "ABC01";
        form().Ed_CodUf1 = "UFX123";
        form().CheckBox_Parm = false;
    }
    EInvoiceFormData& form() { return EInvoiceForm; }

    void AddLine(const std::string& code, const std::string& description, double qty, double price, double vat,
                 double sc1 = 0, int sc2 = 0) {
        documents::Rec_DettFatt2v line;
        line.CODART = code;
        line.DSCR = description;
        line.UM3 = qty != 0 ? "PZ" : "";
        line.QTA1 = qty;
        line.PRZ = price;
        line.IVA3 = vat;
        line.SC1 = sc1;
        line.SC2 = sc2;
        documents::AppendNewDocumentLine(line);
    }

    // The totals the document engine would store: taxable amounts per rate, VAT and total.
    void SetTotals(double withholding = 0, double contribution = 0) {
        auto& h = documents::CurrentDocumentHeader.REC;
        const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
        h.TOTALI_IMP = {};
        h.ALQ_IVA = {};
        for (documents::ARTC* n = documents::CurrentDocumentLines; n; n = n->Pasucc) {
            documents::ComputeLineAmount(*n, settings);
            if (core::IsZero(n->Importo3)) continue;
            for (size_t i = 0; i < 4; ++i) {
                if (core::IsZero(h.TOTALI_IMP[i]) || h.ALQ_IVA[i] == n->REC.IVA3) {
                    h.ALQ_IVA[i] = n->REC.IVA3;
                    h.TOTALI_IMP[i] += n->Importo3;
                    break;
                }
            }
        }
        if (contribution != 0) {
            h.TotaleContrb = contribution;
            h.PercContrb3 = 4;
            h.IvaContrb3 = 22;
            h.TOTALI_IMP[0] += contribution;
        }
        double taxable = 0, vat = 0;
        for (int i = 1; i <= 4; ++i) {
            taxable += h.TOTALI_IMP[size_t(i - 1)];
            vat += documents::GetAdjustedSlotVat(h, i, settings);
        }
        h.TOT_IMPONIBILE = taxable;
        h.TOT_IMPOSTA = vat;
        h.TotaleRitAcc = withholding;
        h.PercRitAcc = withholding != 0 ? 20 : 0;
        h.TOT_FATTURA = taxable + vat - withholding;
    }

    // Builds, then checks the file against its golden copy and its schema.
    void BuildAndCompare(const std::string& golden, int expectedErrors = 0) {
        const std::string path = BuildFatturaPaText();
        ASSERT_FALSE(path.empty());
        std::string errorText;
        for (const std::string& e : Errors()) errorText += e + "\n";
        EXPECT_EQ(EInvoiceErrorCount, expectedErrors) << errorText;
        const std::string bytes = ReadBytes(path);
        EXPECT_TRUE(IsLatin1Utf8(bytes));
        ASSERT_GE(bytes.size(), 3u);
        EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
            }
        }

        const std::string goldenPath = testing_support::SourceDir() + "/tests/fixtures/einvoice/" + golden;
        if (std::getenv("BREVORIA_UPDATE_GOLDEN")) {
            QFile out(QString::fromStdString(goldenPath));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes.data(), qint64(bytes.size()));
        }
        EXPECT_EQ(bytes, ReadBytes(goldenPath)) << "golden file " << golden;
        EXPECT_EQ(ValidateEInvoiceFile(path, core::EInvoiceFormatVersion), "");
        const auto& h = documents::CurrentDocumentHeader.REC;
        EXPECT_EQ(CheckFileAddsUp(path, h.TOT_IMPONIBILE + h.TOT_NON_SOGG, h.TOT_IMPOSTA), "");
    }
};

TEST_F(FatturaPaBuilderTest, PublicAdministrationInvoice) {
    AddLine("A1", "Viti M6 zincate", 100, 0.12, 22);
    AddLine("", "Consegna presso il magazzino", 0, 0, 0);
    AddLine("B2", "Manodopera", 2, 35, 22);
    form().CheckBox_CodArt5 = true;
    form().CheckBox_24 = true;
    form().StringGrid_242.SetCell(1, 1, "MP05");
    form().StringGrid_242.SetCell(4, 1, "30/04/2018");
    form().StringGrid_242.SetCell(5, 1, "100,04");
    form().StringGrid_242.SetCell(7, 1, "IT60 X054 2811 1010 0000 0123 456");
    form().StringGrid_Causale.SetCell(0, 1, "Fornitura urgente");
    SetTotals();
    BuildAndCompare("pa_invoice_fpa12.xml");
    // The PA office code of six characters and the recipient's VAT number equal to its fiscal code.
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors()[0].rfind("Attenzione! -> 1.4.1.1 - Gli Enti che non emettono Fattura", 0), 0u);
    // The company name is kept, the unused first name emptied in memory.
    EXPECT_EQ(core::SellerFirstName, "");
}

// Built into a batch, the file keeps its name only once the batch is committed, with the same bytes.
TEST_F(FatturaPaBuilderTest, AnInvoiceBuiltIntoABatchIsWrittenByItsCommit) {
    AddLine("A1", "Viti M6 zincate", 100, 0.12, 22);
    form().CheckBox_CodArt5 = true;
    SetTotals();
    const std::string path = BuildFatturaPaText();
    ASSERT_FALSE(path.empty());
    const std::string alone = ReadBytes(path);
    ASSERT_TRUE(platform::RemoveFile(path));

    platform::WholeFileBatch batch;
    EXPECT_EQ(BuildFatturaPaText(&batch), path);
    EXPECT_EQ(LastEInvoiceFilePath, path);
    EXPECT_EQ(EInvoiceErrorCount, 0);
    EXPECT_FALSE(platform::FileExists(path));
    ASSERT_TRUE(batch.Commit());
    EXPECT_EQ(ReadBytes(path), alone);
}

TEST_F(FatturaPaBuilderTest, PrivateInvoiceWithPecAddress) {
    form().RadioButton_UPA6 = false;
    form().RadioButton_Prv6 = true;
    form().Ed_CodUf1 = "0000000";
    form().Ed_PecCl1 = "cliente@pec.example.it";
    form().CheckBox_Fis6 = true;
    auto& h = documents::CurrentDocumentHeader.REC;
    h.DestFattNom1 = "Sig.: Rossi Mario";
    h.PartitaIva.clear();
    h.CodiceFisc = "RSSMRA80A01F205X";
    core::SellerPhone = "";
    core::SellerEmail = "info@ferramenta.example.it";  // contacts without a phone
    AddLine("", "Riparazione serratura", 1, 80, 22);
    SetTotals();
    BuildAndCompare("private_invoice_fpr12.xml");
}

// Whom the exchange system delivers the file to, for each kind of buyer: the recipient code and PEC
// address written, or the refusal of an invoice to an office that names none.
TEST_F(FatturaPaBuilderTest, TheRecipientCodeFollowsTheKindOfBuyer) {
    struct Case {
        const char* name;
        bool publicAdministration;
        const char* code;  // "Codice Ufficio" / "Codice Destinatario" as the window holds it
        const char* pec;
        const char* writtenCode;  // nullptr: refused
        bool pecWritten;
    };
    const Case cases[] = {
        {"public office with its code", true, "UFX123", "", "UFX123", false},
        {"private with its own code", false, "ABC1234", "amm@pec.example.it", "ABC1234", false},
        {"private with a PEC address only", false, "", "amm@pec.example.it", "0000000", true},
        {"private with nothing: the tax drawer", false, "  ", "", "0000000", false},
        {"public office with nothing", true, "", "", nullptr, false},
    };
    AddLine("A1", "Viti M6 zincate", 100, 0.12, 22);
    SetTotals();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form().RadioButton_UPA6 = c.publicAdministration;
        form().RadioButton_Prv6 = !c.publicAdministration;
        form().Ed_CodUf1 = c.code;
        form().Ed_PecCl1 = c.pec;
        const std::string path = BuildFatturaPaText();
        const std::string text = ReadBytes(path);
        std::string errors;
        for (const std::string& e : Errors()) errors += e + "\n";
        if (!c.writtenCode) {
            // One error that says what to do, not the schema's and the exchange checks' echoes of it.
            EXPECT_EQ(EInvoiceErrorCount, 1) << errors;
            EXPECT_NE(errors.find("1 -> 1.1.1 - " + std::string(kMissingOfficeCode) + "\n"), std::string::npos)
                << errors;
            EXPECT_EQ(path, RefusedEInvoiceFileName(form()));
            continue;
        }
        EXPECT_EQ(EInvoiceErrorCount, 0) << errors;
        EXPECT_NE(text.find("<CodiceDestinatario>" + std::string(c.writtenCode) + "</CodiceDestinatario>"),
                  std::string::npos)
            << text.substr(0, 800);
        EXPECT_EQ(text.find("<PECDestinatario>" + std::string(c.pec) + "</PECDestinatario>") != std::string::npos,
                  c.pecWritten);
        if (!c.pecWritten) {
            EXPECT_EQ(text.find("PECDestinatario"), std::string::npos);
        }
        EXPECT_EQ(ValidateEInvoiceFile(path, 2), "");
    }
}

TEST_F(FatturaPaBuilderTest, CreditNote) {
    form().Cb_TipDoc4 = 3;  // TD04
    form().CheckBox_216 = true;
    form().StringGrid_216.SetCell(1, 1, "12");
    form().StringGrid_216.SetCell(2, 1, "15/03/2018");
    AddLine("A1", "Reso viti M6", 10, 0.12, 22);
    SetTotals();
    BuildAndCompare("credit_note.xml");
}

TEST_F(FatturaPaBuilderTest, WithholdingAndPensionFund) {
    core::SellerIsPerson = true;
    core::SellerFirstName = "Anna";
    core::SellerSurname = "Bianchi";
    core::SellerFiscalCode = "BNCNNA80A41F205";
    core::SellerFiscalCode += archives::ComputeFiscalCodeCheckChar(core::SellerFiscalCode);
    core::SellerFiscalRegime = 0;
    form().Cb_TipDoc4 = 5;   // TD06 parcella
    form().Cb_TpCas4 = 3;    // TC04
    form().Cb_CasPag4 = 0;   // A
    AddLine("", "Progettazione impianto", 1, 1000, 22);
    SetTotals(200, 40);
    BuildAndCompare("withholding_and_fund.xml");
}

TEST_F(FatturaPaBuilderTest, DiscountsInAmountAndPercentModes) {
    AddLine("C3", "Tubo rame 18 mm", 3, 100, 22, 10, 5);
    AddLine("C4", "Raccordo", 2, 10, 22, -5);  // a surcharge
    SetTotals();
    BuildAndCompare("discounts_amount.xml");
    form().CheckBox5_Parm = true;
    BuildAndCompare("discounts_percent.xml");
}

// A long invoice whose lines vary in every value the writer formats: codes present or not, accented
// and markup characters, whole, fractional, tiny and large quantities and prices, three VAT rates,
// discounts and surcharges. Its whole text is compared, so a faster writer must write the same bytes,
// and its lines must add up to the summaries and to the totals the document engine stores.
TEST_F(FatturaPaBuilderTest, ManyLinesInAmountAndPercentDiscounts) {
    const double quantities[] = {1, 2.5, 0.333, 12, 1000, 7.125, 0.001};
    const double prices[] = {0.12, 35, 1234.56789, 0.005, 99999.99, 10.5, 3.14159265};
    const double rates[] = {22, 10, 4};
    const double discounts[] = {0, 10, 33.33, -5, 0, 2.5};
    for (int i = 0; i < 140; ++i) {
        const std::string code = i % 4 == 3 ? "" : "ART" + std::to_string(i * 37 % 1000);
        std::string description = "Articolo n. " + std::to_string(i);
        if (i % 5 == 1) description += " qualit\xE0 pi\xF9 alta, cos\xEC perch\xE9";
        if (i % 7 == 2) description += " <misura> & \"tipo\" ]]> fine";
        if (i % 11 == 3) description = "  " + description + "\t ";
        AddLine(code, description, quantities[i % 7], prices[i % 7], rates[i % 3], discounts[i % 6], i % 9 == 4 ? 5 : 0);
    }
    form().CheckBox_CodArt5 = true;
    // Totals as a saved invoice stores them: every line's amount rounded to the cent (the program's
    // default), then summed per rate. The lines' unrounded amounts would drift a few cents over 140 lines.
    core::TruncateHiddenDecimals = true;
    documents::RecalculateDocumentTotals();
    BuildAndCompare("many_lines_amount.xml");
    form().CheckBox5_Parm = true;
    BuildAndCompare("many_lines_percent.xml");
}

TEST_F(FatturaPaBuilderTest, AttachmentInBase64) {
    ConservationYearFolder = Base() + "Xml/Anno_2018/";
    std::string pdf = "%PDF-1.4\n";
    for (int i = 0; i < 200; ++i) pdf += char('A' + i % 26);
    WriteFile("Xml/Anno_2018/listino.pdf", pdf);
    form().CheckBox_25 = true;
    form().StringGrid_25.SetCell(0, 1, "listino");
    form().StringGrid_25.SetCell(2, 1, "PDF");
    form().StringGrid_25.SetCell(4, 1, "../../listino.pdf");  // reduced to the name inside the year folder
    AddLine("", "Consulenza", 1, 50, 22);
    SetTotals();
    BuildAndCompare("attachment.xml");
    const std::string text = ReadFile("Xml/IT12345670017_R9757.xml");
    EXPECT_NE(text.find("<Attachment>" + EncodeBase64Text(pdf).substr(0, 76) + "  "), std::string::npos);
}

TEST_F(FatturaPaBuilderTest, FormatOnePointOne) {
    core::EInvoiceFormatVersion = 1;
    form().CheckBox_BolVirt = true;
    form().Ed_21162 = "2,00";
    AddLine("", "Servizio di manutenzione", 1, 120, 22);
    SetTotals();
    BuildAndCompare("format_1_1.xml");
}

TEST_F(FatturaPaBuilderTest, FormatOnePointZero) {
    core::EInvoiceFormatVersion = 0;
    form().Ed_Causale = "Fornitura";
    AddLine("", "Servizio di manutenzione", 1, 120, 22);
    SetTotals();
    BuildAndCompare("format_1_0.xml");
}

TEST_F(FatturaPaBuilderTest, TransportWithoutStartDateIsValid) {
    form().CheckBox_219 = true;
    form().Ed_2192 = "Furgone";
    form().Ed_2194 = "3";
    form().Ed_2199d = "03/04/2018";
    form().Ed_2199o = "8";
    form().Ed_2199m = "30";
    AddLine("", "Consegna materiale", 1, 20, 22);
    SetTotals();
    BuildFatturaPaText();
    EXPECT_EQ(EInvoiceErrorCount, 0);
    const std::string text = ReadFile("Xml/IT12345670017_R9757.xml");
    EXPECT_EQ(text.find("DataInizioTrasporto"), std::string::npos);
    EXPECT_NE(text.find("<DataOraRitiro>2018-04-03T08:30:00</DataOraRitiro>"), std::string::npos);
    EXPECT_EQ(ValidateEInvoiceFile(Base() + "Xml/IT12345670017_R9757.xml", 2), "");
}

// Header checks: each case changes one thing and expects its error line among the build's errors.
TEST_F(FatturaPaBuilderTest, HeaderChecks) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string line;
    };
    const Case cases[] = {
        {"empty progressive", [&] { form().Ed_ProgrFile1 = "  "; }, "1 ->  - Manca il \"Progressivo File\""},
        {"progressive with a sign", [&] { form().Ed_ProgrFile1 = "R9-57"; },
         "1 ->  - Il \"Progressivo File\" pu\xF2 contenere solo lettere e numeri (R9-57)"},
        {"recipient not found", [&] { RecipientNotFound = true; },
         "1 ->  - Destinatario documento \"Comune di Esempio\" non trovato"},
        {"blank transmitter country", [&] { core::TransmitterCountry = ""; },
         "1 -> 1.1.1 - Dato obbligatorio -> IdPaese"},
        {"invalid seller VAT number", [&] { core::SellerVatNumber = "12345670018"; },
         "1 -> 1.2.1.1 - Codice 00301 - Dati Fiscali errati nel campo \"Partita IVA del Cedente / Prestatore\" "
         "(\"12345670018\"): l'ultima cifra (di controllo) della Partita IVA non \xE8 corretta"},
        {"office code of 7 for PA", [&] { form().Ed_CodUf1 = "UFX1234"; },
         "1 -> 1.1.4 - Codice 00427 - Il CodiceDestinatario (UFX1234) deve avere 6 caratteri per una fattura "
         "verso la PA (FPA12)"},
        {"office code of 5", [&] { form().Ed_CodUf1 = "UFX12"; },
         "1 -> 1.1.1 - Dimensione minima errata -> CodiceDestinatario (UFX12) [6...7]"},
        {"short seller postcode", [&] { core::SellerPostcode = "1234"; },
         "1 -> 1.2.2 - Dimensione minima errata -> CAP (1234) [5...5]"},
        {"no VAT number nor fiscal code", [&] {
             documents::CurrentDocumentHeader.REC.PartitaIva.clear();
             documents::CurrentDocumentHeader.REC.CodiceFisc.clear();
         },
         // No IdFiscaleIVA block is opened, so the label is still the seller's address block.
         "1 -> 1.2.2 - Codice 00417 - Almeno uno dei campi Partita IVA e Codice Fiscale del Cessionario deve essere "
         "valorizzato."},
        {"person seller without surname", [&] {
             core::SellerIsPerson = true;
             core::SellerFirstName = "Anna";
         },
         "1 -> 1.2.1.3 - Inserire il Cognome del Cedente / Prestatore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        AddLine("", "Riga", 1, 10, 22);
        SetTotals();
        c.change();
        BuildFatturaPaText();
        const std::vector<std::string> errors = Errors();
        EXPECT_NE(std::find(errors.begin(), errors.end(), c.line), errors.end())
            << testing::PrintToString(errors);
        documents::FreeDocumentLines();
    }
}

TEST_F(FatturaPaBuilderTest, VatNumberWithCountryPrefixAndFileName) {
    core::SellerVatNumber = "IT12345670017";
    core::TransmitterTaxId = "01234567890";
    AddLine("", "Riga", 1, 10, 22);
    SetTotals();
    form().Ed_ProgrFile1 = "";
    NormalizeFileProgressive(form());
    EXPECT_EQ(form().Ed_ProgrFile1, "R9757");
    const std::string path = BuildFatturaPaText();
    EXPECT_EQ(BuildEInvoiceFileName(form()), Base() + "Xml/IT01234567890_R9757.xml");
    // Only the transmitter's code (not a valid VAT number) is reported; the seller's prefix is dropped.
    // The refused file is kept apart under the same name marked as refused.
    EXPECT_EQ(EInvoiceErrorCount, 1);
    EXPECT_EQ(path, Base() + "Xml/Scartati/IT01234567890_R9757_scartato.xml");
    EXPECT_NE(ReadFile("Xml/Scartati/IT01234567890_R9757_scartato.xml").find("<IdCodice>12345670017</IdCodice>"),
              std::string::npos);
}

// Phase 1 of the life cycle belongs to a file fit to be signed and sent: a build with errors still
// writes its file, but never reaches the document's life-cycle record.
TEST_F(FatturaPaBuilderTest, EmissionIsRecordedOnlyAfterABuildWithoutErrors) {
    EXPECT_TRUE(MayRecordEmission(0, "/x/IT1_A.xml"));
    EXPECT_FALSE(MayRecordEmission(1, "/x/IT1_A.xml"));
    EXPECT_FALSE(MayRecordEmission(0, ""));  // nothing was written

    documents::CurrentDocumentHeader.REC.ALFN_FATT2 = "15";
    // The record as its file in the year folder holds it; `exists` tells whether the file is there.
    const auto stored = [](bool& exists) {
        const std::string path = LoadCurrentLifecycleRecord();
        exists = core::FileExistsAt(path);
        return CurrentLifecycle;
    };
    bool recorded = true;
    AddLine("", "Riga", 1, 10, 22);
    SetTotals();

    core::SellerPostcode = "1234";
    const std::string withErrors = BuildFatturaPaText();
    ASSERT_FALSE(withErrors.empty());  // the file is written for the user to read
    ASSERT_GT(EInvoiceErrorCount, 0);
    EXPECT_FALSE(RecordEmissionAfterBuild());
    EXPECT_FALSE(stored(recorded).CheckBox_Fs1);
    EXPECT_FALSE(recorded);

    core::SellerPostcode = "20100";
    const std::string clean = BuildFatturaPaText();
    ASSERT_EQ(EInvoiceErrorCount, 0);
    EXPECT_TRUE(RecordEmissionAfterBuild());
    const LifecycleRecord emitted = stored(recorded);
    EXPECT_TRUE(recorded);
    EXPECT_TRUE(emitted.CheckBox_Fs1);
    EXPECT_EQ(emitted.Ed_Fs1_File, core::GetFileNameOfPath(clean));
    EXPECT_TRUE(core::FileExistsAt(YearFolderFilePath(emitted.Ed_Fs1_File)));
    // The tag that names the file's HTML copy.
    EXPECT_EQ(BuildDocumentTag(), "Fat_15_2018");
}

// The checks run before the file is saved: a refused build never writes a file where files are signed
// and sent from, nor over one that was accepted, alone or in a batch; it is kept, under a name that says
// it was refused, in a folder of its own. The file accepted before for the same document no longer
// stands for it: it is moved beside the refused one, whole, and the error list says so.
TEST_F(FatturaPaBuilderTest, ARefusedFileIsKeptApartUnderANameThatSaysSo) {
    AddLine("", "Riga", 1, 10, 22);
    SetTotals();
    const std::string sendable = "Xml/IT12345670017_R9757.xml";
    const std::string refused = "Xml/Scartati/IT12345670017_R9757_scartato.xml";
    core::SellerPostcode = "1234";
    EXPECT_EQ(BuildFatturaPaText(), Base() + refused);
    ASSERT_GT(EInvoiceErrorCount, 0);
    EXPECT_FALSE(Exists(sendable));
    EXPECT_NE(ReadFile(refused).find("<CAP>1234</CAP>"), std::string::npos);
    EXPECT_EQ(Errors().back(), "Il file non \xE8 da inviare: \xE8 stato salvato per la consultazione come " +
                                   Base() + refused);

    core::SellerPostcode = "20100";
    EXPECT_EQ(BuildFatturaPaText(), Base() + sendable);
    ASSERT_EQ(EInvoiceErrorCount, 0);
    const std::string accepted = ReadFile(sendable);
    EXPECT_EQ(ValidateEInvoiceFile(Base() + sendable, 2), "");

    core::SellerPostcode = "123";
    platform::WholeFileBatch batch;
    EXPECT_EQ(BuildFatturaPaText(&batch), Base() + refused);
    ASSERT_TRUE(batch.Commit());
    EXPECT_NE(ReadFile(refused).find("<CAP>123</CAP>"), std::string::npos);
    const std::string superseded = "Xml/Scartati/IT12345670017_R9757_precedente.xml";
    EXPECT_FALSE(Exists(sendable));
    EXPECT_EQ(ReadFile(superseded), accepted);
    EXPECT_EQ(LastSupersededEInvoicePath, Base() + superseded);
    EXPECT_EQ(Errors().back(),
              "Il file creato in precedenza per questo documento non vale pi\xF9 (il documento \xE8 "
              "cambiato): \xE8 stato spostato in " +
                  Base() + superseded + ". Il documento non ha ora una fattura elettronica valida da inviare");
    EXPECT_FALSE(RecordEmissionAfterBuild());
}

// A process killed at each step of a refused build's save in turn (with its write torn in half): the
// accepted file is whole, at its name or moved aside, the refused one is the earlier or the new one,
// whole, and nothing half-written is left among the files to send.
TEST_F(FatturaPaBuilderTest, AProcessKilledWhileSavingARefusedFileLeavesEveryFileWhole) {
    AddLine("", "Riga", 1, 10, 22);
    SetTotals();
    const std::string sendable = "Xml/IT12345670017_R9757.xml";
    const std::string refused = "Xml/Scartati/IT12345670017_R9757_scartato.xml";
    ASSERT_EQ(BuildFatturaPaText(), Base() + sendable);
    const std::string accepted = ReadFile(sendable);
    core::SellerPostcode = "1111";
    ASSERT_EQ(BuildFatturaPaText(), Base() + refused);
    const std::string earlier = ReadFile(refused);
    // Each refused build moves the accepted file aside: it is put back before every one.
    ASSERT_TRUE(platform::SaveWholeFile(Base() + sendable, accepted));
    core::SellerPostcode = "2222";
    const int steps = testing_support::CountWriteSteps([] { (void)BuildFatturaPaText(); });
    ASSERT_GT(steps, 0);
    ASSERT_TRUE(platform::SaveWholeFile(Base() + refused, earlier));
    ASSERT_TRUE(platform::SaveWholeFile(Base() + sendable, accepted));
    for (int step = 1; step <= steps; ++step) {
        for (const bool tear : {false, true}) {
            SCOPED_TRACE(std::to_string(step) + (tear ? " torn" : ""));
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                platform::SetFileFaultHook(testing_support::KillingFaultHook(step, tear));
                (void)BuildFatturaPaText();
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status));
            const std::string superseded = "Xml/Scartati/IT12345670017_R9757_precedente.xml";
            const bool moved = !Exists(sendable);
            EXPECT_EQ(ReadFile(moved ? superseded : sendable), accepted);
            const std::string now = ReadFile(refused);
            EXPECT_TRUE(now == earlier || now.find("<CAP>2222</CAP>") != std::string::npos) << now;
            EXPECT_NE(now.find("</p:FatturaElettronica>\r\n"), std::string::npos);
            // The accepted file is moved only once the refused one is saved.
            if (moved) {
                EXPECT_NE(now.find("<CAP>2222</CAP>"), std::string::npos);
            }
            const QStringList inFolder = QDir(QString::fromStdString(Base() + "Xml")).entryList(QDir::Files);
            EXPECT_EQ(inFolder, moved ? QStringList{} : QStringList{"IT12345670017_R9757.xml"});
            if (moved) {
                ASSERT_TRUE(platform::SaveWholeFile(Base() + sendable, accepted));
            }
        }
    }
}

// Two workstations build the same invoice at once, one refused and one accepted, again and again: the
// file to send only ever holds the accepted text (when the refused build has not just moved it aside),
// the refused file only ever a refused one, each whole.
TEST_F(FatturaPaBuilderTest, TwoWorkstationsBuildingAtOnceNeverMixRefusedAndAcceptedFiles) {
    AddLine("", "Riga", 1, 10, 22);
    SetTotals();
    const std::string sendable = "Xml/IT12345670017_R9757.xml";
    const std::string refused = "Xml/Scartati/IT12345670017_R9757_scartato.xml";
    constexpr int kBuilds = 60;
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        core::SellerPostcode = "1234";  // this workstation's builds are refused
        for (int i = 0; i < kBuilds; ++i) (void)BuildFatturaPaText();
        _exit(0);
    }
    const std::string superseded = "Xml/Scartati/IT12345670017_R9757_precedente.xml";
    for (int i = 0; i < kBuilds; ++i) {
        ASSERT_EQ(BuildFatturaPaText(), Base() + sendable);
        for (const std::string& name : {sendable, superseded}) {
            // The other workstation may move the file between any two looks: what is read is judged.
            const std::string text = ReadFile(name);
            if (text.empty()) continue;
            ASSERT_EQ(text.find("<CAP>1234</CAP>"), std::string::npos) << name;
            ASSERT_NE(text.find("</p:FatturaElettronica>\r\n"), std::string::npos) << name;
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string text = ReadFile(refused);
    EXPECT_NE(text.find("<CAP>1234</CAP>"), std::string::npos);
    EXPECT_NE(text.find("</p:FatturaElettronica>\r\n"), std::string::npos);
    ASSERT_EQ(BuildFatturaPaText(), Base() + sendable);
    EXPECT_EQ(ValidateEInvoiceFile(Base() + sendable, 2), "");
}

// A rate outside 0..100 is reported on every line that states it, however many lines share it.
TEST_F(FatturaPaBuilderTest, AWrongRateIsReportedOnEveryLine) {
    AddLine("", "Riga", 1, 100, 22);
    AddLine("", "Riga", 1, 100, 199.6);  // class 1 with a rate of -0.40
    AddLine("", "Riga", 1, 100, 199.6);
    AddLine("", "Riga", 1, 100, 22);
    SetTotals();
    BuildFatturaPaText();
    int lineErrors = 0;
    for (const std::string& e : Errors())
        lineErrors += e.rfind(" -> 2.2.1 - Valore della percentuale errato (-0.40)") != std::string::npos;
    EXPECT_EQ(lineErrors, 2);
}

// Five lines at five VAT codes cannot be summarised in four: the build lists the four-code error, and
// not the missing amounts that only follow from it, so the file is neither taken for good nor recorded
// as emitted; four codes build clean.
TEST_F(FatturaPaBuilderTest, AFifthVatCodeIsAnError) {
    for (double vat : {22.0, 10.0, 4.0, 5.0}) AddLine("", "Riga", 1, 100, vat);
    SetTotals();
    BuildFatturaPaText();
    EXPECT_EQ(EInvoiceErrorCount, 0);
    AddLine("", "Riga", 1, 100, 21);
    // With the recipient missing and no file progressive, the three errors of the start keep their order.
    RecipientNotFound = true;
    form().Ed_ProgrFile1 = " ";
    BuildFatturaPaText();
    RecipientNotFound = false;
    EXPECT_EQ(EInvoiceErrorCount, 3);
    const std::vector<std::string> errors = Errors();
    ASSERT_GE(errors.size(), 3u);
    EXPECT_NE(errors[0].find("non trovato"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find(documents::kTooManyVatCodes), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("Progressivo"), std::string::npos) << errors[2];
    EXPECT_FALSE(RecordEmissionAfterBuild());
    LoadCurrentLifecycleRecord();
    EXPECT_FALSE(CurrentLifecycle.CheckBox_Fs1);
    EXPECT_FALSE(core::FileExistsAt(LifecycleRecordPath()));
}

// The REA block: an empty share capital is left out (the schema wants an amount), a typed one is an
// amount; contacts are written for an e-mail address alone.
TEST_F(FatturaPaBuilderTest, ShareCapitalOnlyWhenTypedAndContactsWithEmailOnly) {
    core::SellerInReaRegister = true;
    core::SellerReaOffice = "MI";
    core::SellerReaNumber = "1234567";
    core::SellerShareholders = 2;
    core::SellerEmail = "amministrazione@ferramenta.example.it";
    AddLine("", "Riga", 1, 10, 22);
    SetTotals();
    for (const std::string capital : {"", "10000", "12.500,50"}) {
        SCOPED_TRACE(capital);
        core::SellerShareCapital = capital;
        const std::string path = BuildFatturaPaText();
        EXPECT_EQ(EInvoiceErrorCount, 0);
        const std::string text = ReadBytes(path);
        if (capital.empty())
            EXPECT_EQ(text.find("CapitaleSociale"), std::string::npos);
        else
            EXPECT_NE(text.find(capital == "10000" ? "<CapitaleSociale>10000.00</CapitaleSociale>"
                                                   : "<CapitaleSociale>12500.50</CapitaleSociale>"),
                      std::string::npos);
        EXPECT_EQ(text.find("SocioUnico"), std::string::npos);
        EXPECT_NE(text.find("<Contatti>\r\n        <Email>amministrazione@ferramenta.example.it</Email>"),
                  std::string::npos);
        EXPECT_EQ(ValidateEInvoiceFile(path, 2), "");
    }
}

// The name put in the register is the name of the file the build then writes, whatever blanks the
// progressive was typed with.
TEST_F(FatturaPaBuilderTest, RegisteredNameIsTheNameOfTheBuiltFile) {
    core::ServerFolder = Base() + "Dati/";
    form().Ed_ProgrFile1 = " R97 57 ";
    ASSERT_TRUE(RegisterEInvoiceFileName(form()));
    AddLine("", "Riga", 1, 10, 22);
    SetTotals();
    const std::string path = BuildFatturaPaText();
    EXPECT_EQ(core::GetFileNameOfPath(path), "IT12345670017_R9757.xml");
    const std::string bytes = ReadBytes(documents::GetXmlRegisterPath());
    ASSERT_EQ(bytes.size(), documents::XmlRegisterRecordSize);
    documents::XmlRegisterRecord record;
    documents::DecodeXmlRegisterRecord(reinterpret_cast<const uint8_t*>(bytes.data()), record);
    EXPECT_EQ(record.name, "IT12345670017_R9757");
    EXPECT_EQ(record.number, 15);
    EXPECT_EQ(record.year, 2018);
}

}  // namespace
