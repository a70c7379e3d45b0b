#pragma once
// The two read-only diagnosis windows: the document record viewer "Visualizzazione Record Documenti"
// (raw key, header or line records of one archive file) and the log viewer (any line-oriented text
// file as a numbered list), both with a search over the complete list they keep.
#include <functional>
#include <string>
#include <vector>

#include "admin/record_viewer.h"
#include "admin/ui/admin_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace core {
class RadioGroup;
}

namespace admin {

class TFormLogDoc : public AdminDialog {
    Q_OBJECT
public:
    explicit TFormLogDoc(QWidget* parent = nullptr);

    QSpinBox* SpinEditAnno;
    core::RadioGroup* RadioGroupSerie;
    core::RadioGroup* RadioGroupDocumento;
    core::RadioGroup* RadioGroupRecord;
    QCheckBox* CheckBoxMax;
    QSpinBox* SpinEditMax;
    QCheckBox* CheckBoxCopia;
    QPushButton* BitBtnVisualizza;
    QLabel* LabelInfo;
    QTableWidget* StringGrid1;
    QLineEdit* EditNumero;
    QLineEdit* EditTesto1;
    QLineEdit* EditTesto2;
    QPushButton* BitBtnCerca;
    QPushButton* BitBtnTutti;
    QPushButton* BitBtnStampa;
    QPushButton* BitBtnChiudi;

    // "Visualizza": the chosen file read into the list.
    void ShowRecords();
    // The search over the complete list; everything when the three texts are empty.
    void Search();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowRows(const std::vector<ViewerRow>& rows);
    void SizeColumns();

    std::vector<ViewerRow> m_store;
    RecordKind m_kind = RecordKind::Line;
};

class TFormVisLog : public AdminDialog {
    Q_OBJECT
public:
    TFormVisLog(const std::string& caption, const std::string& fileName, bool showRecordButton,
                QWidget* parent = nullptr);

    QTableWidget* StringGrid1;
    QLineEdit* EditCerca[3];
    core::RadioGroup* RadioGroupModo;  // "e" (every text), "o" (any text)
    QPushButton* BitBtnCerca;
    QPushButton* BitBtnTutti;
    QLabel* LabelTrovati;
    QPushButton* BitBtnRecord;
    QPushButton* BitBtnStampa;
    QPushButton* BitBtnChiudi;

    void Search();
    void ShowAll();
    int VisibleRows() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowRows(const std::vector<ViewerRow>& rows);

    std::vector<ViewerRow> m_store;
};

using LogDocTestDriver = std::function<int(TFormLogDoc&)>;
void SetLogDocTestDriver(LogDocTestDriver driver);
using VisLogTestDriver = std::function<int(TFormVisLog&)>;
void SetVisLogTestDriver(VisLogTestDriver driver);

// The column choices of the viewers' prints go back to none.
void ResetViewerPrintColumns();

}  // namespace admin
