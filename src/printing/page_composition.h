#pragma once
// The page composition of a document print: page starts, detail rows, the document's end and the gift
// lines, drawn with the primitives of drawing.h. The renderer runs it on each target.
#include <string>
#include <vector>

#include "documents/current_document.h"

namespace printing {

bool RenderDocumentPages();
void DrawPageStart();
void DrawDetailRow(documents::ARTC& line, size_t index, const std::vector<documents::ARTC*>& rows,
                   bool anyArticleField);
void DrawDocumentEnd();
void AddGiftLines();
std::string ExpandLetterheadPlaceholders(const std::string& text);

}  // namespace printing
