#pragma once
// A FatturaPA file edited by hand (the e-invoice window's "Testo" page, "Modifica") passes the check the build
// passes (CheckWrittenEInvoice: the schema and the exchange system's checks) before it replaces the file, and
// a faulty edit is told in the build's words. As the build keeps a refused file apart for the user to read,
// a refused edit is kept in "Scartati", never where files are signed and sent from, and the file stays as it was.
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_result.h"

namespace einvoice {

// The FatturaPA block ("2.2.1") of each line of a text the build did not write, as the build labels the lines
// it writes: a line takes the block of the innermost labelled element around it. Lines before the first
// block, and lines of a text that is not well formed, have none.
class TextBlocks {
public:
    explicit TextBlocks(std::string_view text);
    std::string OfLine(int line) const;

private:
    std::vector<std::pair<long, std::string>> m_starts;  // line where a block starts or resumes, its label
};

// The build's check run on an edited text: its numbered error lines ("1 -> 2.2.1 - Codice 00423 - ..."), as
// the build's error list holds them; none when the exchange system would take the file. The build's own error
// list, count, text and times are left as they were.
std::vector<std::string> EditedEInvoiceProblems(std::string_view text);

// The suffix of the name a refused edit is kept under in "Scartati".
inline constexpr const char* kRefusedEditSuffix = "_modifica_scartata";
// Writes a refused edit of the file at `path` whole into "Scartati", under the file's name followed by
// kRefusedEditSuffix (the first free numbered one: nothing there is replaced); `keptAt` receives its path.
[[nodiscard]] platform::FileResult KeepRefusedEdit(const std::string& path, std::string_view text, std::string& keptAt);

}  // namespace einvoice
