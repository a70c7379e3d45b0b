#pragma once
// The e-invoice data of one document beyond what the document holds (recipient codes, document
// type, withholding and fund codes, linked documents, transport, payments, attachments, issuer), as
// the e-invoice window shows them, and their "~"-list form `EInvoiceFormState`: 98 fields beginning
// with "$1", kept in the header field `sFattutaPa` and, as defaults, in "ParDocXml9.dat".
// Members keep the window's control names so that the window binds them one to one.
//
// The withholding type of a document without e-invoice data of its own follows the seller (DefaultWithholdingType:
// RT01 for a natural person, RT02 for a company); a type that contradicts the seller is a warning of the build.
// "Crea doc. Xml" from the editor stores a fund type that changes the withholding in the document and works the
// totals out again first.
#include <array>
#include <string>
#include <vector>

namespace documents {
struct Rec_TestFatt2v;
}

namespace einvoice {

// A string grid as the window has it: row 0 holds the titles, data rows start at 1.
class StateGrid {
public:
    StateGrid(int columns, std::vector<int> keyColumns);

    int ColCount() const { return m_columns; }
    int RowCount() const { return m_rows; }
    // Keeps the cells of the rows that remain.
    void SetRowCount(int rows);
    // Empty outside the grid.
    const std::string& Cell(int column, int row) const;
    // Ignored outside the grid.
    void SetCell(int column, int row, const std::string& text);
    // Empties every cell below the title row.
    void ClearRows();
    // A row is used when one of its key columns is not blank.
    bool IsRowUsed(int row) const;
    const std::vector<int>& KeyColumns() const { return m_keys; }

private:
    int m_columns;
    int m_rows = 3;
    std::vector<int> m_keys;
    std::vector<std::string> m_cells;  // row-major
};

// Items of the window's fixed lists (code, blanks, label); an index selects one.
extern const std::vector<std::string> WithholdingTypeItems;     // Cb_TipRit4
extern const std::vector<std::string> PaymentReasonItems;       // Cb_CasPag4
extern const std::vector<std::string> PensionFundTypeItems;     // Cb_TpCas4
extern const std::vector<std::string> ExemptionNatureItems;     // Cb_EsCas4
extern const std::vector<std::string> DocumentTypeItems;        // Cb_TipDoc4
extern const std::vector<std::string> PaymentTermsItems;        // Cb_TipoPag6
extern const std::vector<std::string> PaymentMethodItems;       // Cb_CondPag6
extern const std::vector<std::string> VatChargeabilityItems;    // Cb_EsigIva5

// The pension fund types (`TipoCassa`) in the order of their list. A fund's contribution is subject to
// withholding when it is part of the professional's fee, as the INPS "rivalsa" (TC22) is; the
// "contributo integrativo" of the professional funds (TC01-TC21) is not.
struct PensionFundType {
    const char* code;
    const char* name;
    bool contributionWithheld;
};
extern const std::array<PensionFundType, 22> PensionFundTypes;
// False for an index outside the list.
bool IsContributionWithheldForFund(int fundTypeIndex);
// The fund type (an index of the list) that a document's e-invoice data name; for a document that has
// none yet, the one of the defaults, which the e-invoice window shows it. Read without any message:
// the document's totals ask it at every recalculation.
int PensionFundTypeOfDocument(const std::string& state);
// The fund type of a document: its e-invoice data's, else the defaults' as its settings keep it (the one its
// totals took), else the defaults' as they stand.
int PensionFundTypeOfHeader(const documents::Rec_TestFatt2v& header);
// The fund type the e-invoice defaults name now.
int DefaultPensionFundType();
// Whether the document's contribution is subject to withholding (the documents' totals ask it).
bool IsDocumentContributionWithheld(const documents::Rec_TestFatt2v& header);

// The withholding type (an index of WithholdingTypeItems) that fits the seller: RT01 for a natural person,
// RT02 for a company.
int DefaultWithholdingType();

// The item of a list at an index; empty when the index selects nothing.
std::string ComboItemText(const std::vector<std::string>& items, int index);

struct EInvoiceFormData {
    // Recipient.
    std::string Ed_IT6 = "IT";
    bool CheckBox_Fis6 = false;
    std::string Ed_TitOnor6, Ed_NumEori6;
    std::string Ed_CodUf1 = "999999";
    std::string Ed_NumInvio1, Ed_ProgrFile1;
    std::string Ed_PecCl1;
    bool RadioButton_UPA6 = true;   // "Fattura verso PA"
    bool RadioButton_Prv6 = false;  // "Fattura verso Privati"
    std::string Ed_Rif_126;
    int SpinEdit_Inv = 1;           // sending number 1..30 (not kept in the state)

    // Lists (item indexes) and editable lists (texts).
    int Cb_EsCas4 = 0;
    int Cb_EsigIva5 = 0;
    int Cb_CasPag4 = 0;
    int Cb_TipDoc4 = 0;
    int Cb_TipoPag6 = 1;
    int Cb_TipRit4 = 1;
    int Cb_TpCas4 = 1;
    std::string Cbt_Divisa4 = "EUR";
    std::string Cbt_TipCod5 = "SSC";
    bool CheckBox_CodArt5 = false;
    int Cb_CondPag6 = 4;

    // Options of the document block.
    bool CheckBox_Art73 = false, CheckBox_BolVirt = false, CheckBox_2110 = false, CheckBox_2111 = false;
    bool CheckBox_212 = false, CheckBox_213 = false, CheckBox_214 = false, CheckBox_215 = false;
    bool CheckBox_216 = false, CheckBox_217 = false, CheckBox_218 = false;
    bool CheckBox_219 = false, CheckBox_2191 = false, CheckBox_21912 = false;
    bool CheckBox_24 = false, CheckBox_FisV = false;
    std::string Ed_RifAmm4, Ed_21161, Ed_21162, Ed_Rif_22115, Ed_Causale, Ed_2110, Ed_21111, Ed_21112;

    // Transport, return address and carrier.
    std::string Ed_21910, Ed_21911;
    std::string Ed_219121, Ed_219122, Ed_219123, Ed_219124, Ed_219125, Ed_219126;
    std::string Ed_21913d, Ed_21913m, Ed_21913o, Ed_21914;
    std::string Ed_2192, Ed_2193, Ed_2194, Ed_2195, Ed_2196, Ed_2197, Ed_2198;
    std::string Ed_2199d, Ed_2199m, Ed_2199o;
    std::string Ed_CodFiscV, Ed_CognV, Ed_EoriV, Ed_ITV, Ed_NomeV, Ed_PivaV, Ed_RagSocV, Ed_TitV;

    // Row grids.
    StateGrid StringGrid_212{7, {1, 5, 6}};
    StateGrid StringGrid_213{7, {1, 5, 6}};
    StateGrid StringGrid_214{7, {1, 5, 6}};
    StateGrid StringGrid_215{7, {1, 5, 6}};
    StateGrid StringGrid_216{7, {1, 5, 6}};
    StateGrid StringGrid_217{1, {0}};
    StateGrid StringGrid_218{3, {0, 1, 2}};
    StateGrid StringGrid_242{22, {1, 5, 4}};
    StateGrid StringGrid_25{5, {0, 2, 4}};
    bool CheckBox_25 = false;
    StateGrid StringGrid_Causale{1, {0}};

    // Third intermediary and issuer.
    std::string Ed_15111_IdP, Ed_15112_Iva, Ed_1512_CodFisc, Ed_15131_Den, Ed_15132_Nome, Ed_15133_Cogn,
        Ed_15134_Tit, Ed_15135_Eori;
    bool CheckBox_15Fis = false;
    bool CheckBox_151 = false;
    int RadioGroup_16 = 0;

    // Window options that are not part of the state (their globals live in the last values).
    bool CheckBox_Parm = false;   // the "Parametri ..." section is open
    bool CheckBox3_Parm = false;  // IncludeDescriptionOnlyLines
    bool CheckBox4_Parm = true;   // MergeDescriptionOnlyLines
    bool CheckBox5_Parm = false;  // DiscountAsPercentInXml

    // `CheckBox3_Parm` is shown only while the parameters section is open and merging is off.
    bool IsCheckBox3ParmVisible() const { return CheckBox_Parm && !CheckBox4_Parm; }
};

constexpr int EInvoiceStateFieldCount = 98;

// The window data as the 98-field "~"-list.
std::string BuildEInvoiceFormState(const EInvoiceFormData& form);
// Applies a "~"-list to the window data, field by field; a wrong format tag or bad numbers are
// reported (message box, unless `report` is off) and the fields still applied.
void ParseEInvoiceFormState(EInvoiceFormData& form, const std::string& text, bool report = true);

std::string EInvoiceDefaultsFileName();
// The defaults' "~"-list as saved, without any message; empty when there is none.
std::string ReadEInvoiceDefaultsLine();
// False after a failure, told naming the file and the cause.
[[nodiscard]] bool SaveEInvoiceDefaults(const EInvoiceFormData& form, const std::string& fileName);
void LoadEInvoiceDefaults(EInvoiceFormData& form, const std::string& fileName);
void SetDefaultOfficeCode(EInvoiceFormData& form);
void ClearEInvoiceGrids(EInvoiceFormData& form);

}  // namespace einvoice
