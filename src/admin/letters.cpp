/*
 * Fills letters from templates by replacing keys written "{{code*name}}". PrepareMergeData loads
 * an archive element's field names and values, the letter date and the signatures into the bar
 * lists held in this file's globals. ReplaceMergeKeys then gathers the question keys, lets the
 * caller ask them, and swaps every key, paragraph by paragraph, for what ResolveMergeKey gives its
 * code. In name mode the same resolver gives the label a key shows. The rest names template
 * extensions per binder and lists or finds template files in a folder.
 */
#include "admin/letters.h"

#include <QTime>

#include <algorithm>

#include "archives/field_values.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"

namespace admin {

// Each list opens with "|", then one encoded entry per field; MergeFieldKeyNames repeats
// MergeFieldNames with blanks as underscores, the spelling MergeKeyText writes into keys.
std::string MergeFieldNames;
std::string MergeFieldValues;
std::string MergeFieldKeyNames;
std::string MergeMiscNames;
std::string MergeMiscValues;
int32_t LetterProgressive = 0;
// Indexed by code minus 300, so key 301 fills slot 1 and slot 0 stays unused.
std::array<std::string, kQuestionCount + 1> QuestionNames;
std::array<std::string, kQuestionCount + 1> QuestionAnswers;
std::string LetterTemplateExtension = "mlc";
bool LetterProgressiveUsed = false;
bool LetterEmailRequested = false;

// Puts every merge global back to its starting value, with the template extension back at "mlc".
void ResetLetterState() {
    MergeFieldNames.clear();
    MergeFieldValues.clear();
    MergeFieldKeyNames.clear();
    MergeMiscNames.clear();
    MergeMiscValues.clear();
    LetterProgressive = 0;
    QuestionNames.fill({});
    QuestionAnswers.fill({});
    LetterTemplateExtension = "mlc";
    LetterProgressiveUsed = false;
    LetterEmailRequested = false;
}

namespace {

// A key: "{{" at `start`, three code characters, "*", the name up to the closing "}}".
constexpr size_t kCodeOffset = 2;
constexpr size_t kCodeLength = 3;
constexpr size_t kNameOffset = 6;
constexpr int kMaxKeysPerParagraph = 300;

// The three code characters as a number; 0 when they are not one (no expression is evaluated here).
int KeyCode(const std::string& paragraph, size_t start) {
    // For "{{301*Nome}}" the three characters after the braces are "301"; "{{45*x}}" gives "45*",
    // which is not all digits, so 0, a code every block of ResolveMergeKey misses.
    const std::string code = core::TrimBlanks(paragraph.substr(std::min(paragraph.size(), start + kCodeOffset),
                                                               kCodeLength));
    if (code.empty() || !core::IsAllDigits(code)) return 0;
    return std::stoi(code);
}

// The name between the code's "*" and `end` (the closing braces), cut at both ends.
std::string KeyName(const std::string& paragraph, size_t start, size_t end) {
    // The name starts after "{{", the three code characters and "*"; a key with nothing there has
    // an empty name.
    if (end == std::string::npos || end <= start + kNameOffset) return {};
    return core::TrimBlanks(paragraph.substr(start + kNameOffset, end - start - kNameOffset));
}

std::string FieldValue(int code, const std::string& name) {
    int position = code - 200;
    // A name found among the key names overrides the code, so "{{200*Citta}}" reads the field
    // named Citta wherever it stands; an unknown name is reported, and the position the code gives
    // is read instead.
    if (!core::IsBlank(name)) {
        const int found = core::FindInBarList(name, MergeFieldKeyNames);
        if (found > 0) position = found;
        else core::ShowErrorFramed("Campo \"", name, "\" non trovato");
    }
    return core::GetBarField(MergeFieldValues, position);
}

std::string CurrentTimeText() {
    return platform::FromQt(QTime::currentTime().toString("HH:mm:ss"));
}

}  // namespace

std::string TemplateExtensionForBinder(int binder, bool articleArchive) {
    std::string ext = articleArchive ? "mla" : "mlc";
    // The binder's first digit replaces the middle letter: binder 2 on the article archive gives
    // "m2a", while binder 0 keeps "mla".
    if (binder > 0) ext[1] = std::to_string(binder)[0];
    return ext;
}

bool IsTemplateExtension(const std::string& extension) {
    // Accepts, in any case, "m", then "l" or a digit from 1 to 3, then "c" or "a".
    const std::string e = core::LowerText(extension);
    return e.size() == 3 && e[0] == 'm' && (e[1] == 'l' || (e[1] >= '1' && e[1] <= '3')) &&
           (e[2] == 'c' || e[2] == 'a');
}

void RebuildMergeFieldKeyNames() { MergeFieldKeyNames = core::ReplaceChar(MergeFieldNames, ' ', '_'); }

void PrepareMergeData(const archives::RecArchivio& archive, archives::PuntElem element, const std::string& letterDate,
                      int32_t progressive) {
    std::string record;
    archives::GetElementRecordText(element, record);
    MergeFieldNames = MergeFieldValues = "|";
    // Fields are taken in archive order, capped at kMaxMergeFields.
    const int count = std::min(archive.Arita, kMaxMergeFields);
    for (int i = 1; i <= count; ++i) {
        std::string value;
        archives::GetFieldText(archive, record, i, value);
        MergeFieldNames += core::EncodeBarField(core::TrimBlanks(archive.DatiCampi[size_t(i)].NomeCampo));
        MergeFieldValues += core::EncodeBarField(core::TrimBlanks(value));
    }
    MergeMiscNames = "|" + core::EncodeBarField("Data") + core::EncodeBarField("Firma 1") +
                     core::EncodeBarField("Firma 2") + core::EncodeBarField("Firma 3");
    MergeMiscValues = "|" + core::EncodeBarField(letterDate) + core::EncodeBarField(core::SignatureLine1) +
                      core::EncodeBarField(core::SignatureLine2) + core::EncodeBarField(core::SignatureLine3);
    LetterProgressive = progressive;
    RebuildMergeFieldKeyNames();
}

std::string ResolveMergeKey(int code, const std::string& name, bool valueMode) {
    // Codes come in blocks: 200-299 are archive fields, questions start at 301, 403-410 read the
    // misc list at code minus 402 (403 the letter date, 404-406 the signatures), and 801-808 are
    // letterhead lines. Outside every block, value mode gives empty text and name mode "***".
    if (code >= 200 && code <= 299) {
        return valueMode ? FieldValue(code, name) : core::GetBarField(MergeFieldNames, code - 200);
    }
    if (code >= 301 && code <= 300 + kQuestionCount) {
        const int n = code - 300;
        if (valueMode) return QuestionAnswers[size_t(n)];
        return QuestionNames[size_t(n)].empty() ? "Domanda " + std::to_string(n) : QuestionNames[size_t(n)];
    }
    if (code >= 403 && code <= 410) {
        return core::GetBarField(valueMode ? MergeMiscValues : MergeMiscNames, code - 402);
    }
    if (code >= 801 && code <= 808) {
        if (valueMode) return core::LetterheadLines()[size_t(code - 800)];
        return code == 801 ? "Studio Nome" : "Studio riga " + std::to_string(code - 800);
    }
    switch (code) {
    case 401: return valueMode ? core::FormatTodayDate() : "Data Odierna";
    case 402:
        if (!valueMode) return "Numero Progressivo";
        // Reading the progressive in value mode records that the letter used it.
        LetterProgressiveUsed = true;
        return core::IntToTextBlankZero(LetterProgressive);
    case 411: return valueMode ? CurrentTimeText() : "Ora Corrente";
    case 412: return valueMode ? std::to_string(core::TodayYear) : "Anno Corrente aaaa";
    case 413: return valueMode ? core::TwoDigitYear(core::TodayYear) : "Anno Corrente aa";
    default: return valueMode ? std::string() : "***";
    }
}

std::string MergeKeyText(int code, const std::string& name) {
    return "{{" + std::to_string(code) + "*" + core::ReplaceChar(name, ' ', '_') + "}}";
}

bool CollectQuestionKeys(const MergeText& text) {
    for (int n = 1; n <= kQuestionCount; ++n) QuestionNames[size_t(n)].clear();
    bool found = false;
    for (int i = 0; i < text.ParagraphCount(); ++i) {
        const std::string paragraph = text.Paragraph(i);
        for (size_t start = paragraph.find("{{3"); start != std::string::npos;
             start = paragraph.find("{{3", start + 2)) {
            const int code = KeyCode(paragraph, start);
            if (code < 301 || code > 300 + kQuestionCount) continue;
            size_t end = paragraph.find("}}", start + 2);
            if (end == std::string::npos) end = paragraph.size();
            QuestionNames[size_t(code - 300)] = KeyName(paragraph, start, end);
            found = true;
        }
    }
    return found;
}

void ReplaceMergeKeysInLine(MergeText& text, int index) {
    // Each round reads the paragraph again and replaces its first key, because Replace shifts
    // everything after it; the cap ends the loop even when a value brings braces of its own.
    for (int round = 0; round < kMaxKeysPerParagraph; ++round) {
        const std::string paragraph = text.Paragraph(index);
        const size_t start = paragraph.find("{{");
        if (start == std::string::npos) return;
        size_t close = paragraph.find("}}");
        size_t keyEnd = 0;
        if (close == std::string::npos) {
            // A key left open runs to the paragraph's end; its closing braces are sought in the next
            // paragraph, which loses everything up to them.
            if (index + 1 < text.ParagraphCount()) {
                const std::string next = text.Paragraph(index + 1);
                const size_t nextClose = next.find("}}");
                const size_t nextOpen = next.find("{{");
                // The next paragraph is cut only when its "}}" comes before any key of its own.
                if (nextClose != std::string::npos && (nextOpen == std::string::npos || nextClose < nextOpen))
                    text.Replace(index + 1, 0, static_cast<int>(nextClose + 2), "");
            }
            close = paragraph.size() >= 2 ? paragraph.size() - 2 : 0;
            keyEnd = paragraph.size();
        } else if (close < start) {
            // Closing braces ahead of the first opening ones end this paragraph's replacement,
            // leaving its keys as written.
            return;
        } else {
            keyEnd = close + 2;
        }
        const int code = KeyCode(paragraph, start);
        const std::string value = ResolveMergeKey(code, KeyName(paragraph, start, close), true);
        text.Replace(index, static_cast<int>(start), static_cast<int>(keyEnd - start), value);
    }
}

bool ReplaceMergeKeys(MergeText& text, const std::function<bool()>& askQuestions) {
    RebuildMergeFieldKeyNames();
    // Key names are rebuilt first, since the field names may have changed after PrepareMergeData.
    // When question keys exist and there is no callback, or the callback returns false, the text
    // stays untouched.
    if (CollectQuestionKeys(text) && !(askQuestions && askQuestions())) return false;
    for (int i = 0; i < text.ParagraphCount(); ++i) ReplaceMergeKeysInLine(text, i);
    return true;
}

LetterFilters LetterFileFilters(bool templatesFirst) {
    const std::string e = LetterTemplateExtension;
    const std::string letters = "Lettere (*.rtf)|*.rtf";
    const std::string templates = "Modelli Lettere (*." + e + ")|*." + e;
    // Gives the filter string and the default extension, which is the template one when templates
    // come first.
    if (templatesFirst) return {templates + "|" + letters, e};
    return {letters + "|" + templates, "rtf"};
}

std::vector<std::string> ListLetterTemplates(const std::string& folder, const std::string& extension,
                                             const std::string& search) {
    // The search matches anywhere in the title, ignoring case; folders and other extensions are
    // skipped, and titles are sorted ignoring case.
    const std::string wanted = core::UpperText(core::TrimBlanks(search));
    std::vector<std::string> titles;
    for (const platform::FolderEntry& entry : platform::ListFolder(folder)) {
        if (entry.folder || !platform::MatchesFileMask(entry.name, "*." + extension)) continue;
        std::string title = core::FileTitleFromName(entry.name);
        if (wanted.empty() || core::UpperText(title).find(wanted) != std::string::npos)
            titles.push_back(std::move(title));
    }
    std::sort(titles.begin(), titles.end(), [](const std::string& a, const std::string& b) {
        return core::UpperText(a) < core::UpperText(b);
    });
    return titles;
}

std::string LetterTemplatePath(const std::string& folder, const std::string& title, const std::string& extension) {
    return platform::FindFileCaseInsensitive(folder, title + "." + extension);
}

}  // namespace admin
