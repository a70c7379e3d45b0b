#pragma once
// The document print window "Stampa documento": one document or a range of one type, year and series,
// printed with one of the type's six models, previewed, written to PDF, sent by e-mail, or made into a
// FatturaPA file. Documents are marked printed, sent as PDF or e-mailed only once that succeeded.
#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "core/ui/window_base.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace core {
class RadioGroup;
}

namespace printing {

class TFormFattSt : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormFattSt(QWidget* parent = nullptr);

    // Sets the window up for the type (current series and parameters read) and the number given.
    void Prepare(int number);

    QTabWidget* PageControl1;
    // "Documento"
    QRadioButton* RadioButton3;  // un solo documento
    QRadioButton* RadioButton4;  // più documenti
    QSpinBox* SpinEdit4;         // the single number
    QLabel* Label17;             // recipient
    QLabel* Label4;              // document name
    QSpinBox* SpinEdit1;         // da numero
    QSpinBox* SpinEdit2;         // a numero
    QSpinBox* SpinEdit5;         // Anno
    core::RadioGroup* RadioGroup1;  // Bollettario
    QSpinBox* SpinEdit3;         // N° di copie
    QCheckBox* CheckBox14;       // Crea anche il PDF
    QCheckBox* CheckBox_Nid;     // i prezzi
    QCheckBox* CheckBox_Ntt;     // i totali
    // "Modulo"
    std::array<QRadioButton*, 6> ModuleButtons{};
    std::array<QLineEdit*, 6> ModuleEdits{};
    std::array<QLabel*, 6> ModuleLabels{};
    QPushButton* Button_Sfoglia;
    QPushButton* Button_Modifica;
    QPushButton* Button_Default;
    QCheckBox* CheckBox11;  // anteprima in Sfoglia
    QCheckBox* CheckBox7;   // dimensione max dei dati
    QCheckBox* CheckBox3;   // versione Pdf in anteprima
    // Buttons
    QPushButton* BitBtn_Stampa;
    QPushButton* BitBtn_Anteprima;
    QPushButton* BitBtn_Pdf;
    QPushButton* BitBtn_CartellaPdf;
    QPushButton* BitBtn_Cliente;
    QPushButton* BitBtn_Email;
    QPushButton* BitBtn_Apri;
    QPushButton* BitBtn_FatturaPA;
    QPushButton* BitBtn_Help;
    QPushButton* BitBtn_Chiudi;

    // The commands, as the buttons run them.
    void PrintDocumentRange();
    void PdfDocuments();
    void PreviewSingleDocument();
    void EmailDocuments();
    void ExportEInvoice();
    void EditRecipient();
    void BrowseModel();
    void EditSelectedModel();
    void MakeSelectedModelDefault();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    enum class PdfDestination { Ask, Folders, Email };
    enum class PdfPurpose { Pdf, Copy, Email };

    void RefreshDocument();
    void SingleOrRangeChanged();
    void SeriesChanged();
    void MoveNumbersToLastDocument();
    void TakeWindowValues();
    bool Range(int& first, int& last) const;
    int SelectedSlot() const;
    void SelectSlot(int slot);
    void RefreshModelPage();
    void RefreshSlotLabel(int slot);
    void ModelPageFirstShown();
    void PreviewDocument(const std::string& model);
    // Makes the PDFs of the range; the numbers and files made are returned for the e-mail.
    std::vector<std::pair<int, std::string>> CreateDocumentPdfs(PdfDestination destination, PdfPurpose purpose);
    void CreatePdfCopiesIfAsked();
    std::string HelpTopic() const;

    bool m_events = false;
    bool m_modelPageShown = false;
    std::vector<QWidget*> m_singleOnly, m_rangeOnly, m_printOnly;
};

// Tests drive the modal window: the function runs instead of the user's session and returns the result.
using FattStTestDriver = std::function<int(TFormFattSt& window)>;
void SetFattStTestDriver(FattStTestDriver driver);

// The system print dialog ("Stampa"); a test installs an answer (true: print).
using PrintDialogHook = std::function<bool()>;
void SetPrintDialogHook(PrintDialogHook hook);

}  // namespace printing
