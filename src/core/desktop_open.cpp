/*
 * Each routine checks its input, hands it to the platform layer to open, and on refusal or failure
 * reports an Italian error message and returns false, so callers only need the boolean. Links are
 * trimmed and checked against the kinds the platform allows. Files are looked up whatever their
 * case, and folders are resolved before the existence check. The messages name the path that was
 * found or resolved.
 */
#include "core/desktop_open.h"

#include "core/messages.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "platform/file_find.h"
#include "platform/shell.h"
#include "platform/text_file.h"

namespace core {

bool OpenLinkOnDesktop(const std::string& link) {
    // Blanks are trimmed before the check, so the message shows the same text that would have been
    // opened.
    const std::string target = TrimBlanks(link);
    if (!platform::IsAllowedLink(target)) {
        ReportError("Indirizzo non ammesso (il programma apre solo indirizzi http, https e mailto): " + target);
        return false;
    }
    if (platform::OpenWithShell(target)) return true;
    ReportError("Impossibile aprire l'indirizzo " + target +
                ": nessun programma del sistema (browser, posta elettronica) lo ha aperto. Copiatelo e apritelo "
                "a mano.");
    return false;
}

bool OpenFileOnDesktop(const std::string& path) {
    const std::string found = platform::FindPathCaseInsensitive(path);
    // The blank test uses the path as given and the existence test uses the case-insensitive
    // match; the error message shows the path as given.
    if (IsBlank(path) || !FileExistsAt(found)) {
        ReportError("File " + platform::NativePath(path) + " non trovato");
        return false;
    }
    if (platform::OpenWithShell(found)) return true;
    ReportError("Impossibile aprire il file " + platform::NativePath(found) +
                ": nessun programma del sistema lo apre.");
    return false;
}

bool ShowFolderOnDesktop(const std::string& folder) {
    const std::string resolved = ResolveFolder(folder);
    // The blank test is on the text as given, so a blank folder text is refused whatever
    // ResolveFolder makes of it.
    if (IsBlank(folder) || !platform::FolderExists(resolved)) {
        ReportError("Cartella " + FolderAsShown(resolved) + " non trovata");
        return false;
    }
    if (platform::ExploreFolder(resolved)) return true;
    ReportError("Impossibile aprire la cartella " + FolderAsShown(resolved) +
                ": nessun programma del sistema (gestore dei file) la mostra.");
    return false;
}

}  // namespace core
