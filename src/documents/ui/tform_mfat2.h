#pragma once
// The second header window "Altri dati testata documento" (questions 4..33, page 2 of the editing
// session) and the small window "Dati" of a document's printed marks.
#include <cstdint>

#include "core/ui/window_base.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace documents {

class TFormMfat2 : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormMfat2(QWidget* parent = nullptr);

    QTableWidget* StringGrid1;
    QPushButton* BitBtn3;  // "&Testata"
    QPushButton* BitBtn2;  // "&Dettaglio"
    QPushButton* BitBtn4;  // "Salva"
    QPushButton* BitBtn1;  // "Annulla" / "Chiudi"
    QPushButton* BitBtn5;  // "Guida"
    QToolButton* SpeedButton1;
    QPushButton* Button1;  // "modifica domande" / "blocca domande"
    QPushButton* Button2;  // "domande di default"

    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetAction(int delta);
};

TFormMfat2& Header2Window();
// The long-lived window deleted (the questions locked again); the next use makes a new one.
void FreeHeader2Window();

bool HasHeader2Questions();
void FillHeader2Grid();
void ReadHeader2Grid();
void ShowHeader2Page(int& page);
void ExpandAnswerMacros();
void UpdateHeader2Caption();
void SetDefaultHeader2Questions();
// The answer of the grid's current question picked from its table (when editable).
void PickHeader2Answer();

class TFormScaric : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormScaric(uint8_t marks, QWidget* parent = nullptr);
    QLabel* Label1;
    QLabel* Label2;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4;
    QPushButton* Button_Tutti;
    QPushButton* BitBtn1;  // OK
    QPushButton* BitBtn2;  // "Annulla"
    uint8_t Marks() const;
};

// True when the user confirmed with OK (marks updated).
bool EditStatusFlags(uint8_t& marks);

}  // namespace documents
