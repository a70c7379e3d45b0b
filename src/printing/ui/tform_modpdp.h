#pragma once
// The print model editor "Modifica Parametri": one print model in twelve tabs (sheet and detail
// dimensions with the coordinate tools, nine grids of slots and shapes, pictures, preferences). The
// window shows a copy of the model; "OK" checks every number, puts the shown values back into the model
// and writes the ".Pdp" file and the type's question labels. Values the window does not show, and
// cells the user did not touch, keep exactly what the file held.
//
// The window keeps the model it filled its controls from: on "OK" a cell or field whose text is still the one shown
// gives back the exact value it was filled from, values no control shows stay as read, and a number that does not
// parse is refused with its cell focused, so a model saved unchanged is rewritten byte for byte. The coordinate
// tools first read the window into the model. Typed cells are finished ("+" repeat, trimming, number re-formatting,
// the line rule) from the event loop after the cell editor committed them, so a message opens with no editor alive.
// The page preview (ShowPrintPreview) saves the page as a Windows bitmap of 1, 8, 16 or 32 bits (bitmap_file.h, our
// own layout), asking about the ".bmp" written. The chooser returns names without extension; a model deleted there
// is never returned.
#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/file_names.h"
#include "core/ui/window_base.h"
#include "printing/model_editing.h"
#include "printing/print_model.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace archives {
struct RecArchivio;
}
namespace core {
class RadioGroup;
}

namespace printing {

// The font and colour dialogs of the editor; tests install answers.
struct FontChoice {
    std::string name;
    int style = 0;  // 1 bold, 2 italic, 4 underline
    int size = 10;
    int colour = 0;
    bool underline = false, strikeOut = false;
};
using FontDialogHook = std::function<bool(FontChoice& font)>;
void SetEditorFontDialogHook(FontDialogHook hook);
using ColourDialogHook = std::function<bool(int start, int& chosen)>;
void SetEditorColourDialogHook(ColourDialogHook hook);
// The font dialog (starting on the font given) and the colour dialog ("Colore selezionato errato" when
// the dialog fails); false when cancelled.
bool RunEditorFontDialog(FontChoice& font);
bool PickColour(int& colour);

struct ImageControls {
    QCheckBox* on = nullptr;
    QLineEdit* name = nullptr;
    QSpinBox* x1 = nullptr;
    QSpinBox* x2 = nullptr;
    QSpinBox* y1 = nullptr;
    QSpinBox* y2 = nullptr;
    QCheckBox* centreX = nullptr;
    QCheckBox* centreY = nullptr;
    QPushButton* browse = nullptr;
    std::vector<QWidget*> details;  // shown while the picture is on
};

class TFormModPdP : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormModPdP(QWidget* parent = nullptr);

    // Opening and closing (EditPrintModel runs these around the modal showing).
    void Open(const std::string& name, const std::string& extension, int x, int y);
    bool Confirmed() const { return m_confirmed; }
    const std::string& ModelPath() const { return m_modelPath; }

    void LoadModelIntoEditor(const std::string& path);
    void ModelToGrids();
    // The window's values into a copy of the model; false (and the first bad cell or field focused)
    // when a number does not parse.
    bool ReadEditorIntoModel(PrintModel& model);
    // "OK": checks, writes the model and the type's parameters, closes. Stays open on a bad number or a
    // failed write.
    void GridsToModelAndSave();
    void ImportModelValues();
    void SwitchToPdfVariant();
    void FitEditorColumns();

    // Grids.
    QTableWidget* Grid(int kind) const;
    void SelectEditorCell(int row, int column, int kind);
    void RunCellAction();
    void FinishCellEdit(int kind);
    void FinishCellEditAt(int kind, int row, int column);
    void DuplicateEditorRow();
    void DeleteEditorRow();
    void CopyEditorRowToFile(bool append);
    void PasteEditorRows();
    void EditSlotFont();
    void EditSlotAlignment();
    void ToggleSlotDisabled();
    void EditShapeKind();
    void EditGridColour();
    void PickHeader2Name();
    void NumberHeader2Rows();
    void SetAgentHeader2Names();
    int ActiveKind() const { return m_activeKind; }
    int ActiveRow() const { return m_activeRow; }
    int ActiveColumn() const { return m_activeColumn; }

    // Tools.
    void UpdateTransformControls();
    void TransformCoordinates();
    void CentreSchema();
    void SetDetailEndAtContinues();
    void AssignFontToAllSlots();
    void ApplyPictureDefault(PictureDefault which);
    void SetSeparatorDefaults();
    void PresetDocumentNumber();
    void FindSlotAtPoint(int x, int y);

    void UpdateImageControls();
    void UpdateSeparatorControls();
    void UpdateEditorCaption();

    QTabWidget* PageControl1;
    std::array<QTableWidget*, 10> StringGrids{};  // by kind 1..9
    // "Dimensioni"
    QSpinBox* SpinEdit1;
    QSpinBox* SpinEdit2;
    QSpinBox* SpinEdit3;
    QSpinBox* SpinEdit4;
    QSpinBox* SpinEdit5;
    QSpinBox* SpinEdit6;
    QSpinBox* SpinEdit7;
    QCheckBox* CheckBox3;
    QLabel* Label57;
    QLabel* Label58;
    QLabel* Label59;
    QRadioButton* RadioButton_Trasla;
    QRadioButton* RadioButton_Riduci;
    QRadioButton* RadioButton_Azzera;
    QCheckBox* CheckBox_X;
    QCheckBox* CheckBox_Y;
    QSpinBox* SpinEdit_xDa;
    QSpinBox* SpinEdit_xA;
    QSpinBox* SpinEdit_yDa;
    QSpinBox* SpinEdit_yA;
    QSpinBox* SpinEdit_xDi;
    QLabel* Label_xDi;
    QSpinBox* SpinEdit_yDi;
    QLabel* Label_yDi;
    QPushButton* Button_Trasla;
    QPushButton* JvXPButton1;
    QPushButton* JvXPButton2;
    QLineEdit* Edit_Car;
    QPushButton* Button_Car;
    QPushButton* Button_AssCar;
    // "Immagini"
    std::array<ImageControls, 4> Images;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox_cart;
    QCheckBox* CheckBox_Ft;
    QSpinBox* SpinEdit1_Ft;
    QSpinBox* SpinEdit2_Ft;
    QSpinBox* SpinEdit3_Ft;
    QSpinBox* SpinEdit4_Ft;
    QCheckBox* CheckBox_Cb;
    QLineEdit* Edit_xCb;
    QLineEdit* Edit_suCb;
    QLineEdit* Edit_hCb;
    QLineEdit* Edit_SpCb;
    QCheckBox* CheckBox_CfCb;
    QPushButton* ButtonDefIm1sx;
    QPushButton* ButtonDefIm1dx;
    QPushButton* ButtonDefIm2;
    QPushButton* Button_Int;
    QPushButton* Button_Pdf;
    // "Preferenze"
    QSpinBox* SpinEdit14;
    QLineEdit* Edit1;
    QCheckBox* CheckBox_nc;
    QCheckBox* CheckBox_sep;
    QLineEdit* Edit_sepX1;
    QLineEdit* Edit_sepX2;
    QLineEdit* Edit_sepSp;
    QFrame* Panel_sep;
    QCheckBox* CheckBox_PrzDiv;
    QCheckBox* CheckBox_Dopo;
    QRadioButton* RadioButton_StDpNo;
    QRadioButton* RadioButton_StDpVt;
    QRadioButton* RadioButton_StDpOr;
    QCheckBox* CheckBox_StBollt;
    QCheckBox* CheckBox6;
    QSpinBox* SpinEdit8;
    QCheckBox* CheckBox7;
    QPushButton* Button1;
    QCheckBox* CheckBox_IvaC;
    QCheckBox* CheckBox8;
    QSpinBox* SpinEdit_RdCb;
    QLineEdit* Edit_SpCb2;
    QSpinBox* SpinEdit_CaCb;
    core::RadioGroup* RadioGroup1;
    QCheckBox* CheckBox4;
    QSpinBox* SpinEdit9;
    QCheckBox* CheckBox9;
    QSpinBox* SpinEdit10;
    QLineEdit* Edit2;
    QCheckBox* CheckBox10;
    QCheckBox* CheckBox_DivDesc;
    QSpinBox* SpinEdit11;
    QCheckBox* CheckBox5;
    QPushButton* JvXPButton3;
    // Bottom panel
    QPushButton* BitBtn_OK;
    QPushButton* BitBtn_Annulla;
    QPushButton* BitBtn_Importa;
    QPushButton* BitBtn4_car;
    QPushButton* BitBtn6_dis;
    QPushButton* BitBtn7_Col;
    QPushButton* BitBtn7_All;
    QPushButton* BitBtn5_dupl;
    QPushButton* BitBtn_Canc;
    QPushButton* BitBtn_Copia;
    QPushButton* BitBtn_Aggiungi;
    QPushButton* BitBtn_Incolla;
    QCheckBox* CheckBox_Sposta;
    QCheckBox* CheckBox_Taglia;
    QPushButton* BitBtn_Agenti;
    QPushButton* BitBtn_Attiva;
    QPushButton* BitBtn_Disattiva;
    QPushButton* BitBtn_Calc;
    QPushButton* BitBtn_Help;
    QPushButton* BitBtn_Adatta;
    QPushButton* BitBtn_NomiDef;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* BuildDimensionsTab();
    QWidget* BuildImagesTab();
    QWidget* BuildPreferencesTab();
    QWidget* BuildBottomPanel();
    void SetSlotGridColumns(QTableWidget* grid, char letter);
    void FillSlotGrid(int kind, const RecParDoc2* group, int count);
    void PaintRow(int kind, int row);
    void PaintGrid(int kind);
    bool IsInsertGrid(int kind) const;
    bool IsSlotKind(int kind) const { return (kind >= 1 && kind <= 6) || kind == 8 || kind == 9; }
    int LastColumn(int kind) const;
    std::string RowFilePath(int kind) const;
    void CopyRowDown(int kind, int row, int firstColumn);
    void ShiftRows(int kind, int fromRow, bool down);
    void PasteLine(int kind, int row, int targetColumn, std::string line);
    void UpdateTaglia();
    void UpdateExtentLabels();
    void SetSeparatorColour(int colour);
    void FinishEdits();
    void FocusBadCell(QWidget* widget, int kind, int row, int column);
    void InitGrids();
    void FillGrids();
    bool ReadGridsIntoModel(PrintModel& model);
    bool GridKeyPressed(int kind, QEvent* event);

    std::string m_modelPath;
    std::string m_pdfPath;
    std::string m_extension = core::kPrintModelExtension;
    std::string m_docParamsPath;
    archives::RecArchivio* m_recipients = nullptr;
    bool m_confirmed = false;
    int m_activeKind = 0, m_activeRow = 0, m_activeColumn = 0;
    SchemaExtent m_extent;
    // The model as the window was last filled from it: an untouched cell keeps its exact value.
    PrintModel m_shown;
    std::array<std::string, Header2SlotCount> m_shownHeader2Names;
    int m_shownTwoForms = 0;
    int m_separatorColour = 0;
    bool m_filling = false;
    std::vector<QLabel*> m_separatorLabels;
    QLabel* m_notesStepLabel = nullptr;
    QLabel* m_columnsLabel = nullptr;
    QLabel* m_columnWidthLabel = nullptr;
    // A confirmed cell whose finishing waits for its editor to close.
    int m_pendingKind = 0, m_pendingRow = -1, m_pendingColumn = -1;
};

// The editor window, created once and kept for the run.
TFormModPdP& FormModPdP();

// Opens the editor on a model of the shared data folder (the extension given replaces any); x, y above
// 0 select the slot or shape at that point. True when the user saved with "OK". Needs the user's right
// to modify the parameters.
bool EditPrintModel(const std::string& name, const std::string& extension, int kind, int x, int y);

using ModPdPTestDriver = std::function<int(TFormModPdP& window)>;
void SetModPdPTestDriver(ModPdPTestDriver driver);


}  // namespace printing
