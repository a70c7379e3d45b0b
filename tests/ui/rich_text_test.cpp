/*
 * Round-trips RTF through Qt's text classes and checks that nothing is lost on the way. A fixture
 * is parsed with ParseRtf and loaded into a QTextDocument with RtfToTextDocument. The test then
 * checks the text, alignment, character formats, list and table the editor would show, and
 * converts back with TextDocumentToRtf and WriteRtf, expecting the same bytes. A second test edits
 * a document with a QTextCursor and inspects the runs of the converted RtfDocument. A folder-based
 * test does the same round trip on disk through LoadRichTextFile and SaveRichTextFile.
 */
#include "core/ui/rich_text.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>

#include "support/test_support.h"

using namespace core;

namespace {
// An unopenable fixture yields an empty string, so GoldenDocumentSurvivesTheEditor asserts it is
// non-empty before comparing anything against it.
std::string Fixture(const std::string& name) {
    QFile f(QString::fromStdString(testing_support::SourceDir() + "/tests/fixtures/" + name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}
}  // namespace

// A document read into the editor and saved again keeps its text and every formatting feature.
TEST(RichText, GoldenDocumentSurvivesTheEditor) {
    const std::string golden = Fixture("rtf/tutto.rtf");
    ASSERT_FALSE(golden.empty());
    QTextDocument doc;
    RtfToTextDocument(ParseRtf(golden), &doc);

    // What the editor shows.
    QTextBlock first = doc.firstBlock();
    EXPECT_EQ(first.text(), "Assistenza {telefonica}");
    // Masking with Qt::AlignHorizontal_Mask drops any vertical flags, so only the horizontal
    // alignment is compared.
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat titleFormat = first.begin().fragment().charFormat();
    EXPECT_EQ(titleFormat.fontWeight(), QFont::Bold);
    EXPECT_EQ(titleFormat.fontPointSize(), 16.0);
    EXPECT_EQ(titleFormat.foreground().color(), QColor(192, 0, 0));
    // The bullet is the third block: the title first, then one block skipped.
    const QTextBlock bullet = first.next().next();
    ASSERT_NE(bullet.textList(), nullptr);
    EXPECT_EQ(bullet.textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_NE(doc.toPlainText().indexOf(QString::fromUtf8("€ 5\tfine")), -1);
    int tables = 0;
    // Only frames directly under the root frame are visited, so exactly one top-level table must
    // be found.
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) {
            ++tables;
            EXPECT_EQ(t->rows(), 2);
            EXPECT_EQ(t->cellAt(1, 1).firstCursorPosition().block().text(), "r1c1");
        }
    }
    EXPECT_EQ(tables, 1);

    // And back, byte for byte.
    EXPECT_EQ(WriteRtf(TextDocumentToRtf(&doc)), golden);
}

TEST(RichText, EditsAreSavedAsRtf) {
    QTextDocument doc;
    RtfToTextDocument(ParseRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs24 uno\\par}"), &doc);
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(" due", bold);
    // The inserted format sets only the weight, yet run 1 must still report the font Arial of the
    // text it was appended to.
    const RtfDocument back = TextDocumentToRtf(&doc);
    ASSERT_EQ(back.blocks.size(), 1u);
    ASSERT_EQ(back.blocks[0].paragraph.runs.size(), 2u);
    EXPECT_EQ(back.blocks[0].paragraph.runs[1].text, " due");
    EXPECT_TRUE(back.blocks[0].paragraph.runs[1].format.bold);
    EXPECT_EQ(back.blocks[0].paragraph.runs[1].format.font, "Arial");

    QTextDocument empty;
    // An empty document converts to no blocks at all, not to one empty paragraph.
    EXPECT_TRUE(TextDocumentToRtf(&empty).blocks.empty());
}

class RichTextFileTest : public testing_support::BaseFolderTest {};

TEST_F(RichTextFileTest, EditorLoadsAndSavesFiles) {
    WriteFile("Altri/a.rtf", Fixture("rtf/tutto.rtf"));
    QTextEdit edit;
    ASSERT_TRUE(LoadRichTextFile(&edit, Base() + "Altri/a.rtf"));
    ASSERT_TRUE(SaveRichTextFile(&edit, Base() + "Altri/b.rtf"));
    EXPECT_EQ(ReadFile("Altri/b.rtf"), Fixture("rtf/tutto.rtf"));
    // A file that does not exist makes LoadRichTextFile return false.
    EXPECT_FALSE(LoadRichTextFile(&edit, Base() + "Altri/manca.rtf"));
}
