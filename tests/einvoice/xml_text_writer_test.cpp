// The checked text writer: cleaning, element lines, numbered errors and number/date forms.
#include "einvoice/xml_text_writer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "core/system_settings.h"
#include "einvoice_test_support.h"

using namespace einvoice;

namespace {

class XmlTextWriterTest : public EInvoiceTest {
protected:
    void SetUp() override {
        EInvoiceTest::SetUp();
        StartXmlBuild();
    }
};

// The file holds what the user typed: markup escaped, Latin-1 letters as they are (the file is UTF-8),
// the characters of the code page outside Latin-1 as their nearest Latin-1 text.
TEST_F(XmlTextWriterTest, CleaningKeepsWhatTheUserTyped) {
    const std::pair<std::string, std::string> cases[] = {
        {"Citt\xE0 & Pi\xF9", "Citt\xC3\xA0 &amp; Pi\xC3\xB9"},
        {"Rossi & Figli \"L'Utensile\" <srl>", "Rossi &amp; Figli \"L'Utensile\" &lt;srl&gt;"},
        {"unit\xE0 \x80 10 \xEC \xC0", "unit\xC3\xA0 EUR 10 \xC3\xAC \xC3\x80"},
        {"a > b ]]> c", "a &gt; b ]]&gt; c"},
        // Control characters, DEL and the no-break space are blanks; every other Latin-1 character stays.
        {"\t1\r\n2\x7F" "3\xA0" "4", " 1  2 3 4"},
        {"\xA1\xAB\xB0\xBF\xD7\xDF\xF7\xFF", "\xC2\xA1\xC2\xAB\xC2\xB0\xC2\xBF\xC3\x97\xC3\x9F\xC3\xB7\xC3\xBF"},
        // Every character of the code page outside Latin-1, and the five bytes it leaves undefined.
        {"\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F",
         "EUR 'f\"...++^o/ooS&lt;OE Z "},
        {"\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F", " ''\"\"\xC2\xB7--~TMs&gt;oe zY"},
    };
    for (const auto& [typed, written] : cases) EXPECT_EQ(CleanXmlText(typed), written) << typed;
    // No letter is given up after a number of them.
    std::string many, manyWritten;
    for (int i = 0; i < 1500; ++i) many += '\xE0', manyWritten += "\xC3\xA0";
    EXPECT_EQ(CleanXmlText(many), manyWritten);

    WriteRequiredElement(10, "Denominazione", "Citt\xE0 & Pi\xF9", 1, 80);
    WriteRequiredElement(10, "Denominazione", " CITT\xC0\t", 1, 80);  // the blanks around are trimmed
    WriteOptionalElement(8, "Descrizione", "Viti <M6> & dadi", 1, 100);
    ASSERT_EQ(XmlOutputLines().size(), 3u);
    EXPECT_EQ(XmlOutputLines()[0], "          <Denominazione>Citt\xC3\xA0 &amp; Pi\xC3\xB9</Denominazione>");
    EXPECT_EQ(XmlOutputLines()[1], "          <Denominazione>CITT\xC3\x80</Denominazione>");
    EXPECT_EQ(XmlOutputLines()[2], "        <Descrizione>Viti &lt;M6&gt; &amp; dadi</Descrizione>");
    EXPECT_EQ(EInvoiceErrorCount, 0);
}

// Lengths are the schema's: characters, whatever bytes the file spends on them; a value cut to its
// largest length never splits an escape or a letter, and the message shows the text as typed.
TEST_F(XmlTextWriterTest, LengthsCountCharactersNotBytes) {
    static constexpr XmlTag kName(10, "Denominazione");
    const std::string sixty = std::string(30, '\xE8') + std::string(30, '&');
    for (const bool madeOnce : {false, true}) {
        SCOPED_TRACE(madeOnce);
        StartXmlBuild();
        auto write = [&](const std::string& value, int maxLength) {
            if (madeOnce) WriteRequiredElement(kName, value, 1, maxLength);
            else WriteRequiredElement(10, "Denominazione", value, 1, maxLength);
        };
        write(sixty, 60);
        EXPECT_EQ(EInvoiceErrorCount, 0);
        write("\xE8&\xE8", 2);
        write("&\xE8&", 2);
        ASSERT_EQ(XmlOutputLines().size(), 3u);
        EXPECT_EQ(XmlOutputLines()[1], "          <Denominazione>\xC3\xA8&amp;</Denominazione>");
        EXPECT_EQ(XmlOutputLines()[2], "          <Denominazione>&amp;\xC3\xA8</Denominazione>");
        EXPECT_EQ(Errors(),
                  (std::vector<std::string>{"1 ->  - Dimensione max errata -> Denominazione (\xE8&\xE8) [1...2]",
                                            "2 ->  - Dimensione max errata -> Denominazione (&\xE8&) [1...2]"}));
    }
}

// An element's value is cleaned and trimmed in one pass, several bytes at a time: whatever bytes it
// holds and wherever they fall, the line holds what the cleaning of the text gives, trimmed. The values
// mix plain letters with every byte that needs care.
TEST_F(XmlTextWriterTest, ElementValuesAreCleanedLikeTheTextWhereverTheirBytesFall) {
    const char* const specials[] = {" ", "  ", "<", "&", ">", "]", "]]>", "~", "\x7F", "\x1F", "\t", "\xE0",
                                    "\xEC", "\xF9", "\x80", "\xFF", "\xC8", "'", "\"", "\xA0", "\x85", "\x9B",
                                    "\xC3", "\x8D"};
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int i = 0; i < 3000; ++i) {
        // From values made mostly of special bytes to values with one here and there.
        const unsigned rarity = 1 + unsigned(i % 16);
        std::string value;
        for (unsigned length = next() % 41; value.size() < length;)
            value += next() % rarity == 0 ? specials[next() % std::size(specials)] : "a";
        std::string expected = CleanXmlText(value);
        expected.erase(0, std::min(expected.size(), expected.find_first_not_of(' ')));
        expected.erase(expected.find_last_not_of(' ') + 1);
        // The writer of a tag made once cleans the same way.
        static constexpr XmlTag kV(0, "V");
        StartXmlBuild();
        WriteOptionalElement(0, "V", value, 1, 1000);
        WriteOptionalElement(kV, value, 1, 1000);
        if (expected.empty()) {
            EXPECT_EQ(XmlOutputLineCount(), 0) << value;
        } else {
            ASSERT_EQ(XmlOutputLineCount(), 2) << value;
            EXPECT_EQ(XmlLineText(1), "<V>" + expected + "</V>") << value;
            EXPECT_EQ(XmlLineText(2), XmlLineText(1)) << value;
        }
    }
}

// Fixed lines and tags of every length are copied whole, each byte in its place.
TEST_F(XmlTextWriterTest, LinesAndTagsOfEveryLength) {
    std::string text;
    for (int n = 0; n <= 40; ++n) {
        SCOPED_TRACE(n);
        StartXmlBuild();
        WriteXmlLine(3, text);
        WriteRequiredElement(0, text.empty() ? "T" : text, "v", 1, 10);
        EXPECT_EQ(XmlLineText(1), "   " + text);
        const std::string tag = text.empty() ? "T" : text;
        EXPECT_EQ(XmlLineText(2), "<" + tag + ">v</" + tag + ">");
        text += char('A' + n % 26);
    }
}

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ";
template <size_t N>
constexpr XmlFixedLine kLineOfLength(3, std::string_view(kLetters, N));
template <size_t N>
constexpr XmlTag kTagOfLength(10 + int(N % 9), std::string_view(kLetters, N));

// A fixed line of `N` letters and, for the lengths a tag can have, an element whose tag has them.
template <size_t N>
void WriteLineAndTagOfLength(std::string& expected) {
    WriteXmlLine(kLineOfLength<N>);
    const std::string letters(kLetters, N);
    expected += "   " + letters + "\r\n";
    if constexpr (N >= 1 && N <= 26) {
        WriteRequiredElement(kTagOfLength<N>, "v", 1, 10);
        expected += std::string(10 + N % 9, ' ') + "<" + letters + ">v</" + letters + ">\r\n";
    }
}

template <size_t... N>
void WriteLinesAndTagsOfLengths(std::string& expected, std::index_sequence<N...>) {
    (WriteLineAndTagOfLength<N>(expected), ...);
}

// Lines and tags made once are copied in runs of fixed room: every length that fits, each byte in its
// place and nothing of the room after it in the file.
TEST_F(XmlTextWriterTest, LinesAndTagsMadeOnceOfEveryLength) {
    StartXmlBuild();
    std::string expected;
    WriteLinesAndTagsOfLengths(expected, std::make_index_sequence<XmlFixedLine::kRoom - 3 - 2 + 1>());
    EXPECT_EQ(XmlOutputText(), expected);
}

// A problem found in the finished file is reported under the block that holds its line, even when the
// caller's label text is held in one buffer that changes between blocks.
TEST_F(XmlTextWriterTest, BlockLabelOfALine) {
    std::string label = "1.1";
    OpenXmlBlock(0, "<A>", label);
    label[2] = '2';
    OpenXmlBlock(0, "<B>", label);
    WriteXmlLine(0, "</B>");
    OpenXmlBlock(0, "<C>", "1.1");
    const std::pair<int, const char*> cases[] = {{0, ""}, {1, "1.1"}, {2, "1.2"}, {3, "1.2"}, {4, "1.1"}, {9, "1.1"}};
    for (const auto& [line, expected] : cases) EXPECT_EQ(XmlBlockLabelOfLine(line), expected) << line;
    // An error carries the label of the block opened last, which emptying the output keeps and only the
    // start of a build clears.
    AddXmlError("uno");
    ClearXmlOutput();
    AddXmlWarning("due");
    EXPECT_EQ(Errors(), (std::vector<std::string>{"1 -> 1.1 - uno", "Attenzione! -> 1.1 - due"}));
    StartXmlBuild();
    AddXmlError("tre");
    EXPECT_EQ(Errors(), std::vector<std::string>{"1 ->  - tre"});
}

// A label looked up once keeps its text from block to block and from build to build, among labels
// given as text.
TEST_F(XmlTextWriterTest, LabelsLookedUpOnce) {
    static constinit XmlLabel lines("2.2.1"), article("2.2.1.3");
    static constexpr XmlFixedLine start(6, "<DettaglioLinee>");
    for (int build = 0; build < 2; ++build) {
        StartXmlBuild();
        OpenXmlBlock(0, "<A>", "1.1");
        OpenXmlBlock(start, lines);
        SetXmlBlockLabel(article);
        AddXmlError("uno");
        OpenXmlBlock(0, "<B>", "2.2.1.3");
        SetXmlBlockLabel(lines);
        AddXmlWarning("due");
        const std::pair<int, const char*> cases[] = {{1, "1.1"}, {2, "2.2.1.3"}, {3, "2.2.1"}, {9, "2.2.1"}};
        for (const auto& [line, expected] : cases) EXPECT_EQ(XmlBlockLabelOfLine(line), expected) << line;
        EXPECT_EQ(Errors(), (std::vector<std::string>{"1 -> 2.2.1.3 - uno", "Attenzione! -> 2.2.1 - due"}));
    }
}

struct ElementCase {
    bool required;
    std::string tag;
    std::string value;
    int minLength, maxLength;
    std::string line;   // empty: no line written
    std::string error;  // empty: no error
};

TEST_F(XmlTextWriterTest, ElementWritersAndTheirChecks) {
    const std::string y90(90, 'y');
    const ElementCase cases[] = {
        {true, "CAP", "1234", 5, 5, "<CAP>1234</CAP>", "1 -> 1.2.2 - Dimensione minima errata -> CAP (1234) [5...5]"},
        {true, "CAP", "20100", 5, 5, "<CAP>20100</CAP>", ""},
        {true, "CAP", "201000", 5, 5, "<CAP>20100</CAP>",
         "1 -> 1.2.2 - Dimensione max errata -> CAP (201000) [5...5]"},
        {true, "Comune", "  \x81\t ", 1, 60, "<Comune></Comune>", "1 -> 1.2.2 - Dato obbligatorio -> Comune"},
        {false, "Provincia", " \x8D ", 2, 2, "", ""},
        {false, "Provincia", "MIL", 3, 2, "<Provincia>MI</Provincia>",
         "1 -> 1.2.2 - Dimensione max errata -> Provincia (MIL) [3...2]"},
        {true, "Denominazione", std::string(80, 'x'), 1, 80,
         "<Denominazione>" + std::string(80, 'x') + "</Denominazione>", ""},
        {true, "Denominazione", y90, 1, 80, "<Denominazione>" + std::string(80, 'y') + "</Denominazione>",
         "1 -> 1.2.2 - Dimensione max errata -> Denominazione (" + y90 + ") [1...80]"},
    };
    // Each case is written by the writer that takes the tag as text and by the one whose tag is made
    // once: the same line and the same errors.
    static constexpr XmlTag kTags[] = {XmlTag(8, "CAP"), XmlTag(8, "Comune"), XmlTag(8, "Provincia"),
                                       XmlTag(8, "Denominazione")};
    for (const ElementCase& c : cases) {
        for (const bool madeOnce : {false, true}) {
            SCOPED_TRACE(c.tag + " '" + c.value + "'" + (madeOnce ? " (tag made once)" : ""));
            StartXmlBuild();
            OpenXmlBlock(6, "<Sede>", "1.2.2");
            const XmlTag* tag = std::find_if(std::begin(kTags), std::end(kTags),
                                             [&](const XmlTag& t) { return t.Name() == c.tag; });
            ASSERT_NE(tag, std::end(kTags));
            if (madeOnce && c.required)
                WriteRequiredElement(*tag, c.value, c.minLength, c.maxLength);
            else if (madeOnce)
                WriteOptionalElement(*tag, c.value, c.minLength, c.maxLength);
            else if (c.required)
                WriteRequiredElement(8, c.tag, c.value, c.minLength, c.maxLength);
            else
                WriteOptionalElement(8, c.tag, c.value, c.minLength, c.maxLength);
            if (!c.line.empty()) {
                ASSERT_EQ(XmlOutputLines().size(), 2u);
                EXPECT_EQ(XmlOutputLines()[1], "        " + c.line);
            } else {
                EXPECT_EQ(XmlOutputLines().size(), 1u);
            }
            const std::vector<std::string> errors = Errors();
            if (!c.error.empty()) {
                ASSERT_GE(errors.size(), 1u);
                EXPECT_EQ(errors[0], c.error);
            } else {
                EXPECT_TRUE(errors.empty());
            }
        }
    }
    // Minimum above maximum raises that error too, after the length error.
    StartXmlBuild();
    WriteOptionalElement(8, "Provincia", "MIL", 3, 2);
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_EQ(Errors()[1], "2 ->  - Dimensioni min > max -> Provincia (MIL) [3...2]");
}

TEST_F(XmlTextWriterTest, ErrorsAreNumberedAndWarningsAreNot) {
    AddXmlError("Manca il \"Progressivo File\"");
    OpenXmlBlock(6, "<IdTrasmittente>", "1.1.1");
    AddXmlWarning("controllare");
    AddXmlError("Dati Fiscali errati");
    WriteXmlLine(6, "</IdTrasmittente>");  // closing a block keeps its label
    AddXmlError("dopo");
    ASSERT_EQ(XmlErrorLines.size(), 7u);
    EXPECT_EQ(XmlErrorLines[0], "Fattura Elettronica");
    EXPECT_EQ(XmlErrorLines[1], "");
    EXPECT_EQ(XmlErrorLines[3], "1 ->  - Manca il \"Progressivo File\"");
    EXPECT_EQ(XmlErrorLines[4], "Attenzione! -> 1.1.1 - controllare");
    EXPECT_EQ(XmlErrorLines[5], "2 -> 1.1.1 - Dati Fiscali errati");
    EXPECT_EQ(XmlErrorLines[6], "3 -> 1.1.1 - dopo");
    EXPECT_EQ(EInvoiceErrorCount, 3);
}

TEST_F(XmlTextWriterTest, NumbersHaveAPointAndNoThousandsSeparator) {
    core::ThousandsSeparatorMode = 0;  // "." as thousands separator on screen
    struct Case {
        int type;
        double value;
        const char* text;
        const char* orEmpty;
    } cases[] = {
        {12, 1234.5, "1234.50", "1234.50"}, {12, 0, "0.00", ""},           {12, -3.456, "-3.46", "-3.46"},
        {12, 1234567.891, "1234567.89", "1234567.89"},                      {32, 0.125, "0.125", "0.125"},
        {32, 1.5, "1.50", "1.50"},          {32, 2.123456789, "2.12345679", "2.12345679"},
        {0, 3.6, "4", "4"},                 {0, 0.4, "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.value));
        EXPECT_EQ(FormatXmlAmount(c.type, c.value), c.text);
        EXPECT_EQ(FormatXmlAmountOrEmpty(c.type, c.value), c.orEmpty);
    }
    EXPECT_EQ(core::ThousandsSeparatorMode, 0);  // restored
    // Amounts in units of 1e-8: two decimals at least, the zeros beyond them cut.
    const std::pair<int64_t, const char*> units[] = {{0, "0.00"},          {1, "0.00000001"},
                                                     {-150000000, "-1.50"}, {123456789012, "1234.56789012"},
                                                     {INT64_MIN, "-92233720368.54775808"}};
    for (const auto& [amount, text] : units) EXPECT_EQ(XmlUnitsNumber(amount).View(), text);
    // A number's element takes the number's text as it stands, with the text writer's checks.
    static constexpr XmlTag kPrice(8, "PrezzoUnitario");
    StartXmlBuild();
    WriteRequiredElement(kPrice, XmlAmount(32, 2.123456789), 4, 21);
    WriteOptionalElement(kPrice, XmlAmountOrEmpty(12, 0), 4, 21);
    WriteRequiredElement(kPrice, XmlUnitsNumber(-123456789012), 4, 8);
    WriteRequiredElement(kPrice, XmlAmountOrEmpty(12, 0), 4, 21);
    EXPECT_EQ(XmlOutputText(), "        <PrezzoUnitario>2.12345679</PrezzoUnitario>\r\n"
                               "        <PrezzoUnitario>-1234.56</PrezzoUnitario>\r\n"
                               "        <PrezzoUnitario></PrezzoUnitario>\r\n");
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "1 ->  - Dimensione max errata -> PrezzoUnitario (-1234.56789012) [4...8]",
                            "2 ->  - Dato obbligatorio -> PrezzoUnitario"}));
}

TEST_F(XmlTextWriterTest, PercentagesOutsideZeroToHundredAreErrors) {
    EXPECT_EQ(FormatXmlPercent(100), "100.00");
    EXPECT_EQ(FormatXmlPercentOrEmpty(0), "");
    EXPECT_EQ(EInvoiceErrorCount, 0);
    EXPECT_EQ(FormatXmlPercent(100.01), "100.01");
    EXPECT_EQ(FormatXmlPercentOrEmpty(-0.5), "-0.50");
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_EQ(Errors()[0], "1 ->  - Valore della percentuale errato (100.01)");
    EXPECT_EQ(Errors()[1], "2 ->  - Valore della percentuale errato (-0.50)");
    EXPECT_EQ(FormatXmlVatRate(22), "22.00");
    EXPECT_EQ(FormatXmlVatRate(310), "10.00");  // class 3, rate 10
    EXPECT_EQ(FormatXmlVatRate(-5), "0.00");    // exempt
}

TEST_F(XmlTextWriterTest, DatesAndDateTimesByVersion) {
    EXPECT_EQ(FormatXmlDate("03/05/2016"), "2016-05-03");
    EXPECT_EQ(FormatXmlDate("  "), "");
    EXPECT_EQ(FormatXmlDate("31/02/2016"), "");
    core::EInvoiceFormatVersion = 0;
    EXPECT_EQ(FormatXmlDateTime("03/05/2016", "8", "5"), "2016-05-03T08:05:00Z");
    core::EInvoiceFormatVersion = 2;
    EXPECT_EQ(FormatXmlDateTime("03/05/2016", "8", "5"), "2016-05-03T08:05:00");
    EXPECT_EQ(FormatXmlDateTime("03/05/2016", "x", "-3"), "2016-05-03T00:00:00");
    EXPECT_EQ(FormatXmlDateTime("", "8", "5"), "");
}

TEST_F(XmlTextWriterTest, NumberFieldsAndLeadingCodes) {
    EXPECT_DOUBLE_EQ(ParseXmlNumber(""), 0);
    EXPECT_DOUBLE_EQ(ParseXmlNumber("1.234,50"), 1234.5);
    EXPECT_EQ(EInvoiceErrorCount, 0);
    EXPECT_DOUBLE_EQ(ParseXmlNumber("dodici"), 0);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "1 ->  - Valore numerico errato");
    EXPECT_EQ(LeadingCode4("TD01    fattura"), "TD01");
    EXPECT_EQ(LeadingCode2("A   prestazioni"), "A");
    EXPECT_EQ(LeadingCode1("     non definita"), "");
    EXPECT_EQ(XmlLineText(0), "");
}

TEST_F(XmlTextWriterTest, SavedFileIsUtf8WithCrLfAndNoBom) {
    WriteXmlLine(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    WriteRequiredElement(2, "Nome", "Nicol\xF2", 1, 60);
    const std::string path = Base() + "Xml/prova.xml";
    WriteFile("Xml/prova.xml", "an older and much longer content that must disappear entirely");
    ASSERT_TRUE(SaveXmlOutput(path));
    EXPECT_EQ(ReadFile("Xml/prova.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n  <Nome>Nicol\xC3\xB2</Nome>\r\n");
    EXPECT_EQ(XmlLineText(2), "  <Nome>Nicol\xC3\xB2</Nome>");
}

}  // namespace
