#pragma once
// The business settings window "Dati globali relativi all'attività che si vuole gestire": the
// letterhead printed on every document, the e-invoice data of the transmitter, of the seller and of
// its fiscal representative, whether sale prices include VAT, the two logo pictures and the list of
// companies. The window shows copies of the values; "OK" puts the shown ones back and writes the files.
#include <QDialog>
#include <QImage>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/companies.h"
#include "core/ui/window_base.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTextBrowser;
class QToolButton;
class QWidget;

namespace admin {

// The fiscal regimes of the seller: item i is code "RF" + (i + 1).
extern const std::array<const char*, 19> kFiscalRegimeItems;

class TFormSysAzi : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormSysAzi(QWidget* parent = nullptr);

    // Globals -> controls (the logos from their files, the companies from their list).
    void FillFromSettings();
    // Only the e-invoice page, as the e-invoice window asks.
    void ShowSenderPageOnly();
    // Opens on the companies page and, once shown, on the entry of a new company ("Crea una nuova Azienda"),
    // as "Nuova Azienda" of the company choice asks.
    void StartWithNewCompany();
    // Controls -> globals; saves the company data file and the changed logos (within the window's
    // core::SettingsSave). False after a failure, told.
    [[nodiscard]] bool StoreBusinessSettings();
    // Re-applies the rules that open and close the blocks of the e-invoice page.
    void UpdateSenderLayout();

    // The companies as the grid shows them, and the ask-at-start box.
    std::vector<core::CompanyEntry> CompanyRows() const;
    // Whether a row of CompanyRows was added in this window ("Crea una nuova Azienda"): its folder is made
    // only when the window is confirmed, so that "Annulla" leaves nothing behind.
    bool IsNewCompanyRow(size_t index) const { return static_cast<int>(index) + 1 >= m_firstNewRow; }
    bool AskCompanyEachStartChecked() const;
    bool Confirmed() const { return m_confirmed; }
    // The last values in use when the window opened: what a failed save gives back.
    void KeepLastValues(std::vector<std::string> lines) { m_keptLastValues = std::move(lines); }

    QTabWidget* PageControl1;
    QWidget* TabSheet1_DtUt;
    QWidget* TabSheet2_FtPA;
    QWidget* TabSheet4_Parm;
    QWidget* TabSheet5_Logo;
    QWidget* TabSheet7_Aziende;

    // "Dati Utente": letterhead lines 1 to 8.
    QLineEdit* Edit15;
    QLineEdit* Edit16;
    QLineEdit* Edit18;
    QLineEdit* Edit19;
    QLineEdit* Edit20;
    QLineEdit* Edit21;
    QLineEdit* Edit22;
    QLineEdit* Edit23;

    // "Fattura PA": transmitter
    QLineEdit* Ed_IT1;
    QLineEdit* Ed_Piva1;
    QComboBox* Cb_FormTr1;
    QCheckBox* CheckBox_AltriTra;
    QLineEdit* Ed_Tel1;
    QLineEdit* Ed_Email1;
    // seller
    QCheckBox* CheckBox_VisDatAna;
    QGroupBox* Panel_DatAna;
    // The seller's bank account, typed once: the payment rows of a bank transfer take it.
    QGroupBox* Panel_Banca;
    QLineEdit* Ed_Banca2;
    QLineEdit* Ed_Iban2;
    QLineEdit* Ed_IT2;
    QLineEdit* Ed_Piva2;
    QLineEdit* Ed_CodFisc2;
    QCheckBox* CheckBox_Fis2;
    QLabel* Label_RagSoc2;
    QLineEdit* Ed_RagSoc2;
    QPushButton* Button_RipRig1;
    QLabel* Label_Nome2;
    QLineEdit* Ed_Nome2;
    QLabel* Label_Cogn2;
    QLineEdit* Ed_Cogn2;
    QComboBox* Cb_RegFis2;
    QLineEdit* Ed_Ind2;
    QLineEdit* Ed_NumCiv2;
    QLineEdit* Ed_Cap2;
    QLineEdit* Ed_Cit2;
    QLineEdit* Ed_Prov2;
    QLineEdit* Ed_Naz2;
    QCheckBox* CheckBox_VisDatAgg;
    QGroupBox* Panel_DatAgg;
    QLineEdit* Ed_Albo2;
    QLineEdit* Ed_ProvAlbo2;
    QLineEdit* Ed_NumAlbo2;
    QLineEdit* Ed_DataAlbo2;
    QToolButton* SpeedButton2;
    QLineEdit* Ed_Tit2;
    QLineEdit* Ed_Eori2;
    QLineEdit* Ed_Tel2;
    QLineEdit* Ed_Fax2;
    QLineEdit* Ed_Email2;
    QLineEdit* Ed_RifAmm2;
    QCheckBox* CheckBox_NonRes_121;
    QGroupBox* Panel_NonRes;
    QLineEdit* Ed_IndNr2;
    QLineEdit* Ed_NumCivNr2;
    QLineEdit* Ed_CapNr2;
    QLineEdit* Ed_CitNr2;
    QLineEdit* Ed_ProvNr2;
    QLineEdit* Ed_NazNr2;
    QCheckBox* CheckBox_IscrRea_124;
    QGroupBox* Panel_Rea;
    QLineEdit* Ed_UffRea2;
    QLineEdit* Ed_NumRea2;
    QLineEdit* Ed_CapRea2;
    QComboBox* Cb_SocRea2;
    QComboBox* Cb_LiqRea2;
    // fiscal representative
    QCheckBox* CheckBox_RapprIt_13;
    QGroupBox* Panel_Rappr;
    QLineEdit* Ed_IT3;
    QLineEdit* Ed_Piva3;
    QLineEdit* Ed_CodFisc3;
    QCheckBox* CheckBox_Fis3;
    QLineEdit* Ed_RagSoc3;
    QLineEdit* Ed_Nome3;
    QLineEdit* Ed_Cogn3;
    QLineEdit* Ed_Tit3;
    QLineEdit* Ed_Eori3;

    // "Parametri Programma"
    QRadioButton* RadioButton_c1N;
    QRadioButton* RadioButton_c1;

    // " Logo Utente ": the letterhead logo (1) and the watermark logo (2).
    QLabel* Image1;
    QLabel* Image2;
    QPushButton* JvXPButton1;
    QPushButton* JvXPButton2;
    QPushButton* JvXPButton7;
    QPushButton* JvXPButton8;
    QPushButton* JvXPButton11;
    QPushButton* JvXPButton12;

    // "   Aziende   "
    QTableWidget* StringGrid1;
    QCheckBox* CheckBox2c;
    QLabel* Label_NonAttiva;
    QPushButton* Button_NuovaAzienda;
    QPushButton* Button_ModificaAzienda;
    QCheckBox* CheckBox2;

    // Bottom
    QPushButton* BitBtn_Indietro;
    QPushButton* BitBtn_Avanti;
    QPushButton* BitBtn_OK;
    QPushButton* BitBtn_Annulla;
    QPushButton* BitBtn_Help;
    QCheckBox* CheckBox27;
    QPushButton* Button_Ingrandisci;
    QTextBrowser* RichEdit1;

    // The picture a logo button shows (0 letterhead, 1 watermark).
    const QImage& Logo(int which) const { return m_logos[size_t(which)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The logo files' names, without extension: the letterhead's and the page footer's.
    static constexpr const char* kLogoNames[2] = {"Logo1", "Logo1-f"};
    bool m_newCompanyAtShow = false;
    void BuildLetterheadPage();
    void BuildSenderPage();
    void BuildParametersPage();
    void BuildLogoPage();
    void BuildCompaniesPage();
    void BuildBottom();

    void CheckFiscalId(QLineEdit* code, QLineEdit* country);
    void MovePage(int step);
    void UpdateNavigation();
    void PageShown();
    void UpdatePriceCaptions();
    void ImportLogo(int which);
    void PasteLogo(int which);
    void ClearLogo(int which);
    void ShowLogo(int which);
    [[nodiscard]] bool SaveChangedLogos();
    void FillCompanyGrid();
    void RefreshActiveBox();
    void CompanyGridEnter();
    void NewCompany();
    void EditCompany();
    void ConfirmAndClose();

    std::array<QImage, 2> m_logos;
    std::array<std::string, 2> m_changedLogos;  // "Logo1" / "Logo1-f" when changed
    bool m_confirmed = false;
    std::vector<std::string> m_keptLastValues;
    int m_firstNewRow = 1 << 30;  // the first grid row added in this window
};

// Tests drive the modal window: the function runs instead of the user's session and returns the
// dialog result.
using SysAziTestDriver = std::function<int(TFormSysAzi& window)>;
void SetSysAziTestDriver(SysAziTestDriver driver);

// Writes a logo picture as a bitmap named `name` + ".bmp" in the server folder; the picture it
// replaces is kept as `name` + "sav.bmp". Both files or neither, within the command's core::SettingsSave
// when one is open; a failure is told ("Logo non salvato", the file and the cause).
[[nodiscard]] bool SaveLogoPicture(const QImage& picture, const std::string& name);

}  // namespace admin
