/*
 * Turns a size into the megabyte or byte text that messages use, and decides whether a file chosen
 * from outside is refused. The check runs in order: a name the backups skip, then a whole-file
 * readability check bounded by the size limit, whose too-large failure is worded with that limit
 * in megabytes.
 */
#include "core/chosen_file.h"

#include <cerrno>

#include "core/file_names.h"
#include "core/number_format.h"
#include "platform/file_find.h"
#include "platform/file_result.h"
#include "platform/whole_file.h"

namespace core {

std::string MegabytesText(long long bytes) {
    // The decimal is cut, not rounded: 10999999 bytes gives 10 whole megabytes and 109 % 10 = 9
    // tenths, so "10,9 MB".
    return GroupedCount(bytes / 1000000) + "," + std::to_string(bytes / 100000 % 10) + " MB";
}

ComparedSizes ComparedSizesText(long long bytes, long long limit) {
    ComparedSizes texts{MegabytesText(bytes), MegabytesText(limit)};
    if (texts.size == texts.limit) texts = {GroupedCount(bytes) + " byte", GroupedCount(limit) + " byte"};
    return texts;
}

std::string ChosenFileRefusal(const std::string& path, long long maxBytes) {
    if (const std::string refused = FileRefusedAsUnsaved(path); !refused.empty()) return refused;
    const std::string found = platform::FindPathCaseInsensitive(path);
    // Opened as every reader opens a file: a pipe or a device is told for what it is, never waited on.
    const platform::FileResult checked =
        platform::CheckWholeFileReadable(found, static_cast<size_t>(maxBytes < 0 ? 0 : maxBytes));
    if (checked) return {};
    const std::string cause = checked.Error() == EFBIG ? "supera la dimensione massima di " + MegabytesText(maxBytes)
                                                       : platform::DescribeFileError(checked.Error());
    return "Il file " + found + " non viene preso: " + cause + ".";
}

}  // namespace core
