#pragma once
// A file a user chooses from outside to take into the program's folders (the year folder of the
// e-invoices, a document's linked file) is looked at once, by one routine, before anything of it is read
// or copied: a name the backups would leave out, anything but a plain file (a folder, a pipe, a device,
// or a link to one, each of which a copy would wait on or read without end), and a file larger than what
// the program does with it allows are refused, naming the file and the cause. What is taken in goes into
// every later backup, so a file past its size is refused, never copied and then found too large.
#include <string>

namespace core {

// The largest file handed only to the desktop's application (a PDF, a scanned receipt, a time stamp):
// more than a certified mail message carries. Files the program reads itself have their reader's limit.
inline constexpr long long kDesktopFileMaxBytes = 100LL * 1000 * 1000;

// Why the chosen file at `path` is not taken (an Italian sentence naming the file and the cause), or
// empty when it is: its name is of a kind the backups leave out (FileRefusedAsUnsaved), it is no plain
// file that can be read, or it holds more than `maxBytes`. Nothing of the file is read.
std::string ChosenFileRefusal(const std::string& path, long long maxBytes);

// A size as the messages give it: "10,0 MB", "2.147,4 MB" (megabytes of a million bytes, one decimal, cut).
std::string MegabytesText(long long bytes);

// A size and the limit it is told against: in megabytes where these tell them apart ("10,2 MB", "10,0 MB"),
// else both in bytes ("10.000.001 byte", "10.000.000 byte"), so that a size past its limit never reads as
// the limit itself.
struct ComparedSizes {
    std::string size;
    std::string limit;
};
ComparedSizes ComparedSizesText(long long bytes, long long limit);

}  // namespace core
