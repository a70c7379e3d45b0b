// The print model editor's tools: moving, scaling or clearing everything inside a rectangle of the
// sheet, centring the form, one font for every slot, default placements for pictures, separator line
// and document number, and the selection of the slot or shape under a point of the page.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <cmath>

#include "core/messages.h"
#include "core/number_text.h"
#include "core/text_lists.h"
#include "core/ui/window_kit.h"
#include "printing/ui/tform_modpdp.h"
#include "printing/ui/widget_factory.h"

namespace printing {

using namespace printing::ui;

namespace {

// The tab that shows each grid.
int TabOfGrid(int kind) {
    switch (kind) {
    case DetailNamesGrid: return 10;
    case ArticleFieldsGrid: return 11;
    default: return kind;  // Testata 1 ... Schema 7
    }
}

}  // namespace

// Clear hides both axis boxes, and with them every amount field. The Y amount shows only when
// moving with Y ticked. Scaling uses the single X amount as a percentage for whichever axes are
// ticked, which is why its label changes. isVisibleTo(this) reads the visibility just set, even
// before the window is shown. The font button appears only while a font name is typed.
void TFormModPdP::UpdateTransformControls() {
    const bool clear = RadioButton_Azzera->isChecked(), scale = RadioButton_Riduci->isChecked();
    const bool axes = !clear;
    CheckBox_X->setVisible(axes);
    CheckBox_Y->setVisible(axes);
    const bool x = axes && CheckBox_X->isChecked(), y = axes && CheckBox_Y->isChecked();
    SpinEdit_yDi->setVisible(axes && !scale && CheckBox_Y->isChecked());
    Label_yDi->setVisible(SpinEdit_yDi->isVisibleTo(this));
    SpinEdit_xDi->setVisible(x || y);
    Label_xDi->setVisible(x || y);
    Label_xDi->setText(Q(scale ? "riduci in % di" : "trasla la X di"));
    Button_Trasla->setText(clear ? "Azzera" : scale ? "Riduci" : "Trasla");
    Button_Trasla->setEnabled(x || y || clear);
    Button_AssCar->setVisible(!Edit_Car->text().isEmpty());
}

// Works on a copy built from the editor. CurrentPrintModel and the grids change only when both
// reading and transforming succeed.
void TFormModPdP::TransformCoordinates() {
    FinishEdits();
    // The tools work on what the window shows, typed values included, never on the model as loaded.
    PrintModel model;
    if (!ReadEditorIntoModel(model)) return;
    // Every range and amount is passed whatever the mode; TransformPrintModel decides which of
    // them it uses.
    TransformRequest request;
    request.mode = RadioButton_Azzera->isChecked()   ? TransformMode::Clear
                   : RadioButton_Riduci->isChecked() ? TransformMode::Scale
                                                     : TransformMode::Move;
    request.onX = CheckBox_X->isChecked();
    request.onY = CheckBox_Y->isChecked();
    request.xFrom = SpinEdit_xDa->value();
    request.xTo = SpinEdit_xA->value();
    request.yFrom = SpinEdit_yDa->value();
    request.yTo = SpinEdit_yA->value();
    request.xBy = SpinEdit_xDi->value();
    request.yBy = SpinEdit_yDi->value();
    // On rejection the grids and CurrentPrintModel stay exactly as they were, so a wrong range
    // loses nothing.
    if (!TransformPrintModel(model, request)) {
        core::ReportError("Valori impostati non corretti");
        return;
    }
    // ModelToGrids rewrites every grid from the new model, replacing what the user had typed.
    CurrentPrintModel = model;
    ModelToGrids();
    core::ShowInfo("Operazione terminata");
}

// The start is trunc((w - maxX - minX + 1) / 2), clamped to 0..w. For example, with w=80, minX=10
// and maxX=50 this gives (80-50-10+1)/2, so 10. A form wider than the sheet gives 0.
void TFormModPdP::CentreSchema() {
    const int w = SpinEdit2->value();
    SpinEdit4->setValue(core::ClampInt(int(std::trunc((w - m_extent.maxX - m_extent.minX + 1) / 2)), 0, w));
}

// Sets SpinEdit6 to the rounded y in header row 14, column 4, plus one (20.4 gives 21). It also
// writes the detail grid's row 2, column 3 value plus one into header row 14, column 3.
void TFormModPdP::SetDetailEndAtContinues() {
    FinishEdits();
    QTableWidget* header = Grid(HeaderGrid);
    const double y = core::TextToFloatDef(core::GridCell(header, 14, 4), 11);
    SpinEdit6->setValue(int(std::lround(y + 1)));
    const double x = core::TextToFloatDef(core::GridCell(Grid(DetailGrid), 2, 3), 11);
    core::SetGridCell(header, 14, 3, EditorRealText(x + 1));
}

// An empty font name does nothing. The loop walks every grid kind from HeaderGrid to
// ConstantsGrid, so it relies on those kinds being consecutive.
void TFormModPdP::AssignFontToAllSlots() {
    FinishEdits();
    const std::string font = S(Edit_Car->text());
    if (font.empty()) return;
    for (int kind = HeaderGrid; kind <= ConstantsGrid; ++kind) {
        QTableWidget* grid = Grid(kind);
        // Row 0 is the heading row and is skipped. In columns 5 and 14 only non-blank cells are
        // overwritten, so slots without a font stay without one.
        for (int r = 1; r < grid->rowCount(); ++r)
            for (int c : {5, 14})
                if (!core::IsBlank(core::GridCell(grid, r, c))) core::SetGridCell(grid, r, c, font);
    }
    core::ShowInfo("Operazione (Assegna caratteri) terminata");
}

void TFormModPdP::ApplyPictureDefault(PictureDefault which) {
    // The shapes as loaded, the sheet and the detail range as the dimension tab shows them.
    const PictureBox box = PictureDefaultBox(m_shown, which, SpinEdit2->value(), SpinEdit1->value(), SpinEdit5->value(),
                                             SpinEdit6->value());
    // box.picture counts from 1, so picture 1 uses Images[0].
    ImageControls& c = Images[size_t(box.picture - 1)];
    // The file name and both centring boxes are changed only when the default supplies them;
    // otherwise the user's values are kept.
    if (!box.fileName.empty()) c.name->setText(Q(box.fileName));
    c.x1->setValue(box.X1);
    c.x2->setValue(box.X2);
    c.y1->setValue(box.Y1);
    c.y2->setValue(box.Y2);
    if (box.setHorizontal) c.centreX->setChecked(box.horizontal);
    if (box.setVertical) c.centreY->setChecked(box.vertical);
}

void TFormModPdP::SetSeparatorDefaults() {
    // The line runs one unit inside the form's extent at each end, e.g. from 11 to 49 when minX=10
    // and maxX=50, with spacing 1.2.
    SetSeparatorColour(0x808080);
    Edit_sepX1->setText(Q(EditorRealText(m_extent.minX + 1)));
    Edit_sepX2->setText(Q(EditorRealText(m_extent.maxX - 1)));
    Edit_sepSp->setText(Q(EditorRealText(1.2)));
}

void TFormModPdP::PresetDocumentNumber() {
    FinishEdits();
    CheckBox7->setChecked(false);
    QTableWidget* constants = Grid(ConstantsGrid);
    QTableWidget* header = Grid(HeaderGrid);
    // Only the first constant whose text is "N." is examined; the break ends the loop whether or
    // not it matches.
    for (int r = 1; r < constants->rowCount(); ++r) {
        if (core::GridCell(constants, r, 1) != "N.") continue;
        const double a = core::TextToFloatOrWarn(core::GridCell(constants, r, 3), 11);
        const double b = core::TextToFloatOrWarn(core::GridCell(constants, r, 4), 11);
        const double c = core::TextToFloatOrWarn(core::GridCell(header, 9, 2), 11);
        const double d = core::TextToFloatOrWarn(core::GridCell(header, 9, 3), 11);
        const double e = core::TextToFloatOrWarn(core::GridCell(header, 9, 4), 11);
        // The constant stands on the number's line, to its left: the number now prints "N. " itself there.
        if (d > a && b == e) {
            core::SetGridCell(constants, r, 2, "");
            core::SetGridCell(header, 9, 2, EditorRealText(d - a + c));
            core::SetGridCell(header, 9, 3, EditorRealText(a));
            CheckBox7->setChecked(true);
        }
        break;
    }
    // These two settings are applied whether or not an "N." constant was found.
    CheckBox6->setChecked(true);
    SpinEdit8->setValue(0);
}

void TFormModPdP::FindSlotAtPoint(int x, int y) {
    // The hit test runs on m_shown, the shapes as loaded; a miss leaves the tab and selection
    // unchanged.
    const EditorCell hit = printing::FindSlotAtPoint(m_shown, x, y);
    if (hit.kind == NoEditorGrid) return;
    PageControl1->setCurrentIndex(TabOfGrid(hit.kind));
    QTableWidget* grid = Grid(hit.kind);
    // Keeps the column the user is on, but never goes below 1. This also covers currentColumn()
    // returning -1 when no cell is current.
    const int column = std::max(grid->currentColumn(), 1);
    grid->setCurrentCell(hit.row, column);
    SelectEditorCell(hit.row, column, hit.kind);
}

}  // namespace printing
