/*
 * Reads and writes the archives' files of one value per line. OptionLineReader hands out lines in
 * order and marks the first one that held no number. OptionLineWriter collects lines and saves
 * them either plainly or, through SaveOptions, with safety copies. LoadOptionFile gives the
 * caller's read function to core::OpenParameterFile as its check, counting the lines taken and the
 * first bad one, and then runs it on the lines actually read. g_readWhole links loading and
 * saving: each path loaded whole, keyed by its native form, is remembered, and only such a file
 * becomes a safety copy when it is written again.
 */
#include "archives/option_lines.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>

#include "core/command_failure.h"
#include "core/messages.h"
#include "core/param_files.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace archives {

// Text with no "E" or "e" is parsed as a plain integer. A real is range-checked and then rounded
// with nearbyint. For example, " 2.10000000000000E+0007" gives 21000000.
int ReadIntOrExponentReal(const std::string& text, bool& failed) {
    if (text.find_first_of("Ee") == std::string::npos) return core::TextToIntChecked(text, failed);
    const double value = core::ReadStoredReal(text, failed);
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) {
        failed = true;
        return 0;
    }
    return static_cast<int>(std::nearbyint(value));
}

std::string FormatExponentReal(double value) {
    // Non-finite values are written as 0. For example, 21000000 prints as "2.10000000000000E+07"
    // and is rebuilt as " 2.10000000000000" + "E" + "+" + "0007". A positive mantissa gets a blank
    // in place of the "-". The exponent's sign is copied apart, so only its digits are
    // zero-padded.
    if (!std::isfinite(value)) value = 0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14E", value);
    std::string text = buffer;
    const size_t e = text.find('E');
    std::string mantissa = text.substr(0, e);
    const char sign = text[e + 1];
    const int exponent = std::atoi(text.c_str() + e + 2);
    if (mantissa[0] != '-') mantissa.insert(mantissa.begin(), ' ');
    char exp[8];
    std::snprintf(exp, sizeof exp, "%04d", exponent);
    return mantissa + "E" + sign + exp;
}

std::string OptionLineReader::Raw() {
    // Reading past the end still advances m_next, so LinesTaken counts the lines the reader
    // wanted, not only those the file had. The shape check uses that as the expected count.
    if (m_next >= m_lines.size()) {
        ++m_next;
        return {};
    }
    return m_lines[m_next++];
}

void OptionLineWriter::Text(const std::string& text) { m_lines.push_back(core::CleanText(text)); }

bool OptionLineWriter::Save(const std::string& path) const {
    // A stopping program writes nothing. The result is the commit's, so lines written but not
    // committed count as a failure.
    if (core::IsQuitRequested()) return false;
    platform::TextWriter writer;
    if (!writer.Open(path)) return false;
    for (const std::string& line : m_lines) writer.WriteLine(line);
    return writer.Commit();
}

namespace {

// Option files read whole in this run: only those are the source of a safety copy.
std::set<std::string> g_readWhole;

// With a reader, the check runs it on a fresh reader over the lines given and reports the lines
// taken and the first bad line. SaveOptions passes no reader, so its shape only carries the naming
// of the copies.
core::SettingsShape OptionShape(const std::function<void(OptionLineReader&)>& read) {
    core::SettingsShape shape;
    if (read) {
        shape.check = [read](const std::vector<std::string>& lines, int& expected, int& firstBad) {
            OptionLineReader in(lines);
            read(in);
            expected = in.LinesTaken();
            firstBad = in.FirstBadLine();
        };
    }
    shape.copiesKeepExtension = true;
    return shape;
}

}  // namespace

bool LoadOptionFile(const std::string& path, const std::function<void(OptionLineReader&)>& read) {
    // A program that is stopping reads and writes none of these files.
    if (core::IsQuitRequested()) return false;
    // A name that is not there is a file not written yet; anything else there is read, or told why not.
    if (!platform::FileExists(path) && platform::CheckReadableFile(path).Error() == ENOENT) return false;
    // The whole flag is updated before the opened flag is tested. A file that opens but not whole
    // is therefore forgotten, and it never becomes a safety copy.
    const core::SettingsShape shape = OptionShape(read);
    platform::TextReader file;
    bool whole = false;
    const bool opened = core::OpenParameterFile(file, whole, path, false, &shape);
    const std::string key = platform::NativePath(path);
    if (whole) g_readWhole.insert(key);
    else g_readWhole.erase(key);
    if (!opened) return false;
    // The result is true even when read marks bad lines. Read sees those through Failed() itself.
    OptionLineReader in(file.Lines());
    read(in);
    return true;
}

bool OptionLineWriter::SaveOptions(const std::string& path) const {
    if (core::IsQuitRequested()) return false;
    const core::SettingsShape shape = OptionShape({});
    // A copy of the old file is made only when it was read whole in this run. After a save the
    // path counts as whole, so a second save in the same run copies it too.
    const std::string key = platform::NativePath(path);
    if (!core::SaveParameterText(path, core::JoinSettingsLines(m_lines), g_readWhole.count(key) != 0, &shape,
                                 "Opzioni dell'archivio non salvate"))
        return false;
    g_readWhole.insert(key);  // whole now
    return true;
}

void ResetOptionFileState() { g_readWhole.clear(); }

bool ReadOptionFile(const std::string& path, std::vector<std::string>& lines, int attempts,
                    platform::FileResult* failure) {
    // A program that is stopping reads and writes none of these files.
    if (core::IsQuitRequested()) {
        lines.clear();
        return false;
    }
    platform::FileResult read;
    // Each attempt rereads the file. A file missing at open stops the retries at once.
    for (int i = 0; i < attempts; ++i) {
        read = platform::ReadTextFile(path, lines);
        if (read) return true;
        if (read.Step() == platform::FileStep::Open && read.Error() == ENOENT) break;
    }
    // On any failure the lines are emptied, so the caller never works on a partial read.
    lines.clear();
    if (failure) {
        *failure = read;
        return false;
    }
    // A file there that cannot be read is told, never taken for one not written yet.
    core::TellUnreadableFile(read, "si usano i valori predefiniti");
    return false;
}

}  // namespace archives
