#include "documents/document_records.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archives/archive_model.h"
#include "core/folders.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "documents/document_types.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "platform/byte_codec.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace documents {

int ArchiveOpenAttempt = 0;

namespace {

// Offset-style forms of the shared field codecs, as the record layouts below name them.
template <typename T>
void Put(uint8_t* p, size_t offset, T value) {
    platform::PutLittleEndian<T>(p + offset, value);
}

template <typename T>
T Get(const uint8_t* p, size_t offset) {
    return platform::GetLittleEndian<T>(p + offset);
}

// A counted text[n]: one length byte, n character bytes, zeros past the length.
void PutCounted(uint8_t* p, size_t offset, size_t n, std::string_view text) {
    platform::PutShortString(p + offset, n, text);
}

// The length byte is never trusted past the field.
std::string GetCounted(const uint8_t* p, size_t offset, size_t n) { return platform::GetShortString(p + offset, n); }

}  // namespace

std::string GetPartyArchiveNumberText() {
    const archives::RecArchivio* archive = IsPurchaseDocType() ? archives::SuppliersArchive : archives::ClientsArchive;
    return std::to_string(archive ? archive->NUMARCH : 0);
}

std::string DocArchivePath(const std::string& extension, bool mirror) {
    std::string ext = extension;
    if (mirror && ext.size() >= 3) ext[2] = '_';
    const std::string name = GetArchiveFilePrefix() + core::TwoDigitYear(CurrentDocumentYear) + GetSeriesLetter() +
                             GetPartyArchiveNumberText() + "." + ext;
    return core::BuildPath(core::SharedDataFolder, name);
}

// ---- key record ----

void EncodeKeyRecord(const DocumentKeyRecord& key, uint8_t* out) {
    std::memset(out, 0, KeyRecordSize);
    Put<int32_t>(out, 0, key.NumDoc);
    Put<int32_t>(out, 4, key.NUM_FATT);
    Put<int32_t>(out, 8, key.DateKey);
    out[12] = key.Stampato;
    out[13] = key.Trasferito;
    out[14] = key.Scaricato;
    out[15] = static_cast<uint8_t>(key.Stato);
    Put<int32_t>(out, 16, key.HeaderRecord);
    Put<int32_t>(out, 20, key.FirstLineRecord);
    Put<int32_t>(out, 24, key.PartyCode);
    PutCounted(out, 28, 21, key.Filler);
}

void DecodeKeyRecord(const uint8_t* in, DocumentKeyRecord& key) {
    key.NumDoc = Get<int32_t>(in, 0);
    key.NUM_FATT = Get<int32_t>(in, 4);
    key.DateKey = Get<int32_t>(in, 8);
    key.Stampato = in[12];
    key.Trasferito = in[13];
    key.Scaricato = in[14];
    key.Stato = static_cast<char>(in[15]);
    key.HeaderRecord = Get<int32_t>(in, 16);
    key.FirstLineRecord = Get<int32_t>(in, 20);
    key.PartyCode = Get<int32_t>(in, 24);
    key.Filler = GetCounted(in, 28, 21);
}

// ---- header record ----

namespace {

// The 17 texts of the stream, in their stored order.
std::string Rec_TestFatt2v::* const kHeaderTexts[] = {
    &Rec_TestFatt2v::DestFattNom1, &Rec_TestFatt2v::DestFattNom2, &Rec_TestFatt2v::DestMercNom,
    &Rec_TestFatt2v::DestFattInd,  &Rec_TestFatt2v::DestFattCit,  &Rec_TestFatt2v::DestMercInd,
    &Rec_TestFatt2v::DestMercCit,  &Rec_TestFatt2v::TipoIncasso,  &Rec_TestFatt2v::Prov,
    &Rec_TestFatt2v::Cap,          &Rec_TestFatt2v::Zona,         &Rec_TestFatt2v::NomeDoc,
    &Rec_TestFatt2v::ALFN_FATT2,   &Rec_TestFatt2v::PartitaIva,   &Rec_TestFatt2v::CodiceFisc,
    &Rec_TestFatt2v::sRegPnotaDoc, &Rec_TestFatt2v::sScadDoc,
};

uint16_t Low16(int32_t v) { return static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFFu); }

}  // namespace

std::string BuildHeaderTextStream(const Rec_TestFatt2v& header) {
    std::string stream;
    stream.reserve(1024 + header.sFattutaPa.size());
    for (auto field : kHeaderTexts) stream += core::EncodeTildeField(header.*field);
    for (int i = 0; i < HeaderQuestionCount; ++i) {
        stream += core::EncodeTildeField(header.DOMANDE3[static_cast<size_t>(i)]);
        stream += core::EncodeTildeField(header.RISPOSTE3[static_cast<size_t>(i)]);
    }
    stream += "~";
    stream += EInvoiceStateMarker;
    stream += "~";
    stream += header.sFattutaPa;  // already a "~"-list of its own: kept raw
    return stream;
}

void ParseHeaderTextStream(std::string stream, Rec_TestFatt2v& header) {
    header.LungStrDoc = static_cast<int32_t>(stream.size());
    for (auto field : kHeaderTexts) header.*field = core::PopTildeField(stream);
    for (int i = 0; i < HeaderQuestionCount; ++i) {
        header.DOMANDE3[static_cast<size_t>(i)] = core::PopTildeField(stream);
        header.RISPOSTE3[static_cast<size_t>(i)] = core::PopTildeField(stream);
    }
    // Streams written before the marker existed end here and leave the state empty.
    while (!stream.empty()) {
        if (core::PopTildeField(stream) == EInvoiceStateMarker) break;
    }
    header.sFattutaPa = stream;
}

bool HeaderToDisk(Rec_TestFatt2v& h, uint8_t* b) {
    std::memset(b, 0, HeaderBodySize);
    Put<int32_t>(b, 0, h.NumDoc);
    Put<int32_t>(b, 4, h.NUM_FATT);
    Put<uint16_t>(b, 8, Low16(h.CodCli1));
    Put<uint16_t>(b, 10, Low16(h.CodCli2));
    Put<uint16_t>(b, 12, Low16(h.CodCli3));
    Put<uint16_t>(b, 14, Low16(h.SCONTO2PERC));
    Put<uint16_t>(b, 16, Low16(h.SCONTO3PERC));
    Put<int32_t>(b, 18, h.NOMECLIFATT);
    Put<int32_t>(b, 22, h.COPASC9);
    Put<uint16_t>(b, 26, Low16(h.Listino));
    Put<uint16_t>(b, 28, h.DGG);
    Put<uint16_t>(b, 30, h.DMM);
    Put<uint16_t>(b, 32, h.DAA);
    Put<uint16_t>(b, 34, h.IncG);
    Put<uint16_t>(b, 36, h.IncM);
    Put<uint16_t>(b, 38, h.IncA);
    Put<double>(b, 40, h.ImpIncasso);
    Put<double>(b, 48, h.SPEBOLLI);
    Put<double>(b, 56, h.SPEVARIE);
    Put<double>(b, 64, h.TrasportoDoc);
    Put<double>(b, 72, h.TOT_NON_SOGG);
    Put<double>(b, 80, h.TotaleRitAcc);
    Put<double>(b, 88, h.TOT_IMPONIBILE);
    Put<double>(b, 96, h.TOT_IMPOSTA);
    Put<double>(b, 104, h.TOT_SCONTOF);
    Put<double>(b, 112, h.TOT_FATTURA);
    Put<double>(b, 120, h.TotaleMerce);
    Put<double>(b, 128, h.TotaleContrb);
    Put<double>(b, 136, h.TotalePeso);
    Put<double>(b, 144, static_cast<double>(h.TotTrasportoDoc));
    Put<double>(b, 152, h.TotaleAcconti);
    Put<float>(b, 160, static_cast<float>(h.ScontoPerc1));
    Put<float>(b, 164, static_cast<float>(h.ScontoForf3));
    Put<float>(b, 168, h.IVAVARIE);
    Put<float>(b, 172, h.IVATRASP);
    Put<float>(b, 176, h.PercRitAcc);
    Put<float>(b, 180, h.PercContrb3);
    Put<float>(b, 184, h.IvaContrb3);
    for (size_t i = 0; i < VatSlotCount; ++i) {
        Put<double>(b, 188 + 8 * i, h.TOTALI_IMP[i]);
        Put<double>(b, 220 + 8 * i, h.ALQ_IVA[i]);
    }
    b[252] = h.NuovoCli ? 1 : 0;
    b[253] = h.StampatoDoc3;
    b[254] = h.TrasfIncass ? 1 : 0;
    b[255] = h.ScaricatoMag;
    b[256] = h.NotaCreditoOk ? 1 : 0;
    b[257] = h.TipoDocForn2;
    b[258] = h.NumUtenteIns5;
    b[259] = h.RgG;
    b[260] = h.RgM;
    b[261] = h.CpG;
    b[262] = h.CpM;
    Put<uint16_t>(b, 263, h.RgA);
    Put<uint16_t>(b, 265, h.CpA);
    b[267] = h.TpIvaPerCassa;
    b[268] = h.TpBloccaTot;
    b[269] = static_cast<uint8_t>((h.FatturaPaOk ? 1 : 0) | (h.SplitPaymentOk ? 2 : 0) | (h.BloccaScadOk ? 4 : 0));
    Put<uint16_t>(b, 270, h.TipoLavDoc);
    Put<uint16_t>(b, 272, h.NumFaseDoc);
    b[274] = h.FaseDocFineOk ? 1 : 0;

    const std::string stream = BuildHeaderTextStream(h);
    h.LungStrDoc = static_cast<int32_t>(stream.size());
    for (size_t i = 0; i < HeaderStreamChunks; ++i) {
        const size_t start = i * HeaderStreamChunkLength;
        const std::string_view chunk =
            start < stream.size() ? std::string_view(stream).substr(start, HeaderStreamChunkLength) : std::string_view();
        PutCounted(b, 275 + i * (HeaderStreamChunkLength + 1), HeaderStreamChunkLength, chunk);
    }
    // 4865..5087 reserved, already zero.
    Put<double>(b, 5088, h.TotaleOmaggio);
    Put<float>(b, 5096, static_cast<float>(h.ScontoPercAgg));
    for (size_t i = 0; i < VatSlotCount; ++i) Put<float>(b, 5100 + 4 * i, h.ArrotVentIva[i]);
    Put<float>(b, 5116, h.ArrotTotDoc);
    b[5120] = h.NumUtenteMod5;
    return stream.size() <= HeaderStreamMax;
}

void HeaderFromDisk(const uint8_t* b, Rec_TestFatt2v& h) {
    h.NumDoc = Get<int32_t>(b, 0);
    h.NUM_FATT = Get<int32_t>(b, 4);
    h.CodCli1 = Get<uint16_t>(b, 8);
    h.CodCli2 = Get<uint16_t>(b, 10);
    h.CodCli3 = Get<uint16_t>(b, 12);
    h.SCONTO2PERC = Get<uint16_t>(b, 14);
    h.SCONTO3PERC = Get<uint16_t>(b, 16);
    h.NOMECLIFATT = Get<int32_t>(b, 18);
    h.COPASC9 = Get<int32_t>(b, 22);
    h.Listino = Get<uint16_t>(b, 26);
    h.DGG = Get<uint16_t>(b, 28);
    h.DMM = Get<uint16_t>(b, 30);
    h.DAA = Get<uint16_t>(b, 32);
    h.IncG = Get<uint16_t>(b, 34);
    h.IncM = Get<uint16_t>(b, 36);
    h.IncA = Get<uint16_t>(b, 38);
    h.ImpIncasso = Get<double>(b, 40);
    h.SPEBOLLI = Get<double>(b, 48);
    h.SPEVARIE = Get<double>(b, 56);
    h.TrasportoDoc = Get<double>(b, 64);
    h.TOT_NON_SOGG = Get<double>(b, 72);
    h.TotaleRitAcc = Get<double>(b, 80);
    h.TOT_IMPONIBILE = Get<double>(b, 88);
    h.TOT_IMPOSTA = Get<double>(b, 96);
    h.TOT_SCONTOF = Get<double>(b, 104);
    h.TOT_FATTURA = Get<double>(b, 112);
    h.TotaleMerce = Get<double>(b, 120);
    h.TotaleContrb = Get<double>(b, 128);
    h.TotalePeso = Get<double>(b, 136);
    h.TotTrasportoDoc = static_cast<float>(Get<double>(b, 144));
    h.TotaleAcconti = Get<double>(b, 152);
    h.ScontoPerc1 = Get<float>(b, 160);
    h.ScontoForf3 = Get<float>(b, 164);
    h.IVAVARIE = Get<float>(b, 168);
    h.IVATRASP = Get<float>(b, 172);
    h.PercRitAcc = Get<float>(b, 176);
    h.PercContrb3 = Get<float>(b, 180);
    h.IvaContrb3 = Get<float>(b, 184);
    for (size_t i = 0; i < VatSlotCount; ++i) {
        h.TOTALI_IMP[i] = Get<double>(b, 188 + 8 * i);
        h.ALQ_IVA[i] = Get<double>(b, 220 + 8 * i);
    }
    h.NuovoCli = b[252] != 0;
    h.StampatoDoc3 = b[253];
    h.TrasfIncass = b[254] != 0;
    h.ScaricatoMag = b[255];
    h.NotaCreditoOk = b[256] != 0;
    h.TipoDocForn2 = b[257];
    h.NumUtenteIns5 = b[258];
    h.RgG = b[259];
    h.RgM = b[260];
    h.CpG = b[261];
    h.CpM = b[262];
    h.RgA = Get<uint16_t>(b, 263);
    h.CpA = Get<uint16_t>(b, 265);
    h.TpIvaPerCassa = b[267];
    h.TpBloccaTot = b[268];
    h.FatturaPaOk = (b[269] & 1) != 0;
    h.SplitPaymentOk = (b[269] & 2) != 0;
    h.BloccaScadOk = (b[269] & 4) != 0;
    h.TipoLavDoc = Get<uint16_t>(b, 270);
    h.NumFaseDoc = Get<uint16_t>(b, 272);
    h.FaseDocFineOk = b[274] != 0;
    std::string stream;
    stream.reserve(HeaderStreamMax);
    for (size_t i = 0; i < HeaderStreamChunks; ++i)
        stream += GetCounted(b, 275 + i * (HeaderStreamChunkLength + 1), HeaderStreamChunkLength);
    ParseHeaderTextStream(std::move(stream), h);
    h.TotaleOmaggio = Get<double>(b, 5088);
    h.ScontoPercAgg = Get<float>(b, 5096);
    for (size_t i = 0; i < VatSlotCount; ++i) h.ArrotVentIva[i] = Get<float>(b, 5100 + 4 * i);
    h.ArrotTotDoc = Get<float>(b, 5116);
    h.NumUtenteMod5 = b[5120];
}

bool EncodeHeaderRecord(FileRec_TestFatt2v& record, uint8_t* out) {
    const bool fits = HeaderToDisk(record.REC, out);
    Put<int32_t>(out, 5121, record.NumDoc);
    out[5125] = static_cast<uint8_t>(record.Stato2);
    return fits;
}

void DecodeHeaderRecord(const uint8_t* in, FileRec_TestFatt2v& record) {
    HeaderFromDisk(in, record.REC);
    record.NumDoc = Get<int32_t>(in, 5121);
    record.Stato2 = static_cast<char>(in[5125]);
}

// ---- line record ----

std::string BuildLineTextStream(const Rec_DettFatt2v& line) {
    std::string stream = core::EncodeTildeFieldMax(line.CODART, 35);
    stream += core::EncodeTildeFieldMax(line.DSCR, 160);
    stream += core::EncodeTildeFieldMax(line.UM3, 12);
    size_t lastFilled = 0;
    for (size_t i = 0; i < line.ColAgg.size(); ++i)
        if (!core::TrimBlanks(line.ColAgg[i]).empty()) lastFilled = i + 1;
    for (size_t i = 0; i < lastFilled; ++i) stream += core::EncodeTildeFieldMax(line.ColAgg[i], 160);
    return stream;
}

void LineToDisk(const Rec_DettFatt2v& l, uint8_t* b) {
    std::memset(b, 0, LineBodySize);
    Put<double>(b, 0, l.QTA1);
    Put<double>(b, 8, l.Ncolli);
    Put<double>(b, 16, l.PRZ);
    Put<double>(b, 24, l.CstUlt);
    Put<double>(b, 32, l.IVA3);
    Put<double>(b, 40, l.SC1);
    Put<int32_t>(b, 48, l.SC2);
    Put<int32_t>(b, 52, l.SC_3);
    Put<int32_t>(b, 56, l.CodProd1);
    Put<int32_t>(b, 60, l.CodProd2);
    Put<int32_t>(b, 64, l.CodProd3);
    Put<int32_t>(b, 68, l.CodProd0);
    Put<int32_t>(b, 72, l.nRecDbase);
    Put<double>(b, 76, l.Numero);
    Put<double>(b, 84, l.Larghezza);
    Put<double>(b, 92, l.Altezza3);
    Put<double>(b, 100, l.Profondita);
    PutCounted(b, 108, LineStreamMax, BuildLineTextStream(l));
    // 271..349 reserved, already zero.
}

void LineFromDisk(const uint8_t* b, Rec_DettFatt2v& l) {
    l.QTA1 = Get<double>(b, 0);
    l.Ncolli = Get<double>(b, 8);
    l.PRZ = Get<double>(b, 16);
    l.CstUlt = Get<double>(b, 24);
    l.IVA3 = Get<double>(b, 32);
    l.SC1 = Get<double>(b, 40);
    l.SC2 = Get<int32_t>(b, 48);
    l.SC_3 = Get<int32_t>(b, 52);
    l.CodProd1 = Get<int32_t>(b, 56);
    l.CodProd2 = Get<int32_t>(b, 60);
    l.CodProd3 = Get<int32_t>(b, 64);
    l.CodProd0 = Get<int32_t>(b, 68);
    l.nRecDbase = Get<int32_t>(b, 72);
    l.Numero = Get<double>(b, 76);
    l.Larghezza = Get<double>(b, 84);
    l.Altezza3 = Get<double>(b, 92);
    l.Profondita = Get<double>(b, 100);
    std::string stream = GetCounted(b, 108, LineStreamMax);
    l.CODART = core::PopTildeField(stream);
    l.DSCR = core::PopTildeField(stream);
    l.UM3 = core::PopTildeField(stream);
    for (std::string& column : l.ColAgg) column = core::PopTildeField(stream);
}

void EncodeLineRecord(const FileRec_DettFatt2v& r, uint8_t* out) {
    Put<int32_t>(out, 0, r.NREC_SUCC);
    Put<int32_t>(out, 4, r.NumDoc);
    out[8] = static_cast<uint8_t>(r.Stato3);
    LineToDisk(r.REC_F, out + 9);
    std::memset(out + 359, 0, 21);
}

void DecodeLineRecord(const uint8_t* in, FileRec_DettFatt2v& r) {
    r.NREC_SUCC = Get<int32_t>(in, 0);
    r.NumDoc = Get<int32_t>(in, 4);
    r.Stato3 = static_cast<char>(in[8]);
    LineFromDisk(in + 9, r.REC_F);
}

// ---- record file ----

platform::FileResult RecordFile::OpenWrite(const std::string& path, int attempts, bool create) {
    platform::FileResult result;
    for (ArchiveOpenAttempt = 1; ArchiveOpenAttempt <= attempts; ++ArchiveOpenAttempt) {
        result = Open(path, platform::FileAccess::ReadWrite);
        if (result) return result;
        if (result.Error() == ENOENT) break;  // missing: no point in trying again
    }
    if (!create) return result;
    return Open(path, platform::FileAccess::Create);
}

bool ReadHeaderRecord(const RecordFile& file, int32_t record, FileRec_TestFatt2v& out) {
    uint8_t buffer[HeaderRecordSize];
    if (!file.Read(record, buffer)) return false;
    DecodeHeaderRecord(buffer, out);
    return true;
}

bool WriteHeaderRecord(RecordFile& file, int32_t record, FileRec_TestFatt2v& in, bool& streamTooLong) {
    uint8_t buffer[HeaderRecordSize];
    streamTooLong = !EncodeHeaderRecord(in, buffer);
    if (streamTooLong) return false;
    return file.Write(record, buffer).Ok();
}

bool ReadLineRecord(const RecordFile& file, int32_t record, FileRec_DettFatt2v& out) {
    uint8_t buffer[LineRecordSize];
    if (!file.Read(record, buffer)) return false;
    DecodeLineRecord(buffer, out);
    return true;
}

bool WriteLineRecord(RecordFile& file, int32_t record, const FileRec_DettFatt2v& in) {
    uint8_t buffer[LineRecordSize];
    EncodeLineRecord(in, buffer);
    return file.Write(record, buffer).Ok();
}

bool ReadKeyRecord(const RecordFile& file, int32_t record, DocumentKeyRecord& out) {
    uint8_t buffer[KeyRecordSize];
    if (!file.Read(record, buffer)) return false;
    DecodeKeyRecord(buffer, out);
    return true;
}

bool WriteKeyRecord(RecordFile& file, int32_t record, const DocumentKeyRecord& in) {
    uint8_t buffer[KeyRecordSize];
    EncodeKeyRecord(in, buffer);
    return file.Write(record, buffer).Ok();
}

// ---- counter text files ----

int32_t ReadLineCountFile(bool mirror) {
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(platform::FindPathCaseInsensitive(DocArchivePath("DAT", mirror)), lines) ||
        lines.empty())
        return 0;
    const std::string text = core::TrimBlanks(lines[0]);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return (end && *end == 0) ? static_cast<int32_t>(value) : 0;
}

bool WriteSmallTextFile(const std::string& path, const std::string& line) {
    // Rewritten at every save: replaced whole, without a sync of its own (the record files it counts
    // are written in place without one either, and a sync per save would cost more than the save).
    return platform::SaveWholeFile(platform::FindPathCaseInsensitive(path), line + "\r\n",
                                   platform::Durability::OnClose)
        .Ok();
}

bool WriteLineCountFile(int32_t count, bool mirror) {
    return WriteSmallTextFile(DocArchivePath("DAT", mirror), std::to_string(count));
}

void EnsureMirrorFiles() {
    if (platform::FileExists(platform::FindPathCaseInsensitive(DocArchivePath("KEY", true)))) return;
    // The mirror key file is copied last: it marks the mirror set as present, so a copy cut short
    // is made again at the next load or save instead of leaving a mirror without its other files.
    for (const char* ext : {"TST", "DTT", "NID", "DAT", "KEY"})
        core::CopyFileInBlocks(DocArchivePath(ext, false), DocArchivePath(ext, true));
}

}  // namespace documents
