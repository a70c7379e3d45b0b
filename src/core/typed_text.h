#pragma once
// Text typed into a window (or brought in from outside) on its way into a record, which holds
// Windows-1252: a letter the code page lacks is kept as its plain Latin letter and the user told which,
// naming the field; a character with no Latin form is refused, naming the field, and so is a character
// the record keeps for itself (the "~" between the texts of a document line). Nothing typed turns into
// "?" or a blank without a word.
//
// Typed text is checked where it enters, once for all windows: the program's cell editor
// (GridCellDelegate::setModelData, the field named by the column title or FieldName) and the kit's edits
// (MakeEdit/WatchTypedText, editable combos through their line edit; EditText and FinishGridEdits check an edit a
// command reads before it was left); messages are queued (ShowWarningLater). Multi-line boxes whose text goes to a
// record take it with TypedLinesOf/TypedLinesForRecord at "OK": refused, the window stays open on the text. A field
// of basic Latin only (the e-invoice's units, codes, references) uses TextRule::BasicLatin ("m²" as "m2"). A window
// whose record keeps its texts in a "~"-list declares "~" with ReserveCharacters. Paths from the desktop go through
// core::ChosenPath (window_kit.h) instead: a name with a letter the code page lacks is refused, since written as its
// Latin letter (platform::ConvertToCp1252: Ł as L) it would name another file. UTF-8 text files from other programs
// ("Importa", a text dropped on a letter) are decoded and told like typed text.
#include <string>
#include <string_view>
#include <vector>

class QString;

namespace core {

// What becomes of a typed text that holds a character with no Latin form: refused whole (a grid cell
// keeps its value), or kept without those characters (an edit, which the user sees at once).
enum class RefusedCharacters { RefuseText, DropThem };

// The characters a field may hold: those of the record's code page, or, for a field of the e-invoice whose
// schema allows only basic Latin (units, codes, references), only those: there every other letter or sign is
// written as its basic Latin form ("m2" for "m\xB2"), told, and a character with none is refused.
enum class TextRule { CodePage, BasicLatin };

// The record's text of `typed` into `text` (characters with no Latin form left out), and in `notice` what
// the user must be told (empty when nothing was replaced or refused). `reserved` lists the characters the
// record uses to separate its texts: they are refused as a character with no Latin form is, or (DropThem)
// written as the blank the record would make of them, told. False when a character had no Latin form or
// was reserved.
bool TypedTextForRecord(const QString& typed, const std::string& fieldName, RefusedCharacters refused,
                        std::string& text, std::string& notice, std::string_view reserved = {},
                        TextRule rule = TextRule::CodePage);
// True when `typed` needs TypedTextForRecord: it holds a character the code page lacks or a reserved one.
bool TypedTextNeedsCheck(const QString& typed, std::string_view reserved);

// A text of several lines typed into a window (a long description, a note, a printed heading), as
// TypedTextForRecord takes it: its lines into `lines` (none when the text is refused whole), and `notice`
// naming the field, without repeating the whole text.
bool TypedLinesForRecord(const QString& typed, const std::string& fieldName, RefusedCharacters refused,
                         std::string_view reserved, std::vector<std::string>& lines, std::string& notice);

// Text a user brings in from a file made outside the program (a table chosen for "Importa", a list a
// spreadsheet wrote). Its bytes are the program's own code page unless they are UTF-8 (platform::IsUtf8Text):
// then a letter the code page lacks is kept as its plain Latin letter and `notice` tells which, naming
// `source`; a character with no Latin form refuses the whole text (false), `notice` naming `source`, the
// character and the line it stands on. A UTF-8 byte-order mark is dropped.
bool ImportedTextForRecord(std::string_view bytes, const std::string& source, std::string& text, std::string& notice);

// How a file brought in from outside was read.
enum class ImportedFile { Read, Unreadable, Refused };
// The lines of such a file (ImportedTextForRecord, the source named 'File "<name>"'): Unreadable when the
// file cannot be read (no notice), Refused when it holds a character with no Latin form (`notice` says so).
// Files of more than 64 MB are unreadable: nothing a user imports is that large.
ImportedFile ReadImportedTextLines(const std::string& path, std::vector<std::string>& lines, std::string& notice);
// Tells the user how such a file was read: the letters written as Latin letters (a warning), a refusal or a
// file that could not be read (errors). True when what was read may be taken.
bool TellImportedFile(ImportedFile read, const std::string& path, const std::string& notice);

}  // namespace core
