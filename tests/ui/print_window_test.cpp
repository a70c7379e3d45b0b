// The document print window driven as a user drives it: ranges of invoices to PDF, printing, the copies
// "Crea anche il PDF" makes, the e-mail hand-over, and the preview whose click opens the model editor
// on the slot under the point.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "archives/ui/tform_inser.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/ui/radio_group.h"
#include "documents/editing_state.h"
#include "documents/line_helpers.h"
#include "einvoice/ui/tform_docxml.h"
#include "platform/cp1252.h"
#include "platform/file_result.h"
#include "printing/drawing.h"
#include "printing/model_editing.h"
#include "printing/print_model.h"
#include "printing/print_model_file.h"
#include "printing/ui/printing_entries.h"
#include "printing/ui/tform_email.h"
#include "support/archive_elements.h"
#include "support/fake_mail_client.h"
#include "ui/print_window_support.h"

using namespace printing;

namespace {

class DocumentPrintTest : public PrintWindowTest {
protected:
    void SetUp() override {
        PrintWindowTest::SetUp();
        rossi = AddClient("Rossi Mario Srl");
        bianchi = AddClient("Bianchi Spa");
        SaveInvoice(1, rossi, "Rossi Mario Srl", {{"Consulenza", 2, 100, 22}});
        SaveInvoice(2, bianchi, "Bianchi Spa", {{"Cavo di rete", 1, 50, 10}});
        SaveInvoice(3, rossi, "Rossi Mario Srl", {{"Assistenza", 1, 80, 22}}, OutputPrinted);
    }
    // Opens the print window from the menu and runs the steps on it.
    void OpenFromMenu(const std::function<void(TFormFattSt&)>& steps) {
        bool shown = false;
        SetFattStTestDriver([&](TFormFattSt& w) {
            shown = true;
            steps(w);
            return int(QDialog::Rejected);
        });
        OpenDocumentPrintFromMenu(1, 1);
        EXPECT_TRUE(shown);
    }
    static void Range(TFormFattSt& w, int from, int to) {
        w.RadioButton4->setChecked(true);
        w.SpinEdit1->setValue(from);
        w.SpinEdit2->setValue(to);
    }
    int rossi = 0, bianchi = 0;
};

}  // namespace

TEST_F(DocumentPrintTest, OpensOnTheLastDocumentOfTheDefaultSeries) {
    OpenFromMenu([](TFormFattSt& w) {
        EXPECT_EQ(w.windowTitle(), "Stampa Fattura");
        EXPECT_EQ(w.SpinEdit4->value(), 3);
        EXPECT_EQ(w.SpinEdit2->value(), 3);
        EXPECT_EQ(w.SpinEdit5->value(), 2018);
        EXPECT_EQ(w.Label17->text(), "Rossi Mario Srl");
        EXPECT_TRUE(w.RadioGroup1->isHidden());  // a single series
        w.SpinEdit4->setValue(2);
        EXPECT_EQ(w.Label17->text(), "Bianchi Spa");
        EXPECT_EQ(w.ModuleEdits[0]->text(), "Fattura Def");
        w.RadioButton4->setChecked(true);
        EXPECT_TRUE(w.BitBtn_Anteprima->isHidden());
        EXPECT_TRUE(w.SpinEdit4->isHidden());
        EXPECT_FALSE(w.SpinEdit1->isHidden());
    });
}

TEST_F(DocumentPrintTest, PdfOfARangeWritesOneNamedFilePerDocumentAndMarksEach) {
    messages.Clear();
    OpenFromMenu([](TFormFattSt& w) {
        Range(w, 1, 4);  // number 4 does not exist: it is passed over
        w.BitBtn_Pdf->click();
    });
    EXPECT_EQ(FilesIn(core::ExchangeFolder),
              (std::vector<std::string>{"Fattura 2018 A 01 Rossi Mario Srl.pdf", "Fattura 2018 A 02 Bianchi Spa.pdf",
                                        "Fattura 2018 A 03 Rossi Mario Srl.pdf"}));
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
    EXPECT_EQ(MarksOf(1), OutputPdf);
    EXPECT_EQ(MarksOf(2), OutputPdf);
    EXPECT_EQ(MarksOf(3), OutputPrinted | OutputPdf);  // its earlier mark stays
    EXPECT_NE(PdfText(core::ExchangeFolder + "Fattura 2018 A 02 Bianchi Spa.pdf").find("Cavo di rete"),
              std::string::npos);
}

TEST_F(DocumentPrintTest, ARangeEndingBelowItsStartDoesNothing) {
    OpenFromMenu([](TFormFattSt& w) {
        Range(w, 5, 3);
        w.BitBtn_Pdf->click();
        w.CheckBox14->setChecked(true);
        w.BitBtn_Stampa->click();
    });
    EXPECT_TRUE(FilesIn(core::ExchangeFolder).empty());
    EXPECT_FALSE(platform::FolderExists(core::DocPdfFolder));
    EXPECT_EQ(MarksOf(1), 0);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DocumentPrintTest, SinglePdfAsksForTheNameAndACancelChangesNothing) {
    std::vector<std::string> asked;
    std::string answer;
    core::SetFileDialogHook([&](bool save, const std::string& title, const std::string& proposed, const std::string&) {
        EXPECT_TRUE(save);
        asked.push_back(title + " | " + core::GetFileNameOfPath(proposed));
        return answer;
    });
    OpenFromMenu([&](TFormFattSt& w) {
        w.SpinEdit4->setValue(2);
        w.BitBtn_Pdf->click();  // cancelled
        EXPECT_EQ(MarksOf(2), 0);
        answer = Base() + "Altrove/bianchi";
        platform::MakeFolder(Base() + "Altrove");
        w.BitBtn_Pdf->click();
    });
    EXPECT_EQ(asked,
              (std::vector<std::string>(2, "Nome da dare al documento in Pdf | Fattura 2018 A 02 Bianchi Spa.pdf")));
    EXPECT_TRUE(Exists("Altrove/bianchi.pdf"));
    EXPECT_TRUE(messages.Contains("File " + Base() + "Altrove/bianchi.pdf creato"));
    EXPECT_EQ(MarksOf(2), OutputPdf);
}

// An existing PDF is replaced only when the user says so, asked in Italian about the file really written
// (a name typed without ".pdf" included); "No" leads back to the dialog on that name.
TEST_F(DocumentPrintTest, SinglePdfAsksBeforeReplacingAnExistingFile) {
    platform::MakeFolder(Base() + "Altrove");
    WriteFile("Altrove/bianchi.pdf", "la copia mandata ieri");
    const std::string target = Base() + "Altrove/bianchi.pdf";
    std::vector<std::string> proposedNames;
    std::vector<std::string> typed = {Base() + "Altrove/bianchi", "", Base() + "Altrove/bianchi"};
    core::SetFileDialogHook([&](bool, const std::string&, const std::string& proposed, const std::string&) {
        proposedNames.push_back(core::GetFileNameOfPath(proposed));
        const std::string answer = typed.front();
        typed.erase(typed.begin());
        return answer;
    });
    messages.answers = {core::AnswerNo, core::AnswerYes};
    OpenFromMenu([&](TFormFattSt& w) {
        w.SpinEdit4->setValue(2);
        w.BitBtn_Pdf->click();  // "No", then the dialog again, cancelled
        EXPECT_EQ(ReadFile("Altrove/bianchi.pdf"), "la copia mandata ieri");
        EXPECT_EQ(MarksOf(2), 0);
        EXPECT_TRUE(messages.Contains("Confermi riscrittura " + target));
        w.BitBtn_Pdf->click();  // "Si"
    });
    EXPECT_EQ(proposedNames, (std::vector<std::string>{"Fattura 2018 A 02 Bianchi Spa.pdf", "bianchi.pdf",
                                                       "Fattura 2018 A 02 Bianchi Spa.pdf"}));
    EXPECT_NE(PdfText(target).find("Cavo di rete"), std::string::npos);
    EXPECT_EQ(MarksOf(2), OutputPdf);
}

TEST_F(DocumentPrintTest, PrintingMarksOnlyADocumentThePrinterTook) {
    int dialogs = 0;
    bool printOk = true;
    SetPrintDialogHook([&] {
        ++dialogs;
        return printOk;
    });
    int jobs = 0;
    bool printerThere = true;
    SetPrinterDeviceProvider([&]() -> std::unique_ptr<PrinterDevice> {
        if (!printerThere) return nullptr;
        ++jobs;
        return std::make_unique<PdfPrinterJob>(Base() + "stampante" + std::to_string(jobs) + ".pdf");
    });
    OpenFromMenu([&](TFormFattSt& w) {
        w.SpinEdit4->setValue(1);
        w.SpinEdit3->setValue(2);  // two copies
        w.CheckBox14->setChecked(true);
        w.BitBtn_Stampa->click();
        EXPECT_EQ(MarksOf(1), OutputPrinted);  // the PDF copy does not mark it
        printOk = false;  // the print dialog cancelled
        w.SpinEdit4->setValue(2);
        w.BitBtn_Stampa->click();
        EXPECT_EQ(MarksOf(2), 0);
        printOk = true;
        printerThere = false;  // the printer fails
        w.CheckBox14->setChecked(false);
        w.BitBtn_Stampa->click();
    });
    EXPECT_EQ(dialogs, 3);
    EXPECT_EQ(jobs, 2);
    EXPECT_NE(PdfText(Base() + "stampante2.pdf").find("Consulenza"), std::string::npos);
    EXPECT_EQ(FilesIn(core::DocPdfFolder), (std::vector<std::string>{"Fattura 2018 A 01 Rossi Mario Srl.pdf"}));
    EXPECT_TRUE(messages.Contains("Durante la stampa"));
    EXPECT_EQ(MarksOf(2), 0);  // a failed print leaves the document unprinted
}

TEST_F(DocumentPrintTest, AutomaticPdfOptionOneTicksOnlyForADocumentNeverPrinted) {
    documents::AutoPdfMode = 1;
    ASSERT_TRUE(documents::WriteDocParamsFile(documents::GetDocParamsPath(1)));
    OpenFromMenu([](TFormFattSt& w) {
        w.SpinEdit4->setValue(1);
        EXPECT_TRUE(w.CheckBox14->isChecked());
        w.SpinEdit4->setValue(3);
        EXPECT_FALSE(w.CheckBox14->isChecked());
    });
}

// "E-mail" makes each document's PDF and opens the composer on it with the client's address; only a
// message the mail client took marks its document, "Salta" goes on to the next, "Annulla" stops the run.
TEST_F(DocumentPrintTest, EmailComposesOneMessagePerDocumentAndMarksOnlyWhatWasHandedOver) {
    const int emailField = archives::ClientsArchive->DAT.iNcEmail;
    ASSERT_GT(emailField, 0);
    const int verdi = testing_support::AddArchiveElement(*archives::ClientsArchive,
                                                         {{1, "Verdi Snc"}, {emailField, "verdi@esempio.it"}});
    SaveInvoice(4, verdi, "Verdi Snc", {{"Stampante", 1, 120, 22}});
    testing_support::FakeMailClient client(Base());
    struct Opened {
        std::string to, attachment;
        bool skipShown;
    };
    std::vector<Opened> opened;
    SetEmailTestDriver([&](TFormEmail& w) {
        opened.push_back({platform::FromQt(w.Edit_A->text()), platform::FromQt(w.AttachmentMemo->toPlainText()),
                          !w.JvXPButton3->isHidden()});
        (opened.size() == 1 ? w.JvXPButton3 : w.BitBtn1)->click();  // "Salta", then "Invia"
        return w.result();
    });
    OpenFromMenu([](TFormFattSt& w) {
        Range(w, 3, 4);
        w.BitBtn_Email->click();
    });
    const std::string third = core::ExchangeFolder + "Fattura 2018 A 03 Rossi Mario Srl.pdf";
    const std::string fourth = core::ExchangeFolder + "Fattura 2018 A 04 Verdi Snc.pdf";
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].to, "");
    EXPECT_EQ(opened[0].attachment, third);
    EXPECT_TRUE(opened[0].skipShown);
    EXPECT_EQ(opened[1].to, "verdi@esempio.it");
    EXPECT_EQ(opened[1].attachment, fourth);
    EXPECT_FALSE(opened[1].skipShown);  // the last of the run
    // One hand-over, the fourth's, with its PDF attached; the PDFs stay where they were made.
    EXPECT_EQ(client.Runs(), 1);
    const std::vector<std::string> args = client.Arguments();
    ASSERT_GE(args.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 3),
              (std::vector<std::string>{"--utf8", "--to", "verdi@esempio.it"}));
    EXPECT_EQ(std::vector<std::string>(args.end() - 2, args.end()), (std::vector<std::string>{"--attach", fourth}));
    EXPECT_TRUE(platform::FileExists(third));
    EXPECT_TRUE(platform::FileExists(fourth));
    EXPECT_EQ(MarksOf(3), OutputPrinted);
    EXPECT_EQ(MarksOf(4), OutputEmail);

    // "Annulla" on the first message ends the run: the second is never composed, nothing is marked.
    opened.clear();
    SetEmailTestDriver([&](TFormEmail& w) {
        opened.push_back({});
        w.BitBtn2->click();
        return w.result();
    });
    OpenFromMenu([](TFormFattSt& w) {
        Range(w, 1, 2);
        w.BitBtn_Email->click();
    });
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(client.Runs(), 1);
    EXPECT_EQ(MarksOf(1), 0);
    EXPECT_EQ(MarksOf(2), 0);
    EXPECT_TRUE(CreatedPdfList.empty());  // emptied when the window closed
    // No message but the wait notice of the one hand-over.
    for (const auto& m : messages.shown) EXPECT_EQ(m.kind, "wait") << m.text;
}

// "Fattura PA" is offered for one e-invoice at a time and opens the e-invoice window on it, building
// only; nothing built, nothing reported. Its title names that document, never the one the editor showed
// last.
TEST_F(DocumentPrintTest, FatturaPaOpensTheEInvoiceWindowOnTheChosenEInvoice) {
    SaveInvoice(4, bianchi, "Bianchi Spa", {{"Manutenzione", 1, 90, 22}}, 0, true);
    documents::HeaderCaptionText = "> > > Fattura El. < < < 07 del 15/12/2026 di Rossi Srl";
    int opened = 0;
    std::string title, number;
    einvoice::SetDocXmlTestDriver([&](einvoice::TFormDocXml& w) {
        ++opened;
        EXPECT_EQ(documents::CurrentDocumentNumber, 4);
        EXPECT_EQ(documents::CurrentDocumentHeader.REC.DestFattNom1, "Bianchi Spa");
        title = platform::FromQt(w.windowTitle());
        number = documents::GetDocumentNumberText();
    });
    OpenFromMenu([](TFormFattSt& w) {
        EXPECT_FALSE(w.BitBtn_FatturaPA->isHidden());
        w.SpinEdit4->setValue(1);
        EXPECT_FALSE(w.BitBtn_FatturaPA->isEnabled());  // not an e-invoice
        w.SpinEdit4->setValue(4);
        EXPECT_TRUE(w.BitBtn_FatturaPA->isEnabled());
        w.BitBtn_FatturaPA->click();
        Range(w, 1, 4);
        EXPECT_FALSE(w.BitBtn_FatturaPA->isEnabled());  // one document at a time
    });
    einvoice::SetDocXmlTestDriver(nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_NE(number.find('4'), std::string::npos) << number;
    EXPECT_EQ(title, "Documento Elettronico in formato Xml -> > > > Fattura El. < < < " + number +
                         " del 15/03/2018 di Bianchi Spa");
    EXPECT_FALSE(messages.Contains("esportato in formato Xml"));
}

// A click on the recipient's name in the preview maps to the model point under it; "Modifica Modulo"
// (a double click) opens the editor there, on the "Testata" row of that slot.
TEST_F(DocumentPrintTest, PreviewClickOpensTheEditorOnTheSlotUnderThePoint) {
    int editorRow = -1, editorTab = -1;
    std::string caption;
    SetPreviewTestDriver([&](TFormAntpSt& w) {
        caption = w.windowTitle().toStdString();
        EXPECT_TRUE(w.ModificaModulo1->isVisible());
        const RecParDoc2& name = CurrentPrintModel.HeaderSlots[0];
        const QPoint pixel(ModelToDeviceX(name.x1 + name.Lung1 / 2), ModelToDeviceY(name.y1));
        QTest::mouseClick(w.Image1, Qt::LeftButton, Qt::NoModifier, pixel);
        const EditorCell hit = FindSlotAtPoint(CurrentPrintModel, PreviewPointX, PreviewPointY);
        EXPECT_EQ(hit.kind, HeaderGrid);
        EXPECT_EQ(hit.row, 1);
        EXPECT_EQ(w.Image1->toolTip().toStdString(),
                  std::to_string(PreviewPointX) + "," + std::to_string(PreviewPointY));
        QTest::mouseDClick(w.Image1, Qt::LeftButton, Qt::NoModifier, pixel);
        return w.result();
    });
    SetModPdPTestDriver([&](TFormModPdP& w) {
        editorTab = w.PageControl1->currentIndex();
        editorRow = w.Grid(HeaderGrid)->currentRow();
        return int(QDialog::Rejected);
    });
    OpenFromMenu([](TFormFattSt& w) {
        w.SpinEdit4->setValue(1);
        w.BitBtn_Anteprima->click();
    });
    EXPECT_TRUE(PreviewEditRequested);
    EXPECT_EQ(editorTab, 1);  // "Testata"
    EXPECT_EQ(editorRow, 1);
    EXPECT_EQ(PreviewImageFileName, "Fattura 01-18");
}

// The preview on its own: the pixel of a release as a model point, the margin rule, a double click
// that asks nothing when editing is not offered, and the page saved as a bitmap of the chosen depth.
TEST_F(PrintWindowTest, PreviewMapsPointsAndSavesThePageAsABitmap) {
    ShowPrintPreview(true, "", 1, 1, 0, 0, 0);  // no page yet: nothing opens
    PageBitmap = QImage(40, 30, QImage::Format_RGB32);
    PageBitmap.fill(Qt::white);
    PreviewImageFileName = "Fattura 01-18";
    std::vector<std::string> proposed;
    core::SetFileDialogHook([&](bool save, const std::string&, const std::string& path, const std::string&) {
        EXPECT_TRUE(save);
        proposed.push_back(path);
        return Base() + "foto.jpg";
    });
    int shown = 0;
    SetPreviewTestDriver([&](TFormAntpSt& w) {
        ++shown;
        EXPECT_FALSE(w.ModificaModulo1->isVisible());
        EXPECT_EQ(w.windowTitle(), "Anteprima di Stampa");
        w.ReleasedAt(100, 100);
        EXPECT_EQ(PreviewPointX, 29);  // Round(100 / 2.5 - 10 - 1): the margin 3 counts as 1
        EXPECT_EQ(PreviewPointY, 29);
        w.DoubleClicked();
        EXPECT_FALSE(PreviewEditRequested);
        w.CoordinatePunto1->trigger();
        w.Salva32bit1->trigger();
        messages.answers = {core::AnswerYes};  // over the bitmap just saved
        w.Salva8bit1->trigger();
        return int(QDialog::Rejected);
    });
    ShowPrintPreview(false, "", 2.5, 2.5, 10, 10, 3);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(messages.Contains("Le coordinate del punto sono: x = 29     y = 29"));
    ASSERT_EQ(proposed.size(), 2u);
    EXPECT_EQ(proposed[0], core::BuildPath(core::GetExchangeFolder(), "Fattura 01-18"));
    EXPECT_EQ(proposed[1], Base() + "foto.jpg");  // the name chosen last, as typed
    EXPECT_EQ(PreviewImageFileName, Base() + "foto.jpg");
    const std::string bitmap = ReadFile("foto.bmp");
    ASSERT_GT(bitmap.size(), 30u);
    EXPECT_EQ(bitmap.substr(0, 2), "BM");
    EXPECT_EQ(uint8_t(bitmap[28]), 8);  // the last save: 8 bits
    EXPECT_FALSE(Exists("foto.jpg"));

    SetPreviewTestDriver([](TFormAntpSt& w) {
        w.ReleasedAt(100, 100);
        EXPECT_EQ(PreviewPointX, 29);  // a margin of 1 stays 1
        return int(QDialog::Rejected);
    });
    ShowPrintPreview(false, "Anteprima di Stampa (Totale Pagine 2)", 2.5, 2.5, 10, 10, 1);
}

// The page is written as a bitmap whatever name is typed: an existing "foto.bmp" is replaced only after
// the question names it, even when the dialog was given (and confirmed) "foto.jpg".
TEST_F(PrintWindowTest, SavingThePreviewAsksBeforeReplacingTheBitmapItWrites) {
    PageBitmap = QImage(40, 30, QImage::Format_RGB32);
    PageBitmap.fill(Qt::white);
    WriteFile("foto.bmp", "vecchia foto");
    std::vector<std::string> answers;
    std::vector<std::string> proposed;
    core::SetFileDialogHook([&](bool, const std::string&, const std::string& path, const std::string&) {
        proposed.push_back(path);
        if (answers.empty()) return std::string();
        const std::string next = answers.front();
        answers.erase(answers.begin());
        return next;
    });
    SetPreviewTestDriver([](TFormAntpSt& w) {
        w.Salva8bit1->trigger();
        return int(QDialog::Rejected);
    });
    // "No", then the dialog again (on the name that would be written), cancelled: the file is as it was.
    answers = {Base() + "foto.jpg"};
    messages.answers = {core::AnswerNo};
    ShowPrintPreview(false, "", 1, 1, 0, 0, 0);
    EXPECT_TRUE(messages.Contains("Confermi riscrittura " + Base() + "foto.bmp"));
    ASSERT_EQ(proposed.size(), 2u);
    EXPECT_EQ(proposed[1], Base() + "foto.bmp");
    EXPECT_EQ(ReadFile("foto.bmp"), "vecchia foto");
    // "Si": the bitmap replaces it.
    answers = {Base() + "foto.jpg"};
    messages.answers = {core::AnswerYes};
    ShowPrintPreview(false, "", 1, 1, 0, 0, 0);
    EXPECT_EQ(ReadFile("foto.bmp").substr(0, 2), "BM");
    EXPECT_FALSE(Exists("foto.jpg"));
}

// A page image the disk cannot take: "Salva immagine" tells it once, naming the file and the cause, and
// the bitmap saved before stays whole.
TEST_F(PrintWindowTest, APreviewImageThatCannotBeSavedIsToldOnceAndTheOldStays) {
    PageBitmap = QImage(40, 30, QImage::Format_RGB32);
    PageBitmap.fill(Qt::white);
    WriteFile("foto.bmp", "vecchia foto");
    core::SetFileDialogHook([&](bool, const std::string&, const std::string&, const std::string&) {
        return Base() + "foto.bmp";
    });
    messages.answers = {core::AnswerYes};  // over the old bitmap
    platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
        return p.step == platform::FileStep::Write ? platform::FileFault::NoSpace : platform::FileFault::None;
    });
    SetPreviewTestDriver([](TFormAntpSt& w) {
        w.Salva8bit1->trigger();
        return int(QDialog::Rejected);
    });
    ShowPrintPreview(false, "", 1, 1, 0, 0, 0);
    platform::SetFileFaultHook({});
    int told = 0;
    for (const auto& shown : messages.shown)
        if (shown.text.find("Immagine non salvata") != std::string::npos) {
            ++told;
            EXPECT_NE(shown.text.find("foto.bmp"), std::string::npos) << shown.text;
            EXPECT_NE(shown.text.find("disco pieno"), std::string::npos) << shown.text;
        }
    EXPECT_EQ(told, 1);
    EXPECT_EQ(ReadFile("foto.bmp"), "vecchia foto");
}

// The model page: a click on a slot's name selects the slot, "Sfoglia ..." puts the chosen model there
// with its description, and "Default" makes that slot the type's module, kept for the next opening
// with the model's question labels.
TEST_F(DocumentPrintTest, ModelPageBrowsesAModelAndMakesItsSlotTheDefault) {
    InstallModel("DdT Def");
    const std::string description = ReadPrintModelDescription(ModelPath("DdT Def"));
    ASSERT_FALSE(description.empty());
    int chooserShown = 0;
    SetLeggiPdpTestDriver([&](TFormLeggiPdp& w) {
        ++chooserShown;
        const auto rows = w.ListBox_Vis->findItems("Ddt def", Qt::MatchExactly);
        EXPECT_EQ(rows.size(), 1);
        if (!rows.empty()) w.ListBox_Vis->setCurrentItem(rows.front());
        w.BitBtn_OK->click();
        return w.result();
    });
    OpenFromMenu([&](TFormFattSt& w) {
        w.PageControl1->setCurrentIndex(1);
        EXPECT_TRUE(w.ModuleButtons[0]->isChecked());
        QTest::mouseClick(w.ModuleEdits[1], Qt::LeftButton);
        EXPECT_TRUE(w.ModuleButtons[1]->isChecked());
        EXPECT_EQ(w.ModuleLabels[1]->styleSheet(), "color: red;");
        EXPECT_TRUE(w.ModuleLabels[0]->styleSheet().isEmpty());
        w.Button_Sfoglia->click();
        EXPECT_EQ(w.ModuleEdits[1]->text(), "Ddt def");
        EXPECT_EQ(w.ModuleLabels[1]->text().toStdString(), description);
        w.Button_Default->click();
    });
    EXPECT_EQ(chooserShown, 1);
    documents::ResetDocParams();
    documents::ReadDocParamsFile(documents::GetDocParamsPath(1));
    EXPECT_EQ(documents::SelectedPrintModule, 2);
    EXPECT_EQ(documents::PrintModelFile2, "Ddt def");
    EXPECT_EQ(documents::AdditionalQuestionLabels[0], "Causale del trasporto");
    OpenFromMenu([](TFormFattSt& w) {
        EXPECT_TRUE(w.ModuleButtons[1]->isChecked());
        EXPECT_EQ(w.ModuleEdits[1]->text(), "Ddt def");
    });
}

// "Cliente" opens the element editor on the document's recipient; a recipient no longer in the
// archive is named in an error and nothing opens.
TEST_F(DocumentPrintTest, RecipientButtonOpensTheClientOrSaysItIsMissing) {
    SaveInvoice(4, 9999, "Gialli Sas", {{"Ricambi", 1, 30, 22}});
    std::vector<std::string> opened;
    archives::SetInserTestDriver([&](archives::TFormInser& w) {
        std::string name;
        archives::GetElementPredefinedFieldText(*archives::ClientsArchive, archives::ClientsArchive->PElemtr, 1, name);
        opened.push_back(w.windowTitle().toStdString() + " | " + name);
        return int(QDialog::Rejected);
    });
    OpenFromMenu([](TFormFattSt& w) {
        EXPECT_EQ(w.BitBtn_Cliente->text(), "Cliente");
        w.SpinEdit4->setValue(2);
        w.BitBtn_Cliente->click();
        w.SpinEdit4->setValue(4);
        w.BitBtn_Cliente->click();
        Range(w, 1, 4);
        EXPECT_TRUE(w.BitBtn_Cliente->isHidden());
    });
    archives::SetInserTestDriver(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("| Bianchi Spa"), std::string::npos) << opened[0];
    EXPECT_TRUE(messages.Contains("\"Gialli Sas\" non trovato"));
}
