#pragma once
// The number window "Numero Documento": year, series and internal progressive number of the
// document a session creates or opens.
#include <optional>
#include <string>

#include "core/ui/window_base.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace documents {

class RadioGroupBox;

// The year, series (-1: none marked) and internal progressive number the user chose.
struct DocumentNumberChoice {
    int year = 0;
    int series = -1;
    int number = 0;
};

class TFormNumFat : public core::WindowDialog {
    Q_OBJECT
public:
    TFormNumFat(bool existing, bool keepCurrent, bool offerRepeat, const std::string& helpTopic,
                int requiredRecipient, QWidget* parent = nullptr);

    QSpinBox* SpinEdit1;  // internal number
    QSpinBox* SpinEdit2;  // year
    RadioGroupBox* RadioGroup1;
    QPushButton* Button1_def;
    QCheckBox* CheckBox_Mod;
    QCheckBox* CheckBox2;
    QLabel* Label3;
    QLabel* Label4;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;

    int ProposedNumber() const { return m_proposed; }
    int ShownSeries() const;
    // The closing steps (confirm or cancel); called once by `ChooseDocumentNumber`. The choice, after the
    // number checks, when the user confirmed.
    std::optional<DocumentNumberChoice> FinishClose();

private:
    void Refresh();
    void YearOrSeriesChanged();
    // The choice shown, after the questions the number checks call for (a refused number goes back to
    // the proposed one).
    DocumentNumberChoice Checked(bool confirm);
    // While the user browses, the current document follows the number shown: the engine's look-ups of
    // the document and of the next free number read it from there.
    void Apply(bool confirm);
    void UpdateNumberCounter();
    // The number a new document takes at the year and series shown, asked of the archive now: the first free
    // one whose e-invoice was never created.
    int NextFreeNumber();

    bool m_existing;
    bool m_offerRepeat;
    int m_requiredRecipient;
    std::string m_helpTopic;
    bool m_events = false;
    bool m_refreshEnabled = true;
    bool m_applying = false;
    bool m_ok = false;
    bool m_found = false;      // the last refresh found a document at the number
    bool m_insertChosen = false;
    int m_proposed = 1;
};

// Makes the choice the current document's year, number and series.
void WriteDocumentNumberChoice(const DocumentNumberChoice& choice);

// True when the user confirmed: `CurrentDocumentYear`, `CurrentDocumentNumber` and the current series
// hold the choice, and the parameters of the type and series are loaded.
bool ChooseDocumentNumber(bool existing, bool keepCurrent, bool offerRepeat, const std::string& helpTopic,
                          int requiredRecipient);

}  // namespace documents
