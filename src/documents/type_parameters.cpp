#include "documents/type_parameters.h"

#include <QDir>
#include <QStringList>
#include <algorithm>

#include "core/company_data.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/param_files.h"
#include "core/settings_lines.h"
#include "core/settings_save.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/required_hooks.h"
#include "core/users.h"
#include "documents/current_document.h"
#include "documents/document_types.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace documents {

std::string CurrentDocParamsPath;

std::string DocKindName;
double NewDocStampDuty = 0;
double NewDocOtherCharges = 0;
double NewDocTransport = 0;
double NewDocOtherChargesVat = 0;
std::array<std::string, QuestionCount> AdditionalQuestionLabels;
std::array<std::string, QuestionCount> QuestionDefaultAnswers;
std::array<int, QuestionCount> QuestionSourceFields{};
double NewDocTransportVat = 0;
bool AlphanumericNumbering = false;
bool PrintedNumberFollowsInternal = true;
double NewLineQuantity = 1;
int LineDiscountSource = 1;
int EntryStopColumn = 5;
std::string PrintModelFile3 = "-";
std::string PrintModelFile1;
int PrintCopies = 1;
std::string LotLabel = "Lotto";
int PackagesMode = 0;
std::string PrintModelFile4 = "-";
bool OmitRepeatedDescriptions = false;
std::string PrintModelFile5 = "-";
int AutoPdfMode = 0;
std::string PrintModelFile6 = "-";
bool HighlightGoodsDiscount = false;
bool Header2InLinesWindow = false;
int DocParam126 = 4;
bool DocParam128 = false;
int DefaultInstalmentCount = 2;
int DocParam132 = 0;
int SelectedPrintModule = 1;
bool DocParam135 = false, DocParam136 = false, DocParam137 = false;
int DocParam138 = 1, DocParam139 = 1;
bool DocParam140 = false, DocParam141 = false;
bool NewDocCreditNote = false;
bool DocParam143 = true;
bool WithholdingEnabled = false;
double NewDocWithholdingPercent = 0;
double NewDocContributionPercent = 0;
double ContributionVatCode = 22;
std::string DocParamText148 = "**", DocParamText149, DocParamText150;
bool DocParam151 = false, DocParam152 = false;
int PriceListMode = 0;
int DocParam154 = 0, DocParam155 = 0;
std::string PrintModelFile2 = "-";
bool DocParam157 = false;
int QuantityBracketCount = 2;
std::array<double, 4> QuantityBrackets{};
double StampDutyPerMille = 0;
double StampDutyAmount = 0;
std::string StampDutyKeyword;
bool StampDutyEnabled = false;
bool MoreInitialLines = false;
bool DocParam168 = false, DocParam169 = false, DocParam170 = false;
bool TypeDescriptionOnEntry = false;
std::array<bool, QuestionCount> QuestionWarnIfEmpty{};
int ModificationLock = 0;
bool PrintModule6Too = false;
bool DocParam207 = false;
int ChargeMode = 0;
bool WorkPhasesEnabled = false;
int PaymentsSetting = 0;
bool GapCheckEnabled = false;
std::string NumberSuffixText;
bool WithholdingIncludesExemptLines = true;

bool ShowFirstPageOnModify = false;
int DocParamUser2 = 0;
int DocParamUser3 = 0;
int SummaryProposedCount = 0;
bool DocParamUser5 = false;

bool MailCcEnabled = false;
std::string MailCcText;
bool MailCcnEnabled = false;
std::string MailCcnText;

std::function<void(const std::string&, const std::string&)> LoadModelHeader2NamesHook;

namespace {

bool TypeIn(std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), CurrentDocumentType) != set.end();
}

// The 213 lines in file order. The same sequence assigns the defaults, reads and writes, so the three
// can never disagree about a line.
void ParamsLayout(core::SettingsLines& s) {
    s.Text(DocKindName, GetDocumentKindName(-1));
    s.Real(NewDocStampDuty, 0);
    s.Real(NewDocOtherCharges, 0);
    s.Real(NewDocTransport, 0);
    s.Real(NewDocOtherChargesVat, 0);
    for (int i = 0; i < QuestionCount; ++i) {
        s.Text(AdditionalQuestionLabels[static_cast<size_t>(i)], "");
        s.Text(QuestionDefaultAnswers[static_cast<size_t>(i)], "");
        s.Int(QuestionSourceFields[static_cast<size_t>(i)], 0);
    }
    s.Real(NewDocTransportVat, 0);                                  // 105
    s.Bool(AlphanumericNumbering, IsPurchaseDocType());
    s.Bool(PrintedNumberFollowsInternal, true);
    s.Real(NewLineQuantity, 1);
    s.Int(LineDiscountSource, 1);
    s.Int(EntryStopColumn, 5);                                      // 110
    s.Text(PrintModelFile3, "-");
    s.Text(PrintModelFile1, GetKindWordForModels() + " Def");
    s.Int(PrintCopies, 1);
    int reserved114 = 0;
    s.Int(reserved114, 0);
    s.Text(LotLabel, "Lotto");                                      // 115
    s.Int(PackagesMode, 0);
    s.Text(PrintModelFile4, "-");
    s.Bool(OmitRepeatedDescriptions, false);
    s.Text(PrintModelFile5, "-");
    s.Int(AutoPdfMode, TypeIn({1, 5}) ? 1 : 0);                     // 120
    s.Text(PrintModelFile6, "-");
    s.Bool(HighlightGoodsDiscount, false);
    s.Ignored();
    s.Bool(Header2InLinesWindow, false);
    s.Ignored();                                                    // 125
    s.Int(DocParam126, 4);
    s.Ignored();
    s.Bool(DocParam128, false);
    s.Ignored();
    s.Int(DefaultInstalmentCount, 2);                               // 130
    s.Ignored();
    s.Int(DocParam132, 0);
    s.Ignored();
    s.Int(SelectedPrintModule, 1);
    s.Bool(DocParam135, TypeIn({1, 5}));                            // 135
    s.Bool(DocParam136, TypeIn({1, 2, 5, 6}));
    s.Bool(DocParam137, false);
    s.Int(DocParam138, 1);
    s.Int(DocParam139, 1);
    s.Bool(DocParam140, TypeIn({1, 5}));                            // 140
    s.Bool(DocParam141, TypeIn({1, 5}));
    s.Bool(NewDocCreditNote, false);
    s.Bool(DocParam143, true);
    s.Bool(WithholdingEnabled, false);
    s.Real(NewDocWithholdingPercent, 0);                            // 145
    s.Real(NewDocContributionPercent, 0);
    s.Real(ContributionVatCode, 22);
    s.Text(DocParamText148, "**");
    s.Text(DocParamText149, "");
    s.Text(DocParamText150, "");                                    // 150
    s.Bool(DocParam151, false);
    s.Bool(DocParam152, false);
    s.Int(PriceListMode, 0);
    s.Int(DocParam154, 0);
    s.Int(DocParam155, 0);                                          // 155
    s.Text(PrintModelFile2, "-");
    s.Bool(DocParam157, false);
    s.Int(QuantityBracketCount, 2);
    for (double& b : QuantityBrackets) s.Real(b, 0);                // 159..162
    s.Real(StampDutyPerMille, 0);
    s.Real(StampDutyAmount, 0);
    s.Text(StampDutyKeyword, "");                                   // 165
    s.Bool(StampDutyEnabled, false);
    s.Bool(MoreInitialLines, false);
    s.Bool(DocParam168, false);
    s.Bool(DocParam169, false);
    s.Bool(DocParam170, false);                                     // 170
    s.Bool(TypeDescriptionOnEntry, false);
    for (size_t i = 0; i < QuestionWarnIfEmpty.size(); ++i) {       // 172..204
        bool v = QuestionWarnIfEmpty[i];
        s.Bool(v, false);
        QuestionWarnIfEmpty[i] = v;
    }
    s.Int(ModificationLock, TypeIn({1, 2, 5, 6}) ? 1 : 0);          // 205
    s.Bool(PrintModule6Too, false);
    s.Bool(DocParam207, false);
    s.Int(ChargeMode, 0);
    s.Bool(WorkPhasesEnabled, false);
    s.Int(PaymentsSetting, 0);                                      // 210
    s.InvertedBool(GapCheckEnabled, TypeIn({1, 2, 5, 6}));
    s.Text(NumberSuffixText, "");
    s.InvertedBool(WithholdingIncludesExemptLines, true);           // 213
}

void UserLayout(core::SettingsLines& s) {
    s.Bool(ShowFirstPageOnModify, false);
    s.Int(DocParamUser2, 0);
    s.Int(DocParamUser3, 0);
    s.Int(SummaryProposedCount, 0);
    s.Bool(DocParamUser5, false);
}

std::string ParamsBaseOfType(int type) {
    switch (type) {
    case 1: return "SysFat";
    case 2: return "SysDdt";
    case 3: return "SysOrCl";
    case 4: return "SysPre";
    case 5: return "SysFatFo";
    case 6: return "SysDdtFo";
    case 7: return "SysOrFo";
    default: return "SysPre";
    }
}

// Names of the files in the shared data folder matching a pattern, in name order (the order in
// which the folder lists them on the systems the files come from).
std::vector<std::string> ListModelFiles(const std::string& pattern) {
    QDir dir(platform::ToQt(core::ResolveFolder(core::SharedDataFolder)));
    dir.setNameFilters({platform::ToQt(pattern)});
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    std::vector<std::string> names;
    for (const QString& f : dir.entryList()) names.push_back(platform::FromQt(f));
    return names;
}

std::string BaseName(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

std::string FirstLetterUpper(std::string name) {
    if (!name.empty()) name = core::UpperText(name.substr(0, 1)) + name.substr(1);
    return name;
}

bool ModelFileExists(const std::string& name) {
    if (core::IsBlank(name)) return false;
    return platform::FileExists(
        platform::FindFileCaseInsensitive(core::ResolveFolder(core::SharedDataFolder), core::PrintModelFileName(name)));
}

}  // namespace

namespace {
constexpr const char* kParamsNotSaved = "Parametri non salvati";
}  // namespace

std::string GetKindWordForModels() {
    if (TypeIn({1, 5})) return "Fattura";
    if (TypeIn({2, 6})) return "DdT";
    if (TypeIn({3, 7})) return "Ordine";
    return "Preventivo";
}

std::string GetDocParamsPath(int type) {
    return core::BuildPath(core::SharedDataFolder,
                           ParamsBaseOfType(type) + std::string(1, GetSeriesLetter()) + ".dat");
}

void LoadCurrentDocParams(ParamsReading reading) { ReadDocParamsFile(GetDocParamsPath(CurrentDocumentType), reading); }

void ResetDocParams() {
    core::SettingsLines defaults;
    ParamsLayout(defaults);
    UserLayout(defaults);
}

namespace {

// A parameters file is read as far as it goes (an older version's ends earlier, its later lines keeping their
// defaults): only bytes no text holds, no line at all or a last line cut inside it say it is damaged. Such a
// file is told once and kept from every save until it is put back (core::OpenParameterFile), so that the
// defaults read in its place never replace what it held.
const core::SettingsShape kParamsFileShape{
    .check = [](const std::vector<std::string>& lines, int& expected, int& firstBad) {
        expected = static_cast<int>(lines.size());
        firstBad = 0;
    }};

}  // namespace

void ReadDocParamsFile(const std::string& path, ParamsReading reading) {
    ResetDocParams();
    CurrentDocParamsPath = path;
    platform::TextReader file;
    bool whole = false;
    if (core::OpenParameterFile(file, whole, path, false, &kParamsFileShape)) {
        // A file shorter than the layout (written by an older version) keeps the defaults of the
        // lines it does not have.
        core::SettingsLines lines(file, core::ZeroStyle::Digit);
        ParamsLayout(lines);
        file.Close();
        if (TypeIn({1, 2, 5, 6})) ModificationLock = 1;
        WorkPhasesEnabled = false;
        core::ReportNumberError(lines.NumberError(), path);
    }
    // The print modules' names and the labels of their models are completed in memory for the program's
    // readings, and reach the file only with the next save of the parameters (the window's OK): a reading
    // writes nothing, so a full disk or a second workstation never meets a save nobody asked for. A reading
    // that only looks needs neither and leaves both as they are.
    if (reading == ParamsReading::KeepCompleted && PrintModelFile2 == "-" && PrintModelFile3 == "-") {
        MigrateLayoutNames(true);
        if (!core::IsBlank(PrintModelFile1))
            core::CallRequiredHook(LoadModelHeader2NamesHook, "documents::LoadModelHeader2NamesHook", PrintModelFile1,
                                   core::kPrintModelExtension);
    }
    platform::TextReader user;
    if (core::OpenParameterFile(user, whole, core::BuildPerUserFileName(path), false, &kParamsFileShape)) {
        core::SettingsLines lines(user, core::ZeroStyle::Digit);
        UserLayout(lines);
        user.Close();
        // The summary's proposed count is kept: zeroed, the summary could never propose it.
        DocParamUser2 = DocParamUser3 = 0;
        core::ReportNumberError(lines.NumberError(), core::BuildPerUserFileName(path));
    }
}

bool WriteDocParamsFile(const std::string& path) {
    std::string shared, own;
    {
        core::SettingsLines lines(shared, core::ZeroStyle::Digit);
        ParamsLayout(lines);
    }
    {
        core::SettingsLines lines(own, core::ZeroStyle::Digit);
        UserLayout(lines);
    }
    // The shared parameters and this user's: both or neither.
    core::SettingsSave save;
    return core::SaveSettingsText(path, std::move(shared), kParamsNotSaved) &&
           core::SaveSettingsText(core::BuildPerUserFileName(path), std::move(own), kParamsNotSaved) && save.Commit();
}

std::string& PrintModelFileOfModule(int module) {
    switch (module) {
    case 2: return PrintModelFile2;
    case 3: return PrintModelFile3;
    case 4: return PrintModelFile4;
    case 5: return PrintModelFile5;
    case 6: return PrintModelFile6;
    default: return PrintModelFile1;
    }
}

bool MigrateLayoutNames(bool withFamilies) {
    bool changed = false;
    std::array<std::string*, 5> modules = {&PrintModelFile2, &PrintModelFile3, &PrintModelFile4, &PrintModelFile5,
                                           &PrintModelFile6};
    for (std::string* m : modules) {
        if (*m != "-" && !ModelFileExists(*m)) *m = "-";
    }
    const std::vector<std::string> files =
        ListModelFiles(std::string(1, GetDocumentKindLetter()) + "*.Pdp");
    size_t next = 0;
    for (size_t i = 0; i < modules.size(); ++i) {
        std::string& m = *modules[i];
        if (m != "-") continue;
        changed = true;
        if (next >= files.size()) {
            m.clear();
            continue;
        }
        std::string name = FirstLetterUpper(BaseName(files[next++]));
        if (i == 0) m = name;
        // The first model of the kind is the one module 1 names by default: module 2 takes the one
        // after it, and no later module repeats module 2.
        if (name == PrintModelFile2 && next < files.size()) name = FirstLetterUpper(BaseName(files[next++]));
        m = name;
    }
    if (withFamilies) {
        if (TypeIn({1, 5})) {
            const auto f = ListModelFiles("FAT083*.pdp");
            if (!f.empty()) PrintModelFile6 = BaseName(f.front());
        } else if (TypeIn({4})) {
            const auto f = ListModelFiles("PRE023*.pdp");
            if (!f.empty()) PrintModelFile2 = BaseName(f.front());
        }
    }
    return changed;
}

// ---- E-mail text

std::string GetDocMailTextPath() { return core::BuildCompanySysFilePath(GetDocTableprefix() + "DatiEmail", "dat"); }

namespace {

std::string DefaultMailKind() {
    if (TypeIn({2, 6})) return "Ddt";
    if (TypeIn({3, 7})) return "Ordine";
    if (TypeIn({4})) return core::GetQuoteKindName();
    return "Fattura";
}

std::string DefaultMailSentence() {
    if (TypeIn({4})) return "Con la presente Le invio in allegato il " + core::GetQuoteKindName() + " da Lei richiesto.";
    if (TypeIn({5, 6}))
        return "Con la presente Le invio in allegato il riepilogo del documento relativo al nostro ultimo acquisto.";
    if (TypeIn({7})) return "Con la presente Le invio in allegato il nostro ordine di acquisto.";
    return "Con la presente Le invio in allegato il documento relativo al Suo ultimo acquisto.";
}

}  // namespace

namespace {

// Why an e-mail text file does not hold what a save wrote (empty when it may): bytes no text holds, no line at
// all, or a last line cut inside it. (A file that ends after a whole line may be an older version's.) Such a
// file is told once and kept from every save until it is put back: the text read in its place would replace
// what it held. True when the file holds a text to read.
bool TellDamagedMailText(const platform::TextReader& file, const std::string& path) {
    std::string damage;
    if (!file.IsPlainText()) damage = "non contiene testo leggibile";
    else if (file.Lines().empty()) damage = "\xE8 vuoto";
    else if (!file.EndsWithLineEnd()) damage = "termina a met\xE0 della riga " + std::to_string(file.Lines().size());
    if (damage.empty()) return true;
    const bool holdsText = file.IsPlainText() && !file.Lines().empty();
    const std::string onDisk = platform::FindPathCaseInsensitive(path);
    const bool told = !core::DamagedFileRefused(onDisk).Ok();
    core::KeepDamagedFileFromSaves(onDisk);
    if (!told)
        core::ShowWarning("Il file del testo dell'e-mail \"" + onDisk + "\" \xE8 danneggiato (" + damage + "): " +
                          (holdsText ? "si usa il testo che contiene" : "si usa il testo predefinito") +
                          ", e non viene sostituito finch\xE9 non \xE8 ripristinato.");
    return holdsText;
}

}  // namespace

bool ReadMailTextFile(const std::string& path, std::string& subject, std::string& bodySource) {
    subject.clear();
    bodySource.clear();
    MailCcEnabled = MailCcnEnabled = false;
    MailCcText.clear();
    MailCcnText.clear();
    platform::TextReader file;
    if (!core::IsBlank(path) && file.Open(platform::FindPathCaseInsensitive(path)) &&
        TellDamagedMailText(file, path)) {
        std::string line;
        file.ReadLine(subject);
        file.ReadLine(line);
        MailCcEnabled = core::TrimBlanks(line) != "0";
        file.ReadLine(MailCcText);
        file.ReadLine(line);
        MailCcnEnabled = core::TrimBlanks(line) != "0";
        file.ReadLine(MailCcnText);
        file.ReadLine(line);  // the first of the empty lines
        // The marker is looked for, not counted to: older files had other numbers of empty lines.
        bool marker = false;
        for (int i = 0; i < 1001 && file.ReadLine(line); ++i) {
            if (line == MailBodyMarker) {
                marker = true;
                break;
            }
        }
        if (marker) {
            bool first = true;
            while (file.ReadLine(line) && line != MailBodyMarker) {
                if (!first) bodySource += "\r\n";
                bodySource += line;
                first = false;
            }
        }
        file.Close();
        return true;
    }
    if (!core::IsBlank(path)) core::CheckReadResult(1, "LeggiDatiEmail");
    subject = "Invio " + DefaultMailKind() + " in Pdf";
    bodySource = "Gentile Cliente,\r\n" + DefaultMailSentence() + "\r\n\r\nCordiali saluti.\r\n" +
                 core::SignatureLine1 + "\r\n" + core::SignatureLine2 + "\r\n" + core::SignatureLine3 +
                 "\r\n\r\n__________________________\r\n";
    const std::array<std::string, 9> letterhead = core::LetterheadLines();
    for (int i = 1; i <= 8; ++i) bodySource += letterhead[static_cast<size_t>(i)] + "\r\n";
    return false;
}

bool WriteMailTextFile(const std::string& path, const std::string& subject, const std::string& cc,
                       const std::string& bodySource, bool ccnEnabled, bool ccEnabled, const std::string& ccn) {
    if (core::IsBlank(path)) return false;
    std::vector<std::string> lines = {core::CleanText(subject), ccEnabled ? "1" : "0", core::CleanText(cc),
                                      ccnEnabled ? "1" : "0", core::CleanText(ccn)};
    lines.resize(lines.size() + 60);
    lines.push_back(MailBodyMarker);
    // Body lines lose their control characters but not their blanks: a rich-text line may end in
    // the blank that separates two words.
    const std::string& rest = bodySource;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('\n', start);
        std::string line = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        lines.push_back(core::RemoveControlChars(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    lines.push_back(MailBodyMarker);
    return core::SaveSettingsText(path, core::JoinSettingsLines(lines), "Testo dell'e-mail non salvato");
}

// ---- Tables

std::string GetQuestionTableName(int n) {
    if (core::SharedQuestionTables) return "RisDoc" + core::IntToTextLeadingZero(n) + ".tab";
    std::string letter;
    if (!HasSingleSeries() && GetCurrentSeries() > 0) letter = std::string(1, GetSeriesLetter());
    return GetDocTableprefix() + core::IntToTextLeadingZero(n) + letter + ".tab";
}

std::string GetPhaseTableName(int n) {
    if (n < 0) return "TpLav_" + GetDocTableprefix();
    if (n == 0) return "Fasi_" + GetDocTableprefix();
    return "Fasi_" + std::to_string(n) + "_" + GetDocTableprefix();
}

}  // namespace documents
