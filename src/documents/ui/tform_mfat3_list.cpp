// The current document's lines listed in a grid outside the lines window (the document summary), with
// the colours and alignment of its columns.
#include "documents/ui/tform_mfat3.h"

#include <QTableWidget>
#include <algorithm>

#include "archives/field_values.h"
#include "core/messages.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/window_kit.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/line_editing.h"
#include "documents/ui/tform_mfat3_parts.h"

namespace documents {

using mfat3_parts::CategoryKinds;
using mfat3_parts::Fmt;

// ---------------------------------------------------------------- lines in an outside grid

int32_t LinesListHelper1(int column) {
    // Columns of the outside grid follow the line columns; the caller passes the line column.
    if (column == LcCode || column == LcDescription) return 0x800000;  // navy
    if (column == LcPrice) return 0x000080;                              // maroon
    if (column == LcDiscount) return 0x0000FF;                           // red
    return 0;
}

int32_t LinesListHelper2(int column, int row) {
    if (row % 2 == 1) return 0xFFFFFF;
    const int32_t base = core::ClientGridColor;
    return column == LcAmount ? core::ShadeColor(base, -6) : base;
}

bool LinesListHelper3(int column) {
    return column == LcQuantity || column == LcDiscount || column == LcAmount || column == LcVat ||
           column == LcPrice;
}

void ListDocumentLines(QTableWidget* grid, bool withDocumentColumns, bool sales, bool seriesAlways) {
    const TotalsSettings settings = CurrentTotalsSettings();
    if (!grid) return;
    const int first = withDocumentColumns ? 2 : 1;
    int lines = 0;
    for (ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) ++lines;
    const int rows = std::clamp(lines + 1, 2, 9999);
    std::vector<std::string> captions = {"Codice", "Descrizione", "Quantit\xE0", "%Sc",
                                         sales ? "Prezzo vend" : "Costo acqu", "Importo", "IVA", "UM",
                                         "Colli", "Cat-1", "Cat-2", "Cat-3", "Cat-4"};
    for (int i = 1; i <= 6; ++i) {
        std::string name;
        archives::GetExtraColumnName("C", i, name);
        captions.push_back(name);
    }
    const int columns = first + int(captions.size());
    grid->clearContents();
    grid->setColumnCount(columns);
    grid->setRowCount(rows);
    {
        // The cells written with the grid quiet: the view hears once, when the filler goes.
        core::GridFiller filler(grid);
        if (withDocumentColumns) {
            filler.Set(0, 0, "N.Doc");
            filler.Set(0, 1, "Anno");
        } else {
            filler.Set(0, 0, "");
        }
        for (int c = 0; c < int(captions.size()) && first + c < columns; ++c)
            filler.Set(0, first + c, captions[size_t(c)]);
        const bool series = seriesAlways || !HasSingleSeries();
        int r = 1;
        for (ARTC* n = CurrentDocumentLines; n && r < rows; n = n->Pasucc, ++r) {
            const Rec_DettFatt2v& l = n->REC;
            if (withDocumentColumns) {
                filler.Set(r, 0, std::to_string(n->ecNdoc));
                std::string year = core::TwoDigits(n->ecAnno % 9999999 % 100);
                if (series) year += "/" + std::string(1, char('A' + n->ecAnno / 9999999));
                filler.Set(r, 1, year);
            } else {
                filler.Set(r, 0, std::to_string(r));
            }
            const double amount = l.QTA1 * l.PRZ * DiscountFactor(l.SC1, l.SC2, l.SC_3);
            std::vector<std::string> cells = {
                l.CODART,
                l.DSCR,
                Fmt(settings.quantityFormatCode, true, l.QTA1),
                FormatDiscountText(l.SC1, l.SC2, l.SC_3),
                Fmt(settings.priceFormatCode, true, l.PRZ),
                IsGiftLine(l.DSCR, settings) ? std::string() : Fmt(settings.amountFormatCode, true, amount),
                Fmt(core::PositivePercentFormatCode, false, l.IVA3),
                l.UM3,
                Fmt(17, true, l.Ncolli)};
            const int32_t cats[4] = {l.CodProd0, l.CodProd1, l.CodProd2, l.CodProd3};
            for (int i = 0; i < 4; ++i) cells.push_back(CategoryValueLabel(CategoryKinds[i], cats[i]));
            for (int i = 0; i < 6; ++i) cells.push_back(l.ColAgg[size_t(i)]);
            for (int c = 0; c < int(cells.size()) && first + c < columns; ++c)
                filler.Set(r, first + c, cells[size_t(c)]);
        }
    }
    // Each grid is sized to its contents the first time it is filled; later fillings keep the widths
    // the user may have set.
    if (!grid->property(kLinesColumnsSized).toBool()) {
        grid->setProperty(kLinesColumnsSized, true);
        grid->resizeColumnsToContents();
    }
}

}  // namespace documents
