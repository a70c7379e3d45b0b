#pragma once
// The archives in memory: kinds, field definitions, elements, options and the four archives that
// live for the whole run. An archive is held whole in memory as a doubly linked list of elements;
// the record text of an element is one fixed-width text whose fields the field table cuts out.
// Elements and their texts live in large shared blocks (element_memory.h), not one allocation each.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "archives/element_memory.h"
#include "archives/record_text.h"

namespace archives {

// Archive kinds, stored as their ordinal (one byte). 3 to 5 are only requests to load several.
enum Tarchivio : std::uint8_t {
    AArticoli78 = 0,
    AClienti7 = 1,
    AFornitori7 = 2,
    AArtCli7 = 3,
    AArtCliFor7 = 4,
    AArtFor7 = 5,
    APersonale78 = 6,
};

// Limits of an archive definition.
inline constexpr int MaxArchiveFields = 240;
inline constexpr int MaxFieldLength = 999;
inline constexpr int MaxRecordTextLength = 2032;
inline constexpr int PredefinedFieldSlots = 180;
// A blank record text: every field blank, whatever the layout.
inline constexpr int BlankRecordLength = 2040;
inline constexpr int MaxElementCode = 99999999;
inline constexpr int RecentSearchSlotCount = 4;
inline constexpr int RecentSearchTextCount = 37;
inline constexpr int SearchColumnWidthCount = 91;

// One field definition.
struct INF_CAMPI {
    std::string NomeCampo;
    int InizioCampo = 0;   // 1-based position in the record text
    int LunghCampo = 0;    // 1..999
    int NUMOK = 0;         // 0 text, 1 numeric, 2 date
    int ARRNM = 0;         // number-format code (numeric) or case rule (text)
    std::string LHELP;
    std::string LFORM;
    std::string NFINF;
    std::string NFTAB;
    int MODIF = 0;         // 0 free, 1 confirm, 2 not allowed, 3 required, 4 not entered
    bool EsisteTabOk = false;
    std::array<bool, 2> CampoAttivoOk_0Ana1Ric_Def{};  // view 0 element editor, view 1 search
    std::array<bool, 2> CampoAttivoOk_0Ana1Ric_Att{};
    int TpInfo = 0;
    int Colore = 0;        // $00BBGGRR, 0 = none
    int NumPgVis = 0;      // editor page 0..5
    std::array<int, 2> CorrDaNumAAtt12_0Ana1Ric{};  // position among the active fields, 0 inactive
    std::array<int, 2> CorrDaAttANum21_0Ana1Ric{};  // entry k: number of the k-th active field
};

// Entry 0 is unused as a field; entries 1..240 describe fields 1..240.
using TINF_CAMPI = std::array<INF_CAMPI, MaxArchiveFields + 1>;

// One record text.
struct REC_254 {
    RecordText s;
};

struct ELEM;
using PuntElem = ELEM*;

// One element of an archive (list node). `new ELEM` and `delete` take and give back room in the
// elements' blocks.
struct ELEM {
    static void* operator new(std::size_t bytes) { return AllocateElementMemory(bytes, alignof(ELEM)); }
    static void operator delete(void* element) noexcept { ReleaseElementMemory(element); }

    bool ValidoGrdPrec = false;
    bool ValidoGrd = false;
    bool ValidoSel = false;
    bool Duplicato2Ok = false;
    int NumPrecRic = 0;
    int CodiceInt = 0;
    int NUM_REC = 0;
    REC_254 STR_ELEM;
    PuntElem Psucc = nullptr;
    PuntElem Pprec = nullptr;
    int NREC_FILE1 = 0;
    int NREC_FILE2 = 0;
    double VALORE_CAMPO = 0;
    double QtaAtt = 0;
    double TotQta = 0;
    double TotCst = 0;
    double NumCodAuto = -1;  // cache of the automatic-code value; <= 0 means not computed
    double QtaCar = 0;
    double ValCar = 0;
    double QtaVnd = 0;
    double ValVnd = 0;
    int DtPrimVd = 0;
    int DtUltmVd = 0;
};

// The options of one archive. Where each value is stored and its default: structure_files.h.
struct REC_DATILOC {
    int CAMPO_EL_CONTR = 0;
    int NUMC_CODICE_AUT = 0;
    int LUNG_CODICE_AUT = 0;
    int ggAvvisoScadenza = 0;
    int NumElemRicerca = 0;
    int TpVisHelpIns = 0;
    int NumCCodBarAuto = 0;
    int TpGestCartInCampo = 0;
    bool GestScadenzaOk = false;
    bool GestColoreOk = false;
    bool VisCommTabAnaOk = false;
    bool RicSoloLettNumAttOk = false;
    bool RicSoloLettNumDefOk = false;
    bool AggiornareCapOk = false;
    bool ControllarePivaOk = false;
    bool ControllareCFisOk = false;
    bool SegnErrIndEmailOk = false;
    bool ContrDuplInserOk = false;
    bool ContrDuplFinalOk = false;
    bool InserCodAutoOk = false;
    bool InsCodBarAutoOk = false;
    bool ContrDuplPivaCodFiscOk = false;
    bool RicercaInversaOk = false;
    bool GestFotoOk = false;
    bool VisFotoInsOk = false;
    bool VisFotoRicOk = false;
    bool VisCatgRicOk = false;
    bool VisColrRicOk = false;
    bool VisArtcCompOk = false;
    int TP_ORDINA_AUTO = 0;
    int N1CAMPO_ORDINA = 0;
    int N2CAMPO_ORDINA = 0;
    bool ORDINA_CRESCENTE_OK = false;
    std::array<int, PredefinedFieldSlots + 1> CorrCampiDef3{};  // index 1..180
    bool ArchModifOk = false;
    std::string NomeFEtichetteArc;
    std::string NomeFEtichetteDoc;
    double UltimoCodBar = 0;
    double PrecCodBar = 0;
    int NumCodFornit = 0;
    int PasCodFornit = 0;
    int TpRicAttivo = 0;
    int NumDescrDoc = 0;
    int TpVisMessNote = 0;
    std::string NomeFArchivio7;
    std::string NomeElementoArchivio7;
    std::array<std::string, 6> NomiPagInsAnag;  // pages 1..5
    bool GestNomiPagInsAnagOk = false;
    bool CreatoEC_Ok = false;
    std::array<bool, 6> VisPagInsAnagOk{};      // pages 1..5
    int iNcCondPag = 0;
    int iNcAttivo = 0;
    int iNcEmail = 0;
    int iNcColSfo = 0;
    int iNcColArt = 0;
    int iNcScadenza = 0;
    int iNcCatRic = 0;
    int iNcRegPnot = 0;
    int iNcRicRapd = 0;
    int iNcTabPrz = 0;
    int NcNote = 0;
    int NcPrcCrt = 0;
    int NcIncPag = 0;
    bool EsisteCampoRicercaRapidaOk = false;
    bool GestRicercaRapidaOk = false;
    bool ParGestireRicercaRapidaOk = false;
    bool ChiediTabRicRapidaOk = false;
    int MaskNumPrecRic = 0;
    int NumMagazzini = 0;
    std::string StrRicercaRapida;
    bool TipoArchArticoliOk = false;
    std::string CampoAggiuntivoStEstC;
    bool StCampoAggEstContOk = false;
    int TpAttivaCampi = 0;
};

// The open record file of an archive (record_file.cpp). Each archive keeps its own, so that two
// archives of the same size class can be open at once.
struct ArchiveRecordFile;
// The elements found by a field's value (element_index.h), kept with the loaded list.
struct ElementIndex;
struct ElementIndexDeleter {
    void operator()(ElementIndex* index) const;
};

// One archive in memory.
struct RecArchivio {
    RecArchivio();
    ~RecArchivio();
    RecArchivio(const RecArchivio&) = delete;
    RecArchivio& operator=(const RecArchivio&) = delete;

    Tarchivio TipoArc7 = AArticoli78;
    int NUMARCH = 0;
    PuntElem PE = nullptr;
    int Arita = 0;
    std::array<int, 2> AritaAtt2_0Ana1Ric{};
    int TP_ARC = 0;
    std::string NOME_ARCH7;
    TINF_CAMPI DatiCampi{};
    int MAX_NUMCOD_EL = 0;
    int NUM_EL_ARCH = 0;
    int NUM_APRI = 0;
    REC_DATILOC DAT;
    std::array<std::string, PredefinedFieldSlots + 1> NomeCampiDef3;  // index 1..180
    PuntElem PElemtr = nullptr;

    std::unique_ptr<ArchiveRecordFile> m_recordFile;
    std::unique_ptr<ElementIndex, ElementIndexDeleter> m_elementIndex;
};

// The four archives of the run, allocated at start-up and released at shutdown.
extern RecArchivio* ClientsArchive;
extern RecArchivio* SuppliersArchive;
extern RecArchivio* ArticlesArchive;
extern RecArchivio* ContactsArchive;

// Program-wide tables that belong to the archives.
extern std::array<std::array<std::string, RecentSearchTextCount>, RecentSearchSlotCount> RecentSearchTexts;
extern bool LargeArticlesArchive;
extern int CostFieldsState;  // 1 after a login attempt, 0 costs visible, 2 cost fields hidden
// Search column widths ("LarCol" files): field n's width in slot n, and the layout key.
extern std::array<int, SearchColumnWidthCount> SearchColumnWidths;
extern int SearchColumnLayoutKey;

// Back to the state before start-up (archives released); tests call it.
void ResetArchiveGlobals();

// A new archive: zero-filled, kind and name set, one field, size class 1 and both views with one
// active field. A previous archive in the slot is released first.
void AllocateArchive(RecArchivio*& slot, Tarchivio kind, const std::string& name);
// Frees the element list and the archive; the slot becomes nullptr.
void ReleaseArchive(RecArchivio*& archive);

// The kind that selects the predefined fields: a contacts archive counts as articles or clients.
Tarchivio GetEffectiveArchiveKind(const RecArchivio& archive);
// Slot of RecentSearchTexts: 0 articles, 1 clients, 3 contacts, 2 every other kind.
int GetArchiveKindSlot(Tarchivio kind);

// Defaults of the predefined fields, by predefined number p (0 where p has no default).
int GetPredefinedFieldCount(const RecArchivio& archive);
int GetPredefinedFieldCountByKind(Tarchivio effectiveKind);
int GetPredefinedFieldDefaultLengthByKind(int p, Tarchivio effectiveKind);
int GetPredefinedFieldDefaultLength(int p, const RecArchivio& archive);
void GetPredefinedFieldDefaultType(int p, Tarchivio effectiveKind, int& type, int& formatCode);
int GetPredefinedFieldDefaultColourByKind(int p, Tarchivio effectiveKind);
int GetPredefinedFieldDefaultColour(int p, const RecArchivio& archive);
int GetPredefinedFieldDefaultPageByKind(int p, Tarchivio effectiveKind);
int GetPredefinedFieldDefaultPage(int p, const RecArchivio& archive);

}  // namespace archives
