/*
 * Tests the RTF reader and writer against a document built in code that uses every supported
 * feature. That document must write to the golden fixture byte for byte, read back block by block
 * as equal, and survive a save to disk and a load. Other tests feed the reader RTF in the style of
 * other word processors, plain text, letter attributes, and fuzzed or deeply nested input. They
 * check the parsed runs and that a write followed by a read and another write gives the same text.
 */
#include "core/rtf.h"

#include <gtest/gtest.h>

#include <QFile>
#include <chrono>
#include <random>

#include "support/test_support.h"

using namespace core;

namespace {

// Runs left without a font get Arial, as the picture run below is also given, so every run in the
// document names a font.
RtfRun Text(const std::string& text, RtfCharFormat f = {}) {
    if (f.font.empty()) f.font = "Arial";
    RtfRun r;
    r.text = text;
    r.format = f;
    return r;
}

// Wraps the runs in a single paragraph block, with Left alignment unless told otherwise.
RtfBlock Para(std::vector<RtfRun> runs, RtfAlign align = RtfAlign::Left) {
    RtfBlock b;
    b.paragraph.runs = std::move(runs);
    b.paragraph.align = align;
    return b;
}

// One document holding every feature the reader and writer must keep.
RtfDocument FullDocument() {
    RtfDocument d;
    RtfCharFormat title;
    title.font = "Times New Roman";
    title.halfPoints = 32;
    title.bold = true;
    title.hasColor = true;
    title.color = 0xC00000;
    // The title holds literal braces, which RTF syntax requires the writer to escape and the
    // reader to turn back into text.
    d.blocks.push_back(Para({Text("Assistenza {telefonica}", title)}, RtfAlign::Center));

    RtfCharFormat it, ul, st, hl;
    it.italic = true;
    ul.underline = true;
    st.strike = true;
    hl.hasBackground = true;
    hl.background = 0xFFFF00;
    // The highlighted run mixes a tab, a backslash and multi-byte UTF-8 sequences, one of them
    // four bytes long. The golden comparison and the read-back require each of them to be kept.
    RtfBlock mixed = Para({Text("Perché "), Text("corsivo", it), Text(" sottolineato", ul), Text(" barrato", st),
                           Text(" \xE2\x82\xAC 5\tfine\xE2\x80\xA8riga \\ \xCE\xA9 \xF0\x9F\x98\x80", hl)},
                          RtfAlign::Justify);
    mixed.paragraph.leftIndent = 720;
    mixed.paragraph.rightIndent = 360;
    // A negative first-line indent is part of the golden document, so the reader and writer must
    // both keep the sign.
    mixed.paragraph.firstIndent = -360;
    mixed.paragraph.spaceBefore = 120;
    mixed.paragraph.spaceAfter = 240;
    mixed.paragraph.tabStops = {1440, 2880};
    d.blocks.push_back(mixed);

    RtfBlock bullet = Para({Text("primo punto")});
    bullet.paragraph.list = RtfListKind::Bullet;
    d.blocks.push_back(bullet);
    RtfBlock numbered = Para({Text("passo uno")}, RtfAlign::Right);
    numbered.paragraph.list = RtfListKind::Decimal;
    d.blocks.push_back(numbered);

    RtfBlock table;
    for (int r = 0; r < 2; ++r) {
        RtfTableRow row;
        for (int c = 0; c < 2; ++c) {
            RtfCell cell;
            // Right edges are cumulative: the first cell ends at 2000 and the second at 4000.
            cell.rightEdge = 2000 * (c + 1);
            RtfParagraph p;
            p.runs.push_back(Text("r" + std::to_string(r) + "c" + std::to_string(c)));
            cell.paragraphs.push_back(p);
            row.cells.push_back(cell);
        }
        table.rows.push_back(row);
    }
    d.blocks.push_back(table);

    RtfRun pic;
    pic.isImage = true;
    pic.imageType = "png";
    // The image bytes contain a zero byte, so the explicit length of 11 stops the string from
    // ending at it.
    pic.imageData = std::string("\x89PNG\r\n\x1a\n\x00\x01\xff", 11);
    pic.widthTwips = 1500;
    pic.heightTwips = 750;
    pic.format.font = "Arial";
    d.blocks.push_back(Para({Text("logo: "), pic}));
    d.blocks.push_back(Para({}));  // an empty paragraph at the end is kept
    return d;
}

// The golden file: FullDocument written by our writer, byte for byte.
std::string FullDocumentRtf() {
    // A fixture that cannot be opened gives an empty string, which then fails the comparisons
    // instead of crashing.
    QFile f(QString::fromStdString(testing_support::SourceDir() + "/tests/fixtures/rtf/tutto.rtf"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}
}  // namespace

TEST(Rtf, WritesTheGoldenText) {
    EXPECT_EQ(WriteRtf(FullDocument()), FullDocumentRtf());
}

TEST(Rtf, ReadsBackWhatItWrote) {
    const RtfDocument read = ParseRtf(FullDocumentRtf());
    ASSERT_EQ(read.blocks.size(), FullDocument().blocks.size());
    // Blocks are compared one at a time, so a failure names its index.
    for (size_t i = 0; i < read.blocks.size(); ++i) EXPECT_EQ(read.blocks[i], FullDocument().blocks[i]) << "block " << i;
    // Writing the parsed document must give the golden bytes again, which closes the loop from
    // writer to reader to writer.
    EXPECT_EQ(WriteRtf(read), FullDocumentRtf());
}

TEST(Rtf, ReadsWhatOtherEditorsWrite) {
    // The habits of word processors: a stylesheet, \* groups, \uN with fallbacks, fonts by \deff,
    // code-page escapes, a field whose result is shown, a Word-style list, a picture kept twice.
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff1{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss\\fcharset0 Verdana"
        "{\\*\\panose 020b0604030504040204};}}\n"
        "{\\colortbl;\\red0\\green0\\blue255;}{\\stylesheet{\\s0 Normal;}}{\\info{\\author Qualcuno}}"
        "{\\*\\generator Msftedit 5.41;}\\uc2\\pard\\fs20 Citt\\'e0 \\u8364\\'80\\'80 e {\\b grassetto\\b0  no}"
        "\\par {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt{\\cf1\\ul sito}}}\\par"
        "{\\*\\unknowndest ignored text}\\pard\\ls1\\ilvl0 voce\\par"
        "{\\*\\shppict{\\pict\\jpegblip ffd8ffd9}}{\\nonshppict{\\pict\\wmetafile8 0102}}\\par}";
    const RtfDocument d = ParseRtf(rtf);
    EXPECT_EQ(d.defaultFont, "Verdana");
    EXPECT_EQ(d.PlainText(), "Citt\xC3\xA0 \xE2\x82\xAC e grassetto no\nsito\nvoce\n");
    const auto& first = d.blocks[0].paragraph.runs;
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0].format.halfPoints, 20);
    EXPECT_EQ(first[0].format.font, "Verdana");
    EXPECT_TRUE(first[1].format.bold);
    EXPECT_FALSE(first[2].format.bold);
    const RtfRun& link = d.blocks[1].paragraph.runs.at(0);
    EXPECT_TRUE(link.format.underline);
    EXPECT_TRUE(link.format.hasColor);
    // \cf1 selects the first real entry of the colour table, because entry 0 is empty. That entry
    // is red 0, green 0, blue 255, which is read as 0x0000FF.
    EXPECT_EQ(link.format.color, 0x0000FFu);
    EXPECT_EQ(d.blocks[2].paragraph.list, RtfListKind::Bullet);
    const auto& pics = d.blocks[3].paragraph.runs;
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_TRUE(pics[0].isImage);
    // The hex digits after \pict become raw bytes, and \jpegblip gives the type jpeg.
    EXPECT_EQ(pics[0].imageType, "jpeg");
    EXPECT_EQ(pics[0].imageData, std::string("\xFF\xD8\xFF\xD9", 4));
}

TEST(Rtf, PlainTextFilesBecomeParagraphs) {
    // Input without an RTF header is read as plain text, with each CRLF separating paragraphs. The
    // single byte \xE9 is taken as one code-page character and comes out in the text as UTF-8.
    const RtfDocument d = ParseRtf("Riga uno\r\nperch\xE9\r\n");
    EXPECT_EQ(d.PlainText(), "Riga uno\nperch\xC3\xA9");
    EXPECT_FALSE(LooksLikeRtf("Riga"));
    // Detection allows whitespace and line breaks before {\rtf.
    EXPECT_TRUE(LooksLikeRtf("\r\n {\\rtf1}"));
}

class RtfFileTest : public testing_support::BaseFolderTest {};

TEST_F(RtfFileTest, SavesAndLoadsFiles) {
    // Base() ends in a separator, so the relative path is appended directly.
    const std::string path = Base() + "Altri/prova.rtf";
    ASSERT_TRUE(SaveRtfFile(path, FullDocument()));
    // The file on disk must equal the golden bytes.
    EXPECT_EQ(ReadFile("Altri/prova.rtf"), FullDocumentRtf());
    RtfDocument back;
    ASSERT_TRUE(LoadRtfFile(path, back));
    EXPECT_EQ(back, FullDocument());
    // Loading a file that does not exist returns false.
    EXPECT_FALSE(LoadRtfFile(Base() + "Altri/manca.rtf", back));
}

// Broken input never crashes or hangs the reader: random bytes, RTF-flavoured noise and damaged
// copies of a real document.
TEST(Rtf, FuzzedInputIsReadSafely) {
    // The fixed seed gives the same inputs on every run, so a failing round number can be
    // reproduced.
    std::mt19937 rng(20240601);
    const std::string base = FullDocumentRtf();
    const char* const pieces[] = {"{", "}", "\\", "\\'", "\\u", "\\u-", "\\bin", "\\bin99999", "\\par", "\\cell",
                                  "\\row", "\\trowd", "\\cellx", "\\pict", "\\*", "\\fonttbl", "\\colortbl",
                                  ";", "\\f", "\\cf99", "\\uc9", "\\pn", "\\pnlvlblt", "a", " ", "\\'zz",
                                  "\\fs-5", "\\li99999999999", "\\intbl", "\\pard", "\\picwgoal", "ff"};
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 20000; ++round) {
        std::string input;
        // Rounds cycle through three modes: random bytes (half of them prefixed with an RTF
        // header), random sequences of RTF-like pieces, and one to eight random erasures,
        // insertions or byte overwrites of the golden document.
        const int mode = round % 3;
        if (mode == 0) {
            const size_t n = rng() % 400;
            for (size_t i = 0; i < n; ++i) input.push_back(static_cast<char>(rng() & 0xFF));
            if (round % 2) input = "{\\rtf1" + input;
        } else if (mode == 1) {
            input = "{\\rtf1";
            const int n = static_cast<int>(rng() % 80);
            for (int i = 0; i < n; ++i) input += pieces[rng() % std::size(pieces)];
        } else {
            input = base;
            const int edits = 1 + static_cast<int>(rng() % 8);
            // The !input.empty() test stops editing once erasures have emptied the copy, because
            // rng() % 0 would be undefined.
            for (int e = 0; e < edits && !input.empty(); ++e) {
                const size_t at = rng() % input.size();
                switch (rng() % 3) {
                case 0: input.erase(at, 1 + rng() % 20); break;
                case 1: input.insert(at, pieces[rng() % std::size(pieces)]); break;
                default: input[at] = static_cast<char>(rng() & 0xFF); break;
                }
            }
        }
        const RtfDocument d = ParseRtf(input);
        // The document parsed from the noise is not compared with anything. Only its written form
        // has to be stable under a further read and write.
        const std::string again = WriteRtf(d);
        // What we write is always read back to the same document.
        ASSERT_EQ(WriteRtf(ParseRtf(again)), again) << "round " << round << "\n" << input;
    }
    // Deep nesting is no problem either.
    ParseRtf("{\\rtf1" + std::string(200000, '{') + "x" + std::string(10, '}'));
    // The whole fuzz loop plus the nesting case must finish within a limit scaled by
    // kSlowBuildFactor, so a reader that nearly hangs fails the test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60 * testing_support::kSlowBuildFactor));
}

// The attributes of letters: superscript and subscript, protected and hidden text, "at least" line
// spacing (an exact spacing, negative in the file, reads as at least as much).
TEST(Rtf, LetterAttributesSurviveAReadAndWrite) {
    // \sl-300 with \slmult0 reads as a lineSpacing of 300, and the \pard before the second
    // paragraph resets it to 0.
    const RtfDocument d = ParseRtf(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\sl-300\\slmult0 m{\\super 2}{\\sub x}{\\up0 y}"
        "{\\protect fisso}\\protect0 {\\v nascosto} libero\\par\\pard normale\\par}");
    ASSERT_EQ(d.blocks.size(), 2u);
    const RtfParagraph& p = d.blocks[0].paragraph;
    EXPECT_EQ(p.lineSpacing, 300);
    EXPECT_EQ(d.blocks[1].paragraph.lineSpacing, 0);
    std::vector<std::string> seen;
    for (const RtfRun& r : p.runs) {
        seen.push_back(r.text + ":" + std::to_string(r.format.vertical) + (r.format.protect ? "P" : "") +
                       (r.format.hidden ? "H" : ""));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"m:0", "2:1", "x:2", "y:0", "fisso:0P", "nascosto:0H", " libero:0"}));
    const std::string written = WriteRtf(d);
    // The writer emits the spacing as the positive \sl300 with \slmult0.
    for (const char* word : {"\\sl300\\slmult0", "\\super", "\\sub", "\\protect", "\\v"})
        EXPECT_NE(written.find(word), std::string::npos) << word;
    // Reading the written text back must give the same document.
    EXPECT_EQ(ParseRtf(written), d);
}
