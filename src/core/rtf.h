#pragma once
// Rich text: our own reader and writer of RTF files. The reader turns RTF into a small document
// model (paragraphs of formatted runs, simple tables, pictures); the writer turns the model back into
// RTF. The windows convert the model to and from QTextDocument (core/ui/rich_text.h), so this part
// stays free of QtGui and can be tested byte by byte.
//
// Text in the model is UTF-8, not Windows-1252 like the rest of the engine: RTF carries characters
// outside the code page (\uN) and they must survive a load and save.
//
// Only the letter editor enforces protected text (admin::LetterEdit).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_result.h"

namespace core {

struct RtfCharFormat {
    std::string font;          // family name; empty = the document's default font
    int halfPoints = 24;       // \fs: size in half points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hasColor = false;     // colour 0xRRGGBB in `color`, else automatic
    uint32_t color = 0;
    bool hasBackground = false;
    uint32_t background = 0;
    int vertical = 0;          // 0 normal, 1 superscript (\super), 2 subscript (\sub)
    bool protect = false;      // \protect: text the letter editor lets only the program change
    bool hidden = false;       // \v

    bool operator==(const RtfCharFormat&) const = default;
};

// A run is text in one format, or a picture when `isImage` is set.
struct RtfRun {
    std::string text;
    RtfCharFormat format;
    bool isImage = false;
    std::string imageType;     // "png" or "jpeg"
    std::string imageData;     // the picture file's bytes
    int widthTwips = 0;        // shown size (\picwgoal, \pichgoal); 0 = natural size
    int heightTwips = 0;

    bool operator==(const RtfRun&) const = default;
};

enum class RtfAlign { Left, Center, Right, Justify };
enum class RtfListKind { None, Bullet, Decimal };

struct RtfParagraph {
    RtfAlign align = RtfAlign::Left;
    int leftIndent = 0;        // twips
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0;       // \sl: at least this many twips between lines; 0 = single
    std::vector<int> tabStops; // twips from the left margin
    RtfListKind list = RtfListKind::None;
    std::vector<RtfRun> runs;  // a line break inside the paragraph is the character U+2028

    bool operator==(const RtfParagraph&) const = default;
};

struct RtfCell {
    int rightEdge = 0;         // \cellx: right edge in twips from the row's left
    std::vector<RtfParagraph> paragraphs;

    bool operator==(const RtfCell&) const = default;
};

struct RtfTableRow {
    std::vector<RtfCell> cells;

    bool operator==(const RtfTableRow&) const = default;
};

// A block is a paragraph or, when `rows` is not empty, a table.
struct RtfBlock {
    RtfParagraph paragraph;
    std::vector<RtfTableRow> rows;

    bool IsTable() const { return !rows.empty(); }
    bool operator==(const RtfBlock&) const = default;
};

struct RtfDocument {
    std::string defaultFont = "Arial";
    std::vector<RtfBlock> blocks;

    bool operator==(const RtfDocument&) const = default;
    // The plain text, paragraphs joined by "\n", table cells by "\t"; for tests and searches.
    std::string PlainText() const;
};

// Reads RTF. Never fails: unknown control words and groups are skipped, broken input gives what
// could be read. Text that does not start with "{\rtf" is taken as plain text (CP1252), one paragraph a line.
RtfDocument ParseRtf(std::string_view rtf);
// Writes the document as RTF in the Windows-1252 code page (characters outside it as \uN).
std::string WriteRtf(const RtfDocument& document);

// True when the bytes look like RTF.
bool LooksLikeRtf(std::string_view bytes);

// Whole files; the failure names the file and the cause (the old file is kept on a failed write; a
// document not read is left as it was). A plain text file another program wrote in UTF-8
// (platform::IsUtf8Text) is read as UTF-8, every letter kept.
[[nodiscard]] platform::FileResult LoadRtfFile(const std::string& path, RtfDocument& document);
[[nodiscard]] platform::FileResult SaveRtfFile(const std::string& path, const RtfDocument& document);

}  // namespace core
