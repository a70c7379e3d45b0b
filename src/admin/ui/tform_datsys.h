#pragma once
// The system settings window "Dati di Sistema": defaults, roundings, presentation, the working folders
// and the identity of this workstation, backups, the letterhead and personalisation, on seven tabs.
// The window fills its controls from the settings globals and, on "OK", puts the shown values back
// and writes the settings files; every value it does not show is written back as it was read.
#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "core/ui/window_base.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTextBrowser;
class QWidget;

namespace core {
class DateEdit;
class RadioGroup;
}

namespace admin {

class TFormDatSys : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormDatSys(QWidget* parent = nullptr);

    // Globals -> controls.
    void FillFromSettings();
    // Controls -> globals, and every file they belong to saved: the company data when the letterhead or the
    // workstation part changed, then the settings files. False at the first file that could not be saved
    // (told by the caller's CommandFailure).
    [[nodiscard]] bool StoreSystemSettings();
    // Shows the tabs as the entry routine asks: only "Multiutenza", or the seven.
    void ShowTabs(bool onlyWorkstationTab, bool withWorkstationTab);
    // Re-applies every rule that shows, hides, enables or disables controls.
    void UpdateVisibility();

    QTabWidget* PageControl1;
    QWidget* TabSheet_Predefiniti;
    QWidget* TabSheet_Arrotondamenti;
    QWidget* TabSheet_Vari;
    QWidget* TabSheet_Multiutenza;
    QWidget* TabSheet_Salvataggi;
    QWidget* TabSheet_Intestatario;
    QWidget* TabSheet_Personalizza;

    // "Predefiniti"
    QCheckBox* CheckBox_IvaComp;
    QCheckBox* CheckBox_Tronca;
    QCheckBox* CheckBox_SomSconti;
    QCheckBox* CheckBox_DataOggi;
    core::RadioGroup* RadioGroup_Menu;
    QCheckBox* CheckBox_Esente;
    QCheckBox* CheckBox_Anno2;
    QCheckBox* CheckBox_Notifica;
    QCheckBox* CheckBox_FileDlg;
    QCheckBox* CheckBox_Omaggi;
    core::RadioGroup* RadioGroup_Migliaia;

    // "Arrotondamenti": the seven format codes shown, their editors and the buttons beside them.
    static constexpr int kRoundingFields = 7;
    std::array<QLabel*, kRoundingFields> Label_Arr{};
    std::array<QLineEdit*, kRoundingFields> Edit_Arr{};
    std::array<QPushButton*, kRoundingFields> Button_Arr{};
    QCheckBox* CheckBox_ArrCent;

    // "Vari"
    QSpinBox* SpinEdit_Iva;
    QSpinBox* SpinEdit_Font;
    QCheckBox* CheckBox_Pdf;
    QCheckBox* CheckBox_Conv;
    QTableWidget* StringGrid_Col;
    QCheckBox* CheckBox_ColPers;
    QFrame* Panel_ColBottoni;
    QPushButton* Button_Su;
    QPushButton* Button_Giu;
    QPushButton* Button_ColDef;
    QTableWidget* StringGrid_Extra;

    // "Multiutenza"
    QLabel* Label_Server;
    QLineEdit* Edit_Server;
    QPushButton* Button_SelServer;
    QPushButton* Button_DefServer;
    QCheckBox* CheckBox_Multi;
    QSpinBox* SpinEdit_MaxPost;
    QSpinBox* SpinEdit_Utente;
    QLineEdit* Edit_Nome;
    QLabel* Label_Collegati;
    QCheckBox* CheckBox_Integrita;
    QSpinBox* SpinEdit_Integrita;
    QLabel* Label_Ogni;
    QLabel* Label_Giorni;
    QCheckBox* CheckBox_AltreCart;
    QGroupBox* GroupBox_AltreCart;
    QLineEdit* Edit_DocPdf;
    QLineEdit* Edit_Scambio;
    QLineEdit* Edit_FattPA;
    QPushButton* Button_SelDocPdf;
    QPushButton* Button_SelScambio;
    QPushButton* Button_SelFattPA;
    QPushButton* Button_ComeServerDocPdf;
    QPushButton* Button_ComeServerScambio;
    QPushButton* Button_ComeServerFattPA;
    QCheckBox* CheckBox_IntPerc;
    QCheckBox* CheckBox_ScambioCopie;
    QCheckBox* CheckBox_AttCampi;
    QLabel* Label_Origine;
    QLabel* Label_Programma;

    // "Salvataggi"
    QCheckBox* CheckBox_Salva;
    QGroupBox* GroupBox_Salvare;
    QCheckBox* CheckBox_Avvio;
    QCheckBox* CheckBox_Uscita;
    QCheckBox* CheckBox_Ora;
    QSpinBox* SpinEdit_Ore;
    QSpinBox* SpinEdit_Min;
    QCheckBox* CheckBox_Conferma;
    QCheckBox* CheckBox_Ottimizza;
    QGroupBox* GroupBox_Cartelle;
    std::array<QCheckBox*, 3> CheckBox_Cart{};
    std::array<QLineEdit*, 3> Edit_Cart{};
    std::array<QPushButton*, 3> Button_SelCart{};
    std::array<QPushButton*, 3> Button_DefCart{};
    std::array<QSpinBox*, 3> SpinEdit_Giorni{};
    std::array<QLabel*, 3> Label_Ultimo{};
    std::array<core::DateEdit*, 3> DateEdit_Ultimo{};
    QLabel* Label_OgniGiorni;
    QCheckBox* CheckBox_Mensile;

    // "Intestatario"
    std::array<QLineEdit*, 8> Edit_Riga{};

    // "Personalizza"
    QCheckBox* CheckBox_Riservati;
    core::RadioGroup* RadioGroup_Maiusc;
    QSpinBox* SpinEdit_Altezza;
    QPushButton* Panel_ColoreClienti;
    QPushButton* Panel_ColoreFornitori;
    QPushButton* Button_ColoreDefault;
    QSpinBox* SpinEdit_FontGriglia;
    QSpinBox* SpinEdit_Margine;
    QLabel* Label_ScalaPdf;
    QLineEdit* Edit_ScalaPdf;
    core::RadioGroup* RadioGroup_Finestre;
    std::array<QLineEdit*, 3> Edit_Firma{};
    QCheckBox* CheckBox_Alfanum;
    QCheckBox* CheckBox_Evidenzia;
    QCheckBox* CheckBox_StesseTab;

    // Bottom panel
    QTextBrowser* RichEdit1;
    QCheckBox* CheckBox_VisHelp;
    QPushButton* BitBtn_OK;
    QPushButton* BitBtn_Ripristina;
    QPushButton* BitBtn_Help;
    QPushButton* BitBtn_Annulla;
    QPushButton* Button_Ingrandisci;
    QCheckBox* CheckBox_Modifica;

    bool Confirmed() const { return m_confirmed; }
    // The last values in use when the window opened: what a failed save gives back.
    void KeepLastValues(std::vector<std::string> lines) { m_keptLastValues = std::move(lines); }
    // The colours the panels show ($00BBGGRR).
    int ClientColor() const { return m_clientColor; }
    int SupplierColor() const { return m_supplierColor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPredefiniti();
    void BuildArrotondamenti();
    void BuildVari();
    void BuildMultiutenza();
    void BuildSalvataggi();
    void BuildIntestatario();
    void BuildPersonalizza();
    void BuildBottom();
    void TagInfoPages();
    void ShowInfoPageOf(const QObject* control);

    void ShowRoundingCodes();
    void EditRounding(int field);
    void FillColumnGrid(const std::string& order);
    void MoveColumn(bool down);
    void UpdateColumnButtons();
    void ChooseServerFolder();
    void SetOtherFoldersAsServer();
    void SetFolderAsServer(QLineEdit* edit, int which);
    void ChooseFolderInto(QLineEdit* edit, const QLabel* label);
    void ChooseColour(QPushButton* panel, int& colour);
    void ShowColour(QPushButton* panel, int colour);
    void ListFoldersInPane();
    void RestoreDefaults();
    void ShowHelpPage();
    void ConfirmAndClose();
    // A server folder the user changed must hold the archives: refused (false) with the tab shown.
    bool CheckServerFolder();

    std::array<int, kRoundingFields> m_codes{};
    int m_clientColor = 0;
    int m_supplierColor = 0;
    bool m_confirmed = false;
    std::vector<std::string> m_keptLastValues;
};

// Tests drive the modal window: the function runs instead of the user's session and returns the
// dialog result.
using DatSysTestDriver = std::function<int(TFormDatSys& window)>;
void SetDatSysTestDriver(DatSysTestDriver driver);

}  // namespace admin
