#include "documents/current_document.h"

#include <algorithm>

#include "documents/document_types.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/type_parameters.h"

namespace documents {

int CurrentDocumentType = 4;
int CurrentDocumentYear = 0;
int CurrentDocumentNumber = 0;
FileRec_TestFatt2v CurrentDocumentHeader;
DocumentKeyRecord CurrentDocumentKey;
int CurrentRecipientCode = -1;
ARTC* CurrentDocumentLines = nullptr;
ARTC* CurrentDocumentLinesTail = nullptr;
int StartYear = 0;
int IntegrityDocumentsChecked = 0;

std::array<int, TypeSlotCount> CurrentSeriesByType{};

void ResetCurrentDocument() {
    FreeDocumentLines();
    CurrentDocumentType = 4;
    CurrentDocumentYear = 0;
    CurrentDocumentNumber = 0;
    CurrentDocumentHeader = FileRec_TestFatt2v{};
    CurrentDocumentKey = DocumentKeyRecord{};
    CurrentRecipientCode = -1;
    StartYear = 0;
    IntegrityDocumentsChecked = 0;
    CurrentSeriesByType.fill(0);
    SeriesCountByType.fill(1);
    DefaultSeriesByType.fill(0);
    for (auto& names : SeriesNamesByType) names.fill({});
}

int SetCurrentSeries(int index) {
    const int slot = GetTypeSlot();
    CurrentSeriesByType[static_cast<size_t>(slot)] = index;
    return slot;
}

int GetCurrentSeries() { return std::clamp(CurrentSeriesByType[static_cast<size_t>(GetTypeSlot())], 0, 11); }
int GetSeriesCount() { return std::clamp(SeriesCountByType[static_cast<size_t>(GetTypeSlot())], 1, 12); }
bool HasSingleSeries() { return GetSeriesCount() < 2; }

char GetSeriesLetterOf(int index) {
    if (index >= 1 && index <= 11) return static_cast<char>('A' + index);
    return 'A';
}

char GetSeriesLetter() { return GetSeriesLetterOf(GetCurrentSeries()); }

std::string GetSeriesNumberSuffix() {
    if (CurrentSeriesByType[static_cast<size_t>(GetTypeSlot())] < 1) return {};
    return std::string("/") + GetSeriesLetter();
}

void InitDocumentLine(ARTC& node) {
    node = ARTC{};
    node.REC.IVA3 = core::DefaultVatRate;
}

void AppendDocumentLine(ARTC* node) {
    node->Pasucc = nullptr;
    node->Paprec = CurrentDocumentLinesTail;
    if (CurrentDocumentLinesTail)
        CurrentDocumentLinesTail->Pasucc = node;
    else
        CurrentDocumentLines = node;
    CurrentDocumentLinesTail = node;
}

ARTC* AppendNewDocumentLine(const Rec_DettFatt2v& line) {
    ARTC* node = new ARTC;
    InitDocumentLine(*node);
    node->REC = line;
    AppendDocumentLine(node);
    return node;
}

void DeleteDocumentLine(ARTC* node) {
    if (!node) return;
    if (node->Paprec)
        node->Paprec->Pasucc = node->Pasucc;
    else
        CurrentDocumentLines = node->Pasucc;
    if (node->Pasucc)
        node->Pasucc->Paprec = node->Paprec;
    else
        CurrentDocumentLinesTail = node->Paprec;
    delete node;
}

void FreeDocumentLines() {
    ARTC* node = CurrentDocumentLines;
    while (node) {
        ARTC* next = node->Pasucc;
        delete node;
        node = next;
    }
    CurrentDocumentLines = CurrentDocumentLinesTail = nullptr;
}

int CountDocumentLines() { return CountLinesFrom(CurrentDocumentLines); }

int CountLinesFrom(const ARTC* node) {
    int n = 0;
    for (; node; node = node->Pasucc) ++n;
    return n;
}

double SumLineQuantities() {
    double sum = 0;
    for (const ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) sum += n->REC.QTA1;
    return sum;
}

double SumLinePackages(const ARTC* node) {
    double sum = 0;
    for (; node; node = node->Pasucc) sum += node->REC.Ncolli;
    return sum;
}

void ClearLineMergeMarks() {
    for (ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) n->ArtcRaggrOk = false;
}

void SetLineBillLinks(bool suspend) {
    for (ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) {
        if (!suspend)
            n->REC.nRecDbase = 0;
        else if (n->REC.nRecDbase > 0)
            n->REC.nRecDbase = -n->REC.nRecDbase;
    }
}

void ResetDocumentHeader() {
    CurrentDocumentHeader = FileRec_TestFatt2v{};
    FileRec_TestFatt2v& h = CurrentDocumentHeader;
    h.Stato2 = 'A';
    h.REC.DGG = static_cast<uint16_t>(core::TodayDay);
    h.REC.DMM = static_cast<uint16_t>(core::TodayMonth);
    h.REC.DAA = static_cast<uint16_t>(core::TodayYear);
    h.REC.NOMECLIFATT = -1;
    h.REC.Listino = 1;
    h.REC.TipoDocForn2 = 11;
    h.REC.TpBloccaTot = core::CarryVatRoundingCent ? 3 : 0;
    h.REC.LungStrDoc = 0;
}

void ClearHeaderQuestions() {
    CurrentDocumentHeader.REC.DOMANDE3.fill({});
    CurrentDocumentHeader.REC.RISPOSTE3.fill({});
}

void InitDocumentKeyRecord() { CurrentDocumentKey = DocumentKeyRecord{}; }

std::string GetDocumentNumberText() { return DocumentNumberTextOf(CurrentDocumentHeader.REC); }

std::string DocumentNumberTextOf(const Rec_TestFatt2v& header) {
    if (AlphanumericNumbering) return header.ALFN_FATT2;
    const int n = header.NUM_FATT;
    if (n == 0) return {};
    if (n > 0 && n < 10) return "0" + std::to_string(n);
    return std::to_string(n);
}

bool IsLiveDocument() { return CurrentDocumentHeader.Stato2 != 'A'; }

void SaveDocumentContext(DocumentContext& context) {
    context.Type = CurrentDocumentType;
    context.Year = CurrentDocumentYear;
    context.Series = GetCurrentSeries();
    context.Number = CurrentDocumentNumber;
}

int RestoreDocumentContext(const DocumentContext& context) {
    CurrentDocumentType = context.Type;
    CurrentDocumentYear = context.Year;
    CurrentDocumentNumber = context.Number;
    return SetCurrentSeries(context.Series);
}

}  // namespace documents

