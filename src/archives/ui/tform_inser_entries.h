#pragma once
// Entry routines of the element editor window TFormInser (tform_inser.h): insert, modify, view and
// delete the elements of an archive. The main window, the search window and the document windows
// call these.
#include <functional>
#include <string>

#include "archives/archive_model.h"

namespace archives {

// Inserts a new element: applyPresets writes the preset values (element_editor.h) into it,
// allowSuccession offers "Inserisci in successione", directSave stores it without showing the
// window. True when an element was saved.
bool InsertArchiveElement(RecArchivio* archive, bool applyPresets, bool allowSuccession, bool directSave);
// Lets the user choose elements in the search window, then shows each in turn: mode 0 modify,
// 1 view, 2 delete, 3 modify in batch mode (articles: only the first chosen element).
void EditArchiveElements(RecArchivio* archive, int mode);
// Opens the editor on one element; the result tells whether the user confirmed.
bool EditArchiveElement(RecArchivio* archive, PuntElem element, int mode);

}  // namespace archives
