#include "documents/document_records.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

#include "archives/archive_model.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "documents/document_types.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "platform/byte_codec.h"
#include "platform/record_layout.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace documents {

int ArchiveOpenAttempt = 0;


std::string GetPartyArchiveNumberText() {
    const archives::RecArchivio* archive = IsPurchaseDocType() ? archives::SuppliersArchive : archives::ClientsArchive;
    return std::to_string(archive ? archive->NUMARCH : 0);
}

namespace {
ArchivePathMemo* g_pathMemo = nullptr;
}  // namespace

ArchivePathMemo::ArchivePathMemo() : m_outer(g_pathMemo) { g_pathMemo = this; }
ArchivePathMemo::~ArchivePathMemo() { g_pathMemo = m_outer; }

namespace {

// The number of the parties' archive the current type's files are named after.
int PartyArchiveNumber() {
    const archives::RecArchivio* archive = IsPurchaseDocType() ? archives::SuppliersArchive : archives::ClientsArchive;
    return archive ? archive->NUMARCH : 0;
}

}  // namespace

std::string DocArchivePath(const std::string& extension, bool mirror) {
    if (g_pathMemo) {
        ArchivePathMemo& memo = *g_pathMemo;
        // The folders are part of the question: a path resolved for another folder is never answered. The
        // folder is resolved once too.
        if (!memo.m_folderKnown || memo.m_knownShared != core::SharedDataFolder ||
            memo.m_knownData != core::DataFolder) {
            memo.m_folderKnown = true;
            memo.m_known.clear();
            memo.m_knownShared = core::SharedDataFolder;
            memo.m_knownData = core::DataFolder;
            memo.m_folder = core::ResolveFolder(core::SharedDataFolder);
        }
        const int series = GetCurrentSeries(), archive = PartyArchiveNumber();
        for (const ArchivePathMemo::Known& known : memo.m_known)
            if (known.type == CurrentDocumentType && known.year == CurrentDocumentYear && known.series == series &&
                known.archive == archive && known.mirror == mirror && known.extension == extension)
                return known.path;
        std::string path = ArchivePathMemo::Resolve(extension, mirror);
        memo.m_known.push_back({CurrentDocumentType, CurrentDocumentYear, series, archive, mirror, extension, path});
        return path;
    }
    return ArchivePathMemo::Resolve(extension, mirror);
}

std::string ArchivePathMemo::Resolve(const std::string& extension, bool mirror) {
    std::string ext = extension;
    if (mirror && ext.size() >= 3) ext[2] = '_';
    const std::string name = GetArchiveFilePrefix() + core::TwoDigitYear(CurrentDocumentYear) + GetSeriesLetter() +
                             GetPartyArchiveNumberText() + "." + ext;
    if (!g_pathMemo) return core::BuildPath(core::SharedDataFolder, name);
    // Only a rooted answer can be given again as the folder itself.
    const std::string folder = g_pathMemo->m_folder;
    const bool rooted = !folder.empty() && folder[0] == '/';
    std::string path;
    // Only the main key file's name is looked for on disk: it names the document and its save note. Every
    // other file of the archive is only opened, copied or replaced under the path answered, and each of
    // those finds by itself a name written on Windows in another case when the name as written is missing.
    // In an archive whose main key file is spelt otherwise on disk (a copy made on Windows), the other
    // files are looked for here, once, rather than at each of their opens; a name whose spelling changes
    // on disk afterwards is still found by its openers.
    if (rooted && (extension != "KEY" || mirror)) {
        path = platform::PlainFilePath(folder.back() == '/' ? folder + name : folder + "/" + name);
        if (!path.empty()) {
            const std::string key = DocArchivePath("KEY", false);
            const std::string writtenKey = name.substr(0, name.size() - ext.size()) + "KEY";
            if (key.size() < writtenKey.size() || key.compare(key.size() - writtenKey.size(), writtenKey.size(), writtenKey) != 0)
                path = platform::FindPathCaseInsensitive(path);
        }
    }
    if (path.empty()) path = core::BuildPath(rooted ? folder : core::SharedDataFolder, name);
    return path;
}

// ---- key record ----

namespace {

using platform::Array;
using platform::Counted;
using platform::Flag;
using platform::Nested;
using platform::Region;
using platform::Scalar;
using K = DocumentKeyRecord;

constexpr auto kKeyLayout = platform::MakeRecordLayout<K, KeyRecordSize>(
    Scalar<&K::NumDoc>{0, "NumDoc"}, Scalar<&K::NUM_FATT>{4, "NUM_FATT"}, Scalar<&K::DateKey>{8, "DateKey"},
    Scalar<&K::Stampato>{12, "Stampato"}, Scalar<&K::Trasferito>{13, "Trasferito"},
    Scalar<&K::Scaricato>{14, "Scaricato"}, Scalar<&K::Stato, uint8_t>{15, "Stato"},
    Scalar<&K::HeaderRecord>{16, "HeaderRecord"}, Scalar<&K::FirstLineRecord>{20, "FirstLineRecord"},
    Scalar<&K::PartyCode>{24, "PartyCode"}, Counted<&K::Filler, 21>{28, "Filler"});
static_assert(kKeyLayout.WellFormed());

}  // namespace

void EncodeKeyRecord(const DocumentKeyRecord& key, uint8_t* out) { kKeyLayout.Encode(key, out); }

void DecodeKeyRecord(const uint8_t* in, DocumentKeyRecord& key) { kKeyLayout.Decode(in, key); }

void DecodeKeyRecordForList(const uint8_t* in, DocumentKeyRecord& key) {
    kKeyLayout.DecodeOnly<&K::NumDoc, &K::NUM_FATT, &K::DateKey, &K::Stampato, &K::Trasferito, &K::Scaricato,
                          &K::Stato, &K::HeaderRecord, &K::FirstLineRecord, &K::PartyCode>(in, key);
}

// ---- header record ----

namespace {

// The texts of the stream before the questions, in their stored order.
std::string Rec_TestFatt2v::* const kHeaderTexts[HeaderOwnTexts] = {
    &Rec_TestFatt2v::DestFattNom1, &Rec_TestFatt2v::DestFattNom2, &Rec_TestFatt2v::DestMercNom,
    &Rec_TestFatt2v::DestFattInd,  &Rec_TestFatt2v::DestFattCit,  &Rec_TestFatt2v::DestMercInd,
    &Rec_TestFatt2v::DestMercCit,  &Rec_TestFatt2v::TipoIncasso,  &Rec_TestFatt2v::Prov,
    &Rec_TestFatt2v::Cap,          &Rec_TestFatt2v::Zona,         &Rec_TestFatt2v::NomeDoc,
    &Rec_TestFatt2v::ALFN_FATT2,   &Rec_TestFatt2v::PartitaIva,   &Rec_TestFatt2v::CodiceFisc,
    &Rec_TestFatt2v::sRegPnotaDoc, &Rec_TestFatt2v::sScadDoc,
};

// The text stream is cut into 18 counted chunks of 254 characters.
constexpr size_t kHeaderStreamOffset = 275;
constexpr size_t kHeaderStreamBytes = HeaderStreamChunks * (HeaderStreamChunkLength + 1);

using H = Rec_TestFatt2v;
constexpr size_t kHeaderNumberOffset = 0;
constexpr size_t kHeaderPartyOffset = 18;  // NOMECLIFATT's, as the layout below places it
constexpr size_t kHeaderTotalOffset = 112;  // TOT_FATTURA's

// The settings the header's totals were worked out under (`TotalsSettingsUsed`), in bytes the record held
// reserved: zeros in records of earlier versions, which read as none kept. They are kept with the document
// total they gave, and read only while the record's own total is still that one: a header rewritten by a
// program that leaves these bytes as they were (the other program) is read as keeping none, and its totals
// are judged as an earlier version's are. Bytes that do not read as a whole value are none kept, too.
//   +0  version (2; 1 written by the version before, with the check byte alone; 0 none kept)
//   +1  flags (kFlag...)
//   +2  price, +4 amount, +6 totals, +8 quantity format codes (int16)
//   +10 charge mode                           +11 default fund withheld: 0 not known, 1 no, 2 yes (bits 0-1),
//                                                 and the default fund type + 1 (bits 2-7; 0 not known)
//   +12 contribution VAT code, +20 stamp duty amount, +28 stamp duty per mille, +36 the document total (doubles)
//   +44 stamp duty keyword (a counted text of 60)   +105 check byte   +106 check (uint64)
// The check byte lets one damaged value in 256 through, which the settings would then restate a document's
// figures with: the 64-bit check, in reserved bytes that follow, lets none through in practice.
struct TotalsSettingsField {
    static constexpr auto member = &H::TotalsSettingsUsed;
    static constexpr size_t size = 114;
    static constexpr size_t kCheckByte = 105;
    static constexpr size_t kKeywordRoom = 60;
    static constexpr uint8_t kVersion = 2;
    static constexpr uint8_t kVersionCheckByteOnly = 1;
    enum : uint8_t {
        kPricesIncludeVat = 1,
        kTruncate = 2,
        kHeaderDiscounts = 4,
        kGift = 8,
        kWithholding = 16,
        kExemptLines = 32,
        kStampDuty = 64,
    };
    size_t offset;
    std::string_view name;

    static uint8_t Check(const uint8_t* p) {
        unsigned sum = 0x5A;
        for (size_t i = 0; i < kCheckByte; ++i) sum = (sum * 31 + p[i]) & 0xFF;
        return static_cast<uint8_t>(sum);
    }
    // Of every byte before it: eight at a time, each word multiplied into the state and its high bits
    // folded back, so that any change of a value changes every bit of the result alike.
    static uint64_t StrongCheck(const uint8_t* p) {
        uint64_t h = 0x6A09E667F3BCC908ull;
        for (size_t i = 0; i < kCheckByte + 1; i += 8) {
            uint64_t w = 0;
            for (size_t k = 0; k < 8 && i + k < kCheckByte + 1; ++k) w |= uint64_t(p[i + k]) << (8 * k);
            h = (h ^ w) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 29;
        }
        h *= 0xBF58476D1CE4E5B9ull;
        return h ^ (h >> 32);
    }
    static bool FitsCode(int code) { return code >= INT16_MIN && code <= INT16_MAX; }

    template <platform::RecordByte B>
    void Encode(const H& r, B* b) const {
        if (!r.TotalsSettingsUsed) return;
        const TotalsSettings& s = *r.TotalsSettingsUsed;
        // What cannot be kept whole is not kept at all: the document is then judged as an earlier version's.
        if (s.stampDutyKeyword.size() > kKeywordRoom || s.chargeMode < 0 || s.chargeMode > 255 ||
            !FitsCode(s.priceFormatCode) || !FitsCode(s.amountFormatCode) || !FitsCode(s.totalsFormatCode) ||
            !FitsCode(s.quantityFormatCode) ||
            (s.defaultFundType && (*s.defaultFundType < 0 || *s.defaultFundType > 62)))
            return;
        uint8_t* p = reinterpret_cast<uint8_t*>(b) + offset;
        p[0] = kVersion;
        p[1] = uint8_t((s.pricesIncludeVat ? kPricesIncludeVat : 0) | (s.truncateHiddenDecimals ? kTruncate : 0) |
                       (s.addHeaderDiscountsToLines ? kHeaderDiscounts : 0) | (s.giftVat ? kGift : 0) |
                       (s.withholding ? kWithholding : 0) | (s.withholdingIncludesExemptLines ? kExemptLines : 0) |
                       (s.stampDutyEnabled ? kStampDuty : 0));
        platform::PutLittleEndian<int16_t>(p + 2, int16_t(s.priceFormatCode));
        platform::PutLittleEndian<int16_t>(p + 4, int16_t(s.amountFormatCode));
        platform::PutLittleEndian<int16_t>(p + 6, int16_t(s.totalsFormatCode));
        platform::PutLittleEndian<int16_t>(p + 8, int16_t(s.quantityFormatCode));
        p[10] = uint8_t(s.chargeMode);
        p[11] = uint8_t((!s.defaultFundWithheld ? 0 : *s.defaultFundWithheld ? 2 : 1) |
                        (s.defaultFundType ? (*s.defaultFundType + 1) << 2 : 0));
        platform::PutLittleEndian<double>(p + 12, s.contributionVatCode);
        platform::PutLittleEndian<double>(p + 20, s.stampDutyAmount);
        platform::PutLittleEndian<double>(p + 28, s.stampDutyPerMille);
        platform::PutLittleEndian<double>(p + 36, r.TOT_FATTURA);
        platform::PutShortString(p + 44, kKeywordRoom, s.stampDutyKeyword);
        p[kCheckByte] = Check(p);
        const uint64_t check = StrongCheck(p);
        platform::PutLittleEndian<uint32_t>(p + kCheckByte + 1, uint32_t(check));
        platform::PutLittleEndian<uint32_t>(p + kCheckByte + 5, uint32_t(check >> 32));
    }
    template <platform::RecordByte B>
    void Decode(const B* b, H& r) const {
        r.TotalsSettingsUsed.reset();
        const uint8_t* p = reinterpret_cast<const uint8_t*>(b) + offset;
        if ((p[0] != kVersion && p[0] != kVersionCheckByteOnly) || p[kCheckByte] != Check(p) || (p[1] & 0x80) != 0 ||
            (p[11] & 3) > 2 || p[44] > kKeywordRoom)
            return;
        if (p[0] == kVersion) {
            const uint64_t check = platform::GetLittleEndian<uint32_t>(p + kCheckByte + 1) |
                                   uint64_t(platform::GetLittleEndian<uint32_t>(p + kCheckByte + 5)) << 32;
            if (check != StrongCheck(p)) return;
        }
        // Kept for the total the record still holds, bit for bit.
        if (std::memcmp(p + 36, reinterpret_cast<const uint8_t*>(b) + kHeaderTotalOffset, sizeof(double)) != 0) return;
        TotalsSettings s;
        s.pricesIncludeVat = p[1] & kPricesIncludeVat;
        s.truncateHiddenDecimals = p[1] & kTruncate;
        s.addHeaderDiscountsToLines = p[1] & kHeaderDiscounts;
        s.giftVat = p[1] & kGift;
        s.withholding = p[1] & kWithholding;
        s.withholdingIncludesExemptLines = p[1] & kExemptLines;
        s.stampDutyEnabled = p[1] & kStampDuty;
        s.priceFormatCode = platform::GetLittleEndian<int16_t>(p + 2);
        s.amountFormatCode = platform::GetLittleEndian<int16_t>(p + 4);
        s.totalsFormatCode = platform::GetLittleEndian<int16_t>(p + 6);
        s.quantityFormatCode = platform::GetLittleEndian<int16_t>(p + 8);
        s.chargeMode = p[10];
        if ((p[11] & 3) != 0) s.defaultFundWithheld = (p[11] & 3) == 2;
        if ((p[11] >> 2) != 0) s.defaultFundType = (p[11] >> 2) - 1;
        s.contributionVatCode = platform::GetLittleEndian<double>(p + 12);
        s.stampDutyAmount = platform::GetLittleEndian<double>(p + 20);
        s.stampDutyPerMille = platform::GetLittleEndian<double>(p + 28);
        if (!std::isfinite(s.contributionVatCode) || !std::isfinite(s.stampDutyAmount) ||
            !std::isfinite(s.stampDutyPerMille))
            return;
        s.stampDutyKeyword = platform::GetShortString(p + 44, kKeywordRoom);
        r.TotalsSettingsUsed = std::move(s);
    }
    constexpr platform::FieldInfo Info() const { return {offset, size, name, false}; }
};
constexpr size_t kTotalsSettingsOffset = kHeaderStreamOffset + kHeaderStreamBytes + 4;
constexpr size_t kHeaderReservedOffset = kTotalsSettingsOffset + TotalsSettingsField::size;

// Party codes, the second and third discount and the price list are int32 in memory and 16 bits on
// disk (their low 16 bits); the discounts, the charges' and the contribution's VAT codes, the withholding
// and contribution percentages and the roundings are doubles in memory kept as floats, which read back as
// the decimals typed. The transport amount is a double both ways: the totals add it rounded to the cent,
// and the amount on file is that one (files of earlier versions hold it narrowed to a float, which the
// readers round to the same cents as before).
constexpr auto kHeaderBodyLayout = platform::MakeRecordLayout<H, HeaderBodySize>(
    Scalar<&H::NumDoc>{kHeaderNumberOffset, "NumDoc"}, Scalar<&H::NUM_FATT>{4, "NUM_FATT"},
    Scalar<&H::CodCli1, uint16_t>{8, "CodCli1"}, Scalar<&H::CodCli2, uint16_t>{10, "CodCli2"},
    Scalar<&H::CodCli3, uint16_t>{12, "CodCli3"}, Scalar<&H::SCONTO2PERC, uint16_t>{14, "SCONTO2PERC"},
    Scalar<&H::SCONTO3PERC, uint16_t>{16, "SCONTO3PERC"}, Scalar<&H::NOMECLIFATT>{18, "NOMECLIFATT"},
    Scalar<&H::COPASC9>{22, "COPASC9"}, Scalar<&H::Listino, uint16_t>{26, "Listino"},
    Scalar<&H::DGG>{28, "DGG"}, Scalar<&H::DMM>{30, "DMM"}, Scalar<&H::DAA>{32, "DAA"},
    Scalar<&H::IncG>{34, "IncG"}, Scalar<&H::IncM>{36, "IncM"}, Scalar<&H::IncA>{38, "IncA"},
    Scalar<&H::ImpIncasso>{40, "ImpIncasso"}, Scalar<&H::SPEBOLLI>{48, "SPEBOLLI"},
    Scalar<&H::SPEVARIE>{56, "SPEVARIE"}, Scalar<&H::TrasportoDoc>{64, "TrasportoDoc"},
    Scalar<&H::TOT_NON_SOGG>{72, "TOT_NON_SOGG"}, Scalar<&H::TotaleRitAcc>{80, "TotaleRitAcc"},
    Scalar<&H::TOT_IMPONIBILE>{88, "TOT_IMPONIBILE"}, Scalar<&H::TOT_IMPOSTA>{96, "TOT_IMPOSTA"},
    Scalar<&H::TOT_SCONTOF>{104, "TOT_SCONTOF"}, Scalar<&H::TOT_FATTURA>{kHeaderTotalOffset, "TOT_FATTURA"},
    Scalar<&H::TotaleMerce>{120, "TotaleMerce"}, Scalar<&H::TotaleContrb>{128, "TotaleContrb"},
    Scalar<&H::TotalePeso>{136, "TotalePeso"}, Scalar<&H::TotTrasportoDoc>{144, "TotTrasportoDoc"},
    Scalar<&H::TotaleAcconti>{152, "TotaleAcconti"}, Scalar<&H::ScontoPerc1, float>{160, "ScontoPerc1"},
    Scalar<&H::ScontoForf3, float>{164, "ScontoForf3"}, Scalar<&H::IVAVARIE, float>{168, "IVAVARIE"},
    Scalar<&H::IVATRASP, float>{172, "IVATRASP"}, Scalar<&H::PercRitAcc, float>{176, "PercRitAcc"},
    Scalar<&H::PercContrb3, float>{180, "PercContrb3"}, Scalar<&H::IvaContrb3, float>{184, "IvaContrb3"},
    Array<&H::TOTALI_IMP>{188, "TOTALI_IMP"}, Array<&H::ALQ_IVA>{220, "ALQ_IVA"},
    Scalar<&H::NuovoCli, uint8_t>{252, "NuovoCli"}, Scalar<&H::StampatoDoc3>{253, "StampatoDoc3"},
    Scalar<&H::TrasfIncass, uint8_t>{254, "TrasfIncass"}, Scalar<&H::ScaricatoMag>{255, "ScaricatoMag"},
    Scalar<&H::NotaCreditoOk, uint8_t>{256, "NotaCreditoOk"}, Scalar<&H::TipoDocForn2>{257, "TipoDocForn2"},
    Scalar<&H::NumUtenteIns5>{258, "NumUtenteIns5"}, Scalar<&H::RgG>{259, "RgG"}, Scalar<&H::RgM>{260, "RgM"},
    Scalar<&H::CpG>{261, "CpG"}, Scalar<&H::CpM>{262, "CpM"}, Scalar<&H::RgA>{263, "RgA"},
    Scalar<&H::CpA>{265, "CpA"}, Scalar<&H::TpIvaPerCassa>{267, "TpIvaPerCassa"},
    Scalar<&H::TpBloccaTot>{268, "TpBloccaTot"}, Flag<&H::FatturaPaOk, 1>{269, "FatturaPaOk"},
    Flag<&H::SplitPaymentOk, 2>{269, "SplitPaymentOk"}, Flag<&H::BloccaScadOk, 4>{269, "BloccaScadOk"},
    Scalar<&H::TipoLavDoc>{270, "TipoLavDoc"}, Scalar<&H::NumFaseDoc>{272, "NumFaseDoc"},
    Scalar<&H::FaseDocFineOk, uint8_t>{274, "FaseDocFineOk"},
    Region{kHeaderStreamOffset, kHeaderStreamBytes, "text stream"},
    Array<&H::InclusiveVatCents>{kHeaderStreamOffset + kHeaderStreamBytes, "InclusiveVatCents"},
    TotalsSettingsField{kTotalsSettingsOffset, "TotalsSettingsUsed"},
    Region{kHeaderReservedOffset, 5088 - kHeaderReservedOffset, "reserved"},
    Scalar<&H::TotaleOmaggio>{5088, "TotaleOmaggio"}, Scalar<&H::ScontoPercAgg, float>{5096, "ScontoPercAgg"},
    Array<&H::ArrotVentIva, float>{5100, "ArrotVentIva"}, Scalar<&H::ArrotTotDoc, float>{5116, "ArrotTotDoc"},
    Scalar<&H::NumUtenteMod5>{5120, "NumUtenteMod5"});
static_assert(kHeaderBodyLayout.WellFormed());

using HR = FileRec_TestFatt2v;
constexpr auto kHeaderRecordLayout = platform::MakeRecordLayout<HR, HeaderRecordSize>(
    Nested<&HR::REC, kHeaderBodyLayout>{0, "REC"}, Scalar<&HR::NumDoc>{5121, "NumDoc"},
    Scalar<&HR::Stato2, uint8_t>{5125, "Stato2"});
static_assert(kHeaderRecordLayout.WellFormed());

// Writes the stream of the header into its chunks; false when it does not fit.
bool PutHeaderStream(Rec_TestFatt2v& h, uint8_t* b) {
    const std::string stream = BuildHeaderTextStream(h);
    h.LungStrDoc = static_cast<int32_t>(stream.size());
    for (size_t i = 0; i < HeaderStreamChunks; ++i) {
        const size_t start = i * HeaderStreamChunkLength;
        const std::string_view chunk =
            start < stream.size() ? std::string_view(stream).substr(start, HeaderStreamChunkLength) : std::string_view();
        platform::PutShortString(b + kHeaderStreamOffset + i * (HeaderStreamChunkLength + 1), HeaderStreamChunkLength,
                                 chunk);
    }
    return stream.size() <= HeaderStreamMax;
}

// The stream's chunks joined, in one buffer for all the headers a thread reads: lists read thousands.
// A stream held by its first chunk alone (most are: the other chunks are empty) is read where it lies.
std::string_view JoinHeaderStream(const uint8_t* b) {
    size_t chunk = 1;
    while (chunk < HeaderStreamChunks && b[kHeaderStreamOffset + chunk * (HeaderStreamChunkLength + 1)] == 0) ++chunk;
    if (chunk == HeaderStreamChunks) return platform::ShortStringView(b + kHeaderStreamOffset, HeaderStreamChunkLength);
    thread_local std::string stream;
    stream.clear();
    stream.reserve(HeaderStreamMax);
    for (size_t i = 0; i < HeaderStreamChunks; ++i)
        stream += platform::ShortStringView(b + kHeaderStreamOffset + i * (HeaderStreamChunkLength + 1),
                                            HeaderStreamChunkLength);
    return stream;
}

void GetHeaderStream(const uint8_t* b, Rec_TestFatt2v& h) { ParseHeaderTextStream(JoinHeaderStream(b), h); }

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

namespace {
// The next "~"-field of the stream without its surrounding blanks (as PopTildeField gives it); the
// stream moves past it. Read in place: every listed header is parsed, and cutting the front off a
// string for each of its hundred fields moved the rest of the stream each time.
std::string_view NextTildeField(std::string_view& rest) {
    // Most fields are a few characters or none: a plain scan costs less than a call to search each.
    size_t p = 0;
    while (p < rest.size() && rest[p] != '~') ++p;
    std::string_view field = rest.substr(0, p);
    rest = p == rest.size() ? std::string_view() : rest.substr(p + 1);
    while (!field.empty() && static_cast<unsigned char>(field.front()) <= ' ') field.remove_prefix(1);
    while (!field.empty() && static_cast<unsigned char>(field.back()) <= ' ') field.remove_suffix(1);
    return field;
}
}  // namespace

namespace {
// The first `count` texts of the stream into the header (the stream moves past them).
void ParseHeaderTexts(std::string_view& stream, Rec_TestFatt2v& header, int count) {
    header.LungStrDoc = static_cast<int32_t>(stream.size());
    const int texts = std::min<int>(count, std::size(kHeaderTexts));
    for (int i = 0; i < texts; ++i) (header.*kHeaderTexts[i]).assign(NextTildeField(stream));
    for (int i = 0; 2 * i < count - texts; ++i) {
        header.DOMANDE3[static_cast<size_t>(i)].assign(NextTildeField(stream));
        if (2 * i + 1 < count - texts) header.RISPOSTE3[static_cast<size_t>(i)].assign(NextTildeField(stream));
    }
}
}  // namespace

void ParseHeaderTextStream(std::string_view stream, Rec_TestFatt2v& header) {
    ParseHeaderTexts(stream, header, HeaderStreamTexts);
    // Streams written before the marker existed end here and leave the state empty.
    while (!stream.empty()) {
        if (NextTildeField(stream) == EInvoiceStateMarker) break;
    }
    header.sFattutaPa.assign(stream);
}

void DecodeSummaryHeaderFields(const uint8_t* in, FileRec_TestFatt2v& record, int streamTexts) {
    Rec_TestFatt2v& h = record.REC;
    kHeaderBodyLayout.DecodeOnly<&H::NumDoc, &H::NUM_FATT, &H::DGG, &H::DMM, &H::DAA, &H::IncG, &H::IncM, &H::IncA,
                                 &H::ImpIncasso, &H::SPEVARIE, &H::TOT_NON_SOGG, &H::TotaleRitAcc, &H::TOT_IMPONIBILE,
                                 &H::TOT_IMPOSTA, &H::TOT_FATTURA, &H::TotaleContrb, &H::TOTALI_IMP, &H::ALQ_IVA,
                                 &H::StampatoDoc3, &H::NotaCreditoOk, &H::TipoDocForn2, &H::FatturaPaOk, &H::TipoLavDoc,
                                 &H::NumFaseDoc, &H::FaseDocFineOk, &H::TotalsSettingsUsed>(in, h);
    kHeaderRecordLayout.DecodeOnly<&HR::NumDoc, &HR::Stato2>(in, record);
    std::string_view stream = JoinHeaderStream(in);
    ParseHeaderTexts(stream, h, std::clamp(streamTexts, 0, HeaderStreamTexts));
}

bool HeaderToDisk(Rec_TestFatt2v& h, uint8_t* b) {
    kHeaderBodyLayout.Encode(h, b);
    return PutHeaderStream(h, b);
}

void HeaderFromDisk(const uint8_t* b, Rec_TestFatt2v& h) {
    kHeaderBodyLayout.Decode(b, h);
    GetHeaderStream(b, h);
}

bool EncodeHeaderRecord(FileRec_TestFatt2v& record, uint8_t* out) {
    kHeaderRecordLayout.Encode(record, out);
    return PutHeaderStream(record.REC, out);
}

void DecodeHeaderRecord(const uint8_t* in, FileRec_TestFatt2v& record) {
    kHeaderRecordLayout.Decode(in, record);
    GetHeaderStream(in, record.REC);
}

// ---- line record ----

namespace {

using L = Rec_DettFatt2v;
constexpr size_t kLineStreamOffset = 108;
constexpr size_t kLineReservedOffset = kLineStreamOffset + 1 + LineStreamMax;

// What the line took from its article (`ArticleTaken`), in bytes the record held reserved: zeros in lines of
// earlier versions, which read as none kept. The check covers the values and the line's text stream (its code
// and description among them), so that a line another program rewrote, leaving these bytes as they were, reads
// as keeping none and takes its article's values as an earlier version's line does.
//   +0 version (1; 0 none kept)   +1 charge, +9 weight (doubles)   +17 check (FNV-1a, 32 bits)
struct ArticleTakenField {
    static constexpr auto member = &L::ArticleTaken;
    static constexpr size_t size = 21;
    static constexpr uint8_t kVersion = 1;
    size_t offset;
    std::string_view name;

    static uint32_t Check(const uint8_t* values, std::string_view stream) {
        uint32_t h = 2166136261u;
        const auto add = [&h](uint8_t byte) { h = (h ^ byte) * 16777619u; };
        for (size_t i = 0; i < 17; ++i) add(values[i]);
        add(uint8_t(stream.size()));
        for (char c : stream) add(uint8_t(c));
        return h;
    }
    template <platform::RecordByte B>
    void Encode(const L& r, B* b) const {
        if (!r.ArticleTaken || !std::isfinite(r.ArticleTaken->charge) || !std::isfinite(r.ArticleTaken->weight))
            return;
        uint8_t* p = reinterpret_cast<uint8_t*>(b) + offset;
        p[0] = kVersion;
        platform::PutLittleEndian<double>(p + 1, r.ArticleTaken->charge);
        platform::PutLittleEndian<double>(p + 9, r.ArticleTaken->weight);
        // The stream as the record will hold it (written after the fields).
        const std::string stream = BuildLineTextStream(r);
        const std::string_view held = std::string_view(stream).substr(0, LineStreamMax);
        platform::PutLittleEndian<uint32_t>(p + 17, Check(p, held));
    }
    template <platform::RecordByte B>
    void Decode(const B* b, L& r) const {
        r.ArticleTaken.reset();
        const uint8_t* body = reinterpret_cast<const uint8_t*>(b);
        const uint8_t* p = body + offset;
        if (p[0] != kVersion) return;
        const std::string_view stream = platform::ShortStringView(body + kLineStreamOffset, LineStreamMax);
        if (platform::GetLittleEndian<uint32_t>(p + 17) != Check(p, stream)) return;
        L::ArticleFigures taken;
        taken.charge = platform::GetLittleEndian<double>(p + 1);
        taken.weight = platform::GetLittleEndian<double>(p + 9);
        if (!std::isfinite(taken.charge) || !std::isfinite(taken.weight)) return;
        r.ArticleTaken = taken;
    }
    constexpr platform::FieldInfo Info() const { return {offset, size, name, false}; }
};

constexpr auto kLineBodyLayout = platform::MakeRecordLayout<L, LineBodySize>(
    Scalar<&L::QTA1>{0, "QTA1"}, Scalar<&L::Ncolli>{8, "Ncolli"}, Scalar<&L::PRZ>{16, "PRZ"},
    Scalar<&L::CstUlt>{24, "CstUlt"}, Scalar<&L::IVA3>{32, "IVA3"}, Scalar<&L::SC1>{40, "SC1"},
    Scalar<&L::SC2>{48, "SC2"}, Scalar<&L::SC_3>{52, "SC_3"}, Scalar<&L::CodProd1>{56, "CodProd1"},
    Scalar<&L::CodProd2>{60, "CodProd2"}, Scalar<&L::CodProd3>{64, "CodProd3"},
    Scalar<&L::CodProd0>{68, "CodProd0"}, Scalar<&L::nRecDbase>{72, "nRecDbase"},
    Scalar<&L::Numero>{76, "Numero"}, Scalar<&L::Larghezza>{84, "Larghezza"},
    Scalar<&L::Altezza3>{92, "Altezza3"}, Scalar<&L::Profondita>{100, "Profondita"},
    Region{kLineStreamOffset, 1 + LineStreamMax, "text stream"},
    ArticleTakenField{kLineReservedOffset, "ArticleTaken"},
    Region{kLineReservedOffset + ArticleTakenField::size,
           LineBodySize - (kLineReservedOffset + ArticleTakenField::size), "reserved"});
static_assert(kLineBodyLayout.WellFormed());

using LR = FileRec_DettFatt2v;
constexpr size_t kLineNextOffset = 0;
constexpr size_t kLineNumberOffset = 4;
constexpr size_t kLineBodyOffset = 9;
constexpr auto kLineRecordLayout = platform::MakeRecordLayout<LR, LineRecordSize>(
    Scalar<&LR::NREC_SUCC>{kLineNextOffset, "NREC_SUCC"}, Scalar<&LR::NumDoc>{kLineNumberOffset, "NumDoc"},
    Scalar<&LR::Stato3, uint8_t>{8, "Stato3"}, Nested<&LR::REC_F, kLineBodyLayout>{kLineBodyOffset, "REC_F"},
    Region{kLineBodyOffset + LineBodySize, LineRecordSize - (kLineBodyOffset + LineBodySize), "reserved"});
static_assert(kLineRecordLayout.WellFormed());

void PutLineStream(const Rec_DettFatt2v& l, uint8_t* body) {
    platform::PutShortString(body + kLineStreamOffset, LineStreamMax, BuildLineTextStream(l));
}

void GetLineStream(const uint8_t* body, Rec_DettFatt2v& l) {
    std::string_view stream = platform::ShortStringView(body + kLineStreamOffset, LineStreamMax);
    l.CODART.assign(NextTildeField(stream));
    l.DSCR.assign(NextTildeField(stream));
    l.UM3.assign(NextTildeField(stream));
    for (std::string& column : l.ColAgg) column.assign(NextTildeField(stream));
}

}  // namespace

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

namespace {

constexpr size_t kLineTextLimits[LineTextFieldCount] = {35, 160, 12, 160, 160, 160, 160, 160, 160};

const std::string& LineText(const Rec_DettFatt2v& line, int field) {
    if (field == LineTextCode) return line.CODART;
    if (field == LineTextDescription) return line.DSCR;
    if (field == LineTextUnit) return line.UM3;
    return line.ColAgg[size_t(field - LineTextExtra1)];
}

// The characters a text takes in the stream before its separator (what the encoder keeps of it).
size_t StoredTextLength(const std::string& text) { return core::TrimBlanks(core::RemoveControlChars(text)).size(); }

// How many texts the stream holds: code, description and unit, then the extra columns up to the last
// one that is not blank (`alsoFilled`, when not -1, counts as filled).
int StoredTextCount(const Rec_DettFatt2v& line, int alsoFilled = -1) {
    int count = LineTextExtra1;
    for (int f = LineTextExtra1; f < LineTextFieldCount; ++f)
        if (f == alsoFilled || !core::TrimBlanks(LineText(line, f)).empty()) count = f + 1;
    return count;
}

}  // namespace

// The texts are stored one after the other with a "~" between them; the "~" after the last one may fall
// outside the record, since reading takes the rest of the stream as the last text.
LineTextExcess FindLineTextExcess(const Rec_DettFatt2v& line) {
    for (int f = 0; f < LineTextFieldCount; ++f)
        if (LineText(line, f).find(LineTextSeparator) != std::string::npos) return {f, false, 0, 0, true};
    const int count = StoredTextCount(line);
    size_t used = 0;
    int crossing = -1;
    for (int f = 0; f < count; ++f) {
        const size_t length = StoredTextLength(LineText(line, f));
        if (length > kLineTextLimits[f]) return {f, true, length, kLineTextLimits[f]};
        used += (f > 0 ? 1 : 0) + length;
        if (crossing < 0 && used > LineStreamMax) crossing = f;
    }
    if (crossing < 0) return {};
    return {crossing, false, used, LineStreamMax};
}

size_t LineTextRoom(const Rec_DettFatt2v& line, int field) {
    if (field < 0 || field >= LineTextFieldCount) return 0;
    const int count = StoredTextCount(line, field);
    size_t taken = size_t(count - 1);  // the separators
    for (int f = 0; f < count; ++f)
        if (f != field) taken += StoredTextLength(LineText(line, f));
    return std::min(LineStreamMax > taken ? LineStreamMax - taken : 0, kLineTextLimits[field]);
}

std::string LineTextFieldName(int field) {
    switch (field) {
    case LineTextCode: return "Codice";
    case LineTextDescription: return "Descrizione";
    case LineTextUnit: return "UM";
    default: break;
    }
    std::string name;
    archives::GetExtraColumnName("C", field - LineTextExtra1 + 1, name);
    return core::TrimBlanks(name);
}

std::string LineTextExcessMessage(int lineNumber, const Rec_DettFatt2v& line) {
    const LineTextExcess excess = FindLineTextExcess(line);
    if (excess.field < 0) return {};
    const std::string name = "\"" + LineTextFieldName(excess.field) + "\"";
    const std::string head = "Riga " + std::to_string(lineNumber) + ": ";
    if (excess.separator)
        return head + "il campo " + name + " contiene il carattere \"" + LineTextSeparator +
               "\", che nella riga separa i testi e non pu\xF2 farne parte.";
    if (excess.ownLimit)
        return head + "il campo " + name + " ha " + std::to_string(excess.length) + " caratteri, " +
               std::to_string(excess.length - excess.limit) + " pi\xF9 dei " + std::to_string(excess.limit) +
               " che pu\xF2 contenere.";
    return head + "codice, descrizione, unit\xE0 di misura e colonne aggiuntive insieme occupano " +
           std::to_string(excess.length) + " caratteri, " + std::to_string(excess.length - excess.limit) +
           " pi\xF9 dei " + std::to_string(excess.limit) + " che la riga pu\xF2 contenere: il campo " + name +
           " non entrerebbe per intero.";
}

std::string LineTextAdvice(const Rec_DettFatt2v& line) {
    const LineTextExcess excess = FindLineTextExcess(line);
    if (excess.field < 0) return {};
    return std::string(excess.separator ? " Togliere il carattere \"" + std::string(LineTextSeparator) + "\""
                                        : std::string(" Accorciare il testo")) +
           ": la riga non pu\xF2 essere salvata cos\xEC.";
}

bool ReportLineTextExcess(const ARTC* lines, const std::string& head, const std::string& tail, bool advise) {
    int number = 1;
    for (const ARTC* node = lines; node; node = node->Pasucc, ++number) {
        const std::string message = LineTextExcessMessage(number, node->REC);
        if (message.empty()) continue;
        core::ReportError(head + message + tail + (advise ? LineTextAdvice(node->REC) : std::string()));
        return true;
    }
    return false;
}

void LineToDisk(const Rec_DettFatt2v& l, uint8_t* b) {
    kLineBodyLayout.Encode(l, b);
    PutLineStream(l, b);
}

void LineFromDisk(const uint8_t* b, Rec_DettFatt2v& l) {
    kLineBodyLayout.Decode(b, l);
    GetLineStream(b, l);
}

void EncodeLineRecord(const FileRec_DettFatt2v& r, uint8_t* out) {
    kLineRecordLayout.Encode(r, out);
    PutLineStream(r.REC_F, out + kLineBodyOffset);
}

void DecodeLineRecord(const uint8_t* in, FileRec_DettFatt2v& r) {
    kLineRecordLayout.Decode(in, r);
    GetLineStream(in + kLineBodyOffset, r.REC_F);
}

int32_t StoredHeaderNumber(const uint8_t* headerRecord) { return platform::GetI32(headerRecord + kHeaderNumberOffset); }
int32_t StoredHeaderParty(const uint8_t* headerRecord) { return platform::GetI32(headerRecord + kHeaderPartyOffset); }
int32_t StoredLineNext(const uint8_t* lineRecord) { return platform::GetI32(lineRecord + kLineNextOffset); }
int32_t StoredLineNumber(const uint8_t* lineRecord) { return platform::GetI32(lineRecord + kLineNumberOffset); }
const uint8_t* StoredLineBody(const uint8_t* lineRecord) { return lineRecord + kLineBodyOffset; }

void StampHeaderRecord(uint8_t* headerRecord, int32_t number) {
    platform::PutI32(headerRecord + kHeaderNumberOffset, number);
    platform::PutI32(headerRecord + HeaderBodySize, number);  // the record's own number, after the body
    headerRecord[HeaderRecordSize - 1] = 'N';                 // Stato2
}

void StampLineRecord(uint8_t* lineRecord, int32_t number, int32_t next) {
    platform::PutI32(lineRecord + kLineNextOffset, next);
    platform::PutI32(lineRecord + kLineNumberOffset, number);
    lineRecord[kLineNumberOffset + 4] = 'N';  // Stato3
    std::memset(lineRecord + kLineBodyOffset + LineBodySize, 0, LineRecordSize - (kLineBodyOffset + LineBodySize));
}

std::vector<platform::FieldInfo> KeyRecordFields() { return kKeyLayout.Describe(); }
std::vector<platform::FieldInfo> HeaderBodyFields() { return kHeaderBodyLayout.Describe(); }
std::vector<platform::FieldInfo> HeaderRecordFields() { return kHeaderRecordLayout.Describe(); }
std::vector<platform::FieldInfo> LineBodyFields() { return kLineBodyLayout.Describe(); }
std::vector<platform::FieldInfo> LineRecordFields() { return kLineRecordLayout.Describe(); }

// ---- record file ----

namespace {
OpenFilesMemo* g_openFiles = nullptr;
}  // namespace

OpenFilesMemo::OpenFilesMemo() : m_outer(g_openFiles) { g_openFiles = this; }
OpenFilesMemo::~OpenFilesMemo() { g_openFiles = m_outer; }

bool OpenFilesMemo::Active() { return g_openFiles != nullptr; }

void OpenFilesMemo::Forget() {
    // A handle lent one of these files may still be in use: its descriptor stays open until the scope
    // ends, so that the system never gives its number to another file while the handle can write to it.
    // Only the next opens stop finding it.
    for (OpenFilesMemo* memo = g_openFiles; memo; memo = memo->m_outer) {
        for (Kept& kept : memo->m_files) memo->m_retired.push_back(std::move(kept.file));
        memo->m_files.clear();
    }
}

platform::FileResult OpenFilesMemo::Lend(const std::string& path, bool write, int attempts, bool create,
                                         RecordFile& to) {
    std::vector<Kept>& files = g_openFiles->m_files;
    // The latest open of the path that allows what is asked.
    for (auto kept = files.rbegin(); kept != files.rend(); ++kept)
        if (kept->path == path && (kept->writable || !write)) {
            if (write) ArchiveOpenAttempt = 1;
            to.ShareOpen(*kept->file);
            return {};
        }
    // A file opened to be read in a save is nearly always written next: it is opened for both at once
    // when it may be, and for reading alone otherwise. Files opened before stay open (a handle may
    // still use them) until the scope ends.
    auto file = std::make_unique<RecordFile>(1);
    const int attemptShown = ArchiveOpenAttempt;  // told of write opens alone
    platform::FileResult result = file->OpenWriteHere(path, write ? attempts : 1, write && create);
    if (!write) ArchiveOpenAttempt = attemptShown;
    bool writable = result.Ok();
    if (!write && !writable && result.Error() != ENOENT) {
        result = file->Open(path, platform::FileAccess::Read);
        writable = false;
    }
    if (!result) return result;
    // The save holds the archive's write lock until the files are closed: no one else changes them.
    file->KeepWhatIsRead();
    to.ShareOpen(*file);
    files.push_back({path, writable, std::move(file)});
    return result;
}

platform::FileResult RecordFile::OpenRead(const std::string& path) {
    if (g_openFiles) return OpenFilesMemo::Lend(path, false, 1, false, *this);
    return Open(path, platform::FileAccess::Read);
}

platform::FileResult RecordFile::OpenWrite(const std::string& path, int attempts, bool create) {
    if (g_openFiles) return OpenFilesMemo::Lend(path, true, attempts, create, *this);
    return OpenWriteHere(path, attempts, create);
}

platform::FileResult RecordFile::OpenWriteHere(const std::string& path, int attempts, bool create) {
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

bool IsZeroFilled(const uint8_t* bytes, size_t size) {
    return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}

int32_t KeyCountWithoutZeroTail(const RecordFile& keys) {
    const long long dataEnd = keys.DataEnd();
    if (dataEnd <= 0) return 0;
    int32_t end = static_cast<int32_t>(std::min<long long>(
        keys.Count(), (dataEnd + static_cast<long long>(KeyRecordSize) - 1) / static_cast<long long>(KeyRecordSize)));
    // The last record first, alone: in a sound file it is the answer. A zero tail is then read back in
    // blocks that grow, up to 4,096 records a read.
    constexpr int32_t kBlock = 4096;
    int32_t records = 1;
    std::vector<uint8_t> block;
    while (end > 0) {
        const int32_t first = std::max(0, end - records);
        records = std::min(records * 64, kBlock);
        block.resize(static_cast<size_t>(end - first) * KeyRecordSize);
        if (!keys.ReadMany(first, end - first, block.data())) return end;
        for (int32_t r = end - 1; r >= first; --r) {
            const uint8_t* bytes = block.data() + static_cast<size_t>(r - first) * KeyRecordSize;
            if (!IsZeroFilled(bytes, KeyRecordSize)) return r + 1;
        }
        end = first;
    }
    return 0;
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
    // Read at every save that appends lines: its first line straight from the file.
    platform::RecordFile file(1);
    if (!file.Open(DocArchivePath("DAT", mirror), platform::FileAccess::Read)) return 0;
    char bytes[4096];
    const long long size = std::min<long long>(file.Size(), static_cast<long long>(sizeof bytes));
    if (size <= 0 || !file.ReadAt(0, bytes, static_cast<size_t>(size))) return 0;
    std::string_view first(bytes, static_cast<size_t>(size));
    first = first.substr(0, first.find('\n'));
    if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
    const std::string text = core::TrimBlanks(std::string(first));
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return (end && *end == 0) ? static_cast<int32_t>(value) : 0;
}

bool WriteSmallTextFile(const std::string& path, const std::string& line) {
    // Rewritten at every save, on the disk before the save goes on (a count or counter that a power cut
    // took back would give a number or a record twice): a line of a few bytes, written in place within one
    // sector, is never torn, so one write and one sync do what a temporary file, a rename and two syncs
    // did. The file written is the one of that name whatever its case: the writer finds it.
    return platform::OverwriteSmallFile(path, line + "\r\n").Ok();
}

bool WriteLineCountFile(int32_t count, bool mirror) {
    return WriteSmallTextFile(DocArchivePath("DAT", mirror), std::to_string(count));
}

}  // namespace documents
