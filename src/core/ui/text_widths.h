#pragma once
// The widths of texts in a font, as the grids' column sizing asks for them.
//
// Widths are kept per font for the session (emptied past 200,000 texts), so sizing a list again lays out only texts
// not met before. A text the font neither kerns nor joins is measured from its characters' advances in the layout's
// 1/64 pixel, rounded as the layout rounds, and so is one whose kerned pairs ("Fa", "r.") stand apart, each adding
// what it gains by itself; a text with a joined pair ("fi") or two kerned pairs in a row ("AVA"), a control or
// invisible hyphen, and every text of a font that spaces letters or words or sets capitals is laid out whole.
// tests/ui/text_widths_test.cpp checks every character of the code page in the installed fonts.
#include <QFontMetrics>
#include <string_view>

class QFont;
class QString;

namespace core {

struct KeptFontWidths;

// The widths of texts in a font, each distinct text measured once: columns sized from hundreds of rows
// repeat most of their texts (towns, dates, payments), and measuring a text lays it out. The widths
// found are kept for the font for the whole session, so a list sized again (or opened again) lays out
// only the texts it has not met yet; the store of a font is emptied when it grows past a bound.
// A text in the program's 8-bit form whose neighbouring characters the font neither kerns nor joins is
// as wide as its characters' advances added up: it is not laid out at all (see text_widths.cpp).
class TextWidths {
public:
    explicit TextWidths(const QFont& font);
    int Of(const QString& text);
    // The same for a text in the program's 8-bit form, found without converting it.
    int OfCp1252(std::string_view text);

private:
    QFontMetrics m_metrics;
    KeptFontWidths* m_kept;
};

}  // namespace core
