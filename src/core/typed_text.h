#pragma once
// Text typed into a window (or brought in from outside) on its way into a record, which holds
// Windows-1252: a letter the code page lacks is kept as its plain Latin letter and the user told which,
// naming the field; a character with no Latin form is refused, naming the field. Nothing typed turns
// into "?" without a word.
#include <string>

class QString;

namespace core {

// What becomes of a typed text that holds a character with no Latin form: refused whole (a grid cell
// keeps its value), or kept without those characters (an edit, which the user sees at once).
enum class RefusedCharacters { RefuseText, DropThem };

// The record's text of `typed` into `text` (characters with no Latin form left out), and in `notice` what
// the user must be told (empty when nothing was replaced or refused). False when a character had no Latin
// form.
bool TypedTextForRecord(const QString& typed, const std::string& fieldName, RefusedCharacters refused,
                        std::string& text, std::string& notice);

}  // namespace core
