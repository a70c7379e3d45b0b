/*
 * Converts between RTF source and an RtfDocument of paragraph blocks and table blocks, each made
 * of formatted text or image runs. A Lexer cuts the source into group, control-word, symbol,
 * hex-escape and text tokens; the Reader keeps a stack with one State copy per open group, so
 * formatting and destination revert when a group closes, and it assembles paragraphs, cells, rows
 * and tables as \par, \cell and \row arrive. The Writer first gathers every font and colour into
 * tables, since those come before the body, then writes each run in its own group. Text that is
 * not RTF becomes one paragraph a line.
 */
#include "core/rtf.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>

#include "core/text_lists.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace core {
namespace {

// Run text holds \line as this character; the Writer turns it, and '\n', back into \line.
constexpr char32_t kLineSeparator = 0x2028;

// One code point as 1 to 4 bytes; U+00E0 gives 0xC0 | (0xE0 >> 6) = 0xC3, then 0x80 | 0x20 = 0xA0.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes UTF-8 leniently: a broken sequence gives U+FFFD for its first byte.
std::vector<char32_t> DecodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The count of continuation bytes comes from the lead byte's high bits: 110xxxxx one,
        // 1110xxxx two, 11110xxx three; a stray continuation byte or any other lead gives -1.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            // A missing or non-continuation byte fails the sequence; only the lead byte is
            // consumed, so the byte that broke it is read again as a new lead.
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Tokenizer

enum class TokenKind { End, GroupOpen, GroupClose, Word, Symbol, Hex, Text };

// End is the default and marks the end of input. word and param/hasParam serve Word, word alone
// serves Symbol, hex serves Hex, and text is a view into the source, which must outlive the token.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string word;      // control word name, or the symbol character
    bool hasParam = false;
    int param = 0;
    std::string_view text; // a run of plain bytes
    unsigned char hex = 0;
};

// -1 for any non-hex character; callers test the sign.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Walks a view of the source with one position; only control word names are copied out.
class Lexer {
public:
    explicit Lexer(std::string_view s) : m_s(s) {}

    Token Next() {
        Token t;
        if (m_pos >= m_s.size()) return t;
        const char c = m_s[m_pos];
        if (c == '{') {
            ++m_pos;
            t.kind = TokenKind::GroupOpen;
            return t;
        }
        if (c == '}') {
            ++m_pos;
            t.kind = TokenKind::GroupClose;
            return t;
        }
        // A control word, control symbol or \'hh escape; ReadControl consumes the backslash.
        if (c == '\\') return ReadControl();
        // Plain text up to the next special character; line ends in RTF source carry no meaning.
        size_t end = m_pos;
        while (end < m_s.size() && m_s[end] != '{' && m_s[end] != '}' && m_s[end] != '\\') ++end;
        t.kind = TokenKind::Text;
        t.text = m_s.substr(m_pos, end - m_pos);
        m_pos = end;
        return t;
    }

    // Raw bytes after \binN are data, not RTF.
    void SkipBytes(long long n) {
        // A \bin with no parameter or a non-positive one skips nothing.
        if (n <= 0) return;
        m_pos = static_cast<size_t>(std::min<long long>(static_cast<long long>(m_s.size()),
                                                        static_cast<long long>(m_pos) + n));
    }

private:
    Token ReadControl() {
        Token t;
        ++m_pos;  // the backslash
        if (m_pos >= m_s.size()) {
            t.kind = TokenKind::End;
            return t;
        }
        const char c = m_s[m_pos];
        // At most 32 letters form the name; any further letters stay for Next, which reads them as
        // plain text.
        if (IsAsciiLetter(c)) {
            size_t b = m_pos;
            while (m_pos < m_s.size() && IsAsciiLetter(m_s[m_pos]) && m_pos - b < 32) ++m_pos;
            t.kind = TokenKind::Word;
            t.word = std::string(m_s.substr(b, m_pos - b));
            bool negative = false;
            // '-' is a sign only when a digit follows; "\li-" leaves the hyphen as text.
            if (m_pos < m_s.size() && m_s[m_pos] == '-' && m_pos + 1 < m_s.size() && IsDigit(m_s[m_pos + 1])) {
                negative = true;
                ++m_pos;
            }
            if (m_pos < m_s.size() && IsDigit(m_s[m_pos])) {
                long long v = 0;
                int digits = 0;
                while (m_pos < m_s.size() && IsDigit(m_s[m_pos])) {
                    if (digits < 10) v = v * 10 + (m_s[m_pos] - '0');
                    ++digits;
                    ++m_pos;
                }
                v = std::min<long long>(v, 2147483647LL);
                t.hasParam = true;
                t.param = static_cast<int>(negative ? -v : v);
            }
            // One space after the word or its number is its delimiter and is not text.
            if (m_pos < m_s.size() && m_s[m_pos] == ' ') ++m_pos;  // the delimiter belongs to the word
            return t;
        }
        ++m_pos;
        // "\'e0" gives byte 0xE0, later mapped through code page 1252. Without two hex digits only
        // the backslash and quote are consumed; the symbol "'" is then ignored and the following
        // characters read as text.
        if (c == '\'') {
            t.kind = TokenKind::Hex;
            int h1 = m_pos < m_s.size() ? HexValue(m_s[m_pos]) : -1;
            int h2 = m_pos + 1 < m_s.size() ? HexValue(m_s[m_pos + 1]) : -1;
            if (h1 < 0 || h2 < 0) {
                t.kind = TokenKind::Symbol;  // broken escape: ignored
                t.word = "'";
                return t;
            }
            m_pos += 2;
            t.hex = static_cast<unsigned char>(h1 * 16 + h2);
            return t;
        }
        // The line end itself has already been consumed; after a CR the LF remains as text, which
        // Read drops.
        if (c == '\r' || c == '\n') {
            // A backslash before a line end is an old spelling of \par.
            t.kind = TokenKind::Word;
            t.word = "par";
            return t;
        }
        // Any other character: escaped specials, \~, \_, \-, \* and unknown symbols.
        t.kind = TokenKind::Symbol;
        t.word = std::string(1, c);
        return t;
    }

    std::string_view m_s;
    size_t m_pos = 0;
};

// ---------------------------------------------------------------------------------------------
// Reader

enum class Dest { Normal, Skip, FontTable, ColorTable, Pict, Pn };

// Measures are kept as read, in twips for indents, spacing and tabs; they are copied into a
// paragraph only when it ends.
struct ParaProps {
    RtfAlign align = RtfAlign::Left;
    int leftIndent = 0, rightIndent = 0, firstIndent = 0, spaceBefore = 0, spaceAfter = 0, lineSpacing = 0;
    std::vector<int> tabStops;
    RtfListKind list = RtfListKind::None;
    bool inTable = false;
};

struct State {
    Dest dest = Dest::Normal;
    RtfCharFormat format;
    int fontNumber = -1;
    ParaProps para;
    int uc = 1;
};

// Hex digits of the picture data, gathered as text until the picture ends; scaleX and scaleY are
// percentages of the goal sizes.
struct PictState {
    std::string type;
    std::string hex;
    int wGoal = 0, hGoal = 0, scaleX = 100, scaleY = 100;
};

// Builds one RtfDocument per instance: the state stack and the pending paragraph, cell, row and
// table buffers are member state shared by all the handlers below.
class Reader {
public:
    RtfDocument Read(std::string_view rtf) {
        Lexer lexer(rtf);
        // The base state stays at the bottom of the stack for the whole read; GroupClose never
        // pops it.
        m_stack.push_back(State{});
        // An empty font marks "not set", so EffectiveFormat substitutes the document's default
        // font when a character is added.
        m_stack.back().format.font.clear();
        while (true) {
            Token t = lexer.Next();
            if (t.kind == TokenKind::End) break;
            if (m_skipChars > 0 && ConsumeSkip(t)) continue;
            switch (t.kind) {
            case TokenKind::GroupOpen:
                // Past 100000 levels a '{' only increments m_overflow and the matching '}'
                // decrements it, so deeper groups share the deepest kept state and cannot
                // unbalance the stack.
                if (m_stack.size() < 100000) m_stack.push_back(m_stack.back());
                else ++m_overflow;  // absurd nesting: further groups are flattened
                // continue below skips the clearing of m_groupJustOpened, so the flag survives
                // only until the next token.
                m_starStarted = false;
                m_groupJustOpened = true;
                continue;
            case TokenKind::GroupClose:
                if (m_overflow > 0) {
                    --m_overflow;
                } else if (m_stack.size() > 1) {
                    EndGroup();
                }
                break;
            case TokenKind::Word:
                // The \bin data is skipped raw, so bytes such as '{' inside it never change the
                // grouping.
                if (t.word == "bin") {
                    lexer.SkipBytes(t.hasParam ? t.param : 0);
                } else {
                    HandleWord(t);
                }
                break;
            case TokenKind::Symbol:
                HandleSymbol(t.word[0]);
                break;
            case TokenKind::Hex:
                HandleByte(t.hex);
                break;
            case TokenKind::Text:
                for (char c : t.text) {
                    // Source line ends carry no meaning; a tab is kept; every other byte goes
                    // through HandleByte and the code page.
                    if (c == '\r' || c == '\n') continue;
                    if (c == '\t') {
                        AddChar('\t');
                        continue;
                    }
                    HandleByte(static_cast<unsigned char>(c));
                }
                break;
            case TokenKind::End:
                break;
            }
            // Any token other than '{' ends the "group just opened" window, so only a group's
            // first control word can open a destination.
            m_groupJustOpened = false;
        }
        // At end of input an unfinished picture is emitted, text after the last \par still becomes
        // a paragraph, and an open table is flushed, in that order so that each lands in the right
        // block.
        FinishPict();
        if (!m_para.runs.empty()) EndParagraph(false);
        FlushTable();
        // Recorded after reading so that a \deff font named in the font table is known.
        m_doc.defaultFont = DefaultFontName();
        return std::move(m_doc);
    }

private:
    State& Cur() { return m_stack.back(); }

    // Characters that follow \uN stand in for readers without Unicode and are dropped.
    bool ConsumeSkip(Token& t) {
        switch (t.kind) {
        case TokenKind::Hex:
        case TokenKind::Symbol:
            --m_skipChars;
            return true;
        case TokenKind::Word:
            if (t.word == "par" || t.word == "cell" || t.word == "row") {
                m_skipChars = 0;
                return false;
            }
            --m_skipChars;
            return true;
        case TokenKind::Text: {
            size_t n = std::min<size_t>(t.text.size(), static_cast<size_t>(m_skipChars));
            m_skipChars -= static_cast<int>(n);
            t.text = t.text.substr(n);
            if (t.text.empty()) return true;
            return false;
        }
        default:
            m_skipChars = 0;
            return false;
        }
    }

    // A picture ends with the group that holds its Pict destination; a nested group inside it
    // leaves the picture open.
    void EndGroup() {
        const Dest leaving = Cur().dest;
        m_stack.pop_back();
        if (leaving == Dest::Pict && Cur().dest != Dest::Pict) FinishPict();
    }

    void SetDest(Dest d) { Cur().dest = d; }

    void HandleWord(const Token& t) {
        const std::string& w = t.word;
        const int p = t.param;
        // A toggle without a parameter, or with a non-zero one, turns on: \b and \b1 set bold, \b0
        // clears it.
        const bool on = !t.hasParam || p != 0;
        State& s = Cur();

        // Destinations: only at the start of a group.
        if (s.dest == Dest::Skip) return;
        // Destination words count only as a group's first word or right after \*; the star flag is
        // read once and cleared.
        if (m_groupJustOpened || m_starStarted) {
            const bool star = m_starStarted;
            m_starStarted = false;
            // Groups opened by these words are skipped whole. "field" is listed but excluded
            // below, so a field group stays visible: its \fldinst child is skipped and its
            // \fldrslt text shows.
            static const char* const kSkipped[] = {
                "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
                "footerf", "footnote", "pntext", "listtext", "object", "objdata", "filetbl", "revtbl",
                "nonshppict", "fldinst", "xe", "tc", "template", "author", "operator", "title", "comment",
                "listtable", "listoverridetable", "rsidtbl", "generator", "themedata", "colorschememapping",
                "latentstyles", "datastore", "shp", "shpinst", "atnid", "annotation", "field" /*handled below*/};
            if (w == "fonttbl") return SetDest(Dest::FontTable);
            // A colour table replaces any earlier one and starts with no pending components.
            if (w == "colortbl") {
                m_colors.clear();
                m_colorHas = false;
                m_red = m_green = m_blue = 0;
                return SetDest(Dest::ColorTable);
            }
            // A picture still open is emitted before the new one starts.
            if (w == "pict") {
                FinishPict();
                m_pict = PictState{};
                m_inPict = true;
                return SetDest(Dest::Pict);
            }
            if (w == "pn") {
                m_pnKind = RtfListKind::None;
                return SetDest(Dest::Pn);
            }
            if (w == "shppict" || w == "fldrslt") return;  // their content is the visible part
            if (w != "field") {
                for (const char* k : kSkipped) {
                    if (w == k) return SetDest(Dest::Skip);
                }
            }
            // \* marks a destination the reader may ignore when it does not know it.
            if (star) return SetDest(Dest::Skip);
        }

        switch (s.dest) {
        case Dest::FontTable:
            // \fN starts a font entry; HandleByte gathers its name until ';'.
            if (w == "f") {
                s.fontNumber = p;
                m_fontName.clear();
            }
            return;
        case Dest::ColorTable:
            // Components are clamped to 0..255; m_colorHas marks that the entry named any, so a
            // bare ";" stores an empty colour (nullopt).
            if (w == "red") m_red = std::clamp(p, 0, 255), m_colorHas = true;
            else if (w == "green") m_green = std::clamp(p, 0, 255), m_colorHas = true;
            else if (w == "blue") m_blue = std::clamp(p, 0, 255), m_colorHas = true;
            return;
        case Dest::Pict:
            // Only png and jpeg pictures are kept by FinishPict; the other formats are marked so
            // that they are dropped.
            if (w == "pngblip") m_pict.type = "png";
            else if (w == "jpegblip") m_pict.type = "jpeg";
            else if (w == "wmetafile" || w == "emfblip" || w == "macpict" || w == "dibitmap" || w == "wbitmap")
                m_pict.type = "unsupported";
            else if (w == "picwgoal") m_pict.wGoal = std::max(0, p);
            else if (w == "pichgoal") m_pict.hGoal = std::max(0, p);
            else if (w == "picscalex") m_pict.scaleX = std::clamp(p, 1, 10000);
            else if (w == "picscaley") m_pict.scaleY = std::clamp(p, 1, 10000);
            return;
        case Dest::Pn:
            // \pnlvlblt gives a bullet list and \pnlvlbody or \pndec a numbered one, set on the
            // paragraph's own state by ParaOfGroups.
            if (w == "pnlvlblt") m_pnKind = RtfListKind::Bullet;
            else if (w == "pnlvlbody" || w == "pndec") m_pnKind = RtfListKind::Decimal;
            if (m_pnKind != RtfListKind::None) ParaOfGroups(m_pnKind);
            return;
        default:
            break;
        }

        // Document.
        if (w == "deff") m_defaultFontNumber = p;
        else if (w == "uc") s.uc = std::clamp(t.hasParam ? p : 1, 0, 10);
        else if (w == "u") {
            int v = p;
            if (v < 0) v += 65536;
            AddUtf16Unit(static_cast<char32_t>(v & 0xFFFF));
            m_skipChars = s.uc;
        }
        // Special characters.
        else if (w == "par" || w == "page" || w == "sect") EndParagraph(s.para.inTable);
        else if (w == "line") AddChar(kLineSeparator);
        else if (w == "tab") AddChar('\t');
        else if (w == "emdash") AddChar(0x2014);
        else if (w == "endash") AddChar(0x2013);
        else if (w == "bullet") AddChar(0x2022);
        else if (w == "lquote") AddChar(0x2018);
        else if (w == "rquote") AddChar(0x2019);
        else if (w == "ldblquote") AddChar(0x201C);
        else if (w == "rdblquote") AddChar(0x201D);
        else if (w == "emspace") AddChar(0x2003);
        else if (w == "enspace") AddChar(0x2002);
        // Paragraph.
        else if (w == "pard") s.para = ParaProps{};
        else if (w == "ql") s.para.align = RtfAlign::Left;
        else if (w == "qc") s.para.align = RtfAlign::Center;
        else if (w == "qr") s.para.align = RtfAlign::Right;
        else if (w == "qj") s.para.align = RtfAlign::Justify;
        else if (w == "li") s.para.leftIndent = p;
        else if (w == "ri") s.para.rightIndent = p;
        else if (w == "fi") s.para.firstIndent = p;
        else if (w == "sb") s.para.spaceBefore = std::max(0, p);
        else if (w == "sa") s.para.spaceAfter = std::max(0, p);
        // Only "at least" spacing is kept (a negative \sl, exact spacing, reads as at least as much).
        else if (w == "sl") s.para.lineSpacing = std::min(std::abs(p), 31680);
        else if (w == "tx") {
            // At most 64 tab stops a paragraph; negative positions become 0.
            if (s.para.tabStops.size() < 64) s.para.tabStops.push_back(std::max(0, p));
        } else if (w == "ls") s.para.list = p > 0 ? RtfListKind::Bullet : RtfListKind::None;
        else if (w == "intbl") s.para.inTable = true;
        // Tables.
        else if (w == "trowd") {
            // \trowd starts a new row definition, so the previous row's \cellx edges are dropped.
            m_cellEdges.clear();
        } else if (w == "cellx") {
            // At most 64 edges a row; cells beyond them get computed edges in EndRow.
            if (m_cellEdges.size() < 64) m_cellEdges.push_back(p);
        } else if (w == "cell" || w == "nestcell") EndCell();
        else if (w == "row" || w == "nestrow") EndRow();
        // Characters.
        else if (w == "plain") {
            // \plain resets every character property, and the emptied font falls back to the
            // document default.
            s.format = RtfCharFormat{};
            s.format.font.clear();
        } else if (w == "b") s.format.bold = on;
        else if (w == "i") s.format.italic = on;
        else if (w == "ul" || w == "ulw" || w == "uld" || w == "uldb" || w == "ulth" || w == "uldash")
            s.format.underline = on;
        else if (w == "ulnone") s.format.underline = false;
        else if (w == "strike" || w == "striked") s.format.strike = on;
        else if (w == "super") s.format.vertical = on ? 1 : 0;
        else if (w == "sub") s.format.vertical = on ? 2 : 0;
        else if (w == "nosupersub") s.format.vertical = 0;
        else if (w == "protect") s.format.protect = on;
        else if (w == "v") s.format.hidden = on;
        else if (w == "f") s.format.font = FontName(p);
        else if (w == "fs") s.format.halfPoints = t.hasParam && p > 0 ? std::min(p, 3276) : 24;
        else if (w == "cf") {
            // \cf0, an index past the table or an empty entry gives no colour.
            auto c = ColorAt(p);
            s.format.hasColor = c.has_value();
            s.format.color = c.value_or(0);
        } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
            // \highlight, \cb and \chcbpat all set the same background.
            auto c = ColorAt(p);
            s.format.hasBackground = c.has_value();
            s.format.background = c.value_or(0);
        }
    }

    // Searches from the innermost state outward, because the \pn group itself and its parents up
    // to the paragraph's level hold the Pn or another destination.
    void ParaOfGroups(RtfListKind kind) {
        // \pn sits inside the paragraph's own group level: the list kind belongs to the enclosing state.
        for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
            if (it->dest == Dest::Normal) {
                it->para.list = kind;
                break;
            }
        }
    }

    // '*' arms the star flag for the next control word; any other symbol, or a byte, disarms it.
    void HandleSymbol(char c) {
        State& s = Cur();
        if (c == '*') {
            m_starStarted = true;
            return;
        }
        m_starStarted = false;
        if (s.dest != Dest::Normal) return;
        switch (c) {
        // Escaped specials go through HandleByte and become literal text, in the Normal
        // destination only.
        case '\\': case '{': case '}':
            HandleByte(static_cast<unsigned char>(c));
            break;
        case '~':
            AddChar(0x00A0);
            break;
        case '_':
            AddChar(0x2011);
            break;
        case '-':
            break;  // optional hyphen: invisible
        case '\t':
            AddChar('\t');
            break;
        default:
            break;
        }
    }

    // Bytes mean different things per destination: text, font-name characters, colour-entry
    // terminators or picture hex digits; in Skip and Pn they are ignored.
    void HandleByte(unsigned char b) {
        State& s = Cur();
        m_starStarted = false;
        switch (s.dest) {
        case Dest::Normal:
            AddChar(platform::Cp1252ToUnicode(b));
            break;
        case Dest::FontTable:
            if (b == ';') {
                // On ';' the trimmed name is stored under the last \f number; a name with no \f
                // before it is discarded. Names are kept as UTF-8, up to 256 bytes, without
                // control characters.
                if (s.fontNumber >= 0) m_fonts[s.fontNumber] = TrimName(m_fontName);
                m_fontName.clear();
            } else if (m_fontName.size() < 256 && b >= 0x20 && b != 0x7F) {
                AppendUtf8(m_fontName, platform::Cp1252ToUnicode(b));
            }
            break;
        case Dest::ColorTable:
            if (b == ';') {
                if (m_colors.size() < 4096) {
                    // Packed as 0xRRGGBB; at most 4096 entries are kept, further ones are dropped.
                    m_colors.push_back(m_colorHas ? std::optional<uint32_t>((m_red << 16) | (m_green << 8) | m_blue)
                                                  : std::nullopt);
                }
                m_colorHas = false;
                m_red = m_green = m_blue = 0;
            }
            break;
        case Dest::Pict:
            // Only hex digits are kept, so spaces and line ends inside the picture data do not
            // matter.
            if (HexValue(static_cast<char>(b)) >= 0) m_pict.hex.push_back(static_cast<char>(b));
            break;
        default:
            break;
        }
    }

    static std::string TrimName(const std::string& n) {
        size_t b = n.find_first_not_of(' ');
        if (b == std::string::npos) return {};
        size_t e = n.find_last_not_of(' ');
        return n.substr(b, e - b + 1);
    }

    std::string FontName(int number) const {
        auto it = m_fonts.find(number);
        if (it == m_fonts.end()) return {};
        return it->second;
    }

    // Index 0 is the automatic colour in RTF, so it gives no colour, like negative and
    // out-of-range indexes and empty entries.
    std::optional<uint32_t> ColorAt(int index) const {
        if (index <= 0 || index >= static_cast<int>(m_colors.size())) return std::nullopt;
        return m_colors[index];
    }

    // A high surrogate waits for the low one: D83D then DE00 give 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. A low surrogate without a high one is dropped.
    void AddUtf16Unit(char32_t unit) {
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            m_highSurrogate = unit;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (m_highSurrogate) AddChar(0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00));
            m_highSurrogate = 0;
            return;
        }
        AddChar(unit);
    }

    RtfCharFormat EffectiveFormat() {
        RtfCharFormat f = Cur().format;
        if (f.font.empty()) f.font = DefaultFontName();
        return f;
    }

    // Resolved on first use and then kept: the \deff font's name, else "Arial".
    std::string DefaultFontName() {
        if (m_defaultFont.empty()) {
            m_defaultFont = FontName(m_defaultFontNumber);
            if (m_defaultFont.empty()) m_defaultFont = "Arial";
        }
        return m_defaultFont;
    }

    // Consecutive characters with an equal format share one run; a format change, or an image run
    // last, starts a new run.
    void AddChar(char32_t cp) {
        if (Cur().dest != Dest::Normal) return;
        // Control characters other than the tab have no place in the text (the writer drops them too).
        if (cp < 0x20 && cp != '\t') return;
        if (cp == 0x7F) return;
        // A high surrogate still waiting is dropped once any other character is added.
        m_highSurrogate = 0;
        const RtfCharFormat f = EffectiveFormat();
        if (m_para.runs.empty() || m_para.runs.back().isImage || !(m_para.runs.back().format == f)) {
            RtfRun r;
            r.format = f;
            m_para.runs.push_back(std::move(r));
        }
        AppendUtf8(m_para.runs.back().text, cp);
    }

    // Hex pairs become bytes; an odd last digit is dropped, and fewer than two digits or an
    // unsupported type produce nothing. Sizes are goal times scale: picwgoal 1440 with picscalex
    // 50 gives 720 twips.
    void FinishPict() {
        if (!m_inPict) return;
        m_inPict = false;
        if ((m_pict.type != "png" && m_pict.type != "jpeg") || m_pict.hex.size() < 2) return;
        RtfRun r;
        r.isImage = true;
        r.imageType = m_pict.type;
        r.imageData.reserve(m_pict.hex.size() / 2);
        for (size_t i = 0; i + 1 < m_pict.hex.size(); i += 2) {
            r.imageData.push_back(static_cast<char>(HexValue(m_pict.hex[i]) * 16 + HexValue(m_pict.hex[i + 1])));
        }
        r.widthTwips = static_cast<int>(std::min<long long>(2147483647LL,
                                                            static_cast<long long>(m_pict.wGoal) * m_pict.scaleX / 100));
        r.heightTwips = static_cast<int>(std::min<long long>(2147483647LL,
                                                             static_cast<long long>(m_pict.hGoal) * m_pict.scaleY / 100));
        // The image run takes the formatting in force where the picture ends.
        r.format = EffectiveFormat();
        m_para.runs.push_back(std::move(r));
        m_pict = PictState{};
    }

    // Paragraph properties are those in force where the paragraph ends, as RTF readers take them.
    RtfParagraph TakeParagraph() {
        const ParaProps& p = Cur().para;
        RtfParagraph out = std::move(m_para);
        out.align = p.align;
        out.leftIndent = p.leftIndent;
        out.rightIndent = p.rightIndent;
        out.firstIndent = p.firstIndent;
        out.spaceBefore = p.spaceBefore;
        out.spaceAfter = p.spaceAfter;
        out.lineSpacing = p.lineSpacing;
        out.tabStops = p.tabStops;
        out.list = p.list;
        m_para = RtfParagraph{};
        return out;
    }

    // Outside a table a paragraph first flushes any table still open, so blocks keep their source
    // order.
    void EndParagraph(bool inTable) {
        // \par inside a skipped destination belongs to that destination.
        if (Cur().dest != Dest::Normal) return;
        RtfParagraph para = TakeParagraph();
        if (inTable) {
            m_cellParagraphs.push_back(std::move(para));
            return;
        }
        FlushTable();
        RtfBlock b;
        b.paragraph = std::move(para);
        m_doc.blocks.push_back(std::move(b));
    }

    // The text since the last \par becomes the cell's last paragraph, even when empty, so a cell
    // always has at least one paragraph.
    void EndCell() {
        if (Cur().dest != Dest::Normal) return;
        m_cellParagraphs.push_back(TakeParagraph());
        RtfCell cell;
        cell.paragraphs = std::move(m_cellParagraphs);
        m_cellParagraphs.clear();
        m_rowCells.push_back(std::move(cell));
    }

    // Each cell's right edge comes from the \cellx values in order; cells past them continue 1440
    // twips after the previous edge: edges [2000] with three cells give 2000, 3440, 4880.
    void EndRow() {
        if (Cur().dest != Dest::Normal) return;
        if (!m_cellParagraphs.empty() || !m_para.runs.empty()) EndCell();
        if (m_rowCells.empty()) return;
        RtfTableRow row;
        int edge = 0;
        for (size_t i = 0; i < m_rowCells.size(); ++i) {
            edge = i < m_cellEdges.size() ? m_cellEdges[i] : edge + 1440;
            m_rowCells[i].rightEdge = edge;
        }
        row.cells = std::move(m_rowCells);
        m_rowCells.clear();
        m_tableRows.push_back(std::move(row));
        // Cleared so a \par after the row, without a new \intbl, ends an ordinary paragraph.
        Cur().para.inTable = false;
    }

    // Consecutive rows gather into one table block, written out when a non-table paragraph ends or
    // the input ends.
    void FlushTable() {
        if (!m_rowCells.empty() || !m_cellParagraphs.empty()) EndRow();
        if (m_tableRows.empty()) return;
        RtfBlock b;
        b.rows = std::move(m_tableRows);
        m_tableRows.clear();
        m_doc.blocks.push_back(std::move(b));
    }

    RtfDocument m_doc;
    std::vector<State> m_stack;
    // Count of '{' beyond the stack limit still waiting for their '}'.
    int m_overflow = 0;
    int m_skipChars = 0;
    bool m_starStarted = false;
    // True only between a '{' and the next token.
    bool m_groupJustOpened = false;
    char32_t m_highSurrogate = 0;

    // Font table: \f number to name, as read.
    std::map<int, std::string> m_fonts;
    std::string m_fontName;
    int m_defaultFontNumber = 0;
    std::string m_defaultFont;

    // Colour table by \cf index; entry 0 is usually the empty automatic one.
    std::vector<std::optional<uint32_t>> m_colors;
    bool m_colorHas = false;
    int m_red = 0, m_green = 0, m_blue = 0;

    PictState m_pict;
    bool m_inPict = false;
    RtfListKind m_pnKind = RtfListKind::None;

    // The paragraph being filled; TakeParagraph moves it out and resets it.
    RtfParagraph m_para;
    // Finished paragraphs of the open cell, then the open row's cells, its \cellx edges, and the
    // table's finished rows.
    std::vector<RtfParagraph> m_cellParagraphs;
    std::vector<RtfCell> m_rowCells;
    std::vector<int> m_cellEdges;
    std::vector<RtfTableRow> m_tableRows;
};

// ---------------------------------------------------------------------------------------------
// Writer

class Writer {
public:
    // The default font is registered first so it is \f0, matching \deff0 in the header.
    std::string Write(const RtfDocument& doc) {
        m_defaultFont = doc.defaultFont.empty() ? "Arial" : doc.defaultFont;
        FontIndex(m_defaultFont);
        // The gathering pass fills the font and colour tables before the body; WriteRun's own
        // lookups then find every entry already there.
        for (const RtfBlock& b : doc.blocks) Collect(b);

        std::string body;
        for (const RtfBlock& b : doc.blocks) {
            if (b.IsTable()) WriteTable(body, b);
            else WriteParagraph(body, b.paragraph, false, "\\par\r\n");
        }

        std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl";
        for (size_t i = 0; i < m_fonts.size(); ++i) {
            out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
            EscapeText(out, m_fonts[i]);
            out += ";}";
        }
        out += "}\r\n";
        if (!m_colors.empty()) {
            // The table starts with an empty entry so that index 0 is the automatic colour and
            // ColorIndex's indexes start at 1.
            out += "{\\colortbl ;";
            for (uint32_t c : m_colors) {
                out += "\\red" + std::to_string((c >> 16) & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) +
                       "\\blue" + std::to_string(c & 0xFF) + ";";
            }
            out += "}\r\n";
        }
        out += "\\viewkind4\\uc1\r\n";
        out += body;
        out += "}\r\n";
        return out;
    }

private:
    // An empty name stands for the default font; an unknown name is appended, so the index is its
    // position in the header's font table.
    int FontIndex(const std::string& name) {
        const std::string n = name.empty() ? m_defaultFont : name;
        for (size_t i = 0; i < m_fonts.size(); ++i) {
            if (m_fonts[i] == n) return static_cast<int>(i);
        }
        m_fonts.push_back(n);
        return static_cast<int>(m_fonts.size()) - 1;
    }
    // Indexes start at 1 to match the colour table's empty first entry: the first colour seen
    // becomes \cf1.
    int ColorIndex(uint32_t c) {
        for (size_t i = 0; i < m_colors.size(); ++i) {
            if (m_colors[i] == c) return static_cast<int>(i) + 1;
        }
        m_colors.push_back(c);
        return static_cast<int>(m_colors.size());
    }

    void CollectParagraph(const RtfParagraph& p) {
        for (const RtfRun& r : p.runs) {
            FontIndex(r.format.font);
            if (r.format.hasColor) ColorIndex(r.format.color);
            if (r.format.hasBackground) ColorIndex(r.format.background);
        }
    }
    void Collect(const RtfBlock& b) {
        CollectParagraph(b.paragraph);
        for (const auto& row : b.rows)
            for (const auto& cell : row.cells)
                for (const auto& p : cell.paragraphs) CollectParagraph(p);
    }

    // \pard before each paragraph resets the previous one's properties; zero values are left out,
    // and line spacing is written in twips with \slmult0.
    void WriteParagraphProps(std::string& out, const RtfParagraph& p, bool inTable) {
        out += "\\pard";
        if (inTable) out += "\\intbl";
        switch (p.align) {
        case RtfAlign::Center: out += "\\qc"; break;
        case RtfAlign::Right: out += "\\qr"; break;
        case RtfAlign::Justify: out += "\\qj"; break;
        default: break;
        }
        if (p.leftIndent) out += "\\li" + std::to_string(p.leftIndent);
        if (p.rightIndent) out += "\\ri" + std::to_string(p.rightIndent);
        if (p.firstIndent) out += "\\fi" + std::to_string(p.firstIndent);
        if (p.spaceBefore) out += "\\sb" + std::to_string(p.spaceBefore);
        if (p.spaceAfter) out += "\\sa" + std::to_string(p.spaceAfter);
        if (p.lineSpacing > 0) out += "\\sl" + std::to_string(p.lineSpacing) + "\\slmult0";
        for (int t : p.tabStops) out += "\\tx" + std::to_string(t);
        // Read back by the Reader's Pn destination as Bullet (\pnlvlblt) or Decimal (\pndec);
        // \pntext is a skipped destination when reading.
        if (p.list == RtfListKind::Bullet) {
            out += "{\\pntext\\f0\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'B7}}";
        } else if (p.list == RtfListKind::Decimal) {
            out += "{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent0}";
        }
    }

    // Each run is a group of its own, so its formatting cannot leak into the next run; \fs is
    // always written, the other toggles only when on.
    void WriteRun(std::string& out, const RtfRun& r) {
        out += "{\\f" + std::to_string(FontIndex(r.format.font)) + "\\fs" + std::to_string(r.format.halfPoints);
        if (r.format.bold) out += "\\b";
        if (r.format.italic) out += "\\i";
        if (r.format.underline) out += "\\ul";
        if (r.format.strike) out += "\\strike";
        if (r.format.vertical == 1) out += "\\super";
        if (r.format.vertical == 2) out += "\\sub";
        if (r.format.protect) out += "\\protect";
        if (r.format.hidden) out += "\\v";
        if (r.format.hasColor) out += "\\cf" + std::to_string(ColorIndex(r.format.color));
        if (r.format.hasBackground) out += "\\highlight" + std::to_string(ColorIndex(r.format.background));
        // An image is a \pict group inside the run's group, its bytes as hex, 64 bytes a line.
        if (r.isImage) {
            out += "{\\pict\\" + std::string(r.imageType == "jpeg" ? "jpegblip" : "pngblip");
            if (r.widthTwips > 0) out += "\\picwgoal" + std::to_string(r.widthTwips);
            if (r.heightTwips > 0) out += "\\pichgoal" + std::to_string(r.heightTwips);
            out += "\r\n";
            static const char* kHex = "0123456789abcdef";
            for (size_t i = 0; i < r.imageData.size(); ++i) {
                const auto b = static_cast<unsigned char>(r.imageData[i]);
                out.push_back(kHex[b >> 4]);
                out.push_back(kHex[b & 15]);
                if (i % 64 == 63) out += "\r\n";
            }
            out += "}}";
            return;
        }
        // The space ends the last control word so that text starting with a letter or digit is not
        // read as part of it.
        out += " ";
        EscapeText(out, r.text);
        out += "}";
    }

    // Text escaped for RTF: specials with a backslash, the code page's characters as \'xx, the rest as \uN.
    static void EscapeText(std::string& out, const std::string& utf8) {
        for (char32_t cp : DecodeUtf8(utf8)) {
            if (cp == '\\' || cp == '{' || cp == '}') {
                out.push_back('\\');
                out.push_back(static_cast<char>(cp));
            } else if (cp == '\t') {
                out += "\\tab ";
            } else if (cp == kLineSeparator || cp == '\n') {
                out += "\\line ";
            } else if (cp == '\r') {
                continue;
            } else if (cp >= 0x20 && cp < 0x7F) {
                out.push_back(static_cast<char>(cp));
            } else {
                const unsigned char b = platform::UnicodeToCp1252(cp);
                // The round trip through the code page confirms the byte stands for exactly this
                // character before \'xx is used.
                if (cp >= 0x80 && b >= 0x80 && platform::Cp1252ToUnicode(b) == cp) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\'%02x", b);
                    out += buf;
                } else if (cp < 0x20 || cp == 0x7F) {
                    continue;  // other control characters have no place in the text
                } else if (cp > 0xFFFF) {
                    const char32_t v = cp - 0x10000;
                    out += "\\u" + std::to_string(static_cast<int16_t>(0xD800 + (v >> 10))) + "?";
                    out += "\\u" + std::to_string(static_cast<int16_t>(0xDC00 + (v & 0x3FF))) + "?";
                } else {
                    out += "\\u" + std::to_string(static_cast<int16_t>(static_cast<uint16_t>(cp))) + "?";
                }
            }
        }
    }

    void WriteParagraph(std::string& out, const RtfParagraph& p, bool inTable, const char* end) {
        WriteParagraphProps(out, p, inTable);
        for (const RtfRun& r : p.runs) WriteRun(out, r);
        out += end;
    }

    // Each row repeats its \cellx edges. An empty cell gets one empty paragraph; a cell's last
    // paragraph ends with \cell and the earlier ones with \par, and \intbl on each lets the Reader
    // put them back into the same cell.
    void WriteTable(std::string& out, const RtfBlock& b) {
        for (const RtfTableRow& row : b.rows) {
            out += "\\trowd\\trgaph108";
            for (const RtfCell& c : row.cells) out += "\\cellx" + std::to_string(c.rightEdge);
            out += "\r\n";
            for (const RtfCell& c : row.cells) {
                if (c.paragraphs.empty()) {
                    out += "\\pard\\intbl\\cell\r\n";
                    continue;
                }
                for (size_t i = 0; i < c.paragraphs.size(); ++i) {
                    const bool last = i + 1 == c.paragraphs.size();
                    WriteParagraph(out, c.paragraphs[i], true, last ? "\\cell\r\n" : "\\par\r\n");
                }
            }
            out += "\\row\r\n";
        }
    }

    std::string m_defaultFont;
    std::vector<std::string> m_fonts;
    std::vector<uint32_t> m_colors;
};

// Image runs add no text.
void AppendParagraphText(std::string& out, const RtfParagraph& p) {
    for (const RtfRun& r : p.runs) {
        if (!r.isImage) out += r.text;
    }
}

}  // namespace

// Blocks and table rows are separated by "\n", cells by a tab and a cell's paragraphs by a space;
// \line characters stay in the text as they are.
std::string RtfDocument::PlainText() const {
    std::string out;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0) out += "\n";
        const RtfBlock& b = blocks[i];
        if (!b.IsTable()) {
            AppendParagraphText(out, b.paragraph);
            continue;
        }
        for (size_t r = 0; r < b.rows.size(); ++r) {
            if (r > 0) out += "\n";
            for (size_t c = 0; c < b.rows[r].cells.size(); ++c) {
                if (c > 0) out += "\t";
                const auto& paras = b.rows[r].cells[c].paragraphs;
                for (size_t k = 0; k < paras.size(); ++k) {
                    if (k > 0) out += " ";
                    AppendParagraphText(out, paras[k]);
                }
            }
        }
    }
    return out;
}

// Leading spaces, tabs, CR and LF are skipped; the match on "{\rtf" is case-sensitive.
bool LooksLikeRtf(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t')) ++i;
    return bytes.substr(i, 5) == "{\\rtf";
}

namespace {

// Plain text where rich text was expected: one paragraph a line, its characters in the code page, or in UTF-8
// for a text file another program wrote (a letter keeps every letter either way).
RtfDocument PlainTextDocument(std::string_view text, bool utf8) {
    // Each line becomes one block, an empty line an empty paragraph; a final '\n' adds no extra
    // block. Control bytes other than the tab are dropped.
    RtfDocument doc;
    if (utf8) text = platform::WithoutUtf8ByteOrderMark(text);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        RtfBlock b;
        std::string kept;
        for (char c : line) {
            const auto u = static_cast<unsigned char>(c);
            if ((u >= 0x20 && u != 0x7F) || c == '\t') kept.push_back(c);
        }
        if (!kept.empty()) {
            RtfRun r;
            r.format.font = doc.defaultFont;
            // Without UTF-8 the bytes are taken as code page 1252 and converted, so runs always
            // hold UTF-8.
            r.text = utf8 ? kept : platform::Cp1252ToUtf8(kept);
            b.paragraph.runs.push_back(std::move(r));
        }
        doc.blocks.push_back(std::move(b));
        start = end + 1;
    }
    return doc;
}

}  // namespace

RtfDocument ParseRtf(std::string_view rtf) {
    // Text that does not start like RTF is read as code page 1252 text, one paragraph a line.
    if (!LooksLikeRtf(rtf)) return PlainTextDocument(rtf, false);
    Reader reader;
    return reader.Read(rtf);
}

std::string WriteRtf(const RtfDocument& document) {
    Writer writer;
    return writer.Write(document);
}

platform::FileResult LoadRtfFile(const std::string& path, RtfDocument& document) {
    std::string bytes;
    // The whole file is read with no size limit; on failure its result is returned and document is
    // left as it was.
    if (platform::FileResult read = platform::ReadWholeFile(path, std::numeric_limits<size_t>::max(), bytes); !read)
        return read;
    const std::string_view text(bytes);
    // UTF-8 is assumed only for a non-RTF file whose bytes pass IsUtf8Text; anything else goes
    // through ParseRtf, which takes non-RTF as code page 1252.
    document = !LooksLikeRtf(text) && platform::IsUtf8Text(text) ? PlainTextDocument(text, true) : ParseRtf(text);
    return {};
}

platform::FileResult SaveRtfFile(const std::string& path, const RtfDocument& document) {
    // The whole RTF text is built first and then written in one save.
    return platform::SaveWholeFile(path, WriteRtf(document));
}

}  // namespace core
