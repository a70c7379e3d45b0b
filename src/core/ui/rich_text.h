#pragma once
// Rich text between RTF files and QTextDocument: every window that shows or keeps rich text loads
// and saves it through these routines (the RTF itself is read and written by core/rtf.h).
#include <QTextFormat>
#include <string>

#include "core/rtf.h"

class QTextDocument;
class QTextEdit;

namespace core {

// Character properties of the file that QTextCharFormat has no place for: protected text (the letter
// editor lets only the program change it) and hidden text.
constexpr int kProtectedTextProperty = QTextFormat::UserProperty + 2;
constexpr int kHiddenTextProperty = QTextFormat::UserProperty + 3;

// Replaces the document's content with the RTF model.
void RtfToTextDocument(const RtfDocument& rtf, QTextDocument* document);
// The model of what the document holds.
RtfDocument TextDocumentToRtf(const QTextDocument* document);

// Loads an RTF file (or a plain-text file) into the editor; false when the file cannot be read.
bool LoadRichTextFile(QTextEdit* edit, const std::string& path);
// Saves the editor's document as RTF; false when it cannot be written (the old file is kept).
bool SaveRichTextFile(const QTextEdit* edit, const std::string& path);

}  // namespace core
