#include <signal.h>
#include <sys/resource.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/paths.h"
#include "documents/current_document.h"
#include "documents/type_parameters.h"
#include "printing/print_model.h"
#include "core/system_settings.h"
#include "printing/print_model_file.h"
#include "support/test_support.h"

using namespace printing;
using testing_support::CrLfLines;

namespace {

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

PrintModel Cleared() {
    PrintModel m;
    ClearPrintModel(m);
    return m;
}

void FillSlot(RecParDoc2& s, std::mt19937& rng, int tag) {
    std::uniform_int_distribution<int> small(0, 99);
    // Eighths are exact in binary, so text and back gives the same double.
    auto real = [&] { return small(rng) + (small(rng) % 8) / 8.0; };
    s.Cart1 = "Font" + std::to_string(tag);
    s.Cart2 = "Arial";
    s.Alln1 = small(rng) % 4 + (tag % 2 ? 100 : 0);
    s.Alln2 = small(rng) % 4;
    s.Styl1t = small(rng) % 16;
    s.Styl2t = small(rng) % 16;
    s.Size1 = 8 + small(rng) % 10;
    s.Size2 = small(rng);
    s.Colr1 = small(rng) * 1000;
    s.Colr2 = -1;
    s.Lung1 = real();
    s.Lung2 = real();
    s.x1 = real();
    s.x2 = real();
    s.y1 = real();
    s.y2 = real();
    s.xCodBar = real();
    s.yCodBar = real();
    s.hCodBar = real();
    s.sCodBar = 0.25;
    s.DisCodBarOk = small(rng) % 2;
    s.DisParamOk = small(rng) % 2;
    s.Prefisso = "Pre" + std::to_string(tag);
    s.Suffisso = tag % 3 ? "" : "Suf";
}

// A model where every value differs from its default, so a line read in the wrong place shows.
PrintModel FilledModel() {
    std::mt19937 rng(7);
    PrintModel m;
    int tag = 0;
    for (auto* group : {&m.HeaderSlots, &m.DetailSlots, &m.TotalsSlots})
        for (RecParDoc2& s : *group) FillSlot(s, rng, ++tag);
    for (RecParDoc2& s : m.Header2Slots) FillSlot(s, rng, ++tag);
    for (RecParDoc2& s : m.DetailNameSlots) FillSlot(s, rng, ++tag);
    for (auto* group : {&m.ArticleFieldSlots, &m.ConstantSlots, &m.RecipientFieldSlots})
        for (RecParDoc2& s : *group) FillSlot(s, rng, ++tag);
    for (size_t i = 0; i < m.Header2Names.size(); ++i) m.Header2Names[i] = "Domanda " + std::to_string(i);
    for (size_t i = 0; i < m.DetailNames.size(); ++i) m.DetailNames[i] = "Nome " + std::to_string(i);
    for (size_t i = 0; i < m.ConstantTexts.size(); ++i) m.ConstantTexts[i] = "Costante \xE8 " + std::to_string(i);
    for (size_t i = 0; i < m.Shapes.size(); ++i) {
        ModelShape& s = m.Shapes[i];
        s = {int32_t(i % 7), int32_t(i * 3), int32_t(i * 5), int32_t(i % 4), 1.5 + i, 2.25 + i, 3.125 + i, 4.5 + i};
        m.ShapeNotes[i] = "Nota " + std::to_string(i);
    }
    for (int i = 0; i < ImageCount; ++i)
        m.Images[size_t(i)] = {true, "logo" + std::to_string(i) + ".png", 10 + i, 20 + i, 30 + i, 40 + i, i % 2 == 0, i % 2 == 1};
    m.ArticlePhoto = {true, 5, 6, 7, 8};
    m.DetailBarcode = {true, true, 1.5, 2.5, 3.5, 0.33};
    m.Separator = {true, 10.5, 190.25, 1.75, 0x00FF00, true, true};
    m.SheetHeight = 2970;
    m.SheetWidth = 2100;
    m.DetailStartY = 900;
    m.DetailEndY = 2400;
    m.DetailRowStep = 45;
    m.TopSpace = -3;
    m.LeftSpace = 4;
    m.TwoFormsVertical = m.TwoFormsHorizontal = m.StretchDrawImages = true;
    m.NumberDigits = 5;
    m.NumberWithYear = m.NumberWithSeries = m.NumberWithPrefix = m.VatIncludedAmounts = true;
    m.AutoShrinkText = false;
    m.FontSizeDelta = -2;
    m.CategoryPrintMode = 2;
    m.ArticleFieldsWithNames = true;
    m.SplitLongDescriptions = false;
    m.NotesDistinct = true;
    m.NotesStep = 7;
    m.MultiColumnDetail = true;
    m.DetailColumns = 3;
    m.DetailColumnWidth = 60.5;
    m.VatTextOnlyExempt = false;
    m.SplitPaymentConstantRow = 12;
    m.DefaultModuleWidth = 0.4;
    m.BarcodeMaxChars = 20;
    m.BarcodeReduction = 15;
    m.ModelDescription = "Modello di prova";
    m.ReservedFlag1 = m.ReservedFlag2 = true;
    m.ReservedInt1 = 3;
    m.ReservedInt2 = 300;
    m.ReservedText = "riservato";
    return m;
}

class PrintModelFileTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        ClearPrintModel();
        documents::ResetCurrentDocument();
        documents::ResetDocTypeParameters();
    }
    std::string ModelPath(const std::string& name = "Prova.Pdp") { return Base() + "Dati/" + name; }
};

}  // namespace

TEST_F(PrintModelFileTest, ClearedModelWritesEveryLineAndReadsBackIdentical) {
    PrintModel m = Cleared();
    m.ModelDescription = "Descrizione del modello";
    ASSERT_TRUE(WritePrintModel(ModelPath(), m));
    const std::vector<std::string> lines = CrLfLines(ReadFile("Dati/Prova.Pdp"));
    ASSERT_EQ(lines.size(), 24576u);
    EXPECT_EQ(lines[0], PrintModelSignature);
    EXPECT_EQ(lines[6152], "Descrizione del modello");
    ASSERT_TRUE(LoadPrintModel(ModelPath()));
    EXPECT_TRUE(CurrentPrintModel == m);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(ReadPrintModelDescription(ModelPath()), "Descrizione del modello");
}

TEST_F(PrintModelFileTest, EveryValueSurvivesWriteAndRead) {
    const PrintModel m = FilledModel();
    ASSERT_TRUE(WritePrintModel(ModelPath(), m));
    ASSERT_TRUE(LoadPrintModel(ModelPath()));
    const PrintModel& back = CurrentPrintModel;
    // Compared group by group so a failure names the part that moved.
    EXPECT_TRUE(back.HeaderSlots == m.HeaderSlots);
    EXPECT_TRUE(back.Header2Slots == m.Header2Slots);
    EXPECT_TRUE(back.DetailSlots == m.DetailSlots);
    EXPECT_TRUE(back.TotalsSlots == m.TotalsSlots);
    EXPECT_TRUE(back.DetailNameSlots == m.DetailNameSlots);
    EXPECT_TRUE(back.ArticleFieldSlots == m.ArticleFieldSlots);
    EXPECT_TRUE(back.ConstantSlots == m.ConstantSlots);
    EXPECT_TRUE(back.RecipientFieldSlots == m.RecipientFieldSlots);
    EXPECT_TRUE(back.Shapes == m.Shapes);
    EXPECT_TRUE(back.Images == m.Images);
    EXPECT_TRUE(back == m);
    EXPECT_TRUE(messages.shown.empty());
}

// Where each part of the model lies in the file: one value per row of the table, at its line.
TEST_F(PrintModelFileTest, ValuesLieOnTheirLines) {
    struct Case {
        int line;
        std::function<void(PrintModel&)> set;
        const char* text;
    };
    const std::vector<Case> cases = {
        {2, [](PrintModel& m) { m.SheetHeight = 297; }, "297"},
        {8, [](PrintModel& m) { m.LeftSpace = 11; }, "11"},
        {9, [](PrintModel& m) { m.HeaderSlots[0].Lung1 = 40.5; }, "40,5"},
        {13, [](PrintModel& m) { m.HeaderSlots[0].Alln1 = 103, m.HeaderSlots[0].Styl1t = 3; }, "10303"},
        {23, [](PrintModel& m) { m.Header2Slots[0].Lung1 = 2; }, "2"},
        {1856, [](PrintModel& m) { m.TotalsSlots[32].y2 = 9; }, "9"},
        {1857, [](PrintModel& m) { m.RecipientFieldSlots[0].Lung1 = 5; }, "5"},
        {4466, [](PrintModel& m) { m.ConstantTexts[89] = "Testo 90"; }, "Testo 90"},
        {4467, [](PrintModel& m) { m.Shapes[0].kind = 4; }, "4"},
        {5726, [](PrintModel& m) { m.Shapes[179].y2 = 77; }, "77"},
        {5727, [](PrintModel& m) { m.ReservedFlag1 = true; }, "1"},
        {5729, [](PrintModel& m) { m.Images[0].fileName = "logo.bmp"; }, "logo.bmp"},
        {5734, [](PrintModel& m) { m.ReservedInt1 = 1; }, "1"},
        {5735, [](PrintModel& m) { m.ReservedInt2 = 279; }, "279"},
        {5737, [](PrintModel& m) { m.Header2Names[0] = "Porto"; }, "Porto"},
        {5770, [](PrintModel& m) { m.Shapes[0].fillColour = 255; }, "255"},
        {5950, [](PrintModel& m) { m.TwoFormsVertical = true; }, "1"},
        {5951, [](PrintModel& m) { m.Images[1].on = true; }, "1"},
        {5972, [](PrintModel& m) { m.VatIncludedAmounts = true; }, "1"},
        {6152, [](PrintModel& m) { m.ShapeNotes[179] = "Ultima"; }, "Ultima"},
        {6153, [](PrintModel& m) { m.ModelDescription = "Fattura"; }, "Fattura"},
        {6158, [](PrintModel& m) { m.ArticlePhoto.height = 12; }, "12"},
        {6159, [](PrintModel& m) { m.DetailNames[0] = "Lotto"; }, "Lotto"},
        {8768, [](PrintModel& m) { m.ArticleFieldSlots[89].y2 = 3; }, "3"},
        {8769, [](PrintModel& m) { m.ArticleFieldsWithNames = true; }, "1"},
        {8776, [](PrintModel& m) { m.CategoryPrintMode = 2; }, "2"},
        {8777, [](PrintModel& m) { m.RecipientFieldSlots[90].Lung1 = 6; }, "6"},
        {15226, [](PrintModel& m) { m.ArticleFieldSlots[239].y2 = 4; }, "4"},
        {15227, [](PrintModel& m) { m.Images[0].centreHorizontal = true; }, "1"},
        {15235, [](PrintModel& m) { m.HeaderSlots[33].Lung1 = 7; }, "7"},
        {15991, [](PrintModel& m) { m.NumberWithYear = true; }, "1"},
        {16001, [](PrintModel& m) { m.AutoShrinkText = false; }, "1"},
        {16002, [](PrintModel& m) { m.Header2Slots[0].xCodBar = 8; }, "8"},
        {16398, [](PrintModel& m) { m.HeaderSlots[0].xCodBar = 9; }, "9"},
        {17118, [](PrintModel& m) { m.DetailNameSlots[0].xCodBar = 10; }, "10"},
        {17658, [](PrintModel& m) { m.ArticleFieldSlots[0].xCodBar = 11; }, "11"},
        {21978, [](PrintModel& m) { m.DefaultModuleWidth = 0.33; }, "0,33"},
        {21979, [](PrintModel& m) { m.BarcodeMaxChars = 13; }, "13"},
        {21980, [](PrintModel& m) { m.Header2Slots[0].Prefisso = "Da"; }, "Da"},
        {22112, [](PrintModel& m) { m.HeaderSlots[0].Prefisso = "Spett."; }, "Spett."},
        {22352, [](PrintModel& m) { m.DetailNameSlots[0].Prefisso = "N"; }, "N"},
        {22532, [](PrintModel& m) { m.ArticleFieldSlots[0].Prefisso = "A"; }, "A"},
        {23971, [](PrintModel& m) { m.RecipientFieldSlots[239].Suffisso = "fine"; }, "fine"},
        {23972, [](PrintModel& m) { m.NotesStep = 4; }, "4"},
        {23977, [](PrintModel& m) { m.VatTextOnlyExempt = false; }, "1"},
        {23978, [](PrintModel& m) { m.SplitLongDescriptions = true; }, "0"},
        {23981, [](PrintModel& m) { m.SplitPaymentConstantRow = 240; }, "240"},
        {23982, [](PrintModel& m) { m.DetailSlots[33].Lung1 = 12; }, "12"},
        {24575, [](PrintModel& m) { m.DetailSlots[59].Suffisso = "kg"; }, "kg"},
        {24576, [](PrintModel& m) { m.Separator.after = true; }, "1"},
    };
    for (const Case& c : cases) {
        PrintModel m = Cleared();
        c.set(m);
        const std::vector<std::string> lines = CrLfLines(FormatPrintModelText(m));
        ASSERT_EQ(lines.size(), 24576u);
        EXPECT_EQ(lines[size_t(c.line - 1)], c.text) << "line " << c.line;
        PrintModel back;
        ParsePrintModelText(JoinLines(lines), back, false);
        EXPECT_TRUE(back == m) << "line " << c.line;
    }
}

TEST_F(PrintModelFileTest, ShortFilesLoadWithTheValuesOfEmptyLines) {
    // Only the signature: the defaults (inverted flags read from empty lines are on, the annotation
    // step comes from the upgrade) except the reserved numbers, the shapes' thickness and the pictures'
    // centring, which an empty line makes 0 and off.
    WriteFile("Dati/Solo.Pdp", std::string(PrintModelSignature) + "\r\n");
    CurrentPrintModel.SheetWidth = 99;
    ASSERT_TRUE(LoadPrintModel(ModelPath("Solo.Pdp")));
    PrintModel expected = Cleared();
    expected.ReservedInt1 = expected.ReservedInt2 = 0;
    for (ModelImage& image : expected.Images) image.centreHorizontal = image.centreVertical = false;
    for (ModelShape& shape : expected.Shapes) shape.thickness = 0;
    EXPECT_TRUE(CurrentPrintModel == expected);
    EXPECT_TRUE(CurrentPrintModel.AutoShrinkText && CurrentPrintModel.VatTextOnlyExempt);
    EXPECT_EQ(CurrentPrintModel.NotesStep, 3);
    EXPECT_TRUE(CurrentPrintModel.SplitLongDescriptions);
    EXPECT_TRUE(messages.shown.empty());

    // Cut after the description: the layout of the first sections, empty-line values after it. A row
    // step above 7 leaves long descriptions whole.
    PrintModel m = FilledModel();
    m.DetailSlots[30] = RecParDoc2{};
    std::vector<std::string> lines = CrLfLines(FormatPrintModelText(m));
    lines.resize(6153);
    WriteFile("Dati/Corto.Pdp", JoinLines(lines));
    ASSERT_TRUE(LoadPrintModel(ModelPath("Corto.Pdp")));
    const PrintModel& back = CurrentPrintModel;
    EXPECT_EQ(back.DetailRowStep, 45);
    EXPECT_TRUE(back.ConstantTexts[89] == m.ConstantTexts[89]);
    EXPECT_EQ(back.ModelDescription, "Modello di prova");
    EXPECT_TRUE(back.ConstantTexts[90].empty());
    EXPECT_FALSE(back.ArticlePhoto.on);
    EXPECT_FALSE(back.Separator.on);
    EXPECT_TRUE(back.AutoShrinkText);
    EXPECT_FALSE(back.SplitLongDescriptions);
    EXPECT_EQ(back.NotesStep, 3);
    // The annotations take the description's placing.
    RecParDoc2 notes = m.DetailSlots[1];
    notes.y1 = notes.y2 = 0;
    notes.Prefisso.clear();
    notes.Suffisso.clear();
    notes.xCodBar = notes.yCodBar = notes.hCodBar = notes.sCodBar = 0;
    notes.DisCodBarOk = notes.DisParamOk = false;
    EXPECT_TRUE(back.DetailSlots[30] == notes);
}

TEST_F(PrintModelFileTest, BadFilesAreReported) {
    // A wrong first line: the error, and the default model.
    WriteFile("Dati/Errato.Pdp", "File parametri documento per altro programma\r\n297\r\n210\r\n");
    CurrentPrintModel.SheetWidth = 99;
    EXPECT_TRUE(LoadPrintModel(ModelPath("Errato.Pdp")));
    EXPECT_TRUE(messages.Contains("File parametri errato"));
    EXPECT_TRUE(CurrentPrintModel == Cleared());

    // Letters in an integer line: the number error names the file, the value is 0, the rest is read.
    messages.Clear();
    PrintModel m = Cleared();
    m.SheetHeight = 297;
    m.SheetWidth = 210;
    m.DetailStartY = 90;
    std::vector<std::string> lines = CrLfLines(FormatPrintModelText(m));
    lines[2] = "2l0";
    WriteFile("Dati/Lettere.Pdp", JoinLines(lines));
    EXPECT_TRUE(LoadPrintModel(ModelPath("Lettere.Pdp")));
    EXPECT_TRUE(messages.Contains("Dati numerici errati -> " + ModelPath("Lettere.Pdp")));
    EXPECT_EQ(CurrentPrintModel.SheetWidth, 0);
    EXPECT_EQ(CurrentPrintModel.SheetHeight, 297);
    EXPECT_EQ(CurrentPrintModel.DetailStartY, 90);

    // A missing file: false, nothing shown, the default model.
    messages.Clear();
    CurrentPrintModel.SheetWidth = 99;
    EXPECT_FALSE(LoadPrintModel(ModelPath("Manca.Pdp")));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(CurrentPrintModel.SheetWidth, 0);
    EXPECT_EQ(ReadPrintModelDescription(ModelPath("Manca.Pdp")), "");
}

TEST_F(PrintModelFileTest, ReadingRepairsOldModels) {
    PrintModel m = Cleared();
    m.Shapes[0] = {2, 0, 0, 1, 10, 10, 20, 80};   // x1 = x2
    m.Shapes[1] = {2, 0, 0, 1, 10, 90, 30, 30};   // y1 = y2
    m.Shapes[2] = {2, 0, 0, 0, 10, 10, 20, 80};   // no thickness: left blank
    m.ShapeNotes[3] = "Nota mia";
    m.Shapes[3] = {2, 0, 0, 1, 10, 10, 20, 80};
    m.ConstantTexts[4] =
        "Informativa: I dati personali relativi al Cliente saranno trattati in base al D.Lgs. 196/2003 esclusivamente "
        "per gli adempimenti amministrativi e fiscali (vedi sito)";
    m.ConstantTexts[9] = m.ConstantTexts[4];
    std::vector<std::string> lines = CrLfLines(FormatPrintModelText(m));
    WriteFile("Dati/Vecchio.Pdp", JoinLines(lines));
    ASSERT_TRUE(LoadPrintModel(ModelPath("Vecchio.Pdp")));
    const PrintModel& back = CurrentPrintModel;
    EXPECT_EQ(back.ShapeNotes[0], "Verticale");
    EXPECT_EQ(back.ShapeNotes[1], "Orizzontale");
    EXPECT_EQ(back.ShapeNotes[2], "");
    EXPECT_EQ(back.ShapeNotes[3], "Nota mia");
    EXPECT_EQ(back.ConstantTexts[4],
              "I dati personali relativi al Cliente saranno trattati in base alle norme vigenti esclusivamente per "
              "gli adempimenti amministrativi e fiscali.");
    EXPECT_EQ(back.ConstantTexts[9], m.ConstantTexts[9]);
}

TEST_F(PrintModelFileTest, TextsAndNumbersKeepTheirForms) {
    PrintModel m = Cleared();
    m.HeaderSlots[0].Cart1 = "  Times New Roman\t";
    m.HeaderSlots[0].Prefisso = " N.\x01 ";
    m.ModelDescription = "  descrizione\x02 ";
    m.Images[0].fileName = "logo.png";
    m.HeaderSlots[0].x1 = 1234.125;
    // Reals carry the separator of the settings and read back whatever it is.
    for (const auto& [mode, written] : {std::pair{0, "1.234,125"}, std::pair{2, "1234,125"}}) {
        core::ThousandsSeparatorMode = mode;
        PrintModel again;
        EXPECT_EQ(CrLfLines(FormatPrintModelText(m))[18], written);
        EXPECT_FALSE(ParsePrintModelText(FormatPrintModelText(m), again, false).numberError);
        EXPECT_DOUBLE_EQ(again.HeaderSlots[0].x1, 1234.125);
    }
    // The blank separator of earlier installations, whose "." can only be a decimal point.
    core::ThousandsSeparatorMode = 1;
    std::vector<std::string> lines = CrLfLines(FormatPrintModelText(m));
    EXPECT_EQ(lines[10], "Times New Roman");
    EXPECT_EQ(lines[6152], "descrizione");
    EXPECT_EQ(lines[18], "1 234,125");
    // A real with a decimal point and spaces, and a first picture name with blanks, read back as held.
    lines[18] = "1234.125";
    lines[5728] = " logo.png ";
    PrintModel back;
    const ModelParseResult result = ParsePrintModelText(JoinLines(lines), back, false);
    EXPECT_FALSE(result.numberError);
    EXPECT_DOUBLE_EQ(back.HeaderSlots[0].x1, 1234.125);
    EXPECT_EQ(back.Images[0].fileName, " logo.png ");
    EXPECT_EQ(back.HeaderSlots[0].Prefisso, "N.");
    // Lines ended by LF alone read the same.
    std::string lf = JoinLines(lines);
    for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
    PrintModel fromLf;
    ParsePrintModelText(lf, fromLf, false);
    EXPECT_TRUE(fromLf == back);
}

TEST_F(PrintModelFileTest, DescriptionOnlyTouchesTheDescription) {
    PrintModel m = FilledModel();
    ASSERT_TRUE(WritePrintModel(ModelPath(), m));
    ClearPrintModel();
    CurrentPrintModel.SheetWidth = 123;
    CurrentPrintModel.ModelDescription = "vecchia";
    ASSERT_TRUE(ReadPrintModel(ModelPath(), true));
    EXPECT_EQ(CurrentPrintModel.ModelDescription, "Modello di prova");
    EXPECT_EQ(CurrentPrintModel.SheetWidth, 123);
}

// A write that fails half-way (the file size limit stands in for a full disk) is reported and leaves the
// old model whole.
TEST_F(PrintModelFileTest, FailedWriteKeepsTheOldFile) {
    PrintModel old = Cleared();
    old.ModelDescription = "Vecchio modello";
    ASSERT_TRUE(WritePrintModel(ModelPath(), old));
    const std::string before = ReadFile("Dati/Prova.Pdp");

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WritePrintModel(ModelPath(), FilledModel());
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_TRUE(messages.Contains("Modello di stampa non salvato: "));
    EXPECT_TRUE(messages.Contains(ModelPath()));
    EXPECT_EQ(ReadFile("Dati/Prova.Pdp"), before);
    // A folder that does not exist: reported, nothing created.
    messages.Clear();
    EXPECT_FALSE(WritePrintModel(Base() + "Manca/Prova.Pdp", old));
    EXPECT_TRUE(messages.Contains("Modello di stampa non salvato: "));
    EXPECT_FALSE(Exists("Manca/Prova.Pdp"));
}

// Damaged bytes never crash the reader and never leave values outside what a file can hold.
TEST_F(PrintModelFileTest, ArbitraryBytesParseSafely) {
    std::mt19937 rng(42);
    const std::string good = FormatPrintModelText(FilledModel());
    for (int round = 0; round < 40; ++round) {
        std::string bytes = good.substr(0, 1 + rng() % good.size());
        for (int k = 0; k < 50; ++k) bytes[rng() % bytes.size()] = char(rng() % 256);
        PrintModel m;
        ParsePrintModelText(bytes, m, false);
        ParsePrintModelText(bytes, m, true);
    }
    PrintModel m;
    EXPECT_FALSE(ParsePrintModelText("", m, false).signatureOk);
    EXPECT_FALSE(ParsePrintModelText("\n\n\n", m, true).signatureOk);
}

TEST_F(PrintModelFileTest, ModelNamesBecomeQuestionLabels) {
    core::SharedDataFolder = Base() + "Dati/";
    PrintModel m = Cleared();
    m.Header2Names = {};
    m.Header2Names[0] = "Causale";
    m.Header2Names[1] = "Porto";
    m.Header2Names[2] = "Vettore";
    ASSERT_TRUE(WritePrintModel(ModelPath("Bolla.Pdp"), m));
    documents::QuestionDefaultAnswers[3] = "vecchia risposta";
    documents::QuestionSourceFields[3] = 7;
    documents::AdditionalQuestionLabels[3] = "Vecchia";
    LoadModelHeader2Names("Bolla", "Pdp");
    EXPECT_EQ(documents::AdditionalQuestionLabels[0], "Causale");
    EXPECT_EQ(documents::AdditionalQuestionLabels[2], "Vettore");
    EXPECT_EQ(documents::AdditionalQuestionLabels[3], "");
    EXPECT_EQ(documents::QuestionDefaultAnswers[3], "");
    EXPECT_EQ(documents::QuestionSourceFields[3], 0);

    // A type that keeps its labels is left alone.
    documents::AdditionalQuestionLabels[0] = "Mia";
    documents::DocParam128 = true;
    LoadModelHeader2Names("Bolla", "Pdp");
    EXPECT_EQ(documents::AdditionalQuestionLabels[0], "Mia");
}
