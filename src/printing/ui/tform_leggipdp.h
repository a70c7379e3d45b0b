#pragma once
// The print model chooser " Elenco Modelli documento": every ".Pdp" model of the shared data folder,
// previewed with a real document, filtered by the feature codes in the file names, editable and
// deletable. Also the two small dialogs of the model editor's grids: the shape kind and the alignment.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/window_base.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QWidget;

namespace core {
class RadioGroup;
}

namespace printing {

class TFormLeggiPdp : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormLeggiPdp(QWidget* parent = nullptr);

    // The models listed (full names, in the order of the visible list).
    const std::vector<std::string>& ListedNames() const { return m_names; }
    const std::string& CurrentModelName() const { return m_current; }
    bool Chosen() const { return m_chosen; }
    // Whether the model of that name was deleted in this window (its name must not go into a slot).
    bool WasDeleted(const std::string& name) const;

    void ListPrintModels(bool rebuildFilter);
    void PreviewModelInChooser(const std::string& name);
    void SetChooserLayout();
    void UpdateFilterCaption();
    void EditCurrentModel();
    void DeleteCurrentModel();
    void Step(int delta);
    void Choose();

    QGroupBox* GroupBox_Modelli;
    QListWidget* ListBox_Vis;
    QGroupBox* GroupBox3;
    QListWidget* CheckListBox1;
    QCheckBox* CheckBox1;  // "Non ..."
    QPushButton* BitBtn_OK;
    QPushButton* BitBtn_Annulla;
    QPushButton* BitBtn_Help;
    QPushButton* BitBtn_Ingrandisci;
    QPushButton* BitBtn_Modifica;
    QPushButton* BitBtn_Cancella;
    QGroupBox* GroupBox_Anteprima;
    QScrollArea* ScrollBox1;
    QLabel* Image1;
    QWidget* Panel_Nav;
    QPushButton* BitBtn_Prec;
    QPushButton* BitBtn_Scegli;
    QPushButton* BitBtn_Riduci;
    QPushButton* BitBtn_Succ;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    std::vector<std::string> CheckedLabels() const;
    void UpdateNavigation();
    void SelectCurrentInList();
    void FitFilterHeight();
    void ShowPreviewPicture();

    std::vector<std::string> m_names;
    std::string m_current;
    std::vector<std::string> m_deleted;  // upper-cased base names
    bool m_chosen = false;
    bool m_placed = false;
};

// The chooser on the current name: the chosen model's name when confirmed, else the current name.
std::string ShowModelChooser(const std::string& currentName);
// A model for a slot: through the chooser with preview, otherwise through an open dialog on the ".Pdp"
// files of the shared data folder. The model's name without extension, or the current name when
// cancelled.
std::string ChoosePrintModel(bool withPreview, const std::string& currentName, const std::string& slotLabel);
// The enlarged preview stays enlarged for the rest of the run.
extern bool ChooserPreviewEnlarged;

// "Tipo di disegno": true and the kind 1..6 chosen with "OK".
bool ChooseShapeKind(int& kind);
// "Scelta Allineamento": code mod 100 is the alignment, 100 added prints the field's name too.
bool ChooseAlignment(int& code, bool offerFieldName);

class TFormScTipo : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormScTipo(QWidget* parent = nullptr);
    core::RadioGroup* RadioGroup1;
    QLabel* Label1;
    QPushButton* BitBtn_OK;
    QPushButton* BitBtn_Annulla;
};

class TFormScAllineam : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormScAllineam(QWidget* parent = nullptr);
    core::RadioGroup* RadioGroup1;
    QGroupBox* GroupBox_Spaziare;
    QCheckBox* CheckBox1;
    QPushButton* BitBtn_OK;
    QPushButton* BitBtn_Annulla;
};

using LeggiPdpTestDriver = std::function<int(TFormLeggiPdp& window)>;
void SetLeggiPdpTestDriver(LeggiPdpTestDriver driver);
using ScTipoTestDriver = std::function<int(TFormScTipo& window)>;
void SetScTipoTestDriver(ScTipoTestDriver driver);
using ScAllineamTestDriver = std::function<int(TFormScAllineam& window)>;
void SetScAllineamTestDriver(ScAllineamTestDriver driver);

}  // namespace printing
