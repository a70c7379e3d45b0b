// An attachment goes into the e-invoice in Base64, a third larger than its file, and the exchange system takes
// files of at most 5 MB: the file a build makes is checked against that size before it is called made, and the
// attachment's chooser refuses a file that would take the e-invoice past it, naming both sizes. Driven as the
// user drives the window: the file chosen with the attachment's button, then "Crea doc. Xml".
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "core/chosen_file.h"
#include "core/ui/window_kit.h"
#include "einvoice/exchange_checks.h"
#include "einvoice/fill_from_document.h"
#include "einvoice_window_fixture.h"
#include "platform/file_find.h"

using namespace einvoice;

namespace {

class AttachmentSizeTest : public EInvoiceWindowFixture {
protected:
    // The attachment's file as the user has it, of `bytes` (sparse: its bytes are zeros).
    std::string SourceOf(long long bytes) {
        const std::string path = Base() + "Documenti/Capitolato tecnico.pdf";
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(bytes));
        return path;
    }
    // The file of `bytes` chosen on the grid's first row; whether it was taken.
    bool Choose(TFormDocXml& w, long long bytes) {
        const std::string path = SourceOf(bytes);
        core::SetFileDialogHook([path](bool, const std::string&, const std::string&, const std::string&) { return path; });
        messages.Clear();
        w.StringGrid_25->setCurrentCell(1, 0);
        w.Button_25_Sel->click();
        core::SetFileDialogHook(nullptr);
        return messages.shown.empty();
    }
    // "Crea doc. Xml"; what the error page then says.
    std::string Build(TFormDocXml& w) {
        messages.Clear();
        w.BitBtn1->click();
        return platform::FromQt(w.Memo_Err->toPlainText());
    }
    bool ToldSuccess() const { return messages.Contains("FatturaPA in formato XML creata con successo"); }
};

}  // namespace

// The attachment that makes a file of exactly 5,000,000 bytes is built and called correct; one byte more makes
// a file the exchange system refuses, told with its size and never called correct; the chooser's own limit (the
// largest file whose Base64 fits 5 MB) is taken but cannot go in with the rest of the invoice, said with both
// sizes; one byte past it, and the 10 MB the chooser once took, are refused by the chooser, nothing copied.
TEST_F(AttachmentSizeTest, TheFileBuiltStaysWithinWhatTheExchangeSystemTakes) {
    MakeFolder("Documenti");
    const long long chooserLimit = LargestEmbeddedAttachment(kExchangeMaxFileBytes);
    const std::string copy = "Xml/Anno_2018/IT12345670017_R9757_Capitolato tecnico.pdf";
    const std::string tooLarge = "Codice 00003 - ";
    Open(0, [&](TFormDocXml& w) {
        testing_support::ChoosePrivateBuyer(w, "ABC1234");
        w.CheckBox_25->setChecked(true);
        core::SetGridCell(w.StringGrid_25, 1, 3, "Capitolato");
        // A small attachment first: what the rest of the file takes.
        ASSERT_TRUE(Choose(w, 300));
        Build(w);
        ASSERT_EQ(EInvoiceErrorCount, 0) << platform::FromQt(w.Memo_Err->toPlainText());
        const size_t rest = BuiltFile().size() - EmbeddedAttachmentBytes(300);

        // The largest attachment the 5 MB leave room for, and the description lengthened by what is left over:
        // a file of exactly 5,000,000 bytes.
        const long long fits = LargestEmbeddedAttachment(kExchangeMaxFileBytes - rest);
        const size_t left = kExchangeMaxFileBytes - rest - EmbeddedAttachmentBytes(fits);
        ASSERT_LT(left, 90u);
        core::SetGridCell(w.StringGrid_25, 1, 3, "Capitolato" + std::string(left, 'x'));
        ASSERT_TRUE(Choose(w, fits));
        std::string errors = Build(w);
        EXPECT_EQ(EInvoiceErrorCount, 0) << errors;
        EXPECT_NE(errors.find("Nessun errore riscontrato"), std::string::npos);
        EXPECT_TRUE(ToldSuccess());
        EXPECT_EQ(BuiltFile().size(), kExchangeMaxFileBytes);

        // One byte more: the file is past the limit, told with both sizes, kept apart, never called correct.
        ASSERT_TRUE(Choose(w, fits + 1));
        errors = Build(w);
        EXPECT_EQ(EInvoiceErrorCount, 1) << errors;
        EXPECT_NE(errors.find(tooLarge), std::string::npos) << errors;
        EXPECT_NE(errors.find(", oltre i 5.000.000 byte che il Sistema di Interscambio accetta"), std::string::npos)
            << errors;
        EXPECT_EQ(errors.find("Nessun errore riscontrato"), std::string::npos);
        EXPECT_FALSE(ToldSuccess());
        EXPECT_NE(LastEInvoiceFilePath.find("Scartati"), std::string::npos) << LastEInvoiceFilePath;

        // The chooser's limit: taken, but the invoice around it takes the file past 5 MB; the attachment is
        // left out, saying why (that alone), and nothing of it is read.
        ASSERT_TRUE(Choose(w, chooserLimit));
        EXPECT_EQ(platform::FileSize(Base() + copy), chooserLimit);
        errors = Build(w);
        EXPECT_EQ(EInvoiceErrorCount, 1) << errors;
        EXPECT_NE(errors.find(tooLarge + "Allegato \"Capitolato tecnico\" non inserito: il file "), std::string::npos)
            << errors;
        EXPECT_NE(errors.find("\xE8 di 3,6 MB, che in Base64 diventano 5,0 MB: il file della fattura elettronica "
                              "sarebbe di almeno "),
                  std::string::npos)
            << errors;
        EXPECT_FALSE(ToldSuccess());
        EXPECT_LT(BuiltFile().size(), size_t(100000));

        // Past the chooser's limit, and the reader's 10 MB: refused with both sizes, the copy as it was.
        for (const long long bytes : {chooserLimit + 1, 10LL * 1000 * 1000}) {
            SCOPED_TRACE(bytes);
            EXPECT_FALSE(Choose(w, bytes));
            ASSERT_EQ(messages.shown.size(), 1u);
            const core::ComparedSizes sizes =
                core::ComparedSizesText(static_cast<long long>(EmbeddedAttachmentBytes(bytes)), kExchangeMaxFileBytes);
            EXPECT_EQ(messages.shown[0].text.substr(messages.shown[0].text.find("Il file ")),
                      "Il file " + Base() + "Documenti/Capitolato tecnico.pdf non viene allegato: \xE8 di " +
                          core::MegabytesText(bytes) + ", che in Base64 diventano " +
                          core::MegabytesText(static_cast<long long>(EmbeddedAttachmentBytes(bytes))) +
                          ": il file della fattura elettronica sarebbe di almeno " + sizes.size + ", oltre i " +
                          sizes.limit + " che il Sistema di Interscambio accetta.");
            EXPECT_EQ(platform::FileSize(Base() + copy), chooserLimit);
        }
        w.BitBtn2->click();
    });
}
