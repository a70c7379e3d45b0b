#pragma once
// The detail-line summary: the filter window "Riepilogo Documenti" (article code, description,
// recipient, amount, grouping of equal articles) and the list window "Riepilogo Dettaglio Documenti"
// with one row per line of the listed documents, sorted, searched, thinned, printed and copied to an
// item list.
#include <functional>
#include <string>
#include <vector>

#include "core/ui/window_base.h"
#include "documents/detail_summary.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace core {
class RadioGroup;
}

namespace documents {

class TFormRpDettRic : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormRpDettRic(QWidget* parent = nullptr);

    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;  // code: on, "inizia", "contiene"
    QLineEdit* Edit1;
    QPushButton* SpeedButton1;
    QCheckBox *CheckBox4, *CheckBox5, *CheckBox6;  // description
    QLineEdit* Edit2;
    QPushButton* JvXPButton1;
    QCheckBox *CheckBox7, *CheckBox8, *CheckBox9;  // recipient
    QLineEdit* Edit3;
    QPushButton* JvXPButton2;
    core::RadioGroup* RadioGroup1;  // amount filter
    QCheckBox* CheckBox10;          // grouping
    QCheckBox* CheckBox11;          // partial code
    QLabel* Label11;
    QSpinBox* SpinEdit11;
    QCheckBox* CheckBox12;  // extra fields
    QPushButton* BitBtn1;   // OK
    QPushButton* BitBtn2;   // Annulla

    bool Confirmed() const { return m_ok; }
    void UpdateVisibility();
    // The boxes, texts and partial length into the kept filter and the amount setting.
    void StoreChoice();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Pick(QLineEdit* edit, int archiveKind);
    bool m_ok = false;
};

class TFormRiepDett : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormRiepDett(QWidget* parent = nullptr);

    QTableWidget* JvSg;
    QLabel* Label3;  // "Stampare:"
    QListWidget* CheckListBox1;
    QLabel *Label1, *Label2, *Label7;  // quantity, amount (or the grouping notice), weight
    QPushButton *Button_Ordina, *BitBtn4, *Button_trov, *Button_succ, *BitBtn1, *JvXPButton2, *BitBtn2, *BitBtn3;

    void ShowRows(const std::vector<DetailRow>& rows, bool extraFields);
    // The grid's data rows as they stand (sorted, thinned).
    std::vector<DetailRow> GridRows() const;
    int LastFilledRow() const;
    void ShowTotals();
    void SortRows();
    void HideCurrentRow();
    void Find(bool ask);
    void Print();
    void CopyToItemList();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SizeColumns();
    bool m_grouping = false;
    bool m_extraFields = false;
};

// The filter window; true when confirmed with "OK" (the kept filter then holds the choice).
bool AskDetailFilter();
// The filter window and, when confirmed, the detail window on the documents of the request; the
// request's document list is freed when the window has closed.
void ShowDetailSummary(DetailSummaryRequest& request);

// Tests drive the modal windows: the drivers run instead of the user's session.
void SetRpDettRicTestDriver(std::function<void(TFormRpDettRic&)> driver);
void SetRiepDettTestDriver(std::function<void(TFormRiepDett&)> driver);

}  // namespace documents
