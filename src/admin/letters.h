#pragma once
// Letters from templates: the merge data of one element, the merge keys "{{code*name}}" and their
// values, the merge of a letter's paragraphs, the template files of the four binders and the file
// filters of the letter editor. The editor window works on QTextDocument; the rules here see the letter
// through `MergeText`, one paragraph at a time, so they stay free of the windows.
//
// The letter editor (TEditorMainForm, one for the run, EditorMainForm(), freed by ResetAdminWindows) adapts its
// QTextDocument to MergeText. What the merge writes is no change of the user's; a letter the user changed asks
// "Salvare le modifiche" (with "Annulla") before it is closed, replaced or merged. The templates window opens only
// from the e-mail composer's "Modelli": ShowLetterTemplates returns true for "Scegli testo x email", and the body is
// then LetterPlainText(). Links in letters open only as http, https or mailto.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archives/archive_model.h"

namespace admin {

constexpr int kQuestionCount = 20;
constexpr int kMaxMergeFields = 99;

// Merge data, filled before each letter ("|"-lists whose position 0 is empty).
extern std::string MergeFieldNames;     // position i: the name of field i
extern std::string MergeFieldValues;    // position i: the element's text of field i
extern std::string MergeFieldKeyNames;  // the names with "_" for every blank, as keys write them
extern std::string MergeMiscNames;      // "Data", "Firma 1", "Firma 2", "Firma 3"
extern std::string MergeMiscValues;     // the letter date and the three signature captions
extern int32_t LetterProgressive;
// Questions 1..20 (index 0 unused); names keep "_" for a blank.
extern std::array<std::string, kQuestionCount + 1> QuestionNames;
extern std::array<std::string, kQuestionCount + 1> QuestionAnswers;
// The template extension of the binder in use ("mlc", "m1a" ...).
extern std::string LetterTemplateExtension;
// Set when the value of the progressive number was taken for the letter.
extern bool LetterProgressiveUsed;
// Set when the templates window was closed to hand the letter's text to the e-mail.
extern bool LetterEmailRequested;

// Back to the state before start-up; tests call it.
void ResetLetterState();

// "mlc" (or "mla" for an article archive), with the binder's digit in the middle from binder 1 on.
std::string TemplateExtensionForBinder(int binder, bool articleArchive);
// True for the template extension of any binder, in any case: a letter merged from such a file must
// never be saved over it.
bool IsTemplateExtension(const std::string& extension);

// The merge data of an element: its fields, the letter date and the signatures, the progressive number.
void PrepareMergeData(const archives::RecArchivio& archive, archives::PuntElem element, const std::string& letterDate,
                      int32_t progressive);
void RebuildMergeFieldKeyNames();

// A key's name (valueMode false: the menu caption and the name written into the key) or its value.
// A field key with a name is looked up by that name first, so templates survive moved fields; a name
// that matches no field is reported ("Campo "<name>" non trovato") and the key's own number is used.
std::string ResolveMergeKey(int code, const std::string& name, bool valueMode);
// "{{" + code + "*" + name with "_" for blanks + "}}".
std::string MergeKeyText(int code, const std::string& name);

// The letter seen paragraph by paragraph, as one Windows-1252 character per character of the editor.
class MergeText {
public:
    virtual ~MergeText() = default;
    virtual int ParagraphCount() const = 0;
    virtual std::string Paragraph(int index) const = 0;
    // Replaces `length` characters at `position` (0-based) of the paragraph with the text.
    virtual void Replace(int index, int position, int length, const std::string& text) = 0;
};

// The question keys (codes 301..320) of the text give the questions' names; true when there is one.
bool CollectQuestionKeys(const MergeText& text);
// Replaces the keys of one paragraph by their values (a key left open runs to the paragraph's end).
void ReplaceMergeKeysInLine(MergeText& text, int index);
// The whole merge: questions asked first when the text has any (`askQuestions` false stops the merge
// and leaves the letter as it was), then every paragraph in order.
bool ReplaceMergeKeys(MergeText& text, const std::function<bool()>& askQuestions);

// File filters of the letter dialogs ("Lettere (*.rtf)|*.rtf|Modelli Lettere (*.mlc)|*.mlc") and the
// default extension that goes with them.
struct LetterFilters {
    std::string filter;
    std::string defaultExtension;
};
LetterFilters LetterFileFilters(bool templatesFirst);

// The templates of a folder with the extension, as titles (file names in title case), sorted, those
// holding `search` (any case) when it is not blank.
std::vector<std::string> ListLetterTemplates(const std::string& folder, const std::string& extension,
                                             const std::string& search);
// The file of a template title in the folder (found whatever the case of its name).
std::string LetterTemplatePath(const std::string& folder, const std::string& title, const std::string& extension);

}  // namespace admin
