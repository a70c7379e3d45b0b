#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "archives/municipalities.h"
#include "core/ui/window_base.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace archives {

// The municipalities list "Elenco Comuni d'Italia": pick a row, search a phrase, correct a row.
// Rows are numbered as the list shows them: row 1 is the first town (the table's header holds the
// column titles).
class TFormAggCap : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormAggCap(QWidget* parent = nullptr);

    // Fills the list from the file: every record not marked "A", in file order.
    bool LoadList(const std::string& path);
    // Places the cursor after the record probed last by the search, then down past equal names.
    void PositionAfterProbe(int lastProbe);
    // Places the cursor on the row of a record (or the first listed one after it).
    void PositionOnRecord(int record);
    // The list opened for a name it does not hold (`name`, as typed): it says so, shows the nearest names
    // with none chosen, and Enter or "Annulla" keep the name as typed (a town abroad); a row becomes the
    // choice only when the user clicks it, moves to it or finds it, and "OK" stays unavailable until then.
    void ShowNameNotListed(const std::string& name);
    int ListedRowCount() const { return int(m_records.size()); }
    int CurrentListRow() const;
    void SetCurrentListRow(int row);
    // The record behind a list row (1-based), or nullptr.
    const MunicipalityRecord* RecordOfRow(int row) const;
    // The row picked with OK, double-click or Enter; 0 when none.
    int PickedRow() const { return m_pickedRow; }
    // The search hit (list row, column), or (0, -1) when none.
    int HitRow() const { return m_hitRow; }
    int HitColumn() const { return m_hitColumn; }

    QTableWidget* StringGrid1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* Button_trov;
    QPushButton* Button_succ;
    QCheckBox* CheckBox1;
    QLabel* Label_NonTrovato;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PickCurrentRow();
    void FindPhrase(bool ask);
    void MarkHit(int row, int column);
    void PaintRow(int row);
    void SetEditingAllowed(bool allowed);
    void SaveRowClick();
    void ApplyColumnWidths();
    void MeasureColumns();
    void NoteUserChoice();
    std::string CellText(int row, int column) const;

    std::string m_path;
    std::vector<MunicipalityRecord> m_records;
    std::vector<int> m_recordNumbers;  // file record number of each listed row
    std::array<int, 5> m_contentWidths{};  // the widest text of each column, its title included
    int m_pickedRow = 0;
    int m_hitRow = 0;
    int m_hitColumn = -1;
    std::string m_phrase;
    bool m_nameNotListed = false;  // opened for a name the list lacks
    bool m_userChose = false;      // a row was clicked, moved to or found since it opened
};

// Looks a town name up (postal codes or cadastral codes); when it is not found, or always with
// alwaysShow, the list window lets the user pick a row. True when found or picked: the results
// are then in MunicipalityName, MunicipalityCode, MunicipalityProvince, MunicipalityRegion. A blank
// name or a missing file gives false and opens no window.
bool LookUpMunicipality(const std::string& name, bool postalCodes, bool alwaysShow);

// The town of an address (element editor, document header) and what its CAP, province and region
// become. A town found keeps the CAP and province typed when they are the town's (SettleMunicipality);
// a town with several CAPs gets a CAP only when the user picks one in the list, which opens on the town's
// rows when the town was just typed (`townChanged`) and no CAP is typed, or the CAP typed was the town's
// that this one replaced (`townReplaced`); a CAP typed with the town is never replaced by one of several.
// A town not found opens the list as LookUpMunicipality does. False when nothing was found or picked.
bool LookUpTownOfAddress(const std::string& name, const std::string& typedCode, const std::string& typedProvince,
                         bool townChanged, bool townReplaced);

// Tests drive the window: called with the window before it would be shown modally; its result
// replaces the user's.
using AggCapTestDriver = std::function<int(TFormAggCap& window)>;
void SetAggCapTestDriver(AggCapTestDriver driver);

}  // namespace archives
