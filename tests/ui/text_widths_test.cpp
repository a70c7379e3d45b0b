// The widths a list's columns are sized by are those of the texts laid out, whether a text is laid out or
// added up from its characters' advances: in the fonts the program ships with and the forms' own, at the
// sizes users pick, for kerned pairs, ligatures, accented letters and every character of the code page.
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <string>
#include <vector>

#include "core/ui/text_widths.h"
#include "platform/cp1252.h"
#include "support/test_support.h"

namespace {

// Texts as lists hold them, and those whose neighbours a font kerns or joins.
std::vector<std::string> ListTexts() {
    std::vector<std::string> texts = {
        "", " ", "  ", "1", "11", "111", "1.111,11", "-1.234.567,89", "\x80 12,00", "01/02/2026", "31/12/1999",
        "N. 1/A", "Rossi Mario", "Citt\xE0 di Castello Srl", "AVVOCATO TOMMASO VERDI", "Tavola", "AV", "To",
        "LT", "Yo", "P.IVA IT01234567890", "Affittanze ff fi fl ffi ffl", "Efficienza", "Caff\xE8 \xAB L'Aquila \xBB",
        "Wally's \"Ware\"", "\x93Virgolette\x94 \x96 \x97 \x85", "a\tb", "con\xADtrollo", "x\x81y", "\xC0\xC8\xCC\xD2\xD9",
        "Forl\xEC-Cesena", "Totale IVA 22%", "www.esempio.it", "pec@pec.esempio.it", "fine riga ", " inizio",
        // Names whose kerned pairs stand apart or in a row, beside ligatures.
        "Fatt", "Bianchi & Figli S.r.l. 7556", "Rinaldi Trasporti S.p.A. 12931", "De Luca S.n.c.", "F.lli Verdi",
        "AVA", "LTA", "Yo.", "To-Yo", "WAVE", "P.T.A.", "Va. Te. Yo.", "fix", "office", "Taffy", "AVfi", "1.1.11",
    };
    // Every printable character of the code page after a letter, a digit and a space, and before them.
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        const char c = static_cast<char>(byte);
        texts.push_back(std::string(1, c));
        texts.push_back(std::string("A") + c + "1" + c + " " + c + "V");
    }
    return texts;
}

TEST(TextWidthsTest, EveryTextIsAsWideAsItsLayout) {
    std::vector<QString> families = {QFont().family(), "DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono",
                                     "Liberation Sans", "Liberation Serif", "Liberation Mono"};
    const std::vector<std::string> texts = ListTexts();
    for (const QString& family : families) {
        for (const int pointSize : {7, 8, 9, 10, 11, 12, 14, 18}) {
            for (const bool bold : {false, true}) {
                QFont font(family, pointSize);
                font.setBold(bold);
                const QFontMetrics laidOut(font);
                // Twice: the second time every width comes from what the first one kept.
                for (int round = 0; round < 2; ++round) {
                    core::TextWidths widths(font);
                    for (const std::string& text : texts) {
                        const int expected = laidOut.horizontalAdvance(platform::ToQt(text));
                        ASSERT_EQ(widths.OfCp1252(text), expected)
                            << family.toStdString() << " " << pointSize << (bold ? " bold" : "") << " round "
                            << round << ": \"" << platform::Cp1252ToUtf8(text) << "\"";
                    }
                }
            }
        }
    }
}

// A font that spaces its letters or sets them in capitals is not a sum of its characters' advances.
TEST(TextWidthsTest, SpacedAndCapitalisedFontsAreLaidOut) {
    QFont spaced("DejaVu Sans", 10);
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    QFont words("DejaVu Sans", 10);
    words.setWordSpacing(4);
    QFont capitals("DejaVu Sans", 10);
    capitals.setCapitalization(QFont::SmallCaps);
    for (const QFont& font : {spaced, words, capitals}) {
        core::TextWidths widths(font);
        const QFontMetrics laidOut(font);
        for (const std::string text : {"Rossi Mario", "1.234,50", "Citt\xE0 di Castello", "a b c"})
            EXPECT_EQ(widths.OfCp1252(text), laidOut.horizontalAdvance(platform::ToQt(text))) << text;
    }
}

}  // namespace
