// The editing session driven through its real windows: number window, header window, second header.
#include <QCheckBox>
#include <QKeyEvent>
#include <QApplication>
#include <QDate>
#include <QFile>
#include "core/ui/date_fields.h"
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <functional>

#include "archives/archive_load.h"
#include "archives/goods_destinations.h"
#include "archives/municipalities.h"
#include "archives/municipality_fixture.h"
#include "archives/ui/tform_aggcap.h"
#include "archives/ui/tform_inser.h"
#include "archives/ui/tform_tab_d_m.h"
#include "core/two_column_table.h"
#include "core/ui/table_window.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "archives/archive_model.h"
#include "archives/field_values.h"
#include "archives/initial_archives.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/text_lists.h"
#include "core/folders.h"
#include "core/named_locks.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "documents/numbering.h"
#include "documents/document_types.h"
#include "documents/current_document.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "documents/document_records.h"
#include "documents/editing_state.h"
#include "documents/type_parameters.h"
#include "documents/ui/editing_session.h"
#include "documents/ui/editing_windows.h"
#include "documents/ui/tform_bolfat.h"
#include "documents/ui/tform_mfat1.h"
#include "documents/ui/tform_mfat2.h"
#include "documents/ui/tform_mfat3.h"
#include "documents/line_articles.h"
#include "documents/line_editing.h"
#include "documents/ui/tform_numfat.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "support/test_support.h"

using namespace documents;

namespace {

using Step = std::function<int(QDialog&)>;

class EditingSessionTest : public testing_support::BaseFolderTest {
protected:
    // An invoice dated 1 January 2019 in the year 2019: its header, for the test to fill.
    static Rec_TestFatt2v& InvoiceOfNewYearsDay2019() {
        CurrentDocumentType = 1;
        CurrentDocumentYear = 2019;
        Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
        h.DAA = 2019;
        h.DMM = h.DGG = 1;
        return h;
    }
    void SetUp() override {
        BaseFolderTest::SetUp();
        qputenv("TZ", "Europe/Rome");
        core::RefreshTodayAndFormatVersion();
        ResetCurrentDocument();
        ResetEditingState();
        ResetEditorOutputRoutines();
        ResetDocParams();
        StartYear = CurrentDocumentYear = core::TodayYear;
        ASSERT_TRUE(archives::EnsureStandardArchives(""));
        Allocate(archives::ClientsArchive, archives::AClienti7, "CLIENTI");
        Allocate(archives::SuppliersArchive, archives::AFornitori7, "FORNITOR");
        Allocate(archives::ArticlesArchive, archives::AArticoli78, "ARTICOLI");
        platform::MakeFolder(core::GetFolderOfPath(DocArchivePath("KEY", false)));
        SetEditingWindowDriver([this](QDialog& w) -> int {
            if (steps.empty()) {
                ADD_FAILURE() << "unexpected window " << w.objectName().toStdString();
                return QDialog::Rejected;
            }
            Step step = steps.front();
            steps.pop_front();
            shownWindows.push_back(w.objectName().toStdString());
            return step(w);
        });
        // The lines page goes back to the header unless a test leaves it another way.
        SetMfat3TestDriver([this](TFormMfat3& w) {
            w.findChild<QPushButton*>(linesButton)->click();
        });
        RecipientSearchHook = [this](archives::RecArchivio& archive, const std::string& title) {
            searchTitle = title;
            archive.PElemtr = chosen;
            return chosen != nullptr;
        };
    }
    void TearDown() override {
        SetEditingWindowDriver(nullptr);
        SetMfat3TestDriver(nullptr);
        RecipientSearchHook = nullptr;
        ResetEditingState();
        ResetEditorOutputRoutines();
        for (archives::RecArchivio** a : {&archives::ClientsArchive, &archives::SuppliersArchive,
                                          &archives::ArticlesArchive}) {
            delete *a;
            *a = nullptr;
        }
        ResetCurrentDocument();
        BaseFolderTest::TearDown();
    }
    static void Allocate(archives::RecArchivio*& archive, archives::Tarchivio kind, const std::string& name) {
        archive = new archives::RecArchivio;
        archive->TipoArc7 = kind;
        ASSERT_TRUE(archives::LoadArchive(*archive, name, false, true));
    }
    // A client written to the archive file and loaded back; fields by predefined role.
    archives::ELEM* AddClient(const std::vector<std::pair<int, std::string>>& fields) {
        archives::RecArchivio& a = *archives::ClientsArchive;
        std::string record;
        archives::MakeBlankRecordText(record, true);
        record.resize(4000, ' ');
        // Placed as stored, so that a numeric field may hold a discount text such as "10+5".
        for (const auto& [role, value] : fields) {
            const archives::INF_CAMPI& f = a.DatiCampi[archives::MapPredefinedField(a, role)];
            std::string v = value;
            v.resize(size_t(f.LunghCampo), ' ');
            record.replace(size_t(f.InizioCampo - 1), v.size(), v);
        }
        int code = 1;
        EXPECT_GE(archives::AppendNewArchiveRecord(a, record, code), 0);
        EXPECT_TRUE(archives::LoadArchive(a, "CLIENTI", false, true));
        for (archives::ELEM* e = a.PE; e; e = e->Psucc)
            if (e->CodiceInt == code) return e;
        return nullptr;
    }
    std::string LogText() const {
        std::vector<std::string> lines;
        platform::ReadTextLines(core::GetActivityLogPath(2), lines);
        std::string all;
        for (const auto& l : lines) all += l + "\n";
        return all;
    }
    static int Click(QDialog& w, const char* button) {
        QPushButton* b = w.findChild<QPushButton*>(button);
        EXPECT_NE(b, nullptr) << button;
        if (b) b->click();
        return w.result();
    }

    std::deque<Step> steps;
    std::vector<std::string> shownWindows;
    archives::ELEM* chosen = nullptr;
    std::string searchTitle;
    const char* linesButton = "BitBtn5";  // "<< Testata"
};

// A new invoice at the printed number of invoices deleted after their e-invoices were made (twice here):
// asked, naming the last file given under that number, with "No" as the default answer.
TEST_F(EditingSessionTest, ANumberDeletedWithItsEInvoiceIsAskedAboutNoByDefault) {
    ASSERT_TRUE(platform::MakeFolder(core::GetFolderOfPath(GetXmlRegisterPath())));
    const int year = core::TodayYear;
    ASSERT_TRUE(RegisterXmlFileName("IT12345670017_PRIMA", year, 2, 0, 2));
    ASSERT_EQ(RetireXmlFileNames(year, 0, {"IT12345670017_PRIMA"}).size(), 1u);
    ASSERT_TRUE(RegisterXmlFileName("IT12345670017_SECON", year, 2, 0, 3));
    ASSERT_EQ(RetireXmlFileNames(year, 0, {"IT12345670017_SECON"}).size(), 1u);
    steps.push_back([](QDialog& w) {
        w.findChild<QCheckBox*>("CheckBox_Mod")->setChecked(true);
        w.findChild<QSpinBox*>("SpinEdit1")->setValue(2);
        return Click(w, "BitBtn1");
    });
    messages.Clear();
    EditDocument(1, 1, 0, false, false, false, true, true, false);
    EXPECT_TRUE(steps.empty());
    std::vector<const core::RecordingMessageBackend::Entry*> asked;
    for (const auto& m : messages.shown)
        if (m.kind == "ask") asked.push_back(&m);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0]->text.find("Il numero 2 era di una fattura cancellata la cui fattura elettronica "
                                  "(IT12345670017_SECON)"),
              std::string::npos)
        << asked[0]->text;
    EXPECT_TRUE(asked[0]->defaultNo);
}

TEST_F(EditingSessionTest, NewInvoiceIsNumberedGivenItsClientSavedAndReadBack) {
    chosen = AddClient({{1, "Rossi Mario Srl"}, {3, "Via Roma 1"}, {4, "Milano"}, {9, "12345678903"}});
    ASSERT_NE(chosen, nullptr);
    steps.push_back([](QDialog& w) {
        EXPECT_EQ(w.objectName(), "TFormNumFat");
        EXPECT_EQ(w.findChild<QSpinBox*>("SpinEdit1")->value(), 1);
        EXPECT_EQ(w.findChild<QPushButton*>("BitBtn1")->text(), "Inserisci");
        return Click(w, "BitBtn1");
    });
    steps.push_back([](QDialog& w) {
        EXPECT_EQ(w.objectName(), "TFormMfat1");
        EXPECT_EQ(w.findChild<QLineEdit*>("Edit3")->text(), "Rossi Mario Srl");
        EXPECT_EQ(w.findChild<QLineEdit*>("Edit21")->text(), "Milano");
        w.findChild<QLineEdit*>("Edit2")->setText("FT-00123/A");
        w.findChild<QLineEdit*>("Edit4")->setText("  Ufficio acquisti ");
        return Click(w, "BitBtn4");  // "Salva"
    });
    EditDocument(1, 1, 0, false, false, false, true, true, false);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(searchTitle, "Destinatario documento");
    EXPECT_EQ(LastEditSaveOutcome, 1);
    const std::string log = LogText();
    EXPECT_NE(log.find("Ins. [Fatture di Vendita Immediata ND=1/" + std::to_string(core::TodayYear) +
                       " NF=123 - Rossi Mario Srl]->FT"),
              std::string::npos)
        << log;

    // Read back from disk.
    ResetCurrentDocument();
    StartYear = core::TodayYear;
    CurrentDocumentType = 1;
    CurrentDocumentYear = core::TodayYear;
    CurrentDocumentNumber = 1;
    ASSERT_TRUE(LoadDocument());
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    EXPECT_EQ(h.DestFattNom1, "Rossi Mario Srl");
    EXPECT_EQ(h.DestFattNom2, "Ufficio acquisti");
    EXPECT_EQ(h.DestFattInd, "Via Roma 1");
    EXPECT_EQ(h.PartitaIva, "12345678903");
    EXPECT_EQ(h.NOMECLIFATT, chosen->CodiceInt);
    EXPECT_EQ(h.NUM_FATT, 123);
    EXPECT_EQ(h.COPASC9, 300);  // the client has no due-date code
    EXPECT_EQ(h.DAA, core::TodayYear);

    // Opened again for modifying: the same header is shown, and saving logs "Mod.".
    steps.push_back([](QDialog& w) {
        EXPECT_EQ(w.findChild<QSpinBox*>("SpinEdit1")->value(), 1);
        EXPECT_EQ(w.findChild<QPushButton*>("BitBtn1")->text(), "Modifica");
        EXPECT_TRUE(w.findChild<QPushButton*>("BitBtn1")->isEnabled());
        return Click(w, "BitBtn1");
    });
    steps.push_back([](QDialog& w) {
        EXPECT_EQ(w.findChild<QLineEdit*>("Edit3")->text(), "Rossi Mario Srl");
        EXPECT_EQ(w.findChild<QLineEdit*>("Edit2")->text(), "123");  // numbers are not alphanumeric
        return Click(w, "BitBtn4");
    });
    EditDocument(1, 3, 0, true, false, false, true, false, false);
    EXPECT_TRUE(steps.empty());
    EXPECT_NE(LogText().find("Mod. [Fatture di Vendita Immediata ND=1/"), std::string::npos);
    EXPECT_EQ(CountDocumentLines(), 0);
}

TEST_F(EditingSessionTest, LeavingWithoutChangesWritesNothing) {
    chosen = AddClient({{1, "Bianchi"}});
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn1"); });
    steps.push_back([](QDialog& w) {
        w.reject();  // closed by the title bar
        return int(QDialog::Rejected);
    });
    EditDocument(1, 1, 0, false, false, false, true, false, false);
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(platform::FileExists(DocArchivePath("KEY", false)) &&
                 platform::FileExists(DocArchivePath("TST", false)) && !LogText().empty());
    EXPECT_EQ(LastEditSaveOutcome, 0);
    EXPECT_FALSE(messages.Contains("Vuoi salvare"));
}

TEST_F(EditingSessionTest, LinesPageAndPrintGoThroughTheirRoutines) {
    chosen = AddClient({{1, "Verdi"}});
    std::vector<std::string> calls;
    linesButton = "BitBtn4";  // "Salva e Stampa"
    SetMfat3TestDriver([&](TFormMfat3& w) {
        calls.push_back("lines");
        w.findChild<QPushButton*>(linesButton)->click();
    });
    EditorOutputs.OpenDocumentPrint = [&](int type, int number, int mode) {
        calls.push_back("print " + std::to_string(type) + " " + std::to_string(number) + " " + std::to_string(mode));
    };
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn1"); });
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn3"); });  // "&Dettaglio"
    EditDocument(1, 1, 0, false, false, false, true, false, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"lines", "print 1 1 1"}));
    EXPECT_NE(LogText().find("Ins. ["), std::string::npos);
}

TEST_F(EditingSessionTest, DocumentLockedByAnotherWorkstationIsRefused) {
    chosen = AddClient({{1, "Neri"}});
    core::MultiWorkstationEnabled = true;
    core::MaxWorkstations = 3;
    core::WorkstationNumber = 1;
    core::IsServerWorkstation = true;
    ASSERT_TRUE(core::CreateSlotFile());
    core::WorkstationNumber = 2;
    CurrentDocumentType = 1;
    CurrentDocumentNumber = 1;
    SetCurrentSeries(0);
    ASSERT_TRUE(core::TryAcquireNamedLock(BuildDocumentLockName()));
    core::WorkstationNumber = 1;
    CurrentDocumentNumber = 0;
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn1"); });
    messages.answers = {core::AnswerNo};  // "... risulta occupata ... Riprovo?"
    EditDocument(1, 1, 0, false, false, false, true, false, false);
    EXPECT_TRUE(messages.Contains("La Fattura N.1 risulta occupata dalla postazione N\xB0 2"));
    EXPECT_EQ(shownWindows, std::vector<std::string>{"TFormNumFat"});  // no header window
    EXPECT_EQ(searchTitle, "");
    core::MultiWorkstationEnabled = false;
    core::MaxWorkstations = 1;
    core::IsServerWorkstation = false;
}

TEST_F(EditingSessionTest, NumberJumpIsConfirmedOrTakenBack) {
    CurrentDocumentType = 1;
    CurrentDocumentNumber = 56;
    WriteDocumentIdCounter();
    struct Case {
        int typed;
        int answer;
        int expected;
        bool asked;
    } cases[] = {{200, core::AnswerNo, 57, true}, {200, core::AnswerYes, 200, true}, {157, core::AnswerYes, 157, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.Clear();
        messages.answers = {c.answer};
        steps.push_back([&](QDialog& w) {
            auto* n = w.findChild<QSpinBox*>("SpinEdit1");
            EXPECT_EQ(n->value(), 57);
            w.findChild<QCheckBox*>("CheckBox_Mod")->setChecked(true);
            n->setValue(c.typed);
            return Click(w, "BitBtn1");
        });
        EXPECT_TRUE(ChooseDocumentNumber(false, false, false, "vendite\\ins_fatture.html", 0));
        EXPECT_EQ(CurrentDocumentNumber, c.expected);
        EXPECT_EQ(messages.Contains("Attenzione! Nel numero progressivo esiste un salto di 143. Continuo"),
                  c.asked && c.typed == 200);
    }
    // A single series needs no window.
    EXPECT_TRUE(ChooseSeries(1, false, false));
    EXPECT_EQ(GetCurrentSeries(), 0);
    EXPECT_TRUE(steps.empty());
}

TEST_F(EditingSessionTest, SeriesWindowChoosesByName) {
    CurrentDocumentType = 1;
    documents::SeriesCountByType[size_t(GetTypeSlot())] = 3;
    steps.push_back([](QDialog& w) {
        EXPECT_TRUE(w.findChild<QPushButton*>("BitBtn1")->isHidden());
        w.findChild<QPushButton*>("Button3")->click();
        return w.result();
    });
    EXPECT_TRUE(ChooseSeries(1, false, false));
    EXPECT_EQ(GetCurrentSeries(), 2);
}

TEST_F(EditingSessionTest, HeaderRulesOfTheRecipientNumberAndYear) {
    chosen = AddClient({{1, "Gialli"}, {19, ""}, {20, "5+2"}});
    CurrentDocumentType = 1;
    CurrentDocumentYear = 2019;
    LineDiscountSource = 1;
    CounterpartArchive = archives::ClientsArchive;
    CopyRecipientToHeader(*archives::ClientsArchive, chosen, true);
    Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    EXPECT_EQ(h.COPASC9, 300);
    // The standard discount field is 3 characters wide.
    EXPECT_DOUBLE_EQ(h.ScontoPerc1, 5);
    EXPECT_EQ(h.SCONTO2PERC, 2);
    EXPECT_EQ(PrintedNumberFromText("FT-00123/A"), 123);
    EXPECT_EQ(PrintedNumberFromText("senza"), 1);

    h.DGG = 29;
    h.DMM = 2;
    h.DAA = 2020;
    FillHeaderForm();
    ReadHeaderForm(true, true);
    EXPECT_EQ(h.DGG, 28);
    EXPECT_EQ(h.DMM, 2);
    EXPECT_EQ(h.DAA, 2019);
    EXPECT_TRUE(messages.Contains("Attenzione! Anno diverso (Anno contabile 2019 data doc. 29/02/2020)"));
}

// An electronic invoice carries its charges, stamp duty and the document's discount as lines of its file:
// they are kept; the answers to the header's questions, which the file has no place for, are not kept
// (unless the parameter keeps the extra data).
TEST_F(EditingSessionTest, ElectronicInvoiceKeepsItsChargesAndStoresNoHiddenAnswers) {
    Rec_TestFatt2v& h = InvoiceOfNewYearsDay2019();
    h.FatturaPaOk = true;
    h.SPEBOLLI = 2;
    h.DOMANDE3[0] = "Pagamento";
    h.RISPOSTE3[0] = "Bonifico";
    FillHeaderForm();
    ReadHeaderForm(true, false);
    EXPECT_FALSE(ExtraHeaderDataVisible);
    EXPECT_DOUBLE_EQ(h.SPEBOLLI, 2);
    EXPECT_EQ(h.RISPOSTE3[0], "");
    DocParamUser5 = true;
    h.RISPOSTE3[0] = "Bonifico";
    FillHeaderForm();
    ReadHeaderForm(true, false);
    EXPECT_DOUBLE_EQ(h.SPEBOLLI, 2);
    EXPECT_EQ(h.RISPOSTE3[0], "Bonifico");
}

// The charges show as the user types them: a transport amount with its cents ("15,00", never "15"), a share
// below 0,50 as the fraction typed; the stamp-duty field's help says when it is due and how much.
TEST_F(EditingSessionTest, ChargesShowWithTheirCentsAndTheStampDutySaysWhenItIsDue) {
    Rec_TestFatt2v& h = InvoiceOfNewYearsDay2019();
    DocParamUser5 = true;  // the extra data, charges included, shown
    TFormMfat1& w = HeaderWindow();
    for (const auto& [transport, shown] : {std::pair{15.0, "15,00"}, std::pair{0.1, "0,1"}, std::pair{7.5, "7,50"}}) {
        SCOPED_TRACE(shown);
        h.TrasportoDoc = transport;
        h.SPEBOLLI = 2;
        FillHeaderForm();
        EXPECT_EQ(w.findChild<QLineEdit*>("Edit16")->text().toStdString(), shown);
        EXPECT_EQ(w.findChild<QLineEdit*>("Edit20")->text().toStdString(), "2,00");
        ReadHeaderForm(true, false);
        EXPECT_DOUBLE_EQ(h.TrasportoDoc, transport);
    }
    // Typed and left, as the user does: the field shows the amount with its cents, a share as typed.
    QLineEdit* transport = w.findChild<QLineEdit*>("Edit16");
    for (const auto& [typed, shown] :
         {std::pair{"15", "15,00"}, std::pair{"15,00", "15,00"}, std::pair{"0,1", "0,1"}}) {
        transport->setText(typed);
        emit transport->editingFinished();
        EXPECT_EQ(transport->text().toStdString(), shown) << typed;
    }
    const std::string help = platform::FromQt(w.findChild<QLineEdit*>("Edit20")->toolTip());
    EXPECT_NE(help.find("77,47 \x80"), std::string::npos) << help;
    EXPECT_NE(help.find("2,00 \x80"), std::string::npos) << help;
}

// Ticking "Fattura Elettronica" on an invoice: charges, stamp duty and discounts stay as typed and the total
// does not change; the answers the file cannot carry are named and asked about before anything is emptied,
// and a "No" leaves the box unticked with every answer in place.
TEST_F(EditingSessionTest, TickingElectronicInvoiceAsksBeforeEmptyingAndKeepsTheAmounts) {
    Rec_TestFatt2v& h = InvoiceOfNewYearsDay2019();
    h.SPEBOLLI = 2;
    h.TrasportoDoc = 15;
    h.IVATRASP = 22;
    h.SPEVARIE = 4.5;
    h.IVAVARIE = 22;
    h.ScontoPercAgg = 3;
    h.DOMANDE3[0] = "Pagamento";
    h.RISPOSTE3[0] = "Bonifico";
    Rec_DettFatt2v line;
    line.DSCR = "Scaffale metallico";
    line.QTA1 = 2;
    line.PRZ = 89.90;
    line.IVA3 = 22;
    AppendNewDocumentLine(line);
    FillHeaderForm();
    ReadHeaderForm(true, false);
    RecalculateDocumentTotals();
    const double total = h.TOT_FATTURA;
    ASSERT_GT(total, 200);
    TFormMfat1& w = HeaderWindow();

    messages.answers = {core::AnswerNo};
    w.CheckBox_FtPa->click();
    EXPECT_TRUE(
        messages.Contains("La fattura elettronica non riporta le risposte alle domande della testata, che "
                          "verranno svuotate:\r\nPagamento: Bonifico"));
    EXPECT_FALSE(w.CheckBox_FtPa->isChecked());
    ReadHeaderForm(true, false);
    EXPECT_FALSE(h.FatturaPaOk);
    EXPECT_EQ(h.RISPOSTE3[0], "Bonifico");

    messages.answers = {core::AnswerYes};
    w.CheckBox_FtPa->click();
    EXPECT_TRUE(w.CheckBox_FtPa->isChecked());
    ReadHeaderForm(true, false);
    EXPECT_TRUE(h.FatturaPaOk);
    EXPECT_EQ(h.RISPOSTE3[0], "");
    EXPECT_DOUBLE_EQ(h.SPEBOLLI, 2);
    EXPECT_DOUBLE_EQ(h.TrasportoDoc, 15);
    EXPECT_DOUBLE_EQ(h.SPEVARIE, 4.5);
    EXPECT_FLOAT_EQ(h.IVATRASP, 22);
    EXPECT_DOUBLE_EQ(h.ScontoPercAgg, 3);
    RecalculateDocumentTotals();
    EXPECT_DOUBLE_EQ(h.TOT_FATTURA, total);

    // Nothing to ask when no answer would be lost.
    messages.Clear();
    w.CheckBox_FtPa->click();
    w.CheckBox_FtPa->click();
    EXPECT_TRUE(w.CheckBox_FtPa->isChecked());
    EXPECT_FALSE(messages.Contains("La fattura elettronica non riporta"));
}

// Five questions answered in the fourth and fifth only: those answers stand in the second header, or in the
// lines window's questions tab, and the save empties them as well when the invoice is electronic. Ticking
// "Fattura Elettronica" names them in its question; "No" keeps the box unticked and every answer through the
// save, "Si" is the user's agreement to empty them.
TEST_F(EditingSessionTest, TickingElectronicInvoiceNamesTheAnswersOfTheSecondHeaderToo) {
    for (const bool inLines : {false, true}) {
        SCOPED_TRACE(inLines ? "questions in the lines window" : "questions in the second header");
        ResetCurrentDocument();
        CurrentDocumentType = 1;
        Header2InLinesWindow = inLines;
        Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
        h.DAA = 2019;
        h.DMM = h.DGG = 1;
        for (int s = 0; s < 5; ++s) h.DOMANDE3[size_t(s)] = "Domanda " + std::to_string(s + 1);
        h.DOMANDE3[3] = "Consegna";
        h.DOMANDE3[4] = "Rif. ordine";
        h.RISPOSTE3[3] = "al piano terra";
        h.RISPOSTE3[4] = "77/B";
        FillHeaderForm();
        FillLinesQuestionGrid();
        FillHeader2Grid();
        LineListToGrid(true);
        TFormMfat1& w = HeaderWindow();

        messages.Clear();
        messages.answers = {core::AnswerNo};
        w.CheckBox_FtPa->click();
        EXPECT_TRUE(messages.Contains("verranno svuotate:\r\nConsegna: al piano terra\r\nRif. ordine: 77/B"));
        EXPECT_FALSE(w.CheckBox_FtPa->isChecked());
        CollectEditedDocument();
        EXPECT_FALSE(h.FatturaPaOk);
        EXPECT_EQ(h.RISPOSTE3[3], "al piano terra");
        EXPECT_EQ(h.RISPOSTE3[4], "77/B");

        messages.answers = {core::AnswerYes};
        w.CheckBox_FtPa->click();
        EXPECT_TRUE(w.CheckBox_FtPa->isChecked());
        CollectEditedDocument();
        EXPECT_TRUE(h.FatturaPaOk);
        EXPECT_EQ(h.RISPOSTE3[3], "");
        EXPECT_EQ(h.RISPOSTE3[4], "");
    }
    Header2InLinesWindow = false;
}

TEST_F(EditingSessionTest, SecondHeaderGridFollowsTheActiveQuestions) {
    Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    // Slots 5 and 6 have no question: rows show slots 4, 7, 8, ...
    for (int s = 0; s < 22; ++s)
        if (s != 4 && s != 5) h.DOMANDE3[size_t(s)] = "D" + std::to_string(s + 1);
    h.RISPOSTE3[6] = "risposta 7";
    EXPECT_TRUE(HasHeader2Questions());
    FillHeader2Grid();
    TFormMfat2& w = Header2Window();
    ASSERT_EQ(w.StringGrid1->rowCount(), 17);
    EXPECT_EQ(w.height(), 480);
    EXPECT_EQ(w.StringGrid1->item(0, 0)->text(), "D4");
    EXPECT_EQ(w.StringGrid1->item(1, 0)->text(), "D7");
    EXPECT_EQ(w.StringGrid1->item(1, 1)->text(), "risposta 7");
    w.StringGrid1->item(1, 1)->setText("nuova ");
    AdditionalQuestionLabels[6] = "Etichetta 7";
    SetDefaultHeader2Questions();
    ExtraHeaderDataVisible = true;
    ReadHeader2Grid();
    EXPECT_EQ(h.RISPOSTE3[6], "nuova");
    EXPECT_EQ(h.DOMANDE3[6], "Etichetta 7");

    // Page 2 without rows is never shown: back to the header.
    for (auto& q : h.DOMANDE3) q.clear();
    FillHeader2Grid();
    int page = 2;
    ShowHeader2Page(page);
    EXPECT_EQ(page, 1);
    EXPECT_TRUE(shownWindows.empty());
}

TEST_F(EditingSessionTest, PrintedMarksAllTicksEveryBox) {
    steps.push_back([](QDialog& w) {
        EXPECT_EQ(w.objectName(), "TFormScaric");
        EXPECT_TRUE(w.findChild<QCheckBox*>("CheckBox1")->isChecked());
        Click(w, "Button_Tutti");
        return Click(w, "BitBtn1");
    });
    uint8_t marks = 1;
    EXPECT_TRUE(EditStatusFlags(marks));
    EXPECT_EQ(marks, 15);
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn2"); });
    EXPECT_FALSE(EditStatusFlags(marks));
    EXPECT_EQ(marks, 15);
}

TEST_F(EditingSessionTest, EditabilityFollowsTheLockParameter) {
    struct Case {
        int lock;
        bool modifyMode, ticked, unloaded, transferred;
        int type;
        bool editable;
    } cases[] = {
        {0, true, false, true, true, 1, true},   {2, false, false, false, false, 1, true},
        {2, true, false, false, false, 1, false}, {2, true, true, false, false, 1, true},
        {1, true, false, true, false, 1, false},  {1, true, true, true, false, 1, true},
        {1, true, false, false, true, 2, false},  {1, true, false, false, true, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeDocEditable(c.lock, c.modifyMode, c.ticked, c.unloaded, c.transferred, c.type), c.editable)
            << c.lock << c.modifyMode << c.ticked << c.unloaded << c.transferred << c.type;
}

TEST_F(EditingSessionTest, MissingRequiredAnswersAreNamed) {
    Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    h.DOMANDE3[1] = "Banca";
    h.DOMANDE3[3] = "CIG";
    QuestionWarnIfEmpty[1] = QuestionWarnIfEmpty[3] = true;
    EXPECT_EQ(MissingAnswersText(), "I campi \"Banca\" \"CIG\"  non sono definiti");
    h.RISPOSTE3[3] = "X";
    EXPECT_EQ(MissingAnswersText(), "Il campo \"Banca\"  non \xE8 definito");
}

}  // namespace

TEST_F(EditingSessionTest, RenamedChargeCaptionIsStoredForTheSide) {
    FillHeaderForm();
    messages.inputs = {"Spese incasso"};
    steps.push_back([](QDialog& w) {
        QLabel* label = w.findChild<QLabel*>("Label14_Spese");
        EXPECT_NE(label, nullptr);
        if (!label) return int(QDialog::Rejected);
        EXPECT_EQ(label->text(), "Spese varie");
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(label, &click);
        EXPECT_EQ(label->text(), "Spese incasso");
        return Click(w, "BitBtn4");
    });
    int page = 1;
    ShowHeaderPage(page, false);
    EXPECT_EQ(page, 11);
    EXPECT_TRUE(messages.Contains("Nome da dare al campo"));
    core::LoadSharedLastValues();
    EXPECT_EQ(core::TrimBlanks(core::GetBarField(core::SalesChargeLabels, 1)), "Spese incasso");
    EXPECT_EQ(core::TrimBlanks(core::GetBarField(core::SalesChargeLabels, 0)), "Spese Trasporto");
}

TEST_F(EditingSessionTest, ControlButtonFindsTheSameDocumentInsertedBefore) {
    FillHeaderForm();
    HeaderWindow().Button_ctrl->click();
    EXPECT_TRUE(messages.Contains("Documento non duplicato"));
    EXPECT_FALSE(messages.Contains("Documento gi"));
}

// A header opened on a saved client, as the session leaves it before showing page 1.
class HeaderWindowTest : public EditingSessionTest {
protected:
    void OpenHeaderOn(archives::ELEM* client) {
        CurrentDocumentType = 1;
        CounterpartArchive = archives::ClientsArchive;
        CurrentRecipientCode = client->CodiceInt;
        CurrentDocumentHeader.REC.NOMECLIFATT = client->CodiceInt;
        InitHeaderDefaults(true);
        FillHeaderForm();
        UpdateDocEditable();
        ApplyStatusMarks();
    }
    void TearDown() override {
        archives::SetTabDMTestDriver(nullptr);
        archives::SetInserTestDriver(nullptr);
        EditingSessionTest::TearDown();
    }
};

TEST_F(HeaderWindowTest, ChargeVatFieldsPickTheirCodeFromTheArticlesVatTable) {
    chosen = AddClient({{1, "Rossi"}});
    OpenHeaderOn(chosen);
    archives::RecArchivio& articles = *archives::ArticlesArchive;
    ASSERT_TRUE(archives::HasPredefinedField(articles, 5));
    const archives::INF_CAMPI& vat = articles.DatiCampi[size_t(archives::MapPredefinedField(articles, 5))];
    ASSERT_FALSE(core::TrimBlanks(vat.NFTAB).empty());
    const std::string table = core::TableFilePath(vat.NFTAB);
    ASSERT_TRUE(platform::MakeFolder(core::GetFolderOfPath(table)));
    // The installation's table, as the first start lays it down (its second row is "10").
    QFile::remove(QString::fromStdString(table));
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(testing_support::SourceDir() + "/share/initial/Dati/Archivi/A_Iva.tab"),
                    QString::fromStdString(table)));
    TFormMfat1& w = HeaderWindow();
    HeaderWindowActive = true;
    for (QLineEdit* e : {w.Edit17, w.Edit19, w.Edit31}) {
        SCOPED_TRACE(e->objectName().toStdString());
        DocumentModified = false;
        e->setText("");
        std::string title;
        QTimer::singleShot(0, [&title] {
            core::TFormTabell* t = core::TableWindow();
            title = platform::FromQt(t->windowTitle());
            t->StringGrid1_Vis->setCurrentCell(2, 0);  // "10"
            t->BitBtn1->click();
        });
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(e, &click);
        EXPECT_EQ(title, "Tabella " + core::TrimBlanks(vat.NomeCampo));
        EXPECT_EQ(e->text(), "10");
        EXPECT_TRUE(DocumentModified);
    }
    // Cancelled: the code typed before stays.
    w.Edit17->setText("22");
    QTimer::singleShot(0, [] { core::TableWindow()->reject(); });
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w.Edit17, &click);
    EXPECT_EQ(w.Edit17->text(), "22");
    HeaderWindowActive = false;
}

// The rate beside a charge's amount says what it is while empty: a new user read it as a second amount,
// left it blank and the transport became an exempt line that the e-invoice checks refuse.
TEST_F(HeaderWindowTest, ChargeVatFieldsSayTheyHoldTheRate) {
    chosen = AddClient({{1, "Rossi"}});
    OpenHeaderOn(chosen);
    TFormMfat1& w = HeaderWindow();
    for (QLineEdit* e : {w.Edit17, w.Edit19}) {
        SCOPED_TRACE(e->objectName().toStdString());
        EXPECT_TRUE(e->text().isEmpty());
        EXPECT_EQ(e->placeholderText(), "IVA %");
        EXPECT_EQ(e->toolTip(), "Aliquota IVA in %");
    }
}

TEST_F(HeaderWindowTest, GoodsDestinationComesFromTheClientsOwnTable) {
    chosen = AddClient({{1, "Rossi"}});
    OpenHeaderOn(chosen);
    const std::string name = "Dm_" + std::to_string(chosen->CodiceInt) + "_" +
                             std::to_string(archives::ClientsArchive->NUMARCH);
    ASSERT_TRUE(platform::MakeFolder(core::GetFolderOfPath(archives::DestinationTablePath(name))));
    ASSERT_TRUE(archives::WriteDestinationTable(archives::DestinationTablePath(name),
                                                {{"Magazzino Nord", "Via Po 3", "Torino", ""},
                                                 {"Negozio", "Corso Italia 8", "Milano", ""}}));
    std::string title;
    archives::SetTabDMTestDriver([&](archives::TFormTab_D_M& t) {
        title = platform::FromQt(t.windowTitle());
        t.StringGrid1->setCurrentCell(2, 0);
        t.BitBtn1->click();
        return t.result();
    });
    TFormMfat1& w = HeaderWindow();
    w.Edit3->setText("Rossi");
    w.Button1_dm->click();
    EXPECT_EQ(title, "Tabella delle Destinazioni Merce di Rossi");
    EXPECT_EQ(w.Edit7->text(), "Negozio");
    EXPECT_EQ(w.Edit8->text(), "Corso Italia 8");
    EXPECT_EQ(w.Edit9->text(), "Milano");

    // A document that may not be changed offers no table.
    title.clear();
    DocumentEditable = false;
    w.Button1_dm->click();
    EXPECT_EQ(title, "");
}

// The town typed in the header (with "Modifica dati Cliente" ticked) fills the empty CAP, province and
// region; passing through the town again keeps a CAP the user typed; typing another town asks before
// replacing the values typed.
TEST_F(HeaderWindowTest, TownLeftWithModifyTickedFillsPostcodeProvinceAndZone) {
    WriteFile("Altri/Cap2014.cap", testing_support::BuildMunicipalityFile(testing_support::PostalRows()));
    archives::ResetMunicipalityState();
    chosen = AddClient({{1, "Rossi"}});
    OpenHeaderOn(chosen);
    TFormMfat1& w = HeaderWindow();
    const auto typeTown = [&](const QString& town) {
        w.Edit21->clear();
        QTest::keyClicks(w.Edit21, town);
        emit w.Edit21->editingFinished();
    };
    typeTown("torino");
    EXPECT_EQ(w.Edit6->text(), "");  // "Modifica dati Cliente" not ticked: nothing looked up
    w.CheckBox_Mod->setChecked(true);
    typeTown("torino");
    EXPECT_EQ(w.Edit21->text(), "TORINO");
    EXPECT_EQ(w.Edit6->text(), "10121");
    EXPECT_EQ(w.Edit22->text(), "TO");
    EXPECT_EQ(w.Edit23->text(), "PIEMONTE");

    w.Edit6->setText("10138");
    emit w.Edit21->editingFinished();  // passed through
    EXPECT_EQ(w.Edit6->text(), "10138");
    messages.Clear();
    messages.answers = {core::AnswerNo};
    typeTown("Milano");
    EXPECT_TRUE(messages.Contains("Sostituire i dati scritti con quelli del comune di MILANO?\nCAP: 10138 -> 20121"));
    EXPECT_EQ(w.Edit21->text(), "MILANO");
    EXPECT_EQ(w.Edit6->text(), "10138");
    EXPECT_EQ(w.Edit22->text(), "TO");
    messages.answers = {core::AnswerYes};
    typeTown("Milano");
    EXPECT_EQ(w.Edit6->text(), "20121");
    EXPECT_EQ(w.Edit22->text(), "MI");
    EXPECT_EQ(w.Edit23->text(), "LOMBARDIA");
    w.CheckBox_Mod->setChecked(false);
}

// A town with several CAPs: the search lands on any of its records, so a CAP typed that is one of the
// town's stays without a question, and so does any other CAP typed; an empty one is filled only from the
// CAP the user picks in the list, which opens on the town's rows. The question before replacing typed
// values keeps them on Return. A name shared by towns of two provinces takes the province typed.
TEST_F(HeaderWindowTest, TownKeepsTheRightCapTypedAndFillsAnEmptyOneOnlyFromThePick) {
    const auto Q = [](const std::string& text) { return platform::ToQt(text); };
    std::vector<testing_support::MunicipalityRow> rows = testing_support::PostalRows();
    for (const char* cap : {"00150", "00184", "00199"}) rows.push_back({"ROMA", "RM", cap});
    rows.push_back({"CASTRO", "BG", "24063"});
    rows.push_back({"CASTRO", "LE", "73030"});
    WriteFile("Altri/Cap2014.cap", testing_support::BuildMunicipalityFile(rows));
    archives::ResetMunicipalityState();
    chosen = AddClient({{1, "Rossi"}});
    OpenHeaderOn(chosen);
    TFormMfat1& w = HeaderWindow();
    w.CheckBox_Mod->setChecked(true);

    struct Case {
        std::string cap, province, region, town;
        std::string pick;  // the CAP picked in the list; "-" the list is closed with "Annulla"; "" no list
        std::string capAfter, provinceAfter, regionAfter;
        std::string question;  // "" none
    };
    const Case cases[] = {
        {"00184", "", "Lazio", "Roma", "", "00184", "RM", "Lazio", ""},
        {"", "", "", "Roma", "00150", "00150", "RM", "LAZIO", ""},
        {"", "", "", "Roma", "-", "", "RM", "LAZIO", ""},
        {"00100", "", "", "Roma", "", "00100", "RM", "LAZIO", ""},  // a general code typed stays
        {"10138", "", "", "Torino", "", "10138", "TO", "PIEMONTE",
         "Sostituire i dati scritti con quelli del comune di TORINO?\nCAP: 10138 -> 10121"},
        {"", "LE", "", "Castro", "", "73030", "LE", "PUGLIA", ""},
        {"", "", "", "Castro", "-", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.town + " " + c.cap + " " + c.province);
        messages.Clear();
        std::string listedAt = "(no list)";
        archives::SetAggCapTestDriver([&](archives::TFormAggCap& list) {
            listedAt = platform::FromQt(list.StringGrid1->item(list.CurrentListRow() - 1, 1)->text());
            for (int r = 1; r <= list.ListedRowCount(); ++r)
                if (platform::FromQt(list.StringGrid1->item(r - 1, 3)->text()) == c.pick) list.SetCurrentListRow(r);
            if (c.pick == "-")
                list.BitBtn2->click();
            else
                list.BitBtn1->click();
            return list.result();
        });
        w.Edit6->setText(Q(c.cap));
        w.Edit22->setText(Q(c.province));
        w.Edit23->setText(Q(c.region));
        w.Edit21->clear();
        QTest::keyClicks(w.Edit21, Q(c.town));
        emit w.Edit21->editingFinished();
        EXPECT_EQ(listedAt, c.pick.empty() ? "(no list)" : core::UpperText(c.town));
        EXPECT_EQ(w.Edit21->text(), Q(core::UpperText(c.town)));
        EXPECT_EQ(w.Edit6->text(), Q(c.capAfter));
        EXPECT_EQ(w.Edit22->text(), Q(c.provinceAfter));
        EXPECT_EQ(w.Edit23->text(), Q(c.regionAfter));
        std::vector<std::string> asked;
        for (const auto& m : messages.shown)
            if (m.kind == "ask") {
                asked.push_back(m.text);
                EXPECT_TRUE(m.defaultNo) << "Return keeps what was typed";
            }
        EXPECT_EQ(asked, c.question.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.question});
    }

    w.CheckBox_Mod->setChecked(false);
}

// A client abroad (fiscal country prefix "FR"): the town typed in the header opens no Italian list and
// fills nothing.
TEST_F(HeaderWindowTest, TownOfAClientAbroadOpensNoItalianList) {
    WriteFile("Altri/Cap2014.cap", testing_support::BuildMunicipalityFile(testing_support::PostalRows()));
    archives::ResetMunicipalityState();
    chosen = AddClient({{1, "Dupont SA"}, {50, "FR"}});
    ASSERT_NE(chosen, nullptr);
    OpenHeaderOn(chosen);
    TFormMfat1& w = HeaderWindow();
    w.CheckBox_Mod->setChecked(true);
    int lists = 0;
    archives::SetAggCapTestDriver([&](archives::TFormAggCap& list) {
        ++lists;
        return list.result();
    });
    w.Edit6->setText("75001");
    w.Edit22->clear();
    w.Edit21->clear();
    QTest::keyClicks(w.Edit21, "Paris");
    emit w.Edit21->editingFinished();
    EXPECT_EQ(lists, 0);
    EXPECT_EQ(w.Edit21->text(), "Paris");
    EXPECT_EQ(w.Edit6->text(), "75001");
    EXPECT_EQ(w.Edit22->text(), "");
    w.CheckBox_Mod->setChecked(false);
}

TEST_F(HeaderWindowTest, ArchiveButtonShowsTheCounterpartInTheElementEditor) {
    chosen = AddClient({{1, "Verdi Luigi"}});
    OpenHeaderOn(chosen);
    int shown = 0;
    std::string firstField;
    archives::SetInserTestDriver([&](archives::TFormInser& e) {
        ++shown;
        for (int r = 0; r < e.StringGridk2->rowCount(); ++r)
            for (int c = 0; c < e.StringGridk2->columnCount(); ++c) firstField += core::GridCell(e.StringGridk2, r, c) + "|";
        return int(QDialog::Rejected);
    });
    HeaderWindow().Button1->click();
    EXPECT_EQ(shown, 1);
    EXPECT_NE(firstField.find("Verdi Luigi"), std::string::npos) << firstField;
}

TEST_F(EditingSessionTest, ControlButtonReportsTheSameDocumentInsertedBeforeWithItsNumber) {
    chosen = AddClient({{1, "Gialli"}});
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn1"); });
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn4"); });
    EditDocument(1, 1, 0, false, false, false, true, false, false);
    ASSERT_EQ(LastEditSaveOutcome, 1);

    // A second invoice for the same client on the same day.
    CurrentDocumentType = 1;
    CurrentDocumentNumber = 2;
    CounterpartArchive = archives::ClientsArchive;
    CurrentDocumentHeader.REC.NOMECLIFATT = chosen->CodiceInt;
    InitHeaderDefaults(true);
    FillHeaderForm();
    messages.Clear();
    HeaderWindow().Button_ctrl->click();
    const std::string expected = "Documento gi\xE0 inserito con il N. progressivo 1";
    ASSERT_TRUE(messages.Contains(expected));
    EXPECT_FALSE(messages.Contains("Documento non duplicato"));
    // The accented letter reaches the screen as itself: engine text is Windows-1252.
    EXPECT_EQ(platform::ToQt(expected), QString::fromUtf8("Documento già inserito con il N. progressivo 1"));

    // Another client on the same day is not a duplicate.
    CurrentDocumentHeader.REC.NOMECLIFATT = chosen->CodiceInt + 1;
    messages.Clear();
    HeaderWindow().Button_ctrl->click();
    EXPECT_TRUE(messages.Contains("Documento non duplicato"));
}

// Two workstations are two processes: the one that holds the document's named lock keeps the other out.
TEST_F(EditingSessionTest, DocumentHeldByAnotherProcessIsRefusedByItsNamedLock) {
    chosen = AddClient({{1, "Neri"}});
    core::MultiWorkstationEnabled = true;
    core::MaxWorkstations = 3;
    core::WorkstationNumber = 1;
    core::IsServerWorkstation = true;
    ASSERT_TRUE(core::CreateSlotFile());
    int locked[2], done[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        core::WorkstationNumber = 2;
        core::IsServerWorkstation = false;
        CurrentDocumentType = 1;
        CurrentDocumentYear = core::TodayYear;
        CurrentDocumentNumber = 1;
        SetCurrentSeries(0);
        const std::string name = BuildDocumentLockName();
        const char ok = core::TryAcquireNamedLock(name) ? 'L' : 'F';
        (void)!write(locked[1], &ok, 1);
        char go = 0;
        (void)!read(done[0], &go, 1);
        const bool released = core::ReleaseNamedLock(name);
        _exit(ok == 'L' && released ? 0 : 1);
    }
    char state = 0;
    ASSERT_EQ(read(locked[0], &state, 1), 1);
    ASSERT_EQ(state, 'L');
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn1"); });  // invoice 1
    messages.answers = {core::AnswerNo};  // no retry
    EditDocument(1, 1, 0, false, false, false, true, false, false);
    const bool refused = messages.Contains("La Fattura N.1 risulta occupata dalla postazione");
    const std::vector<std::string> windows = shownWindows;

    // Once the other process lets it go, the document opens.
    const char go = 'G';
    ASSERT_EQ(write(done[1], &go, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(refused);
    EXPECT_EQ(windows, std::vector<std::string>{"TFormNumFat"});
    EXPECT_EQ(LastEditSaveOutcome, 0);
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn1"); });
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn4"); });
    EditDocument(1, 1, 0, false, false, false, true, false, false);
    EXPECT_EQ(LastEditSaveOutcome, 1);
    for (int fd : {locked[0], locked[1], done[0], done[1]}) close(fd);
    core::MultiWorkstationEnabled = false;
    core::MaxWorkstations = 1;
    core::IsServerWorkstation = false;
}

// Two workstations press "Nuova Fattura" together and both are proposed invoice 1. While the other
// holds it, the refusal offers the next free number; once the other has saved it, "Inserisci" on the
// number still shown finds it taken under the lock and goes on with the next free one, never into the
// other's invoice (which was once overwritten as if it were new).
TEST_F(EditingSessionTest, TwoWorkstationsInsertingTogetherNeverShareANumber) {
    chosen = AddClient({{1, "Verdi Spa"}});
    core::MultiWorkstationEnabled = true;
    core::MaxWorkstations = 3;
    core::WorkstationNumber = 1;
    core::IsServerWorkstation = true;
    ASSERT_TRUE(core::CreateSlotFile());
    core::IsServerWorkstation = false;
    core::WorkstationNumber = 2;
    int toOther[2], fromOther[2];
    ASSERT_EQ(pipe(toOther), 0);
    ASSERT_EQ(pipe(fromOther), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // The other workstation: takes invoice 1 as its own new invoice, saves it when told, lets it go.
        core::WorkstationNumber = 1;
        CurrentDocumentType = 1;
        CurrentDocumentYear = core::TodayYear;
        SetCurrentSeries(0);
        CurrentDocumentNumber = 1;
        const std::string name = BuildDocumentLockName();
        char state = core::TryAcquireNamedLock(name) ? 'L' : 'F';
        (void)!write(fromOther[1], &state, 1);
        char go = 0;
        (void)!read(toOther[0], &go, 1);
        InitDocumentKeyRecord();
        ResetDocumentHeader();
        FreeDocumentLines();
        CurrentDocumentKey.PartyCode = CurrentRecipientCode = 77;
        CurrentDocumentHeader.REC.NOMECLIFATT = 77;
        CurrentDocumentHeader.REC.NUM_FATT = 1;
        CurrentDocumentHeader.REC.DestFattNom1 = "Cliente dell'altra postazione";
        state = SaveDocument(true) && (UpdateDocumentIdCounter(), core::ReleaseNamedLock(name)) ? 'S' : 'F';
        (void)!write(fromOther[1], &state, 1);
        _exit(state == 'S' ? 0 : 1);
    }
    char state = 0;
    ASSERT_EQ(read(fromOther[0], &state, 1), 1);
    ASSERT_EQ(state, 'L');
    auto proposedOne = [](QDialog& w) {
        EXPECT_EQ(w.findChild<QSpinBox*>("SpinEdit1")->value(), 1);
        EXPECT_EQ(w.findChild<QPushButton*>("BitBtn1")->text(), "Inserisci");
    };

    // Invoice 1 is held by the other workstation: the next free one is offered; refused here.
    steps.push_back([&](QDialog& w) {
        proposedOne(w);
        return Click(w, "BitBtn1");
    });
    messages.answers = {core::AnswerNo};
    EditDocument(1, 1, 0, false, false, false, true, false, false);
    const bool offeredNext = messages.Contains("La Fattura N.1 risulta occupata dalla postazione N\xB0 1") &&
                             messages.Contains("Vuoi inserire il documento successivo libero?");
    const std::vector<std::string> firstWindows = shownWindows;

    // "Nuova Fattura" again: still 1 proposed; the other saves invoice 1 while the window is open.
    messages.Clear();
    shownWindows.clear();
    steps.push_back([&](QDialog& w) {
        proposedOne(w);
        const char go = 'G';
        EXPECT_EQ(write(toOther[1], &go, 1), 1);
        char saved = 0;
        EXPECT_EQ(read(fromOther[0], &saved, 1), 1);
        EXPECT_EQ(saved, 'S');
        return Click(w, "BitBtn1");
    });
    steps.push_back([](QDialog& w) {
        EXPECT_EQ(w.objectName(), "TFormMfat1");
        EXPECT_EQ(w.findChild<QLineEdit*>("Edit3")->text(), "Verdi Spa");
        return Click(w, "BitBtn4");  // "Salva"
    });
    messages.answers = {core::AnswerYes};  // "... Vuoi inserire il documento successivo libero?"
    EditDocument(1, 1, 0, false, false, false, true, false, false);
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {toOther[0], toOther[1], fromOther[0], fromOther[1]}) close(fd);

    EXPECT_TRUE(offeredNext);
    EXPECT_EQ(firstWindows, std::vector<std::string>{"TFormNumFat"});
    EXPECT_TRUE(messages.Contains("La Fattura N.1 risulta gi\xE0 salvata da un'altra postazione"));
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(searchTitle, "Destinatario documento") << "the client of the new invoice is chosen";
    EXPECT_EQ(LastEditSaveOutcome, 1);
    // Both invoices are on file, each with its own client.
    for (const auto& [number, party] : {std::pair{1, 77}, std::pair{2, chosen->CodiceInt}}) {
        CurrentDocumentType = 1;
        CurrentDocumentYear = core::TodayYear;
        SetCurrentSeries(0);
        CurrentDocumentNumber = number;
        ASSERT_TRUE(LoadDocument()) << number;
        EXPECT_EQ(CurrentDocumentKey.Stato, 'N') << number;
        EXPECT_EQ(CurrentDocumentHeader.REC.NOMECLIFATT, party) << number;
    }
    core::MultiWorkstationEnabled = false;
    core::MaxWorkstations = 1;
    core::WorkstationNumber = 1;
}

// A save that fails (here the header file cannot be written) stores nothing and logs no "Mod.".
static std::string WholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(EditingSessionTest, FailedSaveOfAModifiedDocumentIsNotLogged) {
    chosen = AddClient({{1, "Gialli Srl"}});
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn1"); });
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn4"); });
    EditDocument(1, 1, 0, false, false, false, true, true, false);
    ASSERT_TRUE(steps.empty());
    ASSERT_EQ(LastEditSaveOutcome, 1);
    const std::string keyBefore = WholeFile(DocArchivePath("KEY", false));
    const std::string logBefore = LogText();
    ASSERT_NE(logBefore.find("Ins. ["), std::string::npos);

    steps.push_back([](QDialog& w) { return Click(w, "BitBtn1"); });
    steps.push_back([](QDialog& w) {
        // The header file becomes unwritable while the document is open.
        const std::string tst = DocArchivePath("TST", false);
        std::remove(tst.c_str());
        platform::MakeFolder(tst);
        w.findChild<QLineEdit*>("Edit2")->setText("77");
        return Click(w, "BitBtn4");
    });
    // The session goes on: the window the user left comes back with what was typed, and is then left unsaved.
    std::string typedAfterFailure;
    steps.push_back([&typedAfterFailure](QDialog& w) {
        typedAfterFailure = w.findChild<QLineEdit*>("Edit2")->text().toStdString();
        return Click(w, "BitBtn1");  // "Annulla"
    });
    messages.defaultAnswer = core::AnswerNo;
    EditDocument(1, 3, 0, true, false, false, true, false, false);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(typedAfterFailure, "77");
    EXPECT_EQ(LogText(), logBefore) << "no \"Mod.\" line for a save that failed";
    EXPECT_EQ(WholeFile(DocArchivePath("KEY", false)), keyBefore) << "the key is not written";
    EXPECT_TRUE(messages.Contains("Nel salvataggio del documento N. 1"));
}

// What a user types into a line comes back whole from the saved document, or the save is refused
// naming the line and the text: never a line cut short. The line's record holds 162 characters for
// code, description, unit and extra columns together, a "~" between them (the last one needs none),
// and each text has its own limit (code 35, description 160, unit 12, extra column 160).
namespace {

struct TypedLine {
    std::string code;
    size_t description = 0;  // characters of description
    std::string unit;
    std::array<std::string, 6> extras{};
    std::string refusal;  // "" : saved whole; else the start of the message naming line and text
};

// A text of n characters that shows where it was cut: "D0001D0002..." in five-character steps.
std::string Marked(char letter, size_t n) {
    std::string text;
    for (size_t i = 1; text.size() < n; ++i) {
        char step[8];
        std::snprintf(step, sizeof step, "%c%04zu", letter, i);
        text += step;
    }
    text.resize(n);
    return text;
}

void TypeInLinesGrid(TFormMfat3& w, int row, int lineColumn, const std::string& text) {
    auto* grid = w.findChild<QTableWidget*>("JvSg");
    w.SetCurrentCell(row, LinePos(lineColumn));
    core::SetGridCell(grid, row, LinePos(lineColumn), text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(grid, &enter);
}

void TypeLine(TFormMfat3& w, const TypedLine& line) {
    TypeInLinesGrid(w, 1, LcCode, line.code);
    TypeInLinesGrid(w, 1, LcDescription, Marked('D', line.description));
    TypeInLinesGrid(w, 1, LcQuantity, "2");
    TypeInLinesGrid(w, 1, LcPrice, "100");
    TypeInLinesGrid(w, 1, LcUnit, line.unit);
    for (int i = 0; i < 6; ++i) TypeInLinesGrid(w, 1, LcExtra1 + i, line.extras[size_t(i)]);
}

}  // namespace

// Text typed into the header reaches the saved document as its record holds it, even when "Salva" is pressed
// while the edit is still being typed in: a letter the code page lacks written as its Latin letter, the "~"
// that separates the header's texts written as a blank, and the user told of both.
TEST_F(EditingSessionTest, HeaderTextTypedReachesTheDocumentAsItsRecordHoldsIt) {
    chosen = AddClient({{1, "Rossi Mario Srl"}});
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn1"); });
    steps.push_back([](QDialog& w) {
        w.findChild<QLineEdit*>("Edit7")->setText(QString::fromUtf8("Magazzino \xC5\x81\xC3\xB3\x64\xC5\xBA~Nord"));
        return Click(w, "BitBtn4");  // "Salva"
    });
    EditDocument(1, 1, 0, false, false, false, true, true, false);
    ASSERT_TRUE(steps.empty());
    QCoreApplication::processEvents();  // the warnings wait for the event loop
    EXPECT_TRUE(
        messages.Contains("Campo \"Destinazione merce\": il carattere \"~\" separa i testi nell'archivio e "
                          "non pu\xF2 farne parte: \xE8 "
                          "scritto come uno spazio. Inoltre alcune lettere sono scritte con la lettera latina "
                          "semplice: L barrata come \"L\", z con accento acuto come \"z\""));
    ResetCurrentDocument();
    StartYear = CurrentDocumentYear = core::TodayYear;
    CurrentDocumentType = 1;
    CurrentDocumentNumber = 1;
    ASSERT_TRUE(LoadDocument());
    EXPECT_EQ(CurrentDocumentHeader.REC.DestMercNom,
              "Magazzino L\xF3"
              "dz Nord");
}

TEST_F(EditingSessionTest, TypedLineIsSavedWholeOrRefusedAtTheEdgeOfItsRoom) {
    chosen = AddClient({{1, "Bruni Srl"}});
    const std::string c20 = Marked('E', 20);
    const TypedLine lines[] = {
        {"ART-0001", 149, "KG", {}, ""},  // 161 characters
        {"ART-0001", 150, "KG", {}, ""},  // 162: the room, to the last character
        {"ART-0001",
         151,
         "KG",
         {},
         "Riga 1: codice, descrizione, unit\xE0 di misura e colonne aggiuntive "
         "insieme occupano 163 caratteri, 1 pi\xF9 dei 162 che la riga pu\xF2 "
         "contenere: il campo \"UM\""},
        {"ART-0001", 162, "KG", {}, "Riga 1: il campo \"Descrizione\" ha 162 caratteri, 2 pi\xF9 dei 160"},
        {"", 160, "", {}, ""},                              // the whole description, alone
        {"A1", 100, "PZ", {c20, "", Marked('F', 33)}, ""},  // 162 with a blank column between
        {"A1",
         100,
         "PZ",
         {c20, "", Marked('F', 34)},
         "Riga 1: codice, descrizione, unit\xE0 di misura e "
         "colonne aggiuntive insieme occupano 163 caratteri, 1 "
         "pi\xF9 dei 162 che la riga pu\xF2 contenere: il campo "
         "\"C3\""},
        {Marked('K', 36), 10, "", {}, "Riga 1: il campo \"Codice\" ha 36 caratteri, 1 pi\xF9 dei 35"},
    };
    int savedDocuments = 0;
    for (const TypedLine& line : lines) {
        SCOPED_TRACE(line.code + " + " + std::to_string(line.description) + " + " + line.unit + " + " + line.extras[2]);
        messages.Clear();
        bool stayedOpen = false;
        SetMfat3TestDriver([&](TFormMfat3& w) {
            TypeLine(w, line);
            w.findChild<QPushButton*>("BitBtn3")->click();  // "Salva"
            stayedOpen = w.isVisible();
            if (stayedOpen) {
                messages.answers = {core::AnswerNo};  // "Vuoi salvare le modifiche": no
                w.findChild<QPushButton*>("BitBtn1")->click();
            }
        });
        steps.push_back([](QDialog& w) { return Click(w, "BitBtn1"); });
        steps.push_back([](QDialog& w) { return Click(w, "BitBtn3"); });  // "&Dettaglio"
        LastEditSaveOutcome = 0;
        EditDocument(1, 1, 0, false, false, false, true, false, false);
        ASSERT_TRUE(steps.empty());
        if (!line.refusal.empty()) {
            EXPECT_TRUE(stayedOpen);
            EXPECT_TRUE(messages.Contains(line.refusal)) << (messages.shown.empty() ? "" : messages.shown[0].text);
            EXPECT_EQ(LastEditSaveOutcome, 0);
            continue;
        }
        EXPECT_FALSE(stayedOpen);
        ASSERT_EQ(LastEditSaveOutcome, 1);
        ResetCurrentDocument();
        StartYear = CurrentDocumentYear = core::TodayYear;
        CurrentDocumentType = 1;
        CurrentDocumentNumber = ++savedDocuments;
        ASSERT_TRUE(LoadDocument());
        ASSERT_EQ(CountDocumentLines(), 1);
        const Rec_DettFatt2v& stored = CurrentDocumentLines->REC;
        EXPECT_EQ(stored.CODART, line.code);
        EXPECT_EQ(stored.DSCR, Marked('D', line.description));
        EXPECT_EQ(stored.UM3, line.unit);
        EXPECT_EQ(stored.ColAgg, line.extras);
        EXPECT_EQ(stored.QTA1, 2);
    }
}

// Leaving the lines for the header and saving there reads the lines too: a line too long brings the
// user back to the lines, where it is shortened and then saved whole.
TEST_F(EditingSessionTest, LineTooLongSavedFromTheHeaderGoesBackToTheLines) {
    chosen = AddClient({{1, "Galli Snc"}});
    int shownLines = 0;
    SetMfat3TestDriver([&](TFormMfat3& w) {
        ++shownLines;
        if (shownLines == 1) {
            TypeLine(w, {"ART-0001", 162, "KG", {}, ""});
            w.findChild<QPushButton*>("BitBtn5")->click();  // "Testata"
        } else {
            TypeInLinesGrid(w, 1, LcDescription, Marked('D', 150));
            w.findChild<QPushButton*>("BitBtn3")->click();
        }
    });
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn1"); });
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn3"); });  // "&Dettaglio"
    steps.push_back([](QDialog& w) { return Click(w, "BitBtn4"); });  // "Salva" in the header
    EditDocument(1, 1, 0, false, false, false, true, false, false);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(shownLines, 2);
    EXPECT_TRUE(messages.Contains("Riga 1: il campo \"Descrizione\" ha 162 caratteri"));
    ASSERT_EQ(LastEditSaveOutcome, 1);
    ResetCurrentDocument();
    StartYear = CurrentDocumentYear = core::TodayYear;
    CurrentDocumentType = 1;
    CurrentDocumentNumber = 1;
    ASSERT_TRUE(LoadDocument());
    ASSERT_EQ(CountDocumentLines(), 1);
    EXPECT_EQ(CurrentDocumentLines->REC.DSCR, Marked('D', 150));
    EXPECT_EQ(CurrentDocumentLines->REC.UM3, "KG");
}
