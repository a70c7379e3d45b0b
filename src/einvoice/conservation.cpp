/*
 * Builds the files that close a conservation batch of signed e-invoices in the year folder. It
 * names the batch files, finds the next free batch number from the files already there, and writes
 * the index as plain text or in the Sincro XML form (IdC), plus the submission report (RdV). The
 * three builders walk the batch's entries through ForEachSignedFile, which fingerprints each
 * signed file with SHA-256 and sets aside rows whose file is absent. The lines are then saved with
 * CRLF endings, with XML converted from Windows-1252 to UTF-8, and can be checked byte for byte
 * against what would be written.
 */
#include "einvoice/conservation.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "core/dates.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/sha256.h"
#include "core/text_lists.h"
#include "einvoice/einvoice_globals.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"

namespace einvoice {

namespace {

// Written both as the Sincro Hash element's function attribute and as the report's AlgoritmoHash,
// so both name the algorithm FileSha256Hex applies.
constexpr const char* kHashName = "SHA-256";


// Text content: the markup characters escaped, control characters (which XML 1.0 does not allow and
// which would break the one-element-per-line layout) turned into blanks.
std::string EscapeXml(const std::string& value, bool attribute) {
    std::string out;
    out.reserve(value.size() + 8);
    for (const char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (attribute) out += "&quot;";
            else out += c;
            break;
        // The cast keeps Windows-1252 bytes above 0x7F, which are negative where char is signed,
        // from being blanked; only 0x00 to 0x1F, tab and line breaks included, become blanks.
        default: out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return out;
}

// The lines of an XML form: one element per line, indented by blanks.
class XmlLines {
public:
    // The lines go straight into the caller's vector (out.lines), which must outlive this writer.
    explicit XmlLines(std::vector<std::string>& lines) : m_lines(lines) {}
    void Line(int indent, const std::string& text) { m_lines.push_back(std::string(indent, ' ') + text); }
    void Open(int indent, const std::string& tag) { Line(indent, "<" + tag + ">"); }
    void Close(int indent, const std::string& tag) { Line(indent, "</" + tag + ">"); }
    // An element whose value is empty is left out; `cut` > 0 limits the value's characters.
    void Simple(int indent, const std::string& tag, std::string value, size_t cut = 0) {
        // The cut counts bytes of the unescaped value, one per character in Windows-1252, and
        // comes before escaping: "A&B" cut to 3 is still written as "A&amp;B".
        if (cut > 0 && value.size() > cut) value.resize(cut);
        if (value.empty()) return;
        Line(indent, "<" + tag + ">" + EscapeXml(value, false) + "</" + tag + ">");
    }

private:
    std::vector<std::string>& m_lines;
};

const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The checked entries in order, each with its fingerprint; rows whose signed file is not named or not
// there are listed apart. A file that is there but cannot be read (a folder, a pipe, no rights) stops the
// walk, told for its cause.
template <typename Visit>
void ForEachSignedFile(const ConservationBatch& batch, ConservationOutput& out, Visit visit) {
    for (const ConservationEntry& e : batch.entries) {
        const std::string path = core::IsBlank(e.signedPath) ? std::string()
                                                             : platform::FindPathCaseInsensitive(e.signedPath);
        if (path.empty()) {
            out.missingRows.push_back(e.row);
            continue;
        }
        std::string hex;
        // A file found by name but gone by the time it is opened (Open step, ENOENT) counts as
        // missing; any other failure returns with out.failure set and the remaining entries
        // unvisited.
        if (!core::FileSha256Hex(path, hex, out.failure)) {
            if (out.failure.Step() != platform::FileStep::Open || out.failure.Error() != ENOENT) return;
            out.failure = platform::FileResult();
            out.missingRows.push_back(e.row);
            continue;
        }
        visit(e, path, hex);
        ++out.files;
    }
}

std::string TwoDigitsClamped(int value, int highest) {
    // The value is clamped before padding: (7, 99) gives "07", (120, 99) gives "99", (-3, 59)
    // gives "00".
    value = std::clamp(value, 0, highest);
    return (value < 10 ? "0" : "") + std::to_string(value);
}

}  // namespace

ConservationBatchNames MakeConservationBatchNames(const std::string& year, int batchNumber) {
    ConservationBatchNames n;
    // With 7 inside the batch bounds and year "2024", batchText is "007", batchId "_ID_2024-007"
    // and indexName "File_di_chiusura_007_Anno_2024". Numbers of four or more digits are not
    // padded.
    const std::string digits = std::to_string(std::clamp(batchNumber, kMinBatchNumber, kMaxBatchNumber));
    n.batchText = std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
    n.batchId = "_ID_" + year + "-" + n.batchText;
    n.indexName = "File_di_chiusura_" + n.batchText + "_Anno_" + year;
    n.reportName = "Rapporto_di_Versamento_" + n.batchText + "_Anno_" + year;
    return n;
}

int NextFreeConservationBatch(const std::string& year) {
    // Both names with any batch text: the base names with "000" in its place, cut around it.
    const ConservationBatchNames pattern = MakeConservationBatchNames(year, kMinBatchNumber);
    int highest = 0;
    for (const platform::FolderEntry& entry : platform::ListFolder(ConservationYearFolder)) {
        if (entry.folder) continue;
        // The base name is everything before the first dot, in upper case, so the ".Xml" and
        // ".txt" forms match alike and the comparison ignores case.
        const std::string base = core::UpperText(entry.name.substr(0, entry.name.find('.')));
        for (const std::string& name : {pattern.indexName, pattern.reportName}) {
            const std::string upper = core::UpperText(name);
            const size_t at = upper.find(pattern.batchText);
            // For the index, head is "FILE_DI_CHIUSURA_" and tail "_ANNO_2024". The first
            // occurrence of the batch text falls right after the head, because the head holds no
            // digits.
            const std::string head = upper.substr(0, at), tail = upper.substr(at + pattern.batchText.size());
            if (base.size() <= head.size() + tail.size() || base.compare(0, head.size(), head) != 0 ||
                base.compare(base.size() - tail.size(), tail.size(), tail) != 0)
                continue;
            const std::string digits = base.substr(head.size(), base.size() - head.size() - tail.size());
            // At most five digits keeps std::stoi within int. "File_di_chiusura_012_Anno_2024.txt"
            // yields 12, while files of another year fail the tail test.
            if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
            highest = std::max(highest, std::stoi(digits));
        }
    }
    // An empty folder gives 0 + 1, raised to kMinBatchNumber if needed. A number past
    // kMaxBatchNumber stays at the maximum.
    return std::clamp(highest + 1, kMinBatchNumber, kMaxBatchNumber);
}

std::string ConservationBaseName(const std::string& name) {
    // Surrounding blanks, the folder part and the extension are dropped, leaving
    // "File_di_chiusura_007_Anno_2024" whichever extension the name carried. A blank name gives an
    // empty base, and the two path functions below then return empty.
    return core::RemoveExtension(core::GetFileNameOfPath(core::TrimBlanks(name)));
}

namespace {
// The extension of the batch files in XML form (the index "IdC" and the report "RdV"), and of the text index.
constexpr const char* kBatchXmlExtension = ".Xml";
constexpr const char* kBatchTextExtension = ".txt";
}  // namespace

std::string ConservationIndexPath(const std::string& baseName, bool sincro) {
    const std::string base = ConservationBaseName(baseName);
    if (base.empty()) return {};
    // The Sincro index is the ".Xml" file and the plain index the ".txt" file of the same base.
    return core::BuildPath(ConservationYearFolder, base + (sincro ? kBatchXmlExtension : kBatchTextExtension));
}

std::string SubmissionReportPath(const std::string& baseName) {
    const std::string base = ConservationBaseName(baseName);
    if (base.empty()) return {};
    return core::BuildPath(ConservationYearFolder, base + kBatchXmlExtension);
}


std::string FormatTimeWithOffset(const QDateTime& moment) {
    const QDateTime local = moment.toLocalTime();
    // The offset is in seconds. +7200 gives "+02:00" and -16200 gives "-04:30", the minutes taken
    // from the absolute value so the sign is written once.
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    const std::string zone = std::string(offset < 0 ? "-" : "+") + TwoDigitsClamped(minutes / 60, 99) + ":" +
                             TwoDigitsClamped(minutes % 60, 59);
    return local.toString("yyyy-MM-dd'T'HH:mm:ss").toStdString() + zone;
}

std::string IndexProducerText() {
    return core::ProgramName + ", programma di gestione aziendale e fatturazione elettronica - https://www.brevoria.it/";
}

ConservationOutput BuildTextIndex(const ConservationBatch& batch) {
    ConservationOutput out;
    // The column widths 45, 12 and 11 match the widths of each file row below, so the fingerprints
    // line up under the heading.
    out.lines.push_back(core::FitWidthLeft("Nome File", 45) + core::FitWidthLeft("Data", 12) +
                        core::FitWidthLeft("byte", 11) + "Indice calcolato con algoritmo SHA 256");
    ForEachSignedFile(batch, out, [&](const ConservationEntry&, const std::string& path, const std::string& hex) {
        const long long modified = platform::FileModifiedTime(path);
        // The file's modification day is taken in local time.
        const QDate day = QDateTime::fromMSecsSinceEpoch(modified / 1000000).toLocalTime().date();
        out.lines.push_back(core::FitWidthLeft(core::GetFileNameOfPath(path), 45) +
                            core::FitWidthLeft(core::FormatDateDMY(day.day(), day.month(), day.year()), 12) +
                            core::FitWidthLeft(std::to_string(platform::FileSize(path)), 11) + hex);
    });
    return out;
}

ConservationOutput BuildSincroIndex(const ConservationBatch& batch, const QDateTime& now) {
    ConservationOutput out;
    XmlLines x(out.lines);
    // Empty when the batch holds more than electronic invoices, so the group's label and
    // description then omit the word.
    const std::string electronicGroup = batch.electronicOnly ? "Elettroniche" : "";
    x.Line(0, kDeclaration);
    x.Open(0, "IdC");
    x.Open(2, "SelfDescription");
    // The IDC, VDC and F prefixes on the batch id keep the index, the volume and the group ids
    // distinct, as in "IDC_ID_2024-007".
    x.Simple(4, "ID", "IDC" + batch.names.batchId);
    x.Open(4, "CreatingApplication");
    x.Simple(6, "Name", core::ProgramName);
    x.Simple(6, "Version", core::ProgramVersion);
    x.Simple(6, "Producer", IndexProducerText());
    x.Close(4, "CreatingApplication");
    x.Close(2, "SelfDescription");
    x.Open(2, "VdC");
    x.Simple(4, "ID", "VDC" + batch.names.batchId);
    x.Open(4, "VdCGroup");
    x.Simple(6, "Label", "FatturaPA");
    x.Simple(6, "ID", "F" + batch.names.batchId);
    x.Simple(6, "Description", "Conservazione Fatture " + electronicGroup + " anno " + batch.year + " lotto " +
                                   batch.names.batchText);
    x.Close(4, "VdCGroup");
    x.Close(2, "VdC");
    x.Open(2, "FileGroup");
    x.Simple(4, "Label", "Fatture " + electronicGroup);
    ForEachSignedFile(batch, out, [&](const ConservationEntry& e, const std::string& path, const std::string& hex) {
        const std::string name = core::GetFileNameOfPath(path);
        // Each entry is called electronic when the whole batch is, or when its own xmlMark is not
        // blank.
        const std::string electronic = batch.electronicOnly || core::IsNotBlank(e.xmlMark) ? "Elettronica " : "";
        x.Open(4, "File");
        x.Simple(6, "ID", name);
        // Written whole rather than through Simple, because the element carries an attribute; the
        // hex digest needs no escaping.
        x.Line(6, std::string("<Hash  function=\"") + kHashName + "\">" + hex + "</Hash>");
        x.Open(6, "MoreInfo");
        // The file name sits inside a quoted attribute, so quotes are escaped as well.
        x.Line(8, "<Documento IDDocumento=\"" + EscapeXml(name, true) + "\">");
        x.Simple(10, "datachiusura", batch.closingDate);
        x.Simple(10, "oggettodocumento", "Fattura " + electronic + "N. " + e.number + " del " + e.date, 100);
        x.Open(10, "soggettoproduttore");
        x.Simple(12, "nome", e.senderName, 40);
        x.Simple(12, "cognome", e.senderSurname, 40);
        x.Simple(12, "codicefiscale", e.senderTaxId, 16);
        x.Close(10, "soggettoproduttore");
        x.Open(10, "destinatario");
        x.Simple(12, "nome", e.recipientName, 40);
        x.Simple(12, "cognome", e.recipientSurname, 40);
        x.Simple(12, "codicefiscale", e.recipientTaxId, 16);
        x.Close(10, "destinatario");
        x.Close(8, "Documento");
        x.Close(6, "MoreInfo");
        x.Close(4, "File");
    });
    // On a read failure the XML is left unclosed at the file group; out.failure tells why.
    if (!out.failure.Ok()) return out;
    x.Close(2, "FileGroup");
    x.Open(2, "Process");
    x.Line(4, std::string("<Agent type=\"") + (batch.agentIsPerson ? "person" : "organization") +
                  "\" role=\"PreservationManager\">");
    x.Open(6, "NameAndSurname");
    x.Simple(8, "FirstName", batch.agentFirstName, 40);
    x.Simple(8, "LastName", batch.agentSurname, 40);
    x.Close(6, "NameAndSurname");
    x.Simple(6, "FormalName", batch.agentEntity, 40);
    x.Close(4, "Agent");
    x.Open(4, "TimeReference");
    x.Simple(6, "TimeInfo", FormatTimeWithOffset(now));
    x.Close(4, "TimeReference");
    x.Close(2, "Process");
    x.Close(0, "IdC");
    return out;
}

ConservationOutput BuildSubmissionReport(const ConservationBatch& batch) {
    ConservationOutput out;
    XmlLines x(out.lines);
    // A date that does not read as one gives no creation time at all, never a bare "T10:30:00".
    std::string created = core::IsBlank(batch.creationDate) ? std::string() : core::DateTextToIsoDate(batch.creationDate);
    if (!created.empty())
        created += "T" + TwoDigitsClamped(batch.creationHour, 23) + ":" + TwoDigitsClamped(batch.creationMinute, 59) +
                   ":00";
    x.Line(0, kDeclaration);
    x.Open(0, "RdV");
    x.Open(2, "Dati");
    x.Simple(4, "ID", "RDV" + batch.names.batchId);
    x.Simple(4, "DataCreazione", created);
    x.Simple(4, "Produttore", batch.producer);
    x.Simple(4, "Software", core::ProgramName + " " + core::ProgramVersion);
    x.Close(2, "Dati");
    x.Open(2, "PdV_FileGroup");
    // The report lists only the name, the algorithm and the digest of each file found, in batch
    // order, the same files the index lists.
    ForEachSignedFile(batch, out, [&](const ConservationEntry&, const std::string& path, const std::string& hex) {
        x.Open(4, "File");
        x.Simple(6, "NomeFile", core::GetFileNameOfPath(path));
        x.Simple(6, "AlgoritmoHash", kHashName);
        x.Simple(6, "Hash", hex);
        x.Close(4, "File");
    });
    if (!out.failure.Ok()) return out;
    x.Close(2, "PdV_FileGroup");
    x.Close(0, "RdV");
    return out;
}

namespace {
std::string ConservationFileText(const std::vector<std::string>& lines, bool xml) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        // Every line ends in CRLF, the last one too.
        text += "\r\n";
    }
    // Only the XML forms are converted to UTF-8, matching their declaration; the text index keeps
    // Windows-1252 bytes.
    return xml ? platform::Cp1252ToUtf8(text) : text;
}
}  // namespace

platform::FileResult SaveConservationLines(const std::string& path, const std::vector<std::string>& lines, bool xml) {
    return platform::SaveWholeFile(path, ConservationFileText(lines, xml));
}

bool ConservationFileHolds(const std::string& path, const std::vector<std::string>& lines, bool xml) {
    const std::string text = ConservationFileText(lines, xml);
    std::string bytes;
    // A read limit one byte above the expected text means a longer file can never compare equal to
    // it.
    return platform::ReadWholeFile(path, text.size() + 1, bytes).Ok() && bytes == text;
}

std::string JoinRowNumbers(const std::vector<int>& rows, char mark) {
    std::string list;
    // Rows {3, 8} with '-' give "  - 3  - 8".
    for (const int row : rows) list += std::string("  ") + mark + " " + std::to_string(row);
    return list;
}

std::string MissingSignedFilesMessage(const std::vector<int>& rows) {
    // No missing rows give no message.
    if (rows.empty()) return {};
    return "Per i seguenti numeri progressivi (" + JoinRowNumbers(rows, '-') +
           ") non \xE8 stato trovato il file documento firmato";
}

}  // namespace einvoice
