// Two invoices of a year printed with one number, through the program's menus and windows: invoice 1 built,
// saved and sent; "Nuova", "01" typed as its printed number in the header (asked about: "No", the default,
// puts the number proposed back; "Si" keeps it), built and saved with "Salva doc.". Invoice 1's file, its copy in the
// year folder and its life-cycle record are as they were; invoice 2 has a file of its own under a name the
// register gives it by its internal number. The same with a register written before it kept internal numbers.
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "core/folders.h"
#include "core/paths.h"
#include "documents/numbering.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/ui/tform_docxml.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"
#include "invoice_steps.h"
#include "program_fixture.h"
#include "support/window_controls.h"

using namespace documents;
using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;
using testing_support::Child;

namespace {

class OnePrintedNumberTest : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        invoice_steps::TypeSeller("Ferramenta Rossi S.r.l.");
        AddBianchiCostruzioni();
    }
    static einvoice::TFormDocXml* EInvoiceWindow() { return ActiveModalWindowOf<einvoice::TFormDocXml>(); }
    static std::string Read(const std::string& path) {
        std::string bytes;
        EXPECT_TRUE(platform::ReadWholeFile(platform::FindPathCaseInsensitive(path), 1 << 20, bytes)) << path;
        return bytes;
    }
    // The printed number typed in the header of the new invoice and the field left; the question answered
    // `answer`. What the field shows then.
    static std::string TypePrintedNumber(testing_support::ModalScript& s, const QString& text, int answer) {
        auto* edit = Child<QLineEdit>(ActiveModalWindow(), "Edit2");
        s.Answers().push_back(answer);
        edit->setText(text);
        emit edit->editingFinished();
        return edit->text().toStdString();
    }

    // From the new invoice's lines window: one line of `quantity` times 100 with VAT, its e-invoice built and
    // the invoice saved with "Salva doc.".
    static void BuildAndSave(testing_support::ModalScript& s, const char* quantity) {
        s.Do([quantity] {
             TypeLine(1, "Consulenza tecnica", quantity, "100", "22");
             Child<QPushButton>(ActiveModalWindow(), "Button_FtPa")->click();
         })
            .WaitForWindow("TFormDocXml")
            .Do([] {
                testing_support::ChoosePrivateBuyer(*EInvoiceWindow());
                EInvoiceWindow()->BitBtn1->click();  // "Crea doc. Xml"
            })
            .Then([&s] { return s.SawMessage("FatturaPA in formato XML creata con successo."); })
            .Then([] { return EInvoiceWindow() != nullptr; })
            .Do([] { EInvoiceWindow()->Button_Salva->click(); });
    }

    // "Fatture > Nuova": invoice 1 of 244,00 saved with its e-invoice.
    void SaveNewInvoice() {
        testing_support::ModalScript s;
        ToNewInvoiceLines(s);
        BuildAndSave(s, "2");
        Run(s, "&Fatture > Nuova");
        ASSERT_TRUE(s.Finished());
    }

    // "Fatture > Nuova": invoice 2 of 122,00, printed "01" (after a "No" to the question when `refuseFirst`),
    // saved with its e-invoice.
    void SaveSecondInvoicePrintedOne(bool refuseFirst) {
        testing_support::ModalScript s;
        std::string afterNo, afterYes;
        ToNewInvoiceLines(s, {}, [&] {
            if (refuseFirst) afterNo = TypePrintedNumber(s, "01", testing_support::ModalScript::PressReturn);
            afterYes = TypePrintedNumber(s, "01", core::AnswerYes);
        });
        BuildAndSave(s, "1");
        Run(s, "&Fatture > Nuova");
        ASSERT_TRUE(s.Finished());
        EXPECT_EQ(s.CountMessages("Il numero 1 \xE8 gi\xE0 di un altro documento di questo anno e bollettario "
                                  "(N. progressivo 1 del "),
                  refuseFirst ? 2 : 1);
        if (refuseFirst) {
            EXPECT_EQ(afterNo, "02");
        }
        EXPECT_EQ(afterYes, "01");
    }

    // Invoice 1 saved with its e-invoice and sent; then invoice 2 printed "01". `earlierRegister`: the
    // register's records rewritten as a version before the internal numbers wrote them.
    void TwoInvoicesOfOneNumber(bool earlierRegister) {
        SaveNewInvoice();
        LoadInvoice(1);
        ASSERT_TRUE(einvoice::RecordTransmission());
        const std::string first = core::FileBaseName(FindRegisteredXmlFileName(core::TodayYear, 1, 0, 1));
        ASSERT_FALSE(first.empty());
        const std::string file = core::BuildPath(core::EInvoiceFolder, first + ".xml");
        const std::string yearCopy = core::BuildPath(
            core::JoinSubfolder(core::EInvoiceFolder, "Anno_" + std::to_string(core::TodayYear)), first + ".xml");
        const std::string record = einvoice::LifecycleRecordPath();
        const std::string fileBefore = Read(file), yearBefore = Read(yearCopy), recordBefore = Read(record);
        EXPECT_NE(fileBefore.find("<ImportoTotaleDocumento>244.00</ImportoTotaleDocumento>"), std::string::npos);
        if (earlierRegister) {
            std::string bytes = Read(GetXmlRegisterPath());
            for (size_t at = 0; at + XmlRegisterRecordSize <= bytes.size(); at += XmlRegisterRecordSize)
                bytes.replace(at + 32, 4, std::string(4, '\0'));
            ASSERT_TRUE(platform::SaveWholeFile(GetXmlRegisterPath(), bytes));
            ASSERT_EQ(FindXmlFileNameHolder(first)->document, 0);
        }

        ASSERT_NO_FATAL_FAILURE(SaveSecondInvoicePrintedOne(earlierRegister));

        // Invoice 1's sent file, its year copy and its record as they were.
        EXPECT_EQ(Read(file), fileBefore);
        EXPECT_EQ(Read(yearCopy), yearBefore);
        EXPECT_EQ(Read(record), recordBefore);
        // Invoice 2, printed 1, has a file of its own, held in the register by its internal number.
        LoadInvoice(2);
        EXPECT_EQ(CurrentDocumentHeader.REC.NUM_FATT, 1);
        const std::string status = einvoice::GetEInvoiceLifecycleStatus();
        ASSERT_EQ(status.rfind("1|IT12345670017_", 0), 0u) << status;
        const std::string second = status.substr(2, status.find('|', 2) - 2);
        EXPECT_NE(core::FileBaseName(second), first);
        EXPECT_NE(Read(core::BuildPath(core::EInvoiceFolder, second)).find("<ImportoTotaleDocumento>122.00"),
                  std::string::npos);
        const std::optional<XmlRegisterRecord> holder = FindXmlFileNameHolder(core::FileBaseName(second));
        ASSERT_TRUE(holder.has_value());
        EXPECT_EQ(holder->number, 1);
        EXPECT_EQ(holder->document, 2);
        EXPECT_EQ(FindXmlFileNameHolder(first)->document, earlierRegister ? 0 : 1);
    }
};

}  // namespace

TEST_F(OnePrintedNumberTest, TheSecondInvoiceOfOneNumberNeverTakesTheFirstsSentFile) {
    TwoInvoicesOfOneNumber(false);
}

TEST_F(OnePrintedNumberTest, ARegisterOfAnEarlierVersionGivesTheSecondInvoiceANameOfItsOwn) {
    TwoInvoicesOfOneNumber(true);
}
