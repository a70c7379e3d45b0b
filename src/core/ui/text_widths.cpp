#include "core/ui/text_widths.h"

#include <QChar>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QString>
#include <QTextLayout>
#include <array>
#include <bitset>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/cp1252.h"

namespace core {

namespace {
constexpr qsizetype kMaxKeptWidths = 200000;
constexpr int kNotMeasured = -1;
constexpr int kNeverSummed = -2;
}  // namespace

// Where the width of an 8-bit text is its characters' advances added up. Laying a text out (shaping its
// characters into glyphs) costs one to two microseconds a text, and a list is sized from thousands of
// texts, each met for the first time at the session's first opening of the list. A font's layout moves
// a character away from its own advance only where it kerns or joins it with a neighbour (the kerning
// pairs of "AV", "To" or "11", a ligature such as "fi"), so each pair of neighbouring characters is laid
// out once, by itself: where it comes out exactly as wide as its two characters, the pair is plain. A
// text whose pairs are all plain is as wide as its characters, added up in the 1/64 pixel the layout
// adds up and rounded as the layout rounds its width. A pair the font kerns (laid out as two glyphs, only
// its width changed) adds what it gains or loses by itself, as long as its characters are in no other
// pair that is not plain: names ("Fatt", "S.r.l.", "Trasporti") hold such pairs, and were each laid out
// whole. Any other text (a ligature, two kerned pairs in a row such as "AVA") is laid out whole.
class PlainAdvances {
public:
    explicit PlainAdvances(const QFont& font)
        : m_font(font),
          m_metrics(font),
          // Spacing added between letters or words, or letters set in capitals, change what a
          // character's own advance says: such a font has every text laid out.
          m_usable(font.letterSpacing() == 0 && font.wordSpacing() == 0 &&
                   font.capitalization() == QFont::MixedCase) {
        m_advances.fill(kNotMeasured);
    }

    // The width of the text when it is its characters' advances; false when it must be laid out.
    bool Sum(std::string_view text, int& width) {
        if (!m_usable) return false;
        long long sum = 0;
        unsigned char previous = 0;
        bool previousKerned = false;
        for (size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            const int advance = Advance(byte);
            if (advance < 0) return false;
            if (i > 0) {
                const size_t pair = Pair(previous, byte);
                if (m_pairPlain[pair]) {
                    previousKerned = false;
                } else {
                    // Kerned pairs sharing a character kern each other's glyph: the text is laid out.
                    const auto kerned = m_pairKerning.constFind(quint16(pair));
                    if (kerned == m_pairKerning.cend() || previousKerned) return false;
                    sum += *kerned;
                    previousKerned = true;
                }
            }
            sum += advance;
            previous = byte;
        }
        width = static_cast<int>((sum + 32) >> 6);
        return true;
    }

private:
    static QChar Character(unsigned char byte) { return QChar(platform::Cp1252ToUnicode(byte)); }

    // The character's advance in 1/64 pixel; kNeverSummed for a character laid out apart from its
    // neighbours' rules (a control, a tab, an invisible hyphen).
    int Advance(unsigned char byte) {
        int& advance = m_advances[byte];
        if (advance == kNotMeasured) {
            const QChar c = Character(byte);
            advance = c.isPrint() ? Units(m_metrics.horizontalAdvance(QString(c))) : kNeverSummed;
        }
        return advance;
    }

    // The pair's index, its kind found the first time it is met.
    size_t Pair(unsigned char first, unsigned char second) {
        const size_t pair = size_t(first) << 8 | second;
        if (!m_pairKnown[pair]) {
            const QChar characters[2] = {Character(first), Character(second)};
            const QString both(characters, 2);
            const int gained = Units(m_metrics.horizontalAdvance(both)) - m_advances[first] - m_advances[second];
            m_pairPlain[pair] = gained == 0;
            if (gained != 0 && LaidOutGlyphs(both) == 2) m_pairKerning.insert(quint16(pair), gained);
            m_pairKnown[pair] = true;
        }
        return pair;
    }

    // How many glyphs the text is laid out in (fewer than its characters where the font joins them).
    int LaidOutGlyphs(const QString& text) const {
        QTextLayout layout(text, m_font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) glyphs += int(run.glyphIndexes().size());
        return glyphs;
    }

    // The layout's widths are whole 1/64 pixels.
    static int Units(qreal pixels) { return static_cast<int>(std::llround(pixels * 64)); }

    QFont m_font;
    QFontMetricsF m_metrics;
    bool m_usable;
    std::array<int, 256> m_advances;
    std::bitset<65536> m_pairKnown, m_pairPlain;
    QHash<quint16, int> m_pairKerning;  // what each kerned pair gains, in 1/64 pixel; no other pair is here
};

// What is kept of a font for the session (a font asks for the same layout whenever it is equal).
struct KeptFontWidths {
    explicit KeptFontWidths(const QFont& f) : font(f), plain(f) {}
    QFont font;
    QHash<QString, int> widths;
    QHash<QByteArray, int> cp1252Widths;
    PlainAdvances plain;
};

TextWidths::TextWidths(const QFont& font) : m_metrics(font) {
    static std::vector<std::unique_ptr<KeptFontWidths>> fonts;
    for (const auto& kept : fonts) {
        if (kept->font == font && kept->font.resolveMask() == font.resolveMask()) {
            m_kept = kept.get();
            if (m_kept->widths.size() > kMaxKeptWidths) m_kept->widths.clear();
            if (m_kept->cp1252Widths.size() > kMaxKeptWidths) m_kept->cp1252Widths.clear();
            return;
        }
    }
    fonts.push_back(std::make_unique<KeptFontWidths>(font));
    m_kept = fonts.back().get();
}

int TextWidths::Of(const QString& text) {
    auto at = m_kept->widths.constFind(text);
    if (at == m_kept->widths.constEnd()) at = m_kept->widths.insert(text, m_metrics.horizontalAdvance(text));
    return *at;
}

int TextWidths::OfCp1252(std::string_view text) {
    int width = 0;
    if (m_kept->plain.Sum(text, width)) return width;
    auto at = m_kept->cp1252Widths.constFind(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
    if (at == m_kept->cp1252Widths.constEnd())
        at = m_kept->cp1252Widths.insert(QByteArray(text.data(), qsizetype(text.size())),
                                         m_metrics.horizontalAdvance(platform::ToQt(text)));
    return *at;
}

}  // namespace core
