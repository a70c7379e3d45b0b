#pragma once
// The letter templates window "Lettere/Documenti": the templates of four binders, and a letter from a
// template for the current element of an archive; and the questions window asked while a letter is
// merged.
#include <functional>
#include <string>

#include "admin/ui/admin_dialog.h"
#include "archives/archive_model.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace core {
class DateEdit;
class RadioGroup;
}

namespace admin {

class TFormWriteDoc : public AdminDialog {
    Q_OBJECT
public:
    TFormWriteDoc(archives::RecArchivio& archive, QWidget* parent = nullptr);

    core::RadioGroup* RadioGroup2;  // " Raccoglitore "
    QGroupBox* GroupBox1;
    QListWidget* ListBox1;
    QLineEdit* Edit_Cerca;
    QPushButton* Button1_canc;
    QPushButton* BitBtn1;       // "Modifica Modello" / "Nuovo Modello"
    QPushButton* BitBtn2;       // "Anteprima di Stampa"
    QPushButton* Button_Email;  // "Scegli testo x email"
    QPushButton* Button_Canc;   // "Cancella Modello"
    QCheckBox* CheckBox1;       // "Chiedi conferma"
    core::DateEdit* DateTimePicker1;
    QSpinBox* SpinEdit_Progr;
    QPushButton* BitBtn3;       // "Chiudi"
    QPushButton* JvXPButton1;   // "Guida"

    static constexpr const char* kNewTemplate = "<< Nuovo Modello >>";

    void FillList();
    void UpdateButtons();
    // The template file of the selected title; empty with "<< Nuovo Modello >>".
    std::string SelectedTemplatePath() const;
    // A letter for the archive's current element: a template edited (key mode) or a merged letter,
    // shown or prepared for the e-mail.
    void RunLetters(bool keyMode, bool forEmail);
    void DeleteTemplate();

private:
    archives::RecArchivio& m_archive;
};

// The questions window "Richieste aggiuntive per la compilazione dei documenti".
class TFormWriDomande : public AdminDialog {
    Q_OBJECT
public:
    explicit TFormWriDomande(QWidget* parent = nullptr);

    QTableWidget* StringGrid1;
    QPushButton* ButtonOk;
    QPushButton* ButtonSvuota;
    QPushButton* ButtonDati;

    void Fill();
    // "Dati": the answer of the current row picked from the question's table.
    void PickAnswer();
    void StoreAnswers() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

using WriteDocTestDriver = std::function<int(TFormWriteDoc&)>;
void SetWriteDocTestDriver(WriteDocTestDriver driver);
using WriDomandeTestDriver = std::function<int(TFormWriDomande&)>;
void SetWriDomandeTestDriver(WriDomandeTestDriver driver);

}  // namespace admin
