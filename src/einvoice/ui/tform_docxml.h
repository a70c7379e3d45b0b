#pragma once
// The e-invoice window "Documento Elettronico in formato Xml": the FatturaPA data of the current
// sales invoice that the document does not hold (page "Dati"), the build of the XML file, the error
// list of the last build ("Errori"), the file as a tree ("Xml") and as text ("Testo").
//
// The window works on a copy of the data (`EInvoiceForm`) and of the document's lines; it writes the
// data back into the document only when it is left from the editor, and never touches the lines.
//
// Parts: tform_docxml_logic.cpp, tform_docxml_page.cpp, tform_docxml_grids.cpp; the print window opens it in
// build-only mode (OpenEInvoiceForm(1), einvoice_entries.h). The "Testo" and "Xml" pages are filled when shown; the
// file's text edited by hand goes through the text viewer in its UTF-8 form (core::TextFileFormat), and an edit that
// EditedXmlRefusal finds larger than the exchange system takes, invalid UTF-8, declaring another encoding or not
// well-formed is refused, the viewer staying open on it; one the build's check refuses (edited_einvoice.h) is told on
// the "Errori" page in the build's words and kept in "Scartati", the file left as it was. The caption names the editor's document, or from the print window the document read from the archive
// (documents::DocumentCaptionText), which also keys the kept error list. A credit note (TD04) built without a linked
// invoice is built and the user told (MissingLinkedInvoiceWarning). The window and the launcher call the life cycle
// directly (PrepareConservationYearFolder, GetEmissionFilePath, RecordTransmission, ChooseAndRecordSignedFile); the
// preview and HTML copy are ShowEInvoicePreview.
#include <functional>
#include <string>
#include <vector>

#include "core/ui/window_base.h"
#include "einvoice/docxml_session.h"
#include "einvoice/form_state.h"
#include "einvoice/xml_tree.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QTreeWidget;

namespace documents {
struct ARTC;
}
namespace core {
class RadioGroup;
}

namespace einvoice {

// The data page's designed width, and the space beside it when its box centres it.
inline constexpr int kPageWidth = 900;
inline constexpr int kPageSideSpace = 24;

// One row grid of the data page with its companions (the grids' family).
struct RowGrid {
    QTableWidget* grid = nullptr;
    StateGrid EInvoiceFormData::*data = nullptr;
    QCheckBox* box = nullptr;                   // the block's box (none for the reasons)
    std::vector<std::string> titles;
    std::vector<int> required;                  // columns drawn as required
    const GridCellClasses* classes = nullptr;
    int helpBase = 0;                           // help page of a cell: base + column (0: none)
    int rowTable = 0;                           // whole-row table "Tab_Int_" + n (0: none)
    int rowTableFirst = 0, rowTableLast = 0;
    int valueTable = 0;                         // column tables "Tab_" + n + "_" + column (0: none)
    int addWidth = 0;                           // "+": width of the last column (-1: grid width - 24)
    bool fitAfterPick = false;
};

class TFormDocXml : public core::WindowDialog {
public:
    explicit TFormDocXml(QWidget* parent = nullptr);
    ~TFormDocXml() override;

    // Pages.
    QTabWidget* PageControl1;
    QWidget *TabSheet1_Test, *TabSheet2_Err, *TabSheet3_Xml, *TabSheet5_Txt;
    QScrollArea* ScrollBox1;
    QFrame* Panel5_Test;
    QTextEdit* RichEdit_Test;
    QPlainTextEdit* Memo_Err;
    QPushButton *Button3, *Button4, *Button_Mitt;
    QCheckBox* CheckBox_VsPgStr;
    QTreeWidget* JvTreeView1;
    QLineEdit* Edit_nfXml1;
    QLabel *Label_Xml, *Label19;
    QPushButton *Button_copy, *Button1x;
    QCheckBox *CheckBox5, *CheckBox1;
    QPlainTextEdit* Memo1;
    QPushButton *Button5, *Button6;
    QSpinBox* SpinEdit1;
    QLabel* Label2;

    // Bottom bar.
    QPushButton *BitBtn1, *Button_Dett, *Button_StXml, *Button_Salva, *Button_ApriCart, *Button_contr1,
        *Button_Firma, *JvXPButton4, *BitBtn2, *JvXPButton1;

    // Recipient block.
    QGroupBox* GroupBox4_Cess;
    QLabel *Label_Cliente, *Label_CodUf1, *Label_Inv;
    QLineEdit *Ed_CodUf1, *Ed_ProgrFile1, *Ed_NumInvio1, *Ed_TitOnor6, *Ed_NumEori6, *Ed_IT6, *Ed_PecCl1;
    QPushButton *Button_IndPA, *SpeedButton_PrFile, *SpeedButton_Ninv;
    QSpinBox* SpinEdit_Inv;
    QCheckBox *CheckBox_Altre6x, *CheckBox_Fis6;
    QRadioButton *RadioButton_UPA6, *RadioButton_Prv6;

    // Document block.
    QGroupBox* GroupBox5_Doc;
    QComboBox *Cb_TipDoc4, *Cbt_Divisa4;
    QLabel* Label11;
    QCheckBox *CheckBox_Art73, *CheckBox_BolVirt, *CheckBox_AltriDoc;
    QLineEdit *Ed_21161, *Ed_21162, *Ed_Causale, *Ed_Rif_126;
    QTableWidget* StringGrid_Causale;
    QPushButton *Button_Causale, *Button_CausaleA;

    // Withholding and pension fund.
    QFrame* Panel_RitAcc;
    QComboBox *Cb_TipRit4, *Cb_CasPag4, *Cb_TpCas4, *Cb_EsCas4;
    QLabel *Label7, *Label8, *Label9, *Label10;
    QLineEdit* Ed_RifAmm4;

    // Reverse charge and haulage invoice.
    QFrame* Panel_2110;
    QCheckBox *CheckBox_2110, *CheckBox_2111;
    QLineEdit *Ed_2110, *Ed_21111, *Ed_21112;
    QPushButton* SpeedButton_21112;

    // Linked documents, work progress, delivery notes.
    QFrame *Panel_212, *Panel_213, *Panel_214, *Panel_215, *Panel_216, *Panel_217, *Panel_218;
    QCheckBox *CheckBox_212, *CheckBox_213, *CheckBox_214, *CheckBox_215, *CheckBox_216, *CheckBox_217,
        *CheckBox_218;
    QTableWidget *StringGrid_212, *StringGrid_213, *StringGrid_214, *StringGrid_215, *StringGrid_216,
        *StringGrid_217, *StringGrid_218;
    QLabel* Label_217;

    // Transport, return, carrier.
    QFrame *Panel_219t, *Panel_219, *Panel_21912, *Panel_2191;
    QCheckBox *CheckBox_219, *CheckBox_21912, *CheckBox_2191, *CheckBox_FisV;
    QGroupBox *GroupBox_219, *GroupBox_21912, *GroupBox_2191;
    QLineEdit *Ed_2192, *Ed_2193, *Ed_2194, *Ed_2195, *Ed_2196, *Ed_2197, *Ed_2198, *Ed_2199d, *Ed_2199o, *Ed_2199m,
        *Ed_21910, *Ed_21913d, *Ed_21913o, *Ed_21913m, *Ed_21911, *Ed_219121, *Ed_219122, *Ed_219123, *Ed_219124,
        *Ed_219125, *Ed_219126, *Ed_RagSocV, *Ed_NomeV, *Ed_CognV, *Ed_TitV, *Ed_ITV, *Ed_PivaV, *Ed_CodFiscV,
        *Ed_EoriV, *Ed_21914;
    QPushButton *SpeedButton_2199, *SpeedButton_21910, *SpeedButton_21913;

    // Payments.
    QFrame* Panel_24;
    QCheckBox *CheckBox_24, *CheckBox_Riporta;
    QLabel* Label_24;  // why a document states no payment, when it cannot
    QGroupBox* GroupBox_24;
    QComboBox *Cb_TipoPag6, *Cb_CondPag6;
    QTableWidget* StringGrid_242;
    QPushButton* Button_242c;

    // Line options.
    QFrame* Panel_Dett;
    QCheckBox *CheckBox_Dett, *CheckBox_CodArt5;
    QComboBox *Cb_EsigIva5, *Cbt_TipCod5;
    QLabel *Label_TipCod5, *Label35;
    QLineEdit* Ed_Rif_22115;

    // Attachments.
    QFrame* Panel_25;
    QCheckBox* CheckBox_25;
    QTableWidget* StringGrid_25;
    QPushButton* Button_25_Sel;

    // Third intermediary and issuer.
    QFrame* Panel_15_16;
    QCheckBox *CheckBox_151, *CheckBox_15Fis;
    QGroupBox* GroupBox_15;
    QLineEdit *Ed_15111_IdP, *Ed_15112_Iva, *Ed_1512_CodFisc, *Ed_15131_Den, *Ed_15132_Nome, *Ed_15133_Cogn,
        *Ed_15134_Tit, *Ed_15135_Eori;
    core::RadioGroup* RadioGroup_16;

    // Parameters.
    QFrame* Panel_Parm;
    QCheckBox *CheckBox_Parm, *CheckBox1_Parm, *CheckBox2_Parm, *CheckBox3_Parm, *CheckBox4_Parm, *CheckBox5_Parm;
    QPushButton* BitBtn_Parm;

    // ---- Routines of the window
    // The opening: flags, set-up, page and showing (a test driver receives the window instead of its
    // modal loop), then the closing steps. True when a file without errors was built.
    bool Run(int mode);
    void PrepareEInvoiceForm();
    void ArrangeEInvoicePage();
    void CenterEInvoicePage();
    void SetEInvoiceFormCaption();
    void LoadEInvoiceErrorListIntoPage();
    void ShowEInvoiceFileName();
    void ReloadEInvoiceTree();
    void LoadXmlTreeView(const std::string& path);
    void ExpandOrCollapseTree();
    void ShowXmlLineText();
    // The text of the file for the "Testo" page; the page is filled when it is shown (a file of
    // thousands of lines costs nothing until the user looks at it).
    void SetXmlText(std::vector<std::string> lines);
    // Fills the "Xml" and "Testo" pages when they are the page shown and their content changed.
    void FillShownPage();
    void ShowRecipientLabel();
    void ShowEInvoiceHelpPage(int page);
    void CloseEInvoiceFormWithAction(int action);
    // "Crea doc. Xml".
    void CreateXmlDocument();
    // "Dati Fatture Collegate" opened and its first row's "N. documento" ready for typing.
    void ShowLinkedInvoiceRow();
    // The data of the window into `EInvoiceForm`, and back.
    void ReadData();
    void WriteData();

    // The row grids (one entry per grid, in the order of the page).
    std::vector<RowGrid>& Grids() { return m_grids; }
    RowGrid* GridFamilyOf(const QTableWidget* grid);
    // Companions of the row grids.
    void AddGridRow(RowGrid& g);
    void AskClearGridRows(RowGrid& g);
    void ClearGridRow(RowGrid& g);
    void PickFromColumnTable(RowGrid& g);
    void PickGridRowFromTable(RowGrid& g);
    void CommitGridCell(RowGrid& g, bool enter);
    void DrawRequiredColumns(RowGrid& g);
    void SetGridTitles(RowGrid& g);
    void FitGridColumns(RowGrid& g);
    void PickAttachmentFile();
    // The page's lines copy, the one the build writes.
    documents::ARTC* Lines() const { return m_lines; }
    int Mode() const { return m_mode; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void BuildPages();
    void BuildDataPage();
    QWidget* BuildRecipientBlock();
    QWidget* BuildDocumentBlock();
    QWidget* BuildWithholdingBlock();
    QWidget* Build2110Block();
    QFrame* BuildGridBlock(const char* panel, QFrame*& frame, QCheckBox*& box, const char* boxName,
                           const std::string& caption, QTableWidget*& grid, const char* gridName, int columns,
                           int fixedCols, int gridNumber, QWidget* extra);
    QWidget* BuildTransportBlock();
    QWidget* BuildPaymentBlock();
    QWidget* BuildLineOptionsBlock();
    QWidget* BuildAttachmentBlock();
    QWidget* BuildIntermediaryBlock();
    QWidget* BuildParameterBlock();
    void SetUpGridFamily();
    void ConnectEvents();
    QLineEdit* DataEdit(QWidget* parent, const char* name, std::string EInvoiceFormData::*member, int tag,
                        const std::string& label, QLabel** labelOut = nullptr);
    QCheckBox* DataCheck(QWidget* parent, const char* name, bool EInvoiceFormData::*member, const std::string& caption,
                         int tag);
    QComboBox* DataCombo(QWidget* parent, const char* name, int EInvoiceFormData::*member,
                         const std::vector<std::string>& items, int tag);
    QComboBox* DataTextCombo(QWidget* parent, const char* name, std::string EInvoiceFormData::*member,
                             const std::vector<std::string>& items, int tag);
    void StoreEInvoiceOptions();
    void ApplyEInvoiceOptions();
    void PickFromNumberedTable(QLineEdit* edit);
    void ReformatOnExit(QLineEdit* edit);
    void PickDateInto(QLineEdit* edit);
    void LookupOffice();
    void CheckFiscalIdOnExit(QLineEdit* edit);
    double PageScale() const;

    struct TextBinding {
        QLineEdit* edit;
        std::string EInvoiceFormData::*member;
    };
    struct FlagBinding {
        QCheckBox* box;
        bool EInvoiceFormData::*member;
    };
    struct IndexBinding {
        QComboBox* combo;
        int EInvoiceFormData::*member;
    };
    struct ComboTextBinding {
        QComboBox* combo;
        std::string EInvoiceFormData::*member;
    };
    std::vector<TextBinding> m_texts;
    std::vector<FlagBinding> m_flags;
    std::vector<IndexBinding> m_indexes;
    std::vector<ComboTextBinding> m_comboTexts;
    std::vector<RowGrid> m_grids;
    std::vector<std::pair<QLineEdit*, int>> m_exitFormats;  // edit, 12 amount / 0 integer
    documents::ARTC* m_lines = nullptr;
    int m_mode = 0;
    bool m_arranging = false;
    int m_pageMinimumWidth = 0;  // what the data page's controls need, all of them shown
    bool m_leaving = false;
    bool m_built = false;
    std::vector<std::string> m_textLines;
    bool m_textPending = false;
    std::string m_treePath;     // the file the tree shows; empty: no tree
    XmlTreeNode m_tree;         // the file's elements, which the tree's items show as they are opened
    bool m_treePending = false;  // the controls exist: events may reach the window's handlers
};

// The window of the run, created at its first use.
TFormDocXml& FormDocXml();
// Tests receive the window where its modal loop would run; the window is closed after the driver
// returns, as the close button would.
void SetDocXmlTestDriver(std::function<void(TFormDocXml&)> driver);

}  // namespace einvoice
