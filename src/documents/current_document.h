#pragma once
// The document in memory: the header and line records, the line list, the 50-byte key image, the
// series selection and the current-document globals that every document window, the totals, the
// e-invoice writer and the print renderer share.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/last_values.h"

namespace archives {
struct ELEM;
}

namespace documents {

constexpr int32_t NoRecord = 99999999;  // "no value" of record links and record numbers
constexpr int HeaderQuestionCount = 33;
constexpr int VatSlotCount = 4;
constexpr int SeriesMax = 12;
constexpr int TypeSlotCount = 7;

// Every setting and type parameter a document's totals are worked out under (document_totals.h), as they
// stand for the document's side (sales or purchases). A document's figures belong to the settings they were
// worked out under: its header keeps them (`Rec_TestFatt2v::TotalsSettingsUsed`), the totals routine takes them
// as a value, and the editor, the print and the e-invoice of the document use the same value, so that a
// setting changed after a save restates no saved document. A new document takes today's
// (`TodaysTotalsSettings`).
struct TotalsSettings {
    bool pricesIncludeVat = false;
    bool truncateHiddenDecimals = true;  // quantities, prices and amounts rounded to their decimals
    bool addHeaderDiscountsToLines = false;
    bool giftVat = false;  // lines "omaggio" taken out of the taxable total
    bool withholding = false;
    bool withholdingIncludesExemptLines = true;
    int priceFormatCode = 12;
    int amountFormatCode = 12;
    int totalsFormatCode = 12;
    int quantityFormatCode = 14;
    int chargeMode = 0;  // other charges worked out from the articles: 0 none, 1 per unit, 2 per weight
    double contributionVatCode = 22;
    bool stampDutyEnabled = false;
    double stampDutyAmount = 0;
    double stampDutyPerMille = 0;
    std::string stampDutyKeyword;
    // A document whose e-invoice data name no pension fund type takes the one of the e-invoice defaults:
    // whether that fund's contribution is withheld, as its totals took it (unset: the defaults are asked).
    std::optional<bool> defaultFundWithheld;
    // That fund type itself (its place in the e-invoice's list), as the document took it: its e-invoice states
    // it, whatever the defaults name today (unset: the defaults' as they stand).
    std::optional<int> defaultFundType;

    bool operator==(const TotalsSettings&) const = default;
};

// The document header in memory. Arrays that the stored layout numbers 1..n are 0-based here.
struct Rec_TestFatt2v {
    int32_t NumDoc = 0;
    int32_t NUM_FATT = 0;
    int32_t CodCli1 = 0, CodCli2 = 0, CodCli3 = 0;
    int32_t SCONTO2PERC = 0, SCONTO3PERC = 0;
    int32_t NOMECLIFATT = 0;
    int32_t COPASC9 = 0;
    int32_t Listino = 0;
    uint16_t DGG = 0, DMM = 0, DAA = 0;
    uint16_t IncG = 0, IncM = 0, IncA = 0;
    double ImpIncasso = 0;
    double ScontoForf3 = 0;
    double SPEBOLLI = 0;
    double SPEVARIE = 0;
    double TrasportoDoc = 0;
    double ScontoPerc1 = 0;
    double TOT_NON_SOGG = 0;
    double TotaleRitAcc = 0;
    // Kept in four bytes (floats) in the record, read back as the decimals typed (`platform::WidenStoredFloat`):
    // the VAT codes of the charges, the withholding and contribution percentages, the contribution's code and
    // the roundings typed by the user.
    double IVAVARIE = 0;
    double IVATRASP = 0;
    double TOT_IMPONIBILE = 0;
    double TOT_IMPOSTA = 0;
    double TOT_SCONTOF = 0;
    double TOT_FATTURA = 0;
    double TotaleMerce = 0;
    double TotaleContrb = 0;
    double PercRitAcc = 0;
    double PercContrb3 = 0;
    double TotalePeso = 0;
    // The transport charge as the totals add it (rounded once, `RoundedCharge`): what the print shows and the
    // e-invoice writes.
    double TotTrasportoDoc = 0;
    double TotaleAcconti = 0;
    double IvaContrb3 = 0;
    std::array<double, VatSlotCount> TOTALI_IMP{};
    std::array<double, VatSlotCount> ALQ_IVA{};
    bool NuovoCli = false;
    uint8_t StampatoDoc3 = 0;
    bool TrasfIncass = false;
    uint8_t ScaricatoMag = 0;
    bool NotaCreditoOk = false;
    uint8_t TipoDocForn2 = 0;
    uint8_t NumUtenteIns5 = 0;
    uint8_t NumUtenteMod5 = 0;
    uint8_t RgG = 0, RgM = 0;
    uint8_t CpG = 0, CpM = 0;
    uint16_t RgA = 0;
    uint16_t CpA = 0;
    uint8_t TpIvaPerCassa = 0;
    uint8_t TpBloccaTot = 0;
    bool FatturaPaOk = false;
    bool SplitPaymentOk = false;
    bool BloccaScadOk = false;
    uint16_t TipoLavDoc = 0;
    uint16_t NumFaseDoc = 0;
    bool FaseDocFineOk = false;
    std::string DestFattNom1, DestFattNom2, DestMercNom;
    std::string DestFattInd, DestFattCit;
    std::string DestMercInd, DestMercCit;
    std::string TipoIncasso;
    std::string Prov, Cap, Zona;
    std::string NomeDoc;
    std::string ALFN_FATT2;
    std::string PartitaIva, CodiceFisc;
    std::string sRegPnotaDoc;
    std::string sScadDoc;
    std::array<std::string, HeaderQuestionCount> DOMANDE3;
    std::array<std::string, HeaderQuestionCount> RISPOSTE3;
    std::string sFattutaPa;
    int32_t LungStrDoc = 0;
    double TotaleOmaggio = 0;
    double ScontoPercAgg = 0;
    std::array<double, VatSlotCount> ArrotVentIva{};
    double ArrotTotDoc = 0;
    // Cents each slot's VAT differs from its rate times its rounded taxable amount. With prices that
    // include VAT the client pays what was typed: the VAT of a rate is what is left of the gross amounts
    // once the taxable amount is taken out, which the rounded taxable amount alone cannot always give back.
    // Zero for every other document (and in the records of older versions, where the bytes were reserved).
    std::array<int8_t, VatSlotCount> InclusiveVatCents{};
    // The settings the header's totals were last worked out under (in bytes the record held reserved): unset
    // for a header whose totals no recalculation of this program made, nor a save of it kept (records of
    // earlier versions, of the other program, a new document before its first totals).
    std::optional<TotalsSettings> TotalsSettingsUsed;
};

// The header as kept for the current document.
struct FileRec_TestFatt2v {
    Rec_TestFatt2v REC;
    int32_t NumDoc = 0;
    char Stato2 = 'A';  // 'A' empty or deleted slot, 'N' live document
};

using TColAggDoc = std::array<std::string, 6>;  // extra columns 1..6, 0-based here

// One document line.
struct Rec_DettFatt2v {
    std::string CODART;
    std::string DSCR;
    std::string UM3;
    TColAggDoc ColAgg;
    double QTA1 = 0;
    double Ncolli = 0;
    double PRZ = 0;
    double CstUlt = 0;
    double IVA3 = 0;
    double SC1 = 0;
    int32_t SC2 = 0;
    int32_t SC_3 = 0;
    int32_t CodProd1 = 0, CodProd2 = 0, CodProd3 = 0, CodProd0 = 0;
    int32_t nRecDbase = 0;
    double Numero = 0;
    double Larghezza = 0, Altezza3 = 0, Profondita = 0;
    // What the totals took from the line's article when the line was typed: the other charge (per unit or per
    // weight, as the settings say) and the unit weight. Kept with the line (in bytes its record held reserved),
    // so that an article changed afterwards restates no saved document; unset for a line not yet worked out
    // (a new one, or one whose article the user changed) and for lines of earlier versions, which take today's.
    struct ArticleFigures {
        double charge = 0;
        double weight = 0;
        bool operator==(const ArticleFigures&) const = default;
    };
    std::optional<ArticleFigures> ArticleTaken;
};

// A stored line.
struct FileRec_DettFatt2v {
    int32_t NREC_SUCC = NoRecord;
    int32_t NumDoc = 0;
    char Stato3 = 'N';
    Rec_DettFatt2v REC_F;
};

// One node of the current document's line list.
struct ARTC {
    Rec_DettFatt2v REC;
    archives::ELEM* PArtc3 = nullptr;  // the line's article, cached; never owned
    bool ArticleSought = false;        // PArtc3 was looked up (nil: the line has no article)
    ARTC* Pasucc = nullptr;
    ARTC* Paprec = nullptr;
    bool ArtcRaggrOk = false;
    double Importo3 = 0;
    double Peso3 = 0;
    double SpVarie3 = 0;
    double QtaReale = 0;
    int32_t ecAnno = 0;
    int32_t ecNdoc = 0;
};

// The 50-byte index record of a stored document; the same bytes form `CurrentDocumentKey`.
struct DocumentKeyRecord {
    int32_t NumDoc = 0;
    int32_t NUM_FATT = 0;
    int32_t DateKey = 0;
    uint8_t Stampato = 0;
    uint8_t Trasferito = 0;
    uint8_t Scaricato = 0;
    char Stato = 'A';  // 'N' live, 'A' empty or deleted, 'V' skipped like 'A'
    int32_t HeaderRecord = NoRecord;
    int32_t FirstLineRecord = NoRecord;
    int32_t PartyCode = -1;
    std::string Filler = std::string(21, ' ');  // the counted text[21], written back as read
};

// One document of a collected list.
struct DocumentListEntry {
    int32_t NumDoc = 0;
    int32_t SeriesIndex = 0;
    int32_t Year = 0;
    int32_t HeaderRecord = 0;
    int32_t FirstLineRecord = 0;
    bool CreditNote = false;
    bool SalesType = false;
    DocumentListEntry* Next = nullptr;
};

struct DocumentContext {
    int32_t Type = 0;
    int32_t Year = 0;
    int32_t Series = 0;
    int32_t Number = 0;
};

// Current-document globals.
extern int CurrentDocumentType;
extern int CurrentDocumentYear;
extern int CurrentDocumentNumber;
extern FileRec_TestFatt2v CurrentDocumentHeader;
extern DocumentKeyRecord CurrentDocumentKey;
extern int CurrentRecipientCode;
extern ARTC* CurrentDocumentLines;
extern ARTC* CurrentDocumentLinesTail;
extern int StartYear;
// Documents whose lines an integrity check has read.
extern int IntegrityDocumentsChecked;

// Series per type slot (0 quotes, 1 sales delivery notes, 2 sales invoices, 3 purchase invoices,
// 4 purchase delivery notes, 5 supplier orders, 6 customer orders).
extern std::array<int, TypeSlotCount> CurrentSeriesByType;
// The series count, default series and names are the last values saved to file (core/last_values.h);
// these names refer to those tables, so that what the settings load is what the windows use.
// SeriesNamesByType is indexed by series number 1..12 (index 0 unused): series index i is [i + 1].
static_assert(TypeSlotCount == core::kDocumentTypeSlots && SeriesMax == core::kSeriesPerType);
inline std::array<int, TypeSlotCount>& SeriesCountByType = core::SeriesCountByType;
inline std::array<int, TypeSlotCount>& DefaultSeriesByType = core::DefaultSeriesByType;
inline auto& SeriesNamesByType = core::SeriesNamesByType;

// Back to the start values (no document, no lines, series A); tests call it.
void ResetCurrentDocument();

// Series of the current type.
int SetCurrentSeries(int index);
int GetCurrentSeries();
int GetSeriesCount();
bool HasSingleSeries();
char GetSeriesLetterOf(int index);
char GetSeriesLetter();
std::string GetSeriesNumberSuffix();

// Line list.
void InitDocumentLine(ARTC& node);
void AppendDocumentLine(ARTC* node);
void DeleteDocumentLine(ARTC* node);
void FreeDocumentLines();
int CountDocumentLines();
int CountLinesFrom(const ARTC* node);
double SumLineQuantities();
double SumLinePackages(const ARTC* node);
void ClearLineMergeMarks();
void SetLineBillLinks(bool suspend);
// A new node initialised with `InitDocumentLine` holding a copy of the line, appended at the tail.
ARTC* AppendNewDocumentLine(const Rec_DettFatt2v& line);

// Header and key.
void ResetDocumentHeader();
void ClearHeaderQuestions();
void InitDocumentKeyRecord();
std::string GetDocumentNumberText();
// The same for another header of the current type.
std::string DocumentNumberTextOf(const Rec_TestFatt2v& header);
bool IsLiveDocument();

// Selection.
void SaveDocumentContext(DocumentContext& context);
int RestoreDocumentContext(const DocumentContext& context);

}  // namespace documents

namespace documents {
// The line's article element: the node's cached `PArtc3`, else the article whose code is the line's
// code, else the first whose description starts with the line's description; the result (nil when
// none) is cached in the node: a line is looked up once, whatever it resolves to. Defined with the other article lookups in line_articles.cpp.
archives::ELEM* ResolveLineArticle(ARTC& node);
}  // namespace documents
