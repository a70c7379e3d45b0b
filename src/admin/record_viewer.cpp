#include "admin/record_viewer.h"

#include <algorithm>

#include "core/dates.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "core/system_settings.h"
#include "documents/document_records.h"
#include "documents/document_totals.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace admin {

namespace {

constexpr long long kRowLimit = 99999999;

std::string Number(long long n) { return core::IntToTextBlankZero(static_cast<int32_t>(n)); }

bool CellsHold(const ViewerRow& row, const std::vector<std::string>& texts, bool all) {
    for (const std::string& cell : row) {
        const std::string upper = core::UpperText(cell);
        bool every = true, one = false;
        for (const std::string& t : texts) {
            const bool found = upper.find(t) != std::string::npos;
            every = every && found;
            one = one || found;
        }
        if (all ? every : one) return true;
    }
    return false;
}

}  // namespace

ViewerRow RecordColumnTitles(RecordKind kind) {
    switch (kind) {
    case RecordKind::Key: return {"N.", "N.Doc", "Rec-Test", "St", "Rec-Dett", "NumFatt"};
    case RecordKind::Header: return {"N.", "N.Doc", "P.IVA", "St", "Nome", "Data"};
    case RecordKind::Line: break;
    }
    return {"N.", "N.Doc", "N.Succ", "St", "Codice", "Descrizione"};
}

size_t RecordSizeOf(RecordKind kind) {
    switch (kind) {
    case RecordKind::Key: return documents::KeyRecordSize;
    case RecordKind::Header: return documents::HeaderRecordSize;
    case RecordKind::Line: break;
    }
    return documents::LineRecordSize;
}

RecordListing ReadDocumentRecords(RecordKind kind, bool mirror, long long maxRows) {
    using namespace documents;
    RecordListing out;
    const char* ext = kind == RecordKind::Key ? "KEY" : kind == RecordKind::Header ? "TST" : "DTT";
    const std::string path = platform::FindPathCaseInsensitive(DocArchivePath(ext, mirror));
    RecordFile file(RecordSizeOf(kind));
    if (!file.OpenRead(path)) return out;
    out.opened = true;
    out.size = std::max(file.Size(), 0LL);
    out.records = file.Count();
    long long limit = std::min(out.records, kRowLimit);
    if (maxRows > 0) limit = std::min(limit, maxRows);
    for (int32_t r = 0; r < out.records && static_cast<long long>(out.rows.size()) < limit; ++r) {
        ViewerRow row;
        const std::string n = Number(static_cast<long long>(out.rows.size()));
        if (kind == RecordKind::Key) {
            DocumentKeyRecord key;
            if (!ReadKeyRecord(file, r, key)) break;
            row = {n, Number(key.NumDoc), Number(key.HeaderRecord), std::string(1, key.Stato),
                   Number(key.FirstLineRecord), Number(key.NUM_FATT)};
        } else if (kind == RecordKind::Header) {
            FileRec_TestFatt2v header;
            if (!ReadHeaderRecord(file, r, header)) break;
            if (header.Stato2 == 'A') continue;
            const Rec_TestFatt2v& h = header.REC;
            row = {n, Number(h.NumDoc), h.PartitaIva, std::string(1, header.Stato2), h.DestFattNom1,
                   core::FormatDateDMY(h.DGG, h.DMM, h.DAA)};
        } else {
            FileRec_DettFatt2v line;
            if (!ReadLineRecord(file, r, line)) break;
            row = {n, Number(line.NumDoc), Number(line.NREC_SUCC), std::string(1, line.Stato3), line.REC_F.CODART,
                   line.REC_F.DSCR};
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

std::string RecordFileInfo(long long size, long long records, size_t recordSize) {
    if (records <= 0) return {};
    const long long perRecord = size / records;
    std::string text = "Size file = " + std::to_string(size) + "   N.rec = " + std::to_string(records) +
                       " >>>  Size File x Rec = " + std::to_string(perRecord) +
                       "  Size Rec = " + std::to_string(recordSize);
    if (perRecord != static_cast<long long>(recordSize)) text += " >>>>>>  E R R O R E <<<<<<";
    return text;
}

bool RecordRowMatches(const ViewerRow& row, const std::string& number, const std::string& text1,
                      const std::string& text2) {
    const std::string n = core::TrimUpper(number);
    if (!n.empty() && (row.size() < 2 || core::TrimUpper(row[1]) != n)) return false;
    std::vector<std::string> texts;
    for (const std::string* t : {&text1, &text2})
        if (!core::TrimUpper(*t).empty()) texts.push_back(core::TrimUpper(*t));
    return texts.empty() || CellsHold(row, texts, true);
}

ViewerRow LineFileColumnTitles() {
    return {"N.Rec", "N.Doc", "N.Succ", "Stato", "CodArt", "Descrizione", "Quantit\xE0", "Prezzo", "Costo"};
}

std::vector<ViewerRow> ReadLineFileRows() {
    using namespace documents;
    std::vector<ViewerRow> rows;
    RecordFile file(LineRecordSize);
    if (!file.OpenRead(platform::FindPathCaseInsensitive(DocArchivePath("DTT", false)))) return rows;
    const int32_t count = file.Count();
    // The records of every document, not of the one last opened: its prices as today's settings show them, as
    // its quantities are.
    const int priceCode = TodaysTotalsSettings().priceFormatCode;
    rows.reserve(static_cast<size_t>(std::max(count, 0)));
    FileRec_DettFatt2v line;
    for (int32_t r = 0; r < count; ++r) {
        if (!ReadLineRecord(file, r, line)) break;
        rows.push_back({core::IntToText(r), core::IntToText(line.NumDoc), core::IntToText(line.NREC_SUCC),
                        std::string(1, line.Stato3), line.REC_F.CODART, line.REC_F.DSCR,
                        core::FormatNumber(core::QuantityFormatCode, true, line.REC_F.QTA1),
                        core::FormatNumber(priceCode, true, line.REC_F.PRZ),
                        core::FormatNumber(priceCode, true, line.REC_F.CstUlt)});
    }
    return rows;
}

std::vector<std::string> ReadLogLines(const std::string& path) {
    std::vector<std::string> lines, out;
    if (!platform::ReadTextLines(platform::FindPathCaseInsensitive(path), lines)) return out;
    for (std::string& line : lines)
        if (!core::TrimBlanks(line).empty()) out.push_back(std::move(line));
    return out;
}

bool LogRowMatches(const ViewerRow& row, const std::vector<std::string>& texts, bool all) {
    std::vector<std::string> wanted;
    for (const std::string& t : texts)
        if (!t.empty()) wanted.push_back(core::UpperText(t));
    return wanted.empty() || CellsHold(row, wanted, all);
}

}  // namespace admin
