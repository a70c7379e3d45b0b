#pragma once
// "Stampa Anagrafica": the elements chosen in the search window, one column per field, printed as a
// ruled table or as text, or written to a text file (delimited or fixed width). The grid can be edited,
// sorted and its columns ticked before printing; the archive itself is not changed.
#include <QDialog>
#include <string>

#include "archives/archive_model.h"
#include "printing/grid_data.h"
#include "core/ui/window_base.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace core {
class RadioGroup;
}

namespace printing {

class TFormStAnag : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormStAnag(archives::RecArchivio& archive, QWidget* parent = nullptr);

    void Fill();
    // "Stampa Anagrafica"'s print width text; "Stampa" is enabled only with a width.
    void RefreshPrintWidth();
    void RefreshExportOptions();
    void Print();
    void PrintTabular();
    void PrintAsText();
    // "Stampa su file": false when nothing was written.
    bool ExportToFile();
    void Sort();
    std::string Mask() const;
    void SetMask(const std::string& mask);
    int DataRows() const;

    QTabWidget* PageControl1;
    QTableWidget* StringGrid1;
    QLabel* Label_Campi;  // "Campi da Stampare" (a click toggles every item)
    QListWidget* CheckListBox1;
    QPushButton* BitBtn1;  // "Stampa"
    QPushButton* BitBtn2;  // "Fine"
    QPushButton* BitBtn3;  // "Guida"
    QPushButton* SpeedButton1;  // "Ordina"
    QLabel* Label4;  // print width
    QLabel* Label2;  // "N. elementi ..."
    QPushButton* Button_Deseleziona;
    QCheckBox* CheckBox_Tab;  // "Stampa Tabellare"
    QSpinBox* SpinEdit1;      // "interlinea"
    QSpinBox* SpinEdit2;      // "dimesione car."
    QCheckBox* CheckBox1;     // "descriz. campi intera"
    // "Stampa su File"
    QLineEdit* Edit1;  // "Nome file"
    QPushButton* Button_Sfoglia;
    core::RadioGroup* RadioGroup1;  // format
    core::RadioGroup* RadioGroup2;  // " Qualificatore di testo "
    core::RadioGroup* RadioGroup3;  // " Delimitatore di campo "
    QLineEdit* Edit2;  // other delimiter
    QCheckBox* CheckBox2;  // "Nomi campo nella prima riga"
    QCheckBox* CheckBox3;  // "Minimizzare la dim. dei campi"
    QCheckBox* CheckBox4;  // "Tutti gli  elementi su un unica riga"
    QPushButton* BitBtn_File;  // "Stampa su file"

    // The mask of the last print or export (the initial one when none).
    std::string lastMask;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    std::vector<bool> Ticks() const;
    void TakeExportOptions();
    archives::RecArchivio& m_archive;
    std::string m_helpTopic;
    ColumnSet m_textColumns;
};

// The right on the archive's module, the elements chosen in the search window, then the window.
void PrintArchive(archives::RecArchivio* archive, int mode);
void ShowArchivePrintWindow(archives::RecArchivio& archive);

}  // namespace printing
