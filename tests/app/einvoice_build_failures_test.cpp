// "Crea doc. Xml" that cannot write everything is never called faultless: on a disk with room for none, part
// or all of what the build writes, and with the VAT table unreadable, the window's "Errori" page, its file
// label, the message of the build and the message of "Salva doc." all agree with what was written, and the
// e-invoice folder, the register and the life-cycle record hold a file only when the build was whole. Run as
// a user runs it: "Fatture > Nuova", the lines, "Fattura PA", "Crea doc. Xml", "Salva doc.".
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <string>
#include <vector>

#include "core/folders.h"
#include "core/paths.h"
#include "documents/line_helpers.h"
#include "documents/numbering.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/ui/tform_docxml.h"
#include "invoice_steps.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"
#include "program_fixture.h"
#include "support/window_controls.h"

using namespace documents;
using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;
using testing_support::Child;

namespace {

const char* const kSuccess = "FatturaPA in formato XML creata con successo.";
const char* const kNoError = "Nessun errore riscontrato nella creazione del formato elettronico del documento";
const char* const kSavedWithData = ", con i dati della fattura elettronica.";

class EInvoiceBuildFailuresTest : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        invoice_steps::TypeSeller("Ferramenta Rossi S.r.l.");
        AddBianchiCostruzioni();
    }
    void TearDown() override {
        platform::SetFileFaultHook({});
        ProgramTest::TearDown();
    }
    static einvoice::TFormDocXml* EInvoiceWindow() { return ActiveModalWindowOf<einvoice::TFormDocXml>(); }

    // What the window showed and said after "Crea doc. Xml", and what "Salva doc." said.
    struct Outcome {
        std::string label;   // the file label
        std::string errors;  // the "Errori" page
        std::vector<std::string> told;
        std::string name;  // the file the build is for
        int number = 0;
    };
    // A new invoice of one line, its e-invoice built with `faults` on every write of the build (not of the
    // windows around it), then saved with "Salva doc.".
    Outcome BuildAndSave(const platform::FileFaultHook& faults,
                         platform::FaultSteps steps = platform::FaultSteps::Writes) {
        Outcome out;
        testing_support::ModalScript s;
        ToNewInvoiceLines(s);
        s.Do([] {
             TypeLine(1, "Consulenza tecnica", "2", "100", "22");
             Child<QPushButton>(ActiveModalWindow(), "Button_FtPa")->click();
         })
            .WaitForWindow("TFormDocXml")
            .Do([&] {
                auto* w = EInvoiceWindow();
                testing_support::ChoosePrivateBuyer(*w);
                w->CheckBox1->setChecked(true);  // the HTML copy too: one more file to write
                platform::SetFileFaultHook(faults, steps);
                w->BitBtn1->click();  // "Crea doc. Xml"
                platform::SetFileFaultHook({});
                out.label = platform::FromQt(w->Label_Xml->text());
                out.errors = platform::FromQt(w->Memo_Err->toPlainText());
                out.number = CurrentDocumentNumber;
                out.name = "IT12345670017_" +
                           invoice_steps::Progressive(core::TodayYear, CurrentDocumentHeader.REC.NUM_FATT) + ".xml";
                w->Button_Salva->click();  // "Salva doc."
            });
        Run(s, "&Fatture > Nuova");
        EXPECT_TRUE(s.Finished());
        out.told = s.Messages();
        return out;
    }
    static bool Told(const Outcome& o, const std::string& text) {
        for (const std::string& m : o.told)
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    // The invoice's file, its copy, its name and its record: all there, or none.
    static void ExpectOnDisk(const Outcome& o, bool whole) {
        const std::string year = core::JoinSubfolder(core::EInvoiceFolder, "Anno_" + std::to_string(core::TodayYear));
        EXPECT_EQ(platform::FileExists(core::BuildPath(core::EInvoiceFolder, o.name)), whole) << o.name;
        EXPECT_EQ(platform::FileExists(core::BuildPath(year, o.name)), whole) << o.name;
        EXPECT_EQ(documents::IsXmlFileNameRegistered(core::FileBaseName(o.name)), whole) << o.name;
        LoadInvoice(o.number);
        EXPECT_EQ(einvoice::GetEInvoiceLifecycleStatus(), whole ? "1|" + o.name + "||" : "|||");
    }
    // The build's messages and pages say the same as the disk: whole, or not made at all.
    static void ExpectAgreement(const Outcome& o, bool whole) {
        EXPECT_EQ(Told(o, kSuccess), whole);
        EXPECT_EQ(o.label, whole ? o.name : "");
        EXPECT_EQ(o.errors.find(kNoError) != std::string::npos, whole) << o.errors;
        EXPECT_EQ(Told(o, kSavedWithData), whole);
        EXPECT_TRUE(Told(o, "Documento salvato: Fattura N. "));
        ExpectOnDisk(o, whole);
    }
};

}  // namespace

// The build with room on the disk for 0 bytes, for some, and for all that it writes: below all, the build
// says what failed (the disk full, the file named) once, its pages show no file and no "no error", and the
// save says nothing of the e-invoice; with room for all, the invoice has its whole e-invoice.
TEST_F(EInvoiceBuildFailuresTest, CreaDocXmlAtEachFreeSizeSaysWhatItWrote) {
    // The first build of the year also stocks its year folder: what one build writes is measured on the next.
    ExpectAgreement(BuildAndSave({}), true);
    long long needed = 0;
    const Outcome measured = BuildAndSave([&needed](const platform::FileFaultPoint& p) {
        if (p.step == platform::FileStep::Write) needed += static_cast<long long>(p.size);
        return platform::FileFault::None;
    });
    ExpectAgreement(measured, true);
    ASSERT_GT(needed, 0);
    std::vector<long long> sizes = {0, 1, needed - 1, needed};
    for (int k = 1; k < 8; ++k) sizes.push_back(needed * k / 8);
    for (const long long free : sizes) {
        SCOPED_TRACE("liberi " + std::to_string(free) + " di " + std::to_string(needed) + " byte");
        long long used = 0;
        const Outcome o = BuildAndSave([&used, free](const platform::FileFaultPoint& p) {
            if (p.step != platform::FileStep::Write) return platform::FileFault::None;
            if (used + static_cast<long long>(p.size) > free) return platform::FileFault::NoSpace;
            used += static_cast<long long>(p.size);
            return platform::FileFault::None;
        });
        const bool whole = free >= needed;
        ExpectAgreement(o, whole);
        if (!whole) {
            int failures = 0;
            for (const std::string& m : o.told) failures += m.find("disco pieno") != std::string::npos ? 1 : 0;
            EXPECT_EQ(failures, 1);
        }
    }
}

// The VAT table, which gives every rate its nature in the file, unreadable (the user may not read it, or a
// folder stands at its name): told once, naming it and why; no file is built on an empty table, and the
// pages and the save say so.
TEST_F(EInvoiceBuildFailuresTest, AnUnreadableVatTableBuildsNothingAndSaysWhy) {
    // The VAT table as the first start installs it, the one the articles' VAT field names.
    const std::string table = core::BuildPath(core::ArchivesFolder, "A_Iva.tab");
    if (!platform::FileExists(platform::FindPathCaseInsensitive(table))) {
        ASSERT_TRUE(
            platform::CopyWholeFile(testing_support::SourceDir() + "/share/initial/Dati/Archivi/A_Iva.tab", table));
    }
    documents::VatTableRows rows;
    ASSERT_TRUE(documents::ReadVatTableRowsOrFail(rows));
    ASSERT_FALSE(rows.empty());
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder at its name" : "not readable");
        const std::string path = platform::FindPathCaseInsensitive(table);
        std::string kept;
        if (folder) {
            ASSERT_TRUE(platform::ReadWholeFile(path, 1 << 20, kept));
            ASSERT_TRUE(platform::RemoveFile(path));
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path)));
        }
        const Outcome o = BuildAndSave(
            [path, folder](const platform::FileFaultPoint& p) {
                return !folder && p.step == platform::FileStep::Open && p.path == path ? platform::FileFault::Denied
                                                                                       : platform::FileFault::None;
            },
            platform::FaultSteps::WritesAndOpens);
        if (folder) {
            ASSERT_TRUE(QDir(QString::fromStdString(path)).removeRecursively());
            ASSERT_TRUE(platform::SaveWholeFile(path, kept));
        }
        ExpectAgreement(o, false);
        // Told once by the build, naming the table and why (the lines window, which reads the table for the
        // rates typed, tells for itself that it used it empty).
        int told = 0;
        for (const std::string& m : o.told)
            told += m.find("Fattura elettronica non creata") != std::string::npos &&
                            m.find("A_Iva.tab") != std::string::npos &&
                            m.find(folder ? "una cartella" : "accesso negato") != std::string::npos
                        ? 1
                        : 0;
        EXPECT_EQ(told, 1);
        EXPECT_NE(o.errors.find("Tabella IVA non leggibile"), std::string::npos) << o.errors;
    }
}
