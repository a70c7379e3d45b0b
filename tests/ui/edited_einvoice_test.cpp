// A built e-invoice edited by hand ("Testo", "Modifica") passes the build's own check before it replaces the
// file: each fault the build would refuse, typed or pasted, keeps the editor open on the text, is told in the
// build's words (the message and the "Errori" page, never "Nessun errore riscontrato"), and is kept in
// "Scartati" for the user, as the build keeps a refused file; the file to send stays as it was built.
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

#include "core/paths.h"
#include "core/ui/text_viewer.h"
#include "einvoice/edited_einvoice.h"
#include "einvoice/exchange_checks.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/file_name.h"
#include "einvoice_window_fixture.h"

using namespace einvoice;

namespace {

class EditedEInvoiceTest : public EInvoiceWindowFixture {};

std::vector<std::string> PageLines(const QPlainTextEdit* page) {
    std::vector<std::string> lines;
    for (const QString& l : page->toPlainText().split('\n')) lines.push_back(platform::FromQt(l));
    return lines;
}

// The memo's text as "OK" saves it: UTF-8, each line ended by CR LF.
std::string SavedBytes(const QPlainTextEdit* memo) {
    std::string bytes;
    for (const QString& l : memo->toPlainText().split('\n')) bytes += l.toStdString() + "\r\n";
    return bytes;
}

}  // namespace

TEST_F(EditedEInvoiceTest, AFaultTheBuildWouldRefuseIsToldInItsWordsAndNeverReplacesTheFile) {
    const struct {
        const char* what;
        QString from, to;  // what is changed in the file (a pattern), and what it becomes
        std::vector<std::string> problems;  // the start of each line the check gives
    } cases[] = {
        {"a description of 1,001 characters", "Manuale di posa", QString(1001, QLatin1Char('d')),
         {"1 -> 2.2.1 - Codice 00200 - File non conforme allo schema FatturaPA (riga "}},
        {"ProgressivoInvio of 11 characters", "(?<=<ProgressivoInvio>)[^<]*", "A1234567890",
         {"1 -> 1.1 - Codice 00200 - File non conforme allo schema FatturaPA (riga "}},
        {"CodiceDestinatario abc-12", "(?<=<CodiceDestinatario>)[^<]*", "abc-12",
         {"1 -> 1.1 - Codice 00200 - File non conforme allo schema FatturaPA (riga ",
          "2 -> 1.1.4 - Codice 00427 - Il CodiceDestinatario (abc-12) deve avere 7 caratteri"}},
        {"Numero removed", "<Numero>[^<]*</Numero>", "",
         {"1 -> 2.1.1 - Codice 00200 - File non conforme allo schema FatturaPA (riga ",
          "2 -> 2.1.1 - Codice 00425 - Il numero del documento () deve contenere almeno un carattere numerico"}},
        {"a line total that price and quantity do not give", "(?<=<PrezzoTotale>)99\\.99(?=<)", "100.49",
         {"1 -> 2.2.1 - Codice 00423 - Riga 1: PrezzoTotale 100.49 diverso da PrezzoUnitario per Quantita"}},
        {"a document dated after today", "(?<=<Data>)2018-04-03(?=<)", "2099-04-03",
         {"1 -> 2.1.1 - Codice 00403 - La data del documento (2099-04-03) \xE8 successiva alla data di oggi ("}},
    };
    std::string built, name;
    int keptFiles = 0;
    Open(0, [&](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w, "ABC1234");
        w.BitBtn1->click();
        ASSERT_EQ(EInvoiceErrorCount, 0) << platform::FromQt(w.Memo_Err->toPlainText());
        built = BuiltFile();
        name = core::GetFileNameOfPath(LastEInvoiceFilePath);
        EditFileText(w, [&](core::TFormAgg* v) {
            const QString invoice = v->Memo1->toPlainText();
            for (const auto& c : cases) {
                for (const bool pasted : {false, true}) {
                    // A removal is no paste.
                    if (pasted && c.to.isEmpty()) continue;
                    SCOPED_TRACE(std::string(c.what) + (pasted ? ", pasted" : ", typed"));
                    messages.Clear();
                    v->Memo1->setPlainText(invoice);
                    QTextCursor found = v->Memo1->document()->find(QRegularExpression(c.from));
                    ASSERT_FALSE(found.isNull()) << platform::FromQt(c.from);
                    v->Memo1->setTextCursor(found);
                    if (pasted) {
                        QApplication::clipboard()->setText(c.to);
                        v->Memo1->paste();
                    } else {
                        found.insertText(c.to);
                    }
                    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0].text;
                    const std::string edited = SavedBytes(v->Memo1);
                    v->BitBtn2->click();
                    ++keptFiles;
                    // The editor stays open on what was typed, the file as it was built.
                    EXPECT_TRUE(v->isVisible());
                    EXPECT_EQ(BuiltFile(), built);
                    ASSERT_EQ(messages.shown.size(), 1u);
                    const std::string& told = messages.shown[0].text;
                    EXPECT_EQ(told.rfind("Errore: Il file " + name +
                                             " non \xE8 stato salvato: il Sistema di Interscambio lo scarterebbe (",
                                         0),
                              0u)
                        << told;
                    // The page: the caption, the problems, where the text was kept, the file unchanged.
                    const std::vector<std::string> page = PageLines(w.Memo_Err);
                    ASSERT_EQ(page.size(), 3 + c.problems.size() + 3) << platform::FromQt(w.Memo_Err->toPlainText());
                    for (size_t i = 0; i < c.problems.size(); ++i) {
                        EXPECT_EQ(page[3 + i].rfind(c.problems[i], 0), 0u) << page[3 + i];
                        EXPECT_NE(told.find(page[3 + i]), std::string::npos) << told;
                    }
                    const std::string keptLine = page[page.size() - 2];
                    const std::string keptPrefix =
                        "Il file non \xE8 da inviare: \xE8 stato salvato per la consultazione come ";
                    ASSERT_EQ(keptLine.rfind(keptPrefix, 0), 0u) << keptLine;
                    const std::string keptAt = keptLine.substr(keptPrefix.size());
                    EXPECT_EQ(core::GetFolderOfPath(keptAt), RefusedEInvoiceFolder());
                    std::string kept;
                    ASSERT_TRUE(platform::ReadWholeFile(keptAt, 64u << 20, kept).Ok()) << keptAt;
                    EXPECT_EQ(kept, edited);
                    EXPECT_EQ(page.back(), "Il file " + name + " resta com'era prima della modifica");
                    EXPECT_EQ(w.Memo_Err->toPlainText().indexOf("Nessun errore"), -1);
                }
            }
            v->BitBtn1->click();
        });
        // The build stays the window's: its file is sound and counted so.
        EXPECT_EQ(EInvoiceErrorCount, 0);
        // A correct edit replaces the file and is told as checked.
        EditFileText(w, [&](core::TFormAgg* v) {
            messages.Clear();
            QTextCursor found = v->Memo1->document()->find("Manuale di posa");
            found.insertText("Manuale di posa e montaggio");
            v->BitBtn2->click();
            EXPECT_FALSE(v->isVisible());
            EXPECT_TRUE(messages.shown.empty());
        });
        EXPECT_EQ(PageLines(w.Memo_Err).back(), "Nessun errore riscontrato nel file " + name + ", modificato a mano");
        EXPECT_NE(BuiltFile().find("<Descrizione>Manuale di posa e montaggio</Descrizione>"), std::string::npos);
        w.BitBtn2->click();
    });
    // Every refused edit kept under its own name, none replacing another.
    int found = 0;
    for (int n = 1; n <= keptFiles; ++n) {
        const std::string base = core::FileBaseName(name) + kRefusedEditSuffix;
        const std::string file = n == 1 ? base + ".xml" : base + "_" + std::to_string(n) + ".xml";
        found += core::FileExistsAt(core::BuildPath(RefusedEInvoiceFolder(), file)) ? 1 : 0;
    }
    EXPECT_EQ(found, keptFiles);
    EXPECT_GT(keptFiles, 0);
}

// The blocks of an edited text are found from its own elements, wherever its lines moved: the same labels
// the build gives its own lines, one line per element or all on one.
TEST(EditedEInvoiceBlocks, ALineTakesTheBlockOfTheElementsAroundIt) {
    const std::string text =
        "<?xml version=\"1.0\"?>\n"                               // 1
        "<p:FatturaElettronica xmlns:p=\"urn:x\">\n"              // 2
        "<FatturaElettronicaHeader>\n"                            // 3
        "<DatiTrasmissione>\n"                                    // 4
        "<IdTrasmittente><IdPaese>IT</IdPaese>\n"                 // 5
        "</IdTrasmittente>\n"                                     // 6
        "<ProgressivoInvio>1</ProgressivoInvio>\n"                // 7
        "</DatiTrasmissione>\n"                                   // 8
        "<CessionarioCommittente><DatiAnagrafici>\n"              // 9
        "<IdFiscaleIVA><IdPaese>IT</IdPaese></IdFiscaleIVA>\n"    // 10
        "<Anagrafica><Denominazione>B</Denominazione>\n"          // 11
        "</Anagrafica></DatiAnagrafici><Sede><CAP>1</CAP>\n"      // 12
        "</Sede></CessionarioCommittente>\n"                      // 13
        "</FatturaElettronicaHeader><FatturaElettronicaBody>\n"   // 14
        "<DatiBeniServizi><DettaglioLinee><CodiceArticolo>\n"     // 15
        "</CodiceArticolo><Descrizione>x</Descrizione>\n"         // 16
        "</DettaglioLinee><DatiRiepilogo>\n"                      // 17
        "</DatiRiepilogo></DatiBeniServizi></FatturaElettronicaBody>\n"
        "</p:FatturaElettronica>\n";
    const TextBlocks blocks(text);
    const std::pair<int, const char*> expected[] = {
        {1, ""},      {2, ""},      {3, "1"},       {4, "1.1"},     {5, "1.1.1"},   {6, "1.1.1"},
        {7, "1.1"},   {9, "1.4.1"}, {10, "1.4.1.1"}, {11, "1.4.1.3"}, {12, "1.4.2"}, {14, "2"},
        {15, "2.2.1.3"}, {16, "2.2.1"}, {17, "2.2.2"},
    };
    for (const auto& [line, label] : expected) EXPECT_EQ(blocks.OfLine(line), label) << "line " << line;
    // A text that is not well formed has no blocks.
    EXPECT_EQ(TextBlocks("<a><b>\n</a>").OfLine(2), "");
}
