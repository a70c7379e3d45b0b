#include "einvoice/year_folder.h"

#include <array>
#include <cerrno>
#include <functional>
#include <vector>

#include "core/chosen_file.h"
#include "core/dates.h"
#include "core/desktop_open.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/command_failure.h"
#include "core/messages.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/outside_xml.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/shell.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace einvoice {

namespace {

struct OutcomeInfo {
    const char* text;
    const char* code;        // in the file's base name; empty when no code selects it
    const char* stylesheet;  // empty: the file opens with the desktop's application
};

const std::array<OutcomeInfo, kNotificationOutcomeCount>& Outcomes() {
    static const std::array<OutcomeInfo, kNotificationOutcomeCount> outcomes = {{
        {"", "", ""},
        {"Notifica di scarto", "_NS_", "NS_v1.1.xsl"},
        {"Notifica metadati", "_MT_", "MT_v1.1.xsl"},
        {"Ricevuta di consegna", "_RC_", "RC_v1.1.xsl"},
        {"Notifica di mancata consegna", "_MC_", "MC_v1.1.xsl"},
        {"Notifica esito accettazione/scarto", "_SE_", "SE_v1.0.xsl"},
        {"Notifica esito rifiuto", "", "SE_v1.0.xsl"},
        {"Notifica esito", "_NE_", "NE_v1.0.xsl"},
        {"Notifica esito committente", "_EC_", "EC_v1.0.xsl"},
        {"Notifica decorrenza termini", "_DT_", "DT_v1.0.xsl"},
        {"Attestazione impossibilit\xE0 recapito", "_AT_", "AT_v1.1.xsl"},
        {"Altro ...", "", ""},
    }};
    return outcomes;
}

// The stylesheets share their templates through these two files, which travel with them.
constexpr const char* kInvoiceTemplates = "fatturapa_comune.xsl";
constexpr const char* kNotificationTemplates = "notifiche_comune.xsl";

}  // namespace

std::vector<std::string> YearFolderStock() {
    // The Windows program also put its viewer program and an OpenSSL library here; a data folder
    // never receives an executable, so only the stylesheets are copied.
    std::vector<std::string> stock = {kInvoiceTemplates,
                                      "fatturapa_v1." + core::EInvoiceMinorVersionText() + ".xsl"};
    if (core::TodayYear == 2015) stock.push_back("fatturapa_v1.0.xsl");
    stock.push_back(kNotificationTemplates);
    for (const int outcome : {1, 2, 3, 4, 5, 7, 8, 9, 10}) stock.push_back(Outcomes()[size_t(outcome)].stylesheet);
    return stock;
}

std::string CurrentYearFolderPath() {
    return core::JoinSubfolder(core::EInvoiceFolder, "Anno_" + std::to_string(documents::CurrentDocumentYear));
}

bool PrepareConservationYearFolder() {
    ConservationYearFolder = CurrentYearFolderPath();
    bool stock = false;
    if (!platform::FolderExists(ConservationYearFolder)) {
        if (const platform::FileResult made = platform::MakeFolderDurably(ConservationYearFolder); !made) {
            core::ReportFileFailure(made, "Nella creazione della cartella " + ConservationYearFolder);
            return false;
        }
        stock = true;
    } else {
        // The marker is copied last: a stock broken off half-way is made again.
        stock = !core::FileExistsAt(core::BuildPath(ConservationYearFolder, "AT_v1.1.xsl"));
    }
    if (stock) {
        // The first copy that fails ends the stock: the next ones would fail for the same cause (a full
        // disk), and it is told once; the next preparation makes the stock again.
        for (const std::string& name : YearFolderStock()) {
            const std::string source = core::BuildHelpFolderPath(name);
            if (!core::FileExistsAt(source)) continue;
            const platform::FileResult copied = platform::CopyWholeFile(
                platform::FindPathCaseInsensitive(source), core::BuildPath(ConservationYearFolder, name));
            if (copied) continue;
            core::ReportFileFailure(copied, "Nella preparazione della cartella " + ConservationYearFolder);
            return false;
        }
    }
    if (core::EnsureFolder(ConservationYearFolder)) return true;
    core::ReportFailure("Nella creazione della cartella " + ConservationYearFolder);
    return false;
}

std::string ActiveYearFolderText(bool prepared) {
    return prepared ? ConservationYearFolder : "> > > Errore < < < " + ConservationYearFolder;
}

std::string YearFolderFilePath(const std::string& name) {
    if (core::IsBlank(name)) return {};
    return core::BuildPath(ConservationYearFolder, core::GetFileNameOfPath(name));
}

std::string NumberedFileName(const std::string& name, int n) {
    const size_t dot = name.find('.', 1);
    const std::string suffix = "_" + std::to_string(n);
    return dot == std::string::npos ? name + suffix : name.substr(0, dot) + suffix + name.substr(dot);
}

namespace {

// Whether two files hold the same bytes (files too large to compare in memory count as different:
// the copy then simply takes another name).
bool SameFileBytes(const std::string& a, const std::string& b) {
    constexpr size_t kMaxCompared = 64u << 20;
    if (platform::FileSize(a) != platform::FileSize(b)) return false;
    std::string x, y;
    return platform::ReadWholeFile(a, kMaxCompared, x) && platform::ReadWholeFile(b, kMaxCompared, y) && x == y;
}

}  // namespace

long long TakenFileMaxBytes(TakenFile kind) {
    return kind == TakenFile::Read ? static_cast<long long>(kOutsideXmlMaxBytes) : core::kDesktopFileMaxBytes;
}

std::string TakenFileRefusal(const std::string& path, TakenFile kind) {
    return core::ChosenFileRefusal(path, TakenFileMaxBytes(kind));
}

namespace {

// Places a file taken from `source` into the year folder under `name`, or the first numbered name that is free
// or already holds the same bytes (`holdsSame`): `write` makes the file at a free name and never replaces one
// (EEXIST when another workstation took the name meanwhile: the next one is tried). The name it has there, or
// empty after a failure, which is reported.
std::string PlaceInYearFolder(const std::string& name, const std::string& source,
                              const std::function<bool(const std::string& existing)>& holdsSame,
                              const std::function<platform::FileResult(const std::string& target)>& write) {
    constexpr int kMaxNumbered = 9999;
    for (int n = 1; n <= kMaxNumbered; ++n) {
        const std::string candidate = n == 1 ? name : NumberedFileName(name, n);
        const std::string target = YearFolderFilePath(candidate);
        const std::string existing = platform::FindPathCaseInsensitive(target);
        if (platform::FileExists(existing)) {
            if (holdsSame(existing)) return core::GetFileNameOfPath(existing);
            continue;
        }
        const platform::FileResult written = write(target);
        if (written) return candidate;
        if (written.Step() == platform::FileStep::Rename && written.Error() == EEXIST) continue;
        core::ReportFileCopyFailure(written, source, target);
        return {};
    }
    core::ReportFailure("Nella copia sul file " + YearFolderFilePath(name) + ": troppi file con lo stesso nome");
    return {};
}

}  // namespace

std::string CopyIntoYearFolder(const std::string& source, TakenFile kind) {
    const std::string name = core::GetFileNameOfPath(source);
    if (core::IsBlank(name)) return {};
    if (const std::string refused = TakenFileRefusal(source, kind); !refused.empty()) {
        core::ShowWarning(refused);
        return {};
    }
    const std::string from = platform::FindPathCaseInsensitive(source);
    platform::CopyOptions options;
    options.keepExisting = true;
    options.maxBytes = TakenFileMaxBytes(kind);
    return PlaceInYearFolder(
        name, source,
        [&](const std::string& existing) {
            return core::TrimUpper(existing) == core::TrimUpper(from) || SameFileBytes(existing, from);
        },
        [&](const std::string& target) { return platform::CopyWholeFile(from, target, options); });
}

std::string CopyBytesIntoYearFolder(const std::string& source, const std::string& bytes) {
    const std::string name = core::GetFileNameOfPath(source);
    if (core::IsBlank(name)) return {};
    return PlaceInYearFolder(
        name, source,
        [&](const std::string& existing) {
            std::string held;
            return platform::FileSize(existing) == static_cast<long long>(bytes.size()) &&
                   platform::ReadWholeFile(existing, bytes.size(), held) && held == bytes;
        },
        [&](const std::string& target) {
            platform::WholeFileWriter writer;
            if (platform::FileResult opened = writer.Open(target); !opened) return opened;
            writer.KeepExisting();
            writer.Write(bytes);
            return writer.Commit();
        });
}

std::string NotificationOutcomeText(int outcome) {
    if (outcome < 0 || outcome >= kNotificationOutcomeCount) return {};
    return Outcomes()[size_t(outcome)].text;
}

OutcomeMeaning MeaningOfOutcome(int outcome) {
    switch (outcome) {
    case 1: return OutcomeMeaning::Refused;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10: return OutcomeMeaning::Taken;
    default: return OutcomeMeaning::Nothing;
    }
}

int NotificationKindFromFileName(const std::string& path) {
    const std::string base = core::UpperText(core::FileBaseName(path));
    // The codes are tried in the list's order: a name that holds two codes takes the first.
    for (int outcome = 1; outcome < kNotificationOutcomeCount; ++outcome) {
        const std::string code = Outcomes()[size_t(outcome)].code;
        if (!code.empty() && base.find(code) != std::string::npos) return outcome;
    }
    return 0;
}

std::string NotificationStylesheetName(int outcome) {
    if (outcome < 1 || outcome > 9) return "AT_v1.1.xsl";
    return Outcomes()[size_t(outcome)].stylesheet;
}

namespace {

// The exchange system's messages by their root element, with the outcome each records.
int OutcomeOfNotificationRoot(const std::string& root) {
    static const std::pair<const char*, int> kRoots[] = {
        {"NotificaScarto", 1},          {"MetadatiInvioFile", 2},         {"RicevutaConsegna", 3},
        {"NotificaMancataConsegna", 4}, {"ScartoEsitoCommittente", 5},    {"NotificaEsito", 7},
        {"NotificaEsitoCommittente", 8}, {"NotificaDecorrenzaTermini", 9}, {"AttestazioneTrasmissioneFattura", 10},
    };
    for (const auto& [name, outcome] : kRoots)
        if (root == name) return outcome;
    return 0;
}

// A file name up to its first extension, upper-cased: "IT01_1.xml.p7m" and "it01_1.XML" are one file.
std::string FileStem(const std::string& name) {
    const std::string file = core::GetFileNameOfPath(name);
    return core::UpperText(file.substr(0, file.find('.')));
}

}  // namespace

namespace {

// The namespace of every message of the exchange system: a root of that name in another is no notification.
constexpr const char* kSdiMessagesNamespace = "http://www.fatturapa.gov.it/sdi/messaggi/v1.0";

// The buyer's outcomes name no file: they refer to the invoice by its number and year, and to its sending by the
// exchange system's identifier.
bool IsBuyerOutcome(int outcome) { return outcome == 5 || outcome == 8; }

// Two invoice numbers (or years) as a message and the document state them: the same text, letters in either
// case, or the same value where both are digits only ("2" and "02").
bool SameInvoiceNumber(const std::string& a, const std::string& b) {
    const auto digits = [](const std::string& t) {
        return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
    };
    if (digits(a) && digits(b)) {
        const auto value = [](const std::string& t) {
            const size_t first = t.find_first_not_of('0');
            return first == std::string::npos ? std::string("0") : t.substr(first);
        };
        return value(a) == value(b);
    }
    return core::TrimUpper(a) == core::TrimUpper(b);
}

// What a notification says about itself, read from its text.
struct NotificationFacts {
    int outcome = 0;
    std::string rootName;   // as written, with its prefix
    std::string localName;  // without it
    bool otherNamespace = false;
    std::string file;          // "NomeFile", Windows-1252
    std::string sdiId;         // "IdentificativoSdI"
    std::string messageId;     // "MessageId", else "MessageIdCommittente"
    std::string number, year;  // "RiferimentoFattura" (the message's own, else its buyer outcome's)
    // The identity of one message of the exchange system: the same message saved under another name, or
    // with a byte more, is the same notification.
    std::string Identity() const {
        return std::to_string(outcome) + '\n' + FileStem(file) + '\n' + sdiId + '\n' + messageId;
    }
};

std::string NotificationChildText(const xmlNode* parent, const char* name) {
    return core::TrimBlanks(platform::Utf8ToCp1252(XmlElementText(XmlChildElement(parent, name))));
}

enum class FactsRead { Read, Unreadable, NotXml };

// The facts of an outside file's bytes (named `name` in a message). `error`: for one that reads as no XML, the
// reason.
FactsRead NotificationFactsOf(const std::string& bytes, const std::string& name, NotificationFacts& facts,
                              std::string& error) {
    if (core::IsBlank(bytes)) {
        error = "\xE8 vuoto";
        return FactsRead::NotXml;
    }
    XmlProblem problem;
    const XmlDocPtr doc = ReadOutsideXml(bytes, name, &problem);
    if (!doc) {
        error = OutsideXmlReason(problem);
        return FactsRead::NotXml;
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root) {
        error = "non ha contenuto";
        return FactsRead::NotXml;
    }
    const std::string local = reinterpret_cast<const char*>(root->name);
    facts.localName = local;
    const bool sdi = root->ns && root->ns->href &&
                     std::string(reinterpret_cast<const char*>(root->ns->href)) == kSdiMessagesNamespace;
    facts.rootName =
        root->ns && root->ns->prefix ? reinterpret_cast<const char*>(root->ns->prefix) + (":" + local) : local;
    facts.otherNamespace = !sdi;
    facts.outcome = sdi ? OutcomeOfNotificationRoot(local) : 0;
    facts.file = NotificationChildText(root, "NomeFile");
    facts.sdiId = NotificationChildText(root, "IdentificativoSdI");
    facts.messageId = NotificationChildText(root, "MessageId");
    if (facts.messageId.empty()) facts.messageId = NotificationChildText(root, "MessageIdCommittente");
    const xmlNode* reference = XmlChildElement(root, "RiferimentoFattura");
    if (!reference) reference = XmlChildElement(XmlChildElement(root, "EsitoCommittente"), "RiferimentoFattura");
    facts.number = NotificationChildText(reference, "NumeroFattura");
    facts.year = NotificationChildText(reference, "AnnoFattura");
    return FactsRead::Read;
}

// The same for a file. `error`: for a file that cannot be read, the reader's message naming it.
FactsRead ReadNotificationFacts(const std::string& path, NotificationFacts& facts, std::string& error) {
    std::string bytes;
    if (!ReadOutsideFile(path, bytes, error)) return FactsRead::Unreadable;
    return NotificationFactsOf(bytes, core::GetFileNameOfPath(path), facts, error);
}

}  // namespace

NotificationCheck CheckNotificationBytes(const std::string& name, const std::string& bytes,
                                         const NotifiedInvoice& invoice, const std::vector<std::string>& recorded) {
    NotificationCheck check;
    const std::string notTaken = " Non \xE8 stata registrata.";
    const auto refuse = [&](const std::string& why) {
        check.outcome = 0;
        check.refusal = "Il file " + name + " non \xE8 una notifica del Sistema di Interscambio: " + why + "." + notTaken;
        return check;
    };
    const auto notAbout = [&](const std::string& what) {
        check.outcome = 0;
        check.refusal = "La notifica " + name + " " + what + notTaken;
        return check;
    };
    NotificationFacts facts;
    std::string error;
    if (NotificationFactsOf(bytes, name, facts, error) != FactsRead::Read) return refuse(error);
    if (facts.otherNamespace && OutcomeOfNotificationRoot(facts.localName) != 0)
        return refuse("il suo contenuto <" + facts.rootName +
                      "> non \xE8 nello spazio dei nomi dei messaggi del "
                      "Sistema di Interscambio");
    if (facts.outcome == 0) return refuse("il suo contenuto \xE8 <" + facts.rootName + ">");
    check.outcome = facts.outcome;
    if (core::IsBlank(invoice.file)) {
        check.outcome = 0;
        check.refusal = "Il documento non ha il file della fattura elettronica (fase 1): la notifica " + name +
                        " non pu\xF2 essere registrata.";
        return check;
    }
    const std::string invoiceFile = core::GetFileNameOfPath(invoice.file);
    const std::string invoiceNumber = core::TrimBlanks(invoice.number);
    const std::string invoiceYear = invoice.year > 0 ? std::to_string(invoice.year) : std::string();
    if (!IsBuyerOutcome(facts.outcome)) {
        // Every other message of the exchange system names the file it is about: one that names none could be
        // about any invoice.
        if (facts.file.empty()) return notAbout("non indica il file della fattura a cui si riferisce (NomeFile).");
        if (FileStem(facts.file) != FileStem(invoiceFile))
            return notAbout("riguarda il file " + facts.file + ", non il file " + invoiceFile +
                            " di questo documento.");
    } else if (!facts.number.empty() || !facts.year.empty()) {
        // The buyer's outcome refers to the invoice by number and year: both must be this document's.
        if ((!facts.number.empty() && !SameInvoiceNumber(facts.number, invoiceNumber)) ||
            (!facts.year.empty() && !invoiceYear.empty() && !SameInvoiceNumber(facts.year, invoiceYear)))
            return notAbout("riguarda la fattura N. " + (facts.number.empty() ? std::string("?") : facts.number) +
                            (facts.year.empty() ? std::string() : " del " + facts.year) +
                            ", non questo documento (N. " + invoiceNumber +
                            (invoiceYear.empty() ? std::string() : " del " + invoiceYear) + ").");
    }
    // Taken in once: a notification that says what one of the table's says is that one, whatever its file's
    // name or bytes. A buyer's outcome is this document's only through the exchange system's identifier of
    // its sending, which a notification already recorded for it about its file states: a number and year
    // are shared by a deleted invoice's sending, or another invoice printed with the same number.
    bool sameSdiId = false;
    std::string sendingSdiId;  // the identifier the table's notifications about the file state
    const std::string identity = facts.Identity();
    for (size_t i = 0; i < recorded.size(); ++i) {
        if (core::IsBlank(recorded[i])) continue;
        NotificationFacts other;
        std::string ignored;
        if (ReadNotificationFacts(YearFolderFilePath(recorded[i]), other, ignored) != FactsRead::Read) continue;
        if (other.Identity() == identity) {
            // Said once: it is there already, so it was not taken a second time.
            check.outcome = 0;
            check.refusal = "La notifica " + name + " \xE8 gi\xE0 registrata per questo documento (riga " +
                            std::to_string(i + 1) + "), come " + recorded[i] + ": non \xE8 stata registrata di nuovo.";
            return check;
        }
        const bool aboutTheFile = !IsBuyerOutcome(other.outcome) && FileStem(other.file) == FileStem(invoiceFile);
        if (aboutTheFile && !other.sdiId.empty() && sendingSdiId.empty()) sendingSdiId = other.sdiId;
        sameSdiId = sameSdiId || (aboutTheFile && !facts.sdiId.empty() && other.sdiId == facts.sdiId);
    }
    if (!IsBuyerOutcome(facts.outcome) || sameSdiId) return check;
    if (facts.number.empty() && facts.year.empty())
        return notAbout(
            "non indica la fattura a cui si riferisce (RiferimentoFattura), n\xE9 un identificativo del "
            "Sistema di Interscambio delle notifiche gi\xE0 registrate per questo documento.");
    if (sendingSdiId.empty())
        return notAbout("riguarda l'invio con identificativo del Sistema di Interscambio " +
                        (facts.sdiId.empty() ? std::string("(non indicato)") : facts.sdiId) +
                        ", ma per questo documento non \xE8 ancora registrata una notifica che indichi il suo: "
                        "registrare prima la ricevuta di consegna del file " +
                        invoiceFile + ".");
    return notAbout("riguarda l'invio con identificativo del Sistema di Interscambio " +
                    (facts.sdiId.empty() ? std::string("(non indicato)") : facts.sdiId) +
                    ", non quello del file " + invoiceFile + " di questo documento (" + sendingSdiId + ").");
}

bool StartsWithXmlDeclaration(const std::string& path) {
    // The start of the file is enough: a file picked by the user may be of any size.
    constexpr size_t kSearched = 64 * 1024;
    std::string bytes;
    if (!platform::ReadFileStart(path, kSearched, bytes)) return false;
    // Read as the viewer reads it: a byte-order mark skipped, UTF-16 as its characters.
    std::vector<std::string> lines;
    platform::SplitTextLines(XmlTextStart(bytes, kSearched), lines);
    for (const std::string& line : lines) {
        const std::string text = core::StripControlsAndTrim(line);
        if (!text.empty()) return text.rfind("<?xml", 0) == 0 || text.rfind("<?XML", 0) == 0;
    }
    return false;
}

bool IsOpenableLifecycleFile(const std::string& name) {
    const std::string ext = core::UpperText(core::GetFileExtension(core::GetFileNameOfPath(name)));
    return ext == "XML" || ext == "P7M" || ext == "PDF";
}

bool OpenLifecycleFileWithDesktop(const std::string& path) {
    if (core::IsBlank(path) || !core::FileExistsAt(path)) return false;
    if (!IsOpenableLifecycleFile(path)) {
        core::ReportError("Il file " + core::GetFileNameOfPath(path) +
                          " non \xE8 di un tipo che il programma apre (xml, p7m, pdf)");
        return false;
    }
    return core::OpenFileOnDesktop(path);
}

void OpenYearFolderFile(const std::string& name) {
    const std::string path = YearFolderFilePath(name);
    if (path.empty() || !core::FileExistsAt(path)) return;
    OpenLifecycleFileWithDesktop(path);
}

bool OpenWithExternalViewer(const std::string& path) {
    const std::string viewer = core::BuildHelpFolderPath("ZudAzav.exe");
    // Checked first: the hand-over file is written only where a viewer will read it.
    if (!core::FileExistsAt(viewer) || !core::FileExistsAt(core::BuildHelpFolderPath("libeay32.dll"))) return false;
    if (!platform::WriteTextLines(core::BuildHelpFolderPath("NomeFileDaVis.tmp"), {path})) return false;
    return platform::StartProgram(platform::FindPathCaseInsensitive(viewer), {"/P"}, core::BuildHelpFolderPath(""));
}

}  // namespace einvoice
