#pragma once
// "Dati Riepilogo": before every document summary the user chooses the series, the range by
// internal number or by date, the year, the printed and e-invoice filters, the work phase, a text to
// search for and whether the detail lines are wanted; choices can be stored as named configurations.
#include <functional>
#include <string>

#include "core/ui/window_base.h"
#include "documents/summary_parameters.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace core {
class DateEdit;
class RadioGroup;
}

namespace documents {

class ClickLabel;

class TFormRiepDt : public core::WindowDialog {
    Q_OBJECT
public:
    TFormRiepDt(int mode, QWidget* parent = nullptr);

    core::RadioGroup* RadioGroup3;  // " Bollettario "
    QLabel* Label4;                 // "Documenti:"
    QRadioButton* RadioButton_tutti;
    QRadioButton* RadioButton1;  // "da N."
    QRadioButton* RadioButton2;  // "da data"
    QSpinBox* SpinEdit1;         // from number
    QLabel* Label_aN;            // "a N."
    QSpinBox* SpinEdit2;         // to number
    QLabel* Label_anno;
    QSpinBox* SpinEdit3_Anno;
    QPushButton* Button_ins1;
    ClickLabel *Label_1, *Label_10, *Label_30, *Label_100, *Label_300;
    core::DateEdit* DateTimePicker1;
    QLabel* Label_adata;  // "a data"
    core::DateEdit* DateTimePicker2;
    ClickLabel *Label_t1, *Label_t2, *Label_t3, *Label_t4;
    ClickLabel *Label7_gg, *Label7_mm, *Label7_aa;
    core::RadioGroup* RadioGroup1;      // printed filter
    core::RadioGroup* RadioGroup_FtPa;  // e-invoice filter
    QCheckBox* CheckBox2;               // "Elenca anche il dettaglio dei documenti"
    QGroupBox* GroupBox1;
    QCheckBox* CheckBox1;  // "che contengono:"
    QComboBox* ComboBox1;
    QCheckBox* CheckBox_Tutti;  // "su qualsiasi dato"
    QPushButton* Button_Ric;    // "Ricerca Cliente"
    QCheckBox* CheckBox_Fasi;
    QLineEdit* Edit_Fasia;
    QPushButton* Button_Fasia;
    QLabel* Label_Fasia;
    QLineEdit* Edit_Fasib;
    QPushButton* Button_Fasib;
    QLabel* Label_Fasib;
    core::RadioGroup* RadioGroup_Fasi;
    QPushButton* JvXPButton5;  // store a configuration
    QPushButton* JvXPButton6;  // load a configuration
    QCheckBox* CheckBox_Mod;   // "Consenti Modifica"
    QPushButton* Button_def;   // "Salva in default"
    QPushButton* BitBtn1;      // OK
    QPushButton* BitBtn2;      // Annulla
    QPushButton* BitBtn3;      // Help

    bool Confirmed() const { return m_ok; }
    // The parameters as chosen ("OK" pressed); shows "Intervallo errato" for an inverted range.
    void ReadChoice(SummaryParameters& out);
    // The named configurations.
    SummaryConfiguration CurrentConfiguration() const;
    void ApplyConfiguration(const SummaryConfiguration& configuration);
    void StoreConfiguration();
    void LoadConfiguration();

private:
    void RefreshRange(bool force);
    void UpdateVisibility();
    void SetDateRange(int fromDay, int fromMonth, int fromYear, int toDay, int toMonth, int toYear);
    void PickWorkType();
    void PickPhase();
    void ShowPhaseNames();
    void SearchTextChanged();

    int m_mode;
    int m_lastYear = -1, m_lastType = -1, m_lastSeries = -1;
    bool m_ok = false;
    bool m_events = false;
    std::string m_helpTopic;
};

// Shows the window; true when the user confirmed (the parameters then hold the choice; otherwise only
// the years are set, to `CurrentDocumentYear`).
bool AskSummaryParameters(SummaryParameters& parameters, int mode);

// The choices kept for the program run (the state of "su qualsiasi dato", the earlier search texts).
void ResetSummaryParametersState();

// Tests drive the modal window: the driver runs instead of the user's session.
void SetRiepDtTestDriver(std::function<void(TFormRiepDt&)> driver);

}  // namespace documents
