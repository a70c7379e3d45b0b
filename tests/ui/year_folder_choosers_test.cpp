// Every chooser that takes a file from outside into the data folder (the e-invoices' year folder, and the
// document's linked file beside the documents' PDFs), worked as the user works it, given what may stand at
// a chosen name: a sparse file of 2 GB, a file one byte past the chooser's limit, a pipe, a folder, a link
// to a device, and a sound file. Each refusal is told once, naming the file and the cause, and nothing of
// the file is copied (nor named by the field that would name it); the sound file is taken. And a signed
// file is taken for an issued invoice only when it signs that invoice's own file.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <unistd.h>

#include <functional>

#include "app/program_fixture.h"
#include "core/chosen_file.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/ui/window_kit.h"
#include "documents/line_helpers.h"
#include "documents/numbering.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/einvoice_test_support.h"
#include "einvoice/exchange_checks.h"
#include "einvoice/fill_from_document.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/outside_xml.h"
#include "einvoice/signed_file_support.h"
#include "einvoice/year_folder.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/lifecycle_files.h"
#include "einvoice/ui/tform_conxml.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/file_result.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"
#include "support/pipe_file.h"
#include "support/test_seller.h"
#include "support/xml_signer.h"
#include "ui/issued_invoice_fixture.h"

using namespace einvoice;
using testing_support::SignedForm;
using testing_support::TestSigner;

namespace {

std::string Qs(const QString& s) { return platform::FromQt(s); }

class YearFolderChoosersTest : public IssuedInvoiceTest {
protected:
    void SetUp() override {
        IssuedInvoiceTest::SetUp();
        // A window closed with changes is not saved: each choice starts from the emitted record.
        messages.defaultAnswer = core::AnswerNo;
        MakeFolder("Scambio");
        // The invoice's own file, emitted (phase 1) into the year folder.
        invoice = Fixture("private_invoice_fpr12.xml");
        EXPECT_TRUE(EmitOwnFile());
    }
    // The file dialog answers `path` (once).
    void Answer(const std::string& path) {
        core::SetFileDialogHook(
            [path](bool, const std::string&, const std::string&, const std::string&) { return path; });
    }
    // The year folder's files but the records the windows write.
    QStringList YearFiles() const {
        QStringList files;
        for (const QString& name : QDir(QString::fromStdString(Base() + "Xml/Anno_2018"))
                                       .entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (!name.endsWith(".cdx", Qt::CaseInsensitive)) files << name;
        return files;
    }
    // Invoice 16 of the same year: its build "IT12345670017_M3OWB.xml" in the e-invoice folder, its name in the
    // register. Its bytes.
    std::string MakeInvoice16() {
        std::string other = invoice;
        other.replace(other.find("ABC01"), 5, "M3OWB");
        other.replace(other.find("<Numero>15</Numero>"), 19, "<Numero>16</Numero>");
        EXPECT_TRUE(platform::MakeFolder(core::GetFolderOfPath(documents::GetXmlRegisterPath())));
        EXPECT_TRUE(documents::RegisterXmlFileName("IT12345670017_M3OWB", 2018, 16, 0, 16));
        WriteFile("Xml/IT12345670017_M3OWB.xml", other);
        return other;
    }
    std::string invoice;
};

// What a chooser named as the user names it does with a chosen path: the name it then shows or keeps
// (empty when nothing was taken).
struct Chooser {
    const char* what;
    long long limit;                      // the largest file it takes
    const char* extension;                // of the names offered to it
    std::function<std::string()> sound;   // the bytes of a file it takes
    std::function<std::string()> choose;  // runs the chooser on the answered path
    std::string tooLarge = {};            // how a file past its limit is told, when not as past a size
};

// The issued invoice's window with `button` clicked (the field cleared first); what `field` then shows.
std::string InLifecycleWindow(QPushButton* TFormConXml::*button, QLineEdit* TFormConXml::*field) {
    std::string shown = "?";
    SetConXmlTestDriver([&](TFormConXml& w) {
        for (QCheckBox* box : {w.CheckBox_Fs2, w.CheckBox_Fs4, w.CheckBox_Fs5})
            if (!box->isChecked()) box->click();
        if (field != &TFormConXml::Ed_Fs1_File) (w.*field)->clear();
        if (button == &TFormConXml::BitBtn_Fs4_Sel) {
            QTableWidget* grid = w.StringGrid_Fs4;
            grid->scrollToItem(grid->item(1, 3));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 3)).center());
        }
        (w.*button)->click();
        shown = Qs((w.*field)->text());
        w.reject();
    });
    EditEInvoiceLifecycle(false, nullptr);
    return shown;
}

}  // namespace

// Each chooser × what may stand at the chosen name. The emission file keeps its field as it was when a
// choice is refused (the record names the emitted file); the others are cleared first and stay empty.
TEST_F(YearFolderChoosersTest, EveryChooserLooksAtTheFileBeforeItCopiesIt) {
    const long long read = static_cast<long long>(kOutsideXmlMaxBytes);
    const long long desktop = core::kDesktopFileMaxBytes;
    const std::string notification = Fixture("notifications/IT12345670017_00A2X_RC_001.xml");
    const Chooser choosers[] = {
        {"signed file", read, ".xml.p7m", [this] { return TestSigner().Sign(invoice, SignedForm::Der); },
         [] { return InLifecycleWindow(&TFormConXml::BitBtn_Fs2_Sel, &TFormConXml::Ed_Fs2_File); }},
        {"emission", read, ".xml", [this] { return invoice; },
         [] { return InLifecycleWindow(&TFormConXml::BitBtn_Fs1_Sel, &TFormConXml::Ed_Fs1_File); }},
        {"time validation", desktop, ".tsr", [] { return std::string("0\x82\x01\x10marca", 9); },
         [] { return InLifecycleWindow(&TFormConXml::BitBtn_Fs5_Sel, &TFormConXml::Ed_Fs5_File); }},
        {"notification", read, ".xml", [&] { return notification; },
         [] { return InLifecycleWindow(&TFormConXml::BitBtn_Fs4_Sel, &TFormConXml::Ed_Fs4_FileNot); }},
        {"conservation validation", desktop, ".tsd", [] { return std::string("marca del lotto"); },
         [] {
             std::string name;
             return ChooseConservationValidationFile(name) ? name : std::string();
         }},
        // An attachment goes into the e-invoice in Base64: its limit is the file the exchange system takes.
        {"attachment", LargestEmbeddedAttachment(kExchangeMaxFileBytes), ".pdf",
         [] { return std::string("%PDF-1.4 capitolato\n"); },
         [] {
             std::string picked;
             bool copied = false;
             const std::string shown = ChooseAttachmentFile(EInvoiceForm, "File da allegare", "", core::EInvoiceFolder,
                                                            true, "", "*", 0, picked, copied);
             return copied ? shown : std::string();
         },
         " non viene allegato: \xE8 di "},
    };
    // What stands at the chosen name: made under `path`; the cause told (empty: taken). A file that grows
    // once it has been looked at is told by whatever read or copy meets it grown, naming it.
    struct Case {
        const char* what;
        std::function<bool(const std::string& path, const Chooser& c)> make;
        std::function<std::string(const Chooser& c)> cause;
        bool grows = false;
    };
    const auto sparse = [](const std::string& path, long long size) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::WriteOnly) && file.resize(size);
    };
    const auto tooLarge = [](const Chooser& c) {
        return c.tooLarge.empty() ? " non viene preso: supera la dimensione massima di " + core::MegabytesText(c.limit) + "."
                                  : c.tooLarge;
    };
    const std::string notPlain =
        " non viene preso: non \xE8 un file ordinario (\xE8 una pipe, un dispositivo o un socket).";
    const Case cases[] = {
        {"a sparse file of 2 GB", [&](const std::string& p, const Chooser&) { return sparse(p, 2LL << 30); }, tooLarge},
        {"one byte past the limit", [&](const std::string& p, const Chooser& c) { return sparse(p, c.limit + 1); },
         tooLarge},
        {"a pipe", [](const std::string& p, const Chooser&) { return testing_support::MakePipe(p); },
         [&](const Chooser&) { return notPlain; }},
        {"a folder", [](const std::string& p, const Chooser&) { return QDir().mkpath(QString::fromStdString(p)); },
         [](const Chooser&) { return std::string(" non viene preso: \xE8 una cartella."); }},
        {"a link to a device",
         [](const std::string& p, const Chooser&) { return ::symlink("/dev/zero", p.c_str()) == 0; },
         [&](const Chooser&) { return notPlain; }},
        // Sound when it is looked at, past the limit (sparse) from the next opening on: the copy takes no more
        // than was measured.
        {"a file that grows once looked at",
         [&](const std::string& p, const Chooser& c) {
             WriteFile(p.substr(Base().size()), c.sound());
             platform::SetFileFaultHook(
                 [p, limit = c.limit, &sparse, opened = 0](const platform::FileFaultPoint& f) mutable {
                     if (f.step == platform::FileStep::Open && f.path == p && ++opened == 2) sparse(p, limit + 1);
                     return platform::FileFault::None;
                 },
                 platform::FaultSteps::WritesAndOpens);
             return true;
         },
         [](const Chooser&) { return std::string(); }, true},
        {"a sound file",
         [this](const std::string& p, const Chooser& c) {
             WriteFile(p.substr(Base().size()), c.sound());
             return true;
         },
         [](const Chooser&) { return std::string(); }},
    };
    int n = 0;
    for (const Chooser& chooser : choosers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(chooser.what) + ": " + c.what);
            // The notifications' chooser takes one about the invoice's own file only, named as such.
            const std::string name = std::string(chooser.what) == "notification"
                                         ? "IT12345670017_00A2X_RC_00" + std::to_string(++n % 10) + ".xml"
                                         : "scelto_" + std::to_string(++n) + chooser.extension;
            const std::string path = Base() + "Scambio/" + name;
            ASSERT_TRUE(c.make(path, chooser));
            const QStringList before = YearFiles();
            const std::string cause = c.cause(chooser);
            Answer(path);
            messages.Clear();
            const std::string taken = chooser.choose();
            platform::SetFileFaultHook({});
            std::vector<std::string> told;
            for (const auto& m : messages.shown)
                if (m.kind == "message") told.push_back(m.text);
            if (c.grows) {
                ASSERT_EQ(told.size(), 1u);
                EXPECT_NE(told[0].find(path), std::string::npos) << told[0];
                EXPECT_TRUE(told[0].find("troppo grande") != std::string::npos ||
                            told[0].find("supera la dimensione massima") != std::string::npos)
                    << told[0];
                EXPECT_EQ(YearFiles(), before);
                EXPECT_EQ(taken, std::string(chooser.what) == "emission" ? "IT12345670017_00A2X.xml" : "");
                continue;
            }
            if (cause.empty()) {
                // A signed file taken is told of its signer's certificate, which this computer does not know.
                if (std::string(chooser.what) == "signed file") {
                    ASSERT_EQ(told.size(), 1u);
                    EXPECT_NE(told[0].find(" non \xE8 riconosciuto dalle autorit\xE0"), std::string::npos) << told[0];
                } else {
                    EXPECT_TRUE(told.empty()) << told.front();
                }
                EXPECT_NE(taken.find(name), std::string::npos) << taken;
                EXPECT_EQ(YearFiles().size(), before.size() + 1);
                EXPECT_EQ(ReadFile("Xml/Anno_2018/" + taken), ReadFile("Scambio/" + name));
                continue;
            }
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NE(told[0].find("Il file " + path + cause), std::string::npos) << told[0];
            EXPECT_EQ(YearFiles(), before);
            EXPECT_EQ(taken, std::string(chooser.what) == "emission" ? "IT12345670017_00A2X.xml" : "");
        }
    }
}

// The signed file of an issued invoice's phase 2 is taken only when what it signs is the invoice's own
// file, the one phase 1 names: the invoice's file signed (in any form, or by an enveloped XML signature
// that verifies) is taken, as is a PDF (the desktop's application reads it); another invoice's signed file,
// the file unsigned or with an empty or incomplete XML signature, a signature that no longer matches, a file
// signed twice are each refused naming the file and why, and nothing reaches the year folder or the record.
// The signing launcher's choice likewise; and an invoice without its phase-1 file takes no signed file.
TEST_F(YearFolderChoosersTest, ASignedFileIsTakenOnlyWhenItSignsTheInvoicesOwnFile) {
    const TestSigner signer("Mario Rossi Firmatario");
    std::string other = invoice;
    other.replace(other.find("ABC01"), 5, "M3OWB");
    const auto signedInItself = [&](const std::string& xml) {
        return testing_support::SignXmlInItself(xml, signer.Key(), signer.Certificate());
    };
    const auto withSignature = [](std::string xml, const std::string& signature) {
        return xml.insert(xml.rfind("</p:FatturaElettronica>"), signature);
    };
    const std::string valueOnly =
        "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">\r\n  <ds:SignatureValue>AAAA"
        "</ds:SignatureValue>\r\n</ds:Signature>\r\n";
    const std::string empty = "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"/>";
    const std::string changedSignature = testing_support::WithSignatureChanged(signer.Sign(invoice, SignedForm::Der));
    const std::string noSigners = testing_support::WithoutSigners(signer.Sign(invoice, SignedForm::Der));
    const std::string notTaken = " non viene preso come file firmato di questo documento: ";
    const std::string another = "firma un altro documento, non il file IT12345670017_00A2X.xml di questo documento.";
    const std::string unsignedFile = "non porta alcuna firma digitale.";
    const std::string emptySignature = "non porta alcuna firma digitale (la firma \xE8 vuota o incompleta).";
    const struct {
        const char* name;
        std::string bytes;
        std::string refusal;  // after the name; empty: taken
    } cases[] = {
        {"IT12345670017_00A2X.xml.p7m", signer.Sign(invoice, SignedForm::Der), ""},
        {"FatturaPA.p7m", signer.Sign(invoice, SignedForm::Pem), ""},
        {"IT12345670017_00A2X_firmata.xml", signedInItself(invoice), ""},
        {"IT12345670017_00A2X.pdf", "%PDF-1.4 firmato", ""},
        {"IT12345670017_M3OWB.xml.p7m", signer.Sign(other, SignedForm::Der), notTaken + another},
        {"IT12345670017_M3OWB_b64.xml.p7m", signer.Sign(other, SignedForm::Base64), notTaken + another},
        {"IT12345670017_M3OWB_firmata.xml", signedInItself(other), notTaken + another},
        {"IT12345670017_00A2X_copia.xml", invoice, notTaken + unsignedFile},
        {"IT12345670017_00A2X_firma_vuota.xml", withSignature(invoice, empty), notTaken + emptySignature},
        {"IT12345670017_00A2X_firma_AAAA.xml", withSignature(invoice, valueOnly), notTaken + emptySignature},
        {"IT12345670017_00A2X_vuota.xml.p7m", noSigners, notTaken + unsignedFile},
        {"IT12345670017_00A2X_alterata.xml.p7m", changedSignature,
         notTaken + "la firma digitale non \xE8 valida: la firma non si verifica con la chiave del certificato"},
        {"IT12345670017_00A2X_due.xml.p7m", signer.Sign(signer.Sign(invoice, SignedForm::Der), SignedForm::Der),
         notTaken + "contiene un altro file firmato (il documento \xE8 stato firmato due volte)"},
        {"IT12345670017_00A2X_finta.xml.p7m", "firmato",
         notTaken + "Il file non \xE8 un documento firmato digitalmente leggibile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(std::string("Scambio/") + c.name, c.bytes);
        const QStringList before = YearFiles();
        Answer(Base() + "Scambio/" + c.name);
        messages.Clear();
        const std::string taken = InLifecycleWindow(&TFormConXml::BitBtn_Fs2_Sel, &TFormConXml::Ed_Fs2_File);
        std::vector<std::string> told;
        for (const auto& m : messages.shown)
            if (m.kind == "message") told.push_back(m.text);
        if (c.refusal.empty()) {
            // Taken; a signature (of a container or in the XML alike) whose certificate this computer does not
            // recognise is told so, a PDF is not read.
            if (std::string(c.name).find(".pdf") == std::string::npos) {
                ASSERT_EQ(told.size(), 1u);
                EXPECT_NE(told[0].find(std::string("Il file ") + c.name +
                                       " \xE8 preso come file firmato di questo documento: la firma digitale \xE8 "
                                       "valida, ma il certificato del firmatario (Mario Rossi Firmatario) non \xE8 "
                                       "riconosciuto"),
                          std::string::npos)
                    << told[0];
            } else {
                EXPECT_TRUE(told.empty()) << told.front();
            }
            EXPECT_EQ(taken, c.name);
            EXPECT_EQ(ReadFile(std::string("Xml/Anno_2018/") + c.name), c.bytes);
            continue;
        }
        EXPECT_EQ(taken, "");
        EXPECT_EQ(YearFiles(), before);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(std::string("Il file ") + c.name + c.refusal), std::string::npos) << told[0];
    }

    // The launcher's choice of the deleted invoice's signed file: refused, the record as it was.
    std::string emission, recordPath, signedPath;
    GetEmissionFilePath(emission, recordPath);
    const std::string record = ReadFile(recordPath.substr(Base().size()));
    Answer(Base() + "Scambio/IT12345670017_M3OWB.xml.p7m");
    messages.Clear();
    EXPECT_FALSE(ChooseAndRecordSignedFile(recordPath, signedPath));
    EXPECT_TRUE(messages.Contains("Il file IT12345670017_M3OWB.xml.p7m" + notTaken + another));
    EXPECT_EQ(ReadFile(recordPath.substr(Base().size())), record);
    EXPECT_EQ(GetEInvoiceLifecycleStatus(), "1|IT12345670017_00A2X.xml||");

    // A document without its phase-1 file (another document's number): no signed file is its own.
    documents::CurrentDocumentHeader.REC.NUM_FATT = 16;
    Answer(Base() + "Scambio/IT12345670017_00A2X.xml.p7m");
    messages.Clear();
    EXPECT_EQ(InLifecycleWindow(&TFormConXml::BitBtn_Fs2_Sel, &TFormConXml::Ed_Fs2_File), "");
    EXPECT_TRUE(messages.Contains("Il file IT12345670017_00A2X.xml.p7m" + notTaken +
                                  "il documento non ha ancora il file prima della firma digitale (fase 1)"));
}

// Invoice 16 of the same year has its own build (its name in the register) and its signed files: invoice 15's
// life-cycle window takes none of them. Phase 1 refuses invoice 16's build, and a copy of it under another
// name, and takes invoice 15's own; phase 2 refuses invoice 16's signed file in either form, also when a
// record of before names invoice 16's build in phase 1 (the window's and the launcher's choice alike);
// phase 4 refuses invoice 16's receipt. Each refusal names the file and why; the record stays as it was.
TEST_F(YearFolderChoosersTest, AnotherInvoicesBuildAndSignatureAreRefusedInEveryPhase) {
    const TestSigner signer("Mario Rossi Firmatario");
    const std::string other = MakeInvoice16();
    WriteFile("Scambio/copia.xml", other);
    WriteFile("Scambio/IT12345670017_M3OWB.xml.p7m", signer.Sign(other, SignedForm::Der));
    WriteFile("Scambio/IT12345670017_M3OWB_firmata.xml",
              testing_support::SignXmlInItself(other, signer.Key(), signer.Certificate()));
    const std::string notTaken = " non viene preso come file firmato di questo documento: ";
    const std::string another = "\xE8 la fattura elettronica di un altro documento (anno 2018 N. 16/A)";
    const auto told = [this] {
        std::vector<std::string> texts;
        for (const auto& m : messages.shown)
            if (m.kind == "message") texts.push_back(m.text);
        return texts;
    };
    const struct {
        const char* what;
        std::string chosen;  // below the base folder
        QPushButton* TFormConXml::*button;
        QLineEdit* TFormConXml::*field;
        std::string shown;  // what the field then shows
        std::string refusal;
    } cases[] = {
        {"phase 1: invoice 16's build", "Xml/IT12345670017_M3OWB.xml", &TFormConXml::BitBtn_Fs1_Sel,
         &TFormConXml::Ed_Fs1_File, "IT12345670017_00A2X.xml",
         "Il file IT12345670017_M3OWB.xml non viene preso come file prima della firma digitale di questo documento: " +
             another + "."},
        {"phase 1: a copy of it", "Scambio/copia.xml", &TFormConXml::BitBtn_Fs1_Sel, &TFormConXml::Ed_Fs1_File,
         "IT12345670017_00A2X.xml",
         "Il file copia.xml non viene preso come file prima della firma digitale di questo documento: non \xE8 la "
         "fattura elettronica creata dal programma per questo documento."},
        {"phase 1: its own build", "Xml/IT12345670017_00A2X.xml", &TFormConXml::BitBtn_Fs1_Sel,
         &TFormConXml::Ed_Fs1_File, "IT12345670017_00A2X.xml", ""},
        {"phase 2: invoice 16's signed file", "Scambio/IT12345670017_M3OWB.xml.p7m", &TFormConXml::BitBtn_Fs2_Sel,
         &TFormConXml::Ed_Fs2_File, "", "Il file IT12345670017_M3OWB.xml.p7m" + notTaken + "firma un altro documento"},
        {"phase 2: invoice 16 signed in itself", "Scambio/IT12345670017_M3OWB_firmata.xml",
         &TFormConXml::BitBtn_Fs2_Sel, &TFormConXml::Ed_Fs2_File, "",
         "Il file IT12345670017_M3OWB_firmata.xml" + notTaken + "firma un altro documento"},
        {"phase 4: invoice 16's receipt", "Scambio/IT12345670017_M3OWB_RC_001.xml", &TFormConXml::BitBtn_Fs4_Sel,
         &TFormConXml::Ed_Fs4_FileNot, "", "riguarda il file IT12345670017_M3OWB.xml.p7m, non il file"},
    };
    std::string receipt = Fixture("notifications/IT12345670017_00A2X_RC_001.xml");
    receipt.replace(receipt.find("IT12345670017_00A2X"), 19, "IT12345670017_M3OWB");
    WriteFile("Scambio/IT12345670017_M3OWB_RC_001.xml", receipt);
    std::string emission, recordPath;
    GetEmissionFilePath(emission, recordPath);
    const std::string record = ReadFile(recordPath.substr(Base().size()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = YearFiles();
        Answer(Base() + c.chosen);
        messages.Clear();
        EXPECT_EQ(InLifecycleWindow(c.button, c.field), c.shown);
        if (c.refusal.empty()) {
            EXPECT_TRUE(told().empty()) << told().front();
            continue;
        }
        EXPECT_EQ(YearFiles(), before);
        ASSERT_EQ(told().size(), 1u);
        EXPECT_NE(told()[0].find(c.refusal), std::string::npos) << told()[0];
    }
    EXPECT_EQ(ReadFile(recordPath.substr(Base().size())), record);

    // A record of before that names invoice 16's build in phase 1 makes no signature this invoice's: neither
    // the window's choice nor the launcher's takes invoice 16's signed file.
    WriteFile("Xml/Anno_2018/IT12345670017_M3OWB.xml", other);
    (void)LoadCurrentLifecycleRecord();
    CurrentLifecycle.Ed_Fs1_File = "IT12345670017_M3OWB.xml";
    ASSERT_TRUE(SaveLifecycleRecord(recordPath));
    const std::string stale = ReadFile(recordPath.substr(Base().size()));
    const std::string phaseOneOfAnother = "Il file IT12345670017_M3OWB.xml.p7m" + notTaken +
                                          "il file IT12345670017_M3OWB.xml della fase 1 " + another + ".";
    Answer(Base() + "Scambio/IT12345670017_M3OWB.xml.p7m");
    messages.Clear();
    EXPECT_EQ(InLifecycleWindow(&TFormConXml::BitBtn_Fs2_Sel, &TFormConXml::Ed_Fs2_File), "");
    EXPECT_TRUE(messages.Contains(phaseOneOfAnother));
    std::string signedPath;
    messages.Clear();
    EXPECT_FALSE(ChooseAndRecordSignedFile(recordPath, signedPath));
    EXPECT_TRUE(messages.Contains(phaseOneOfAnother));
    EXPECT_EQ(ReadFile(recordPath.substr(Base().size())), stale);
    EXPECT_FALSE(Exists("Xml/Anno_2018/IT12345670017_M3OWB.xml.p7m"));
}

// Each chooser of a file the program reads (phase 1's build, phase 2's signed file, phase 4's notification) is
// given a sound file of this invoice's; once its content is checked, and before its bytes are written, the
// file at the chosen name is replaced by invoice 16's file of the same phase, or grows by a million bytes. What
// the year folder receives and the window names is the bytes that were checked, whatever stands at the name
// by then; a write that fails records nothing and is told.
TEST_F(YearFolderChoosersTest, WhatAChooserRecordsIsTheBytesItChecked) {
    const TestSigner signer;
    const std::string other = MakeInvoice16();
    const std::string receipt = Fixture("notifications/IT12345670017_00A2X_RC_001.xml");
    std::string otherReceipt = receipt;
    otherReceipt.replace(otherReceipt.find("IT12345670017_00A2X"), 19, "IT12345670017_M3OWB");
    const struct {
        const char* what;
        const char* name;  // in "Scambio/"
        std::string bytes, othersBytes;
        QPushButton* TFormConXml::*button;
        QLineEdit* TFormConXml::*field;
    } choosers[] = {
        {"phase 1", "fattura_15.xml", invoice, other, &TFormConXml::BitBtn_Fs1_Sel, &TFormConXml::Ed_Fs1_File},
        {"phase 2", "fattura_15.xml.p7m", signer.Sign(invoice, SignedForm::Der), signer.Sign(other, SignedForm::Der),
         &TFormConXml::BitBtn_Fs2_Sel, &TFormConXml::Ed_Fs2_File},
        {"phase 4", "IT12345670017_00A2X_RC_001.xml", receipt, otherReceipt, &TFormConXml::BitBtn_Fs4_Sel,
         &TFormConXml::Ed_Fs4_FileNot},
    };
    enum class After { Replaced, Grown, WriteFails };
    const std::string year = Base() + "Xml/Anno_2018/";
    for (const auto& c : choosers) {
        for (const After after : {After::Replaced, After::Grown, After::WriteFails}) {
            SCOPED_TRACE(std::string(c.what) + (after == After::Replaced ? ": replaced"
                                                : after == After::Grown  ? ": grown"
                                                                         : ": its write failing"));
            // Each run from the name's own file in the year folder, none there yet.
            (void)platform::RemoveFile(year + c.name);
            WriteFile(std::string("Scambio/") + c.name, c.bytes);
            const QStringList before = YearFiles();
            int hooked = 0;
            SetChosenFileCheckedHook([&](const std::string& path) {
                ++hooked;
                if (after == After::Replaced) WriteFile(path.substr(Base().size()), c.othersBytes);
                if (after == After::Grown) WriteFile(path.substr(Base().size()), c.bytes + std::string(1000000, ' '));
                if (after == After::WriteFails)
                    platform::SetFileFaultHook([&](const platform::FileFaultPoint& p) {
                        return p.step == platform::FileStep::Write && p.path.rfind(year, 0) == 0
                                   ? platform::FileFault::Fail
                                   : platform::FileFault::None;
                    });
            });
            Answer(Base() + "Scambio/" + c.name);
            messages.Clear();
            const std::string shown = InLifecycleWindow(c.button, c.field);
            platform::SetFileFaultHook({});
            SetChosenFileCheckedHook(nullptr);
            EXPECT_EQ(hooked, 1);
            std::vector<std::string> told;
            for (const auto& m : messages.shown)
                if (m.kind == "message" && m.text.find("non \xE8 riconosciuto dalle autorit") == std::string::npos)
                    told.push_back(m.text);
            if (after == After::WriteFails) {
                EXPECT_EQ(YearFiles(), before);
                EXPECT_EQ(shown, std::string(c.what) == "phase 1" ? "IT12345670017_00A2X.xml" : "");
                ASSERT_EQ(told.size(), 1u);
                EXPECT_NE(told[0].find(year + c.name), std::string::npos) << told[0];
                continue;
            }
            EXPECT_TRUE(told.empty()) << told.front();
            EXPECT_EQ(shown, c.name);
            EXPECT_EQ(ReadFile("Xml/Anno_2018/" + shown), c.bytes);
        }
    }
}

// Both choosers refuse invoice 16's files (its build in phase 1, its signed file in phase 2): phase 2 stays
// ticked with no file, and "Salva" (or "Sì" on closing) tells it and keeps the window open, the record on the
// disk as it was; with the tick taken away the record is saved, phase 2 not done. A phase is ticked only with
// its file.
TEST_F(YearFolderChoosersTest, APhaseIsSavedTickedOnlyWithItsFile) {
    const std::string other = MakeInvoice16();
    WriteFile("Scambio/IT12345670017_M3OWB.xml.p7m", TestSigner().Sign(other, SignedForm::Der));
    std::string emission, recordPath;
    GetEmissionFilePath(emission, recordPath);
    const std::string recordFile = recordPath.substr(Base().size());
    const std::string record = ReadFile(recordFile);
    std::vector<std::string> answers = {Base() + "Xml/IT12345670017_M3OWB.xml",
                                        Base() + "Scambio/IT12345670017_M3OWB.xml.p7m"};
    core::SetFileDialogHook([&](bool, const std::string&, const std::string&, const std::string&) {
        const std::string next = answers.empty() ? std::string() : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return next;
    });
    const std::string notSaved =
        "\"Fase 2 - Firma digitale del documento\" \xE8 spuntata, ma manca il suo file (\"File dopo la firma "
        "digitale\"): sceglierlo con il pulsante \"...\", o togliere la spunta. I dati non sono stati salvati.";
    messages.answers = {core::AnswerYes};
    SetConXmlTestDriver([&](TFormConXml& w) {
        w.CheckBox_Fs2->click();
        w.BitBtn_Fs1_Sel->click();
        w.BitBtn_Fs2_Sel->click();
        EXPECT_EQ(Qs(w.Ed_Fs1_File->text()), "IT12345670017_00A2X.xml");
        EXPECT_EQ(Qs(w.Ed_Fs2_File->text()), "");
        for (const char* how : {"Salva", "Si on closing"}) {
            SCOPED_TRACE(how);
            messages.Clear();
            if (how == std::string("Salva"))
                w.BitBtn_Salva->click();
            else
                w.close();
            EXPECT_TRUE(w.isVisible());
            EXPECT_TRUE(messages.Contains(notSaved));
            EXPECT_EQ(ReadFile(recordFile), record);
        }
        w.CheckBox_Fs2->click();
        w.BitBtn_Salva->click();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_TRUE(EditEInvoiceLifecycle(false, nullptr));
    EXPECT_EQ(GetEInvoiceLifecycleStatus(), "1|IT12345670017_00A2X.xml||");
}

namespace {

class LinkedFileChooserTest : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        testing_support::SetMilanSeller("Ferramenta Rossi S.r.l.");
        AddClient({{1, "Bianchi Costruzioni S.p.A."}, {3, "Via Emilia 40"}, {4, "Bologna"}, {9, "00743110157"}});
    }
};

}  // namespace

// "Inserisci File Collegato al Documento" of a new invoice's lines window takes a PDF into the documents'
// folder under the document's name: what is no plain file, or a file past what the desktop's application
// is handed, is refused naming it and why, and nothing is copied; a sound PDF is taken.
TEST_F(LinkedFileChooserTest, TheDocumentsLinkedFileIsLookedAtBeforeItIsCopied) {
    const std::string exchange = core::ResolveFolderOrData(core::ExchangeFolder);
    const auto at = [&](const std::string& name) { return core::BuildPath(exchange, name); };
    const auto sparse = [](const std::string& path, long long size) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::WriteOnly) && file.resize(size);
    };
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(exchange)));
    ASSERT_TRUE(sparse(at("grande.pdf"), 2LL << 30));
    ASSERT_TRUE(sparse(at("oltre.pdf"), core::kDesktopFileMaxBytes + 1));
    ASSERT_TRUE(testing_support::MakePipe(at("tubo.pdf")));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(at("cartella.pdf"))));
    ASSERT_EQ(::symlink("/dev/zero", at("dispositivo.pdf").c_str()), 0);
    ASSERT_TRUE(platform::WriteTextLines(at("preventivo.pdf"), {"%PDF-1.4 preventivo"}));
    ASSERT_TRUE(platform::WriteTextLines(at("cresce.pdf"), {"%PDF-1.4 cresce"}));
    const std::string tooLarge = " non viene preso: supera la dimensione massima di 100,0 MB.";
    const std::string notPlain = " non viene preso: non \xE8 un file ordinario (\xE8 una pipe, un dispositivo o un socket).";
    const struct {
        const char* name;
        std::string cause;  // empty: taken
    } cases[] = {
        {"grande.pdf", tooLarge},
        {"oltre.pdf", tooLarge},
        {"tubo.pdf", notPlain},
        {"cartella.pdf", " non viene preso: \xE8 una cartella."},
        {"dispositivo.pdf", notPlain},
        // Sound when it is looked at, past the limit from the copy's opening on: nothing is copied.
        {"cresce.pdf", ": file troppo grande"},
        {"preventivo.pdf", ""},
    };
    std::vector<std::vector<std::string>> told(std::size(cases));
    std::vector<bool> attached(std::size(cases));
    std::string attachedBytes;
    testing_support::ModalScript s;
    ToNewInvoiceLines(s);
    s.Do([&] {
        QWidget* lines = testing_support::ActiveModalWindow();
        for (size_t i = 0; i < std::size(cases); ++i) {
            const std::string chosen = at(cases[i].name);
            core::SetFileDialogHook([chosen](bool, const std::string&, const std::string&, const std::string&) {
                return chosen;
            });
            const size_t before = s.Messages().size();
            if (std::string(cases[i].name) == "cresce.pdf")
                platform::SetFileFaultHook(
                    [chosen, &sparse, opened = 0](const platform::FileFaultPoint& f) mutable {
                        if (f.step == platform::FileStep::Open && f.path == chosen && ++opened == 2)
                            sparse(chosen, core::kDesktopFileMaxBytes + 1);
                        return platform::FileFault::None;
                    },
                    platform::FaultSteps::WritesAndOpens);
            lines->findChild<QPushButton*>("Button_Allegato")->click();
            platform::SetFileFaultHook({});
            told[i].assign(s.Messages().begin() + long(before), s.Messages().end());
            attached[i] = platform::FileExists(documents::DocumentAttachedFilePath());
        }
        core::SetFileDialogHook(nullptr);
        (void)platform::ReadWholeFile(documents::DocumentAttachedFilePath(), 1 << 20, attachedBytes);
        s.Answers().push_back(core::AnswerNo);  // the new invoice is not saved
        ClickButton("BitBtn1");                 // "Annulla"
    });
    s.Start();
    window->FindMenuAction("&Fatture > Nuova")->trigger();
    ASSERT_TRUE(s.Finished());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        if (cases[i].cause.empty()) {
            EXPECT_TRUE(told[i].empty());
            EXPECT_TRUE(attached[i]);
            continue;
        }
        EXPECT_FALSE(attached[i]);
        ASSERT_EQ(told[i].size(), 1u);
        const std::string named = std::string(cases[i].name) == "cresce.pdf" ? at(cases[i].name) : "Il file " + at(cases[i].name);
        EXPECT_NE(told[i][0].find(named + cases[i].cause), std::string::npos) << told[i][0];
    }
    EXPECT_NE(attachedBytes.find("%PDF-1.4 preventivo"), std::string::npos);
}
