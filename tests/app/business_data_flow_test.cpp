// A new user's first steps on a fresh installation, through the main window and the real windows: the
// business data typed into "Dati Azienda", an invoice written and its FatturaPA file built. The seller's
// block of the file carries exactly what was typed and the title names the company. The main menu's
// other ways into the settings windows reach them too.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <deque>
#include <functional>

#include "admin/ui/tform_datsys.h"
#include "admin/ui/tform_sysazi.h"
#include "admin/ui/admin_entries.h"
#include "app/startup.h"
#include "app/tform1.h"
#include "app/wiring.h"
#include "archives/archive_model.h"
#include "archives/ui/tform_inser_entries.h"
#include "archives/ui/tform_ricer.h"
#include "core/company_data.h"
#include "core/companies.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/users.h"
#include "documents/current_document.h"
#include "documents/document_store.h"
#include "documents/editing_state.h"
#include "documents/line_editing.h"
#include "documents/type_parameters.h"
#include "documents/ui/editing_session.h"
#include "documents/ui/editing_windows.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/fill_from_document.h"
#include "invoice_steps.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "support/test_support.h"
#include "support/window_controls.h"

using app::TForm1;
using invoice_steps::Click;
using invoice_steps::Type;
using testing_support::Child;

namespace {

// Each test starts from a brand-new installation under the test's base folder with a main window
// built on it. The editing windows are answered from `steps`. TearDown clears the window drivers
// and globals so that the next test starts from the same point.
class BusinessDataFlowTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        // The time zone is set before any module or window reads the clock, so date-dependent
        // values such as `core::TodayYear` do not vary with the machine the test runs on.
        qputenv("TZ", "Europe/Rome");
        app::WireModules();
        // A brand-new installation, prepared as the program prepares its first start.
        app::SetInstallation(testing_support::SourceDir() + "/share", Base() + "ufficio");
        app::PrepareInstallation();
        window = new TForm1(Base() + "brevoria-test");
        // A start that asked to quit would leave no usable main window, so the test stops here
        // before any menu is triggered.
        ASSERT_FALSE(app::QuitRequested);
        // The invoice test adds its client through this archive, so it must be loaded by the time
        // the window exists.
        ASSERT_NE(archives::ClientsArchive, nullptr);
        // The editing windows take their answers from the front of `steps`. The invoice test
        // pushes two steps and expects the queue empty once the invoice is saved.
        invoice_steps::AnswerEditingWindows(steps);
    }
    void TearDown() override {
        // The drivers capture locals of a test body by reference (`businessShown`, `opened`), so
        // they are removed before anything else can still show those windows.
        admin::SetSysAziTestDriver(nullptr);
        admin::SetDatSysTestDriver(nullptr);
        invoice_steps::UnwireEditing();
        app::QuitRequested = true;  // nothing is saved when the test window goes
        delete window;
        // The archive, document and e-invoice globals outlive the window, so they are cleared
        // explicitly for the next test.
        archives::ResetArchiveGlobals();
        documents::ResetCurrentDocument();
        einvoice::ResetEInvoiceState();
        BaseFolderTest::TearDown();
    }
    std::deque<invoice_steps::Step> steps;
    TForm1* window = nullptr;
};

// The text is set whole and then confirmed with Return, as a user ends a field. Focus goes to the
// edit first so the window sees it as the field being worked.
void TypeAndLeave(QLineEdit* edit, const std::string& text) {
    edit->setFocus();
    edit->setText(platform::ToQt(text));
    QTest::keyClick(edit, Qt::Key_Return);
}

// The lines of the file's block between the opening and closing tag, trimmed.
std::vector<std::string> BlockLines(const std::string& xml, const std::string& tag) {
    std::vector<std::string> lines;
    const size_t start = xml.find("<" + tag + ">");
    const size_t end = xml.find("</" + tag + ">");
    // A missing tag gives an empty vector. The comparison then fails and prints the whole file.
    if (start == std::string::npos || end == std::string::npos) return lines;
    // The length reaches past the closing tag: 3 counts its '<', '/' and '>'. For tag "A" with
    // "<A>" at 0 and "</A>" at 10, the length is 10 + 1 + 3 = 14, ending just after "</A>".
    std::string block = xml.substr(start, end - start + tag.size() + 3);
    size_t from = 0;
    while (from < block.size()) {
        size_t nl = block.find('\n', from);
        // A last line with no newline is taken up to the end of the block.
        if (nl == std::string::npos) nl = block.size();
        const std::string line = core::TrimBlanks(block.substr(from, nl - from));
        // Blank lines are dropped and each line is trimmed, so the builder's indentation does not
        // affect the comparison, only one element per line.
        if (!line.empty()) lines.push_back(line);
        from = nl + 1;
    }
    return lines;
}

}  // namespace

// The business data go through the real window, an invoice is written through the menu, and the
// FatturaPA file built from that invoice is checked against what was typed.
TEST_F(BusinessDataFlowTest, BusinessDataTypedInTheWindowReachTheEInvoiceAndTheTitle) {
    // "Utilità > Dati Azienda": the seller as a new user types it.
    bool businessShown = false;
    // The driver runs when "Dati Azienda" is shown. It fills the fields as a user would and
    // returns the result of clicking OK.
    admin::SetSysAziTestDriver([&](admin::TFormSysAzi& w) {
        businessShown = true;
        w.Edit15->setText("Ferramenta Bianchi S.r.l.");
        w.Edit16->setText("Via Garibaldi 7 - 10122 Torino");
        w.BitBtn_Avanti->click();
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet2_FtPA);
        // The same number goes into both VAT fields and the fiscal code field, and the expected
        // block carries it as both IdCodice and CodiceFiscale.
        TypeAndLeave(w.Ed_Piva1, "07643520567");
        TypeAndLeave(w.Ed_Piva2, "07643520567");
        TypeAndLeave(w.Ed_CodFisc2, "07643520567");
        w.Button_RipRig1->click();  // the company name from the first letterhead line
        w.Cb_RegFis2->setCurrentIndex(18);
        TypeAndLeave(w.Ed_Ind2, "Via Garibaldi");
        TypeAndLeave(w.Ed_NumCiv2, "7");
        TypeAndLeave(w.Ed_Cap2, "10122");
        TypeAndLeave(w.Ed_Cit2, "Torino");
        TypeAndLeave(w.Ed_Prov2, "TO");
        w.CheckBox_IscrRea_124->click();
        TypeAndLeave(w.Ed_UffRea2, "TO");
        // These three REA values come back in IscrizioneREA, the capital written with two decimals
        // as 10000.00.
        TypeAndLeave(w.Ed_NumRea2, "1234567");
        TypeAndLeave(w.Ed_CapRea2, "10000");
        w.Cb_SocRea2->setCurrentIndex(0);
        w.CheckBox_VisDatAgg->click();
        TypeAndLeave(w.Ed_Email2, "ferramenta.bianchi@pec.it");
        return Click(w, "BitBtn_OK");
    });
    window->FindMenuAction("&Utilit\xE0 > Dati Azienda")->trigger();
    ASSERT_TRUE(businessShown);
    // No "Dati Fiscali errati" message means the typed VAT number was accepted when OK was
    // clicked.
    EXPECT_FALSE(messages.Contains("Dati Fiscali errati"));
    EXPECT_NE(platform::FromQt(window->windowTitle()).find("Azienda: Ferramenta Bianchi S.r.l."), std::string::npos)
        << platform::FromQt(window->windowTitle());

    // An invoice written through the windows, as a user writes it.
    core::LinesWindowOption1 = false;  // no upper-casing of typed descriptions
    core::LinesWindowOption2 = false;
    // A positive code means the client was stored. The invoice below is written for it through the
    // windows.
    const int clientCode = invoice_steps::AddClient({{1, "Rossi Mario Srl"},
                                                     {3, "Via Roma 10"},
                                                     {4, "Torino"},
                                                     {5, "TO"},
                                                     {6, "10121"},
                                                     {9, "00743110157"},
                                                     {10, "00743110157"},
                                                     {53, "ABC1234"}});
    ASSERT_GT(clientCode, 0);
    // The search window shown while the invoice is started is closed at once through its BitBtn3.
    archives::SetSearchWindowTestDriver([](archives::TFormRicer& w) { w.BitBtn3->click(); });
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn1"); });  // "Inserisci"
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn3"); });  // on to the lines
    // One line is typed in row 1 (2 at 15 with VAT 22), then saved.
    documents::SetMfat3TestDriver([](documents::TFormMfat3& w) {
        Type(w, 1, documents::LcDescription, "Chiavi inglesi");
        Type(w, 1, documents::LcQuantity, "2");
        Type(w, 1, documents::LcPrice, "15");
        Type(w, 1, documents::LcVat, "22");
        Child<QPushButton>(w, "BitBtn3")->click();  // "Salva"
    });
    window->FindMenuAction("&Fatture > Nuova")->trigger();
    // An empty queue shows that both steps pushed above were taken by the editing windows.
    EXPECT_TRUE(steps.empty());
    ASSERT_EQ(documents::LastEditSaveOutcome, 1);

    // Its FatturaPA file.
    using namespace documents;
    // The current document is set up from scratch as invoice type 1, number 1, series 0, in
    // today's year. On a fresh installation that is the invoice just saved.
    ResetCurrentDocument();
    StartYear = CurrentDocumentYear = core::TodayYear;
    CurrentDocumentType = 1;
    CurrentDocumentNumber = 1;
    SetCurrentSeries(0);
    ASSERT_TRUE(LoadDocument());
    // The recipient code is taken from the loaded header before the e-invoice is built from the
    // current document.
    CurrentRecipientCode = CurrentDocumentHeader.REC.NOMECLIFATT;
    std::string errors;
    // An empty path means no file was written. The error text is printed if the builder counted
    // errors.
    const std::string path = invoice_steps::BuildPrivateClientEInvoice(errors);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(einvoice::EInvoiceErrorCount, 0) << errors;
    std::string xml;
    {
        // The whole file is read as bytes, so the comparison sees exactly what the builder wrote.
        QFile f(platform::ToQtPath(path));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        xml = f.readAll().toStdString();
    }
    EXPECT_EQ(BlockLines(xml, "CedentePrestatore"),
              (std::vector<std::string>{"<CedentePrestatore>",
                                        "<DatiAnagrafici>",
                                        "<IdFiscaleIVA>",
                                        "<IdPaese>IT</IdPaese>",
                                        "<IdCodice>07643520567</IdCodice>",
                                        "</IdFiscaleIVA>",
                                        "<CodiceFiscale>07643520567</CodiceFiscale>",
                                        "<Anagrafica>",
                                        "<Denominazione>Ferramenta Bianchi S.r.l.</Denominazione>",
                                        "</Anagrafica>",
                                        "<RegimeFiscale>RF19</RegimeFiscale>",
                                        "</DatiAnagrafici>",
                                        "<Sede>",
                                        "<Indirizzo>Via Garibaldi</Indirizzo>",
                                        "<NumeroCivico>7</NumeroCivico>",
                                        "<CAP>10122</CAP>",
                                        "<Comune>Torino</Comune>",
                                        "<Provincia>TO</Provincia>",
                                        "<Nazione>IT</Nazione>",
                                        "</Sede>",
                                        "<IscrizioneREA>",
                                        "<Ufficio>TO</Ufficio>",
                                        "<NumeroREA>1234567</NumeroREA>",
                                        "<CapitaleSociale>10000.00</CapitaleSociale>",
                                        "<SocioUnico>SU</SocioUnico>",
                                        "<StatoLiquidazione>LN</StatoLiquidazione>",
                                        "</IscrizioneREA>",
                                        "<Contatti>",
                                        "<Email>ferramenta.bianchi@pec.it</Email>",
                                        "</Contatti>",
                                        "</CedentePrestatore>"}))
        << xml;
    EXPECT_NE(xml.find("<IdCodice>07643520567</IdCodice>"), std::string::npos);  // the transmitter too
    std::string invalid;
    // Each schema error becomes one line, so an empty string means the file passed validation.
    for (const std::string& e : invoice_steps::ValidateAgainstSchema(xml)) invalid += e + "\n";
    EXPECT_TRUE(invalid.empty()) << invalid;
}

// Each driver records which window or tab opened and cancels it, so every way in is checked
// without changing any setting.
TEST_F(BusinessDataFlowTest, EveryWayIntoTheSettingsWindowsOpensThem) {
    std::vector<std::string> opened;
    admin::SetDatSysTestDriver([&](admin::TFormDatSys& w) {
        // When the Predefiniti tab is hidden, the window was opened on the workstation part alone
        // and is recorded as "Multiutenza".
        const bool alone = !w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.TabSheet_Predefiniti));
        opened.push_back(alone ? "Multiutenza" : "Dati di Sistema");
        return Click(w, "BitBtn_Annulla");
    });
    admin::SetSysAziTestDriver([&](admin::TFormSysAzi& w) {
        opened.push_back("Dati Azienda");
        return Click(w, "BitBtn_Annulla");
    });
    window->FindMenuAction("&Utilit\xE0 > &Dati Sistema")->trigger();
    window->FindMenuAction("&Utilit\xE0 > Dati Azienda")->trigger();
    // A double-click on the status bar opens the workstation tab alone.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    // `sendEvent` is delivered synchronously, so the driver has already run when the next line
    // starts.
    QApplication::sendEvent(window->statusBar(), &doubleClick);
    // The start check's duplicate-workstation path reaches the same tab.
    admin::ShowSystemSettings(true, true);
    // The order of the entries follows the order of the four ways tried above.
    EXPECT_EQ(opened, (std::vector<std::string>{"Dati di Sistema", "Dati Azienda", "Multiutenza", "Multiutenza"}));
    // No way in ends with a "not yet available" message instead of its window.
    EXPECT_FALSE(messages.Contains("non ancora disponibile"));
}
