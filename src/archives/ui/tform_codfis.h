#pragma once
#include <functional>
#include <string>

#include "core/ui/window_base.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QSpinBox;

namespace archives {

// "Calcolo Codice Fiscale": computes a person's fiscal code from surname, name, sex, date and place
// of birth (the cadastral code comes from the municipalities table).
class TFormCodFis : public core::WindowDialog {
    Q_OBJECT
public:
    TFormCodFis(const std::string& fullName, const std::string& birthPlace, bool allowReturn,
                QWidget* parent = nullptr);
    // The code shown ("-" before the first computation).
    std::string ShownCode() const;

    QLineEdit* Edit1;       // Cognome
    QLineEdit* Edit2;       // Nome
    QLineEdit* Edit3;       // Luogo di nascita
    QSpinBox* SpinEdit1;    // giorno
    QSpinBox* SpinEdit2;    // mese
    QSpinBox* SpinEdit3;    // anno
    QGroupBox* RadioGroup1; // Sesso
    QRadioButton* RadioMale;
    QRadioButton* RadioFemale;
    QLabel* StaticText1;    // the computed code
    QPushButton* BitBtn1;   // Calcola
    QPushButton* Button1;   // Sfoglia ...
    QPushButton* BitBtn3;   // Riporta
    QPushButton* BitBtn2;   // Chiudi

private:
    void CalcolaClick();
    void SfogliaClick();
    bool m_allowReturn;
};

// Opens the calculator; after "Riporta" result is the computed code, otherwise defaultCode.
void OpenFiscalCodeCalculator(const std::string& fullName, const std::string& birthPlace,
                              const std::string& defaultCode, bool allowReturn, std::string& result);

using CodFisTestDriver = std::function<int(TFormCodFis& window)>;
void SetCodFisTestDriver(CodFisTestDriver driver);

}  // namespace archives
