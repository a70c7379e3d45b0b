#pragma once
// "Personalizzazione Anagrafica": which fields the element editor and the search window show. The
// user ticks fields one by one, applies a level of use, switches whole groups, and keeps named sets
// of ticks as ".pac" profiles; OK stores the ticks in the archive.
#include <string>

#include "archives/archive_model.h"
#include "archives/field_activation.h"
#include "core/ui/window_base.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QResizeEvent;
class QTabWidget;
class QWidget;

namespace core {
class RadioGroup;
}

namespace archives {

class TFormArcAtt : public core::WindowDialog {
    Q_OBJECT
public:
    TFormArcAtt(RecArchivio& archive, QWidget* parent = nullptr);

    QLabel* Label1;             // the plural name of the kind
    QPlainTextEdit* Memo1;
    QGroupBox* GroupBox1;       // " Campi anagrafica da attivare "
    QListWidget* CheckListBox1;
    QLabel* Label4;             // the count of ticked fields
    QGroupBox* GroupBox2;       // " Tipologie "
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet3;         // "Personalizzate"
    core::RadioGroup* RadioGroup1;  // " Anagrafica ": levels
    QLabel* Label2;
    QCheckBox* CheckBox1;       // "Dati Fatturato"
    QCheckBox* CheckBox2;       // "Dati Analisi Vendite"
    QCheckBox* CheckBox3;       // "Destinazione merce"
    QPushButton* Button2;       // "Attiva tutti" / "Disattiva tutti"
    core::RadioGroup* RadioGroup4_cl;  // " Rendi attivi i campi in ... "
    QGroupBox* GroupBox3;       // " Elenco profili "
    QListWidget* ListBox1;
    QPushButton* Button3;       // "Salva con nome"
    QCheckBox* CheckBox_AttCp;  // "Attivazione campi diversi per Utente"
    QPushButton* BitBtn1;       // "OK"
    QPushButton* BitBtn2;       // "Annulla"
    QPushButton* BitBtn5;       // "Guida"

    FieldTicks Ticks() const;
    void SetTicks(const FieldTicks& ticks);
    // The tick boxes of the groups and the count.
    void RefreshTickBoxes();
    void ShowTicksForView();
    void ApplyLevel(int level);
    void SelectAll();
    void FillProfileList();
    void LoadProfile(int index);
    void SaveProfileAs();
    bool OkPressed() const { return m_okPressed; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyGroupBoxes();
    // The two type tabs share the tab widget's width, known only once the window is laid out.
    void FitTypeTabs();

    RecArchivio& m_archive;
    std::string m_extension = "pac";
    std::string m_profileFile;
    std::vector<std::string> m_profilePaths;
    bool m_selectAll = true;  // the next press ticks every field
    bool m_okPressed = false;
    bool m_filled = false;    // the view choice acts only once the window is filled
    bool m_refreshing = false;
    int m_typeTabWidth = -1;
};

// Opens the window on the archive (the main window passes view 0, which the window does not use).
void EditFieldActivation(RecArchivio* archive, int view);

}  // namespace archives
