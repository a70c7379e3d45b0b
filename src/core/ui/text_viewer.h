#pragma once
// The modal text viewer: a text file (a log, a list of errors found by a check) shown, optionally
// edited and printed.
#include <QDialog>
#include <functional>
#include <string>
#include <string_view>
#include "core/ui/window_base.h"

class QMimeData;
class QPlainTextEdit;
class QPushButton;

namespace core {

// How the viewer reads and writes its file: in the program's code page, as every data file (the
// default), or in UTF-8, where a check may refuse the edited text before it replaces the file.
struct TextFileFormat {
    bool utf8 = false;
    // The Italian reason why the bytes about to be saved must not replace the file, or empty.
    std::function<std::string(std::string_view bytes)> refusal;
    // The most bytes (as saved, CR LF line ends) the refusal lets through, 0 for any: a paste or a drop
    // that would make the text longer is refused before the memo takes it, since the memo would spend
    // seconds and hundreds of megabytes laying out what "OK" then refuses anyway.
    size_t maxBytes = 0;
    // The longest line a paste or a drop may make, 0 for any: the memo takes seconds to lay out a line of
    // a megabyte, and minutes for one of ten.
    qsizetype maxLineCharacters = 0;
    // The most lines one paste or drop may bring, 0 for any: the memo keeps and lays out each line apart, some
    // microseconds and a few hundred bytes each, and a million short lines cost it many seconds and most of a
    // gigabyte.
    qsizetype maxLines = 0;
};

class TFormAgg : public WindowDialog {
    Q_OBJECT
public:
    explicit TFormAgg(QWidget* parent = nullptr);
    // Loads the file into Memo1; false when it could not be read. "OK" then saves the memo to it when
    // the viewer is editable.
    bool LoadFile(const std::string& fileName, const std::string& title, bool editable,
                  const TextFileFormat& format = {});
    void Configure(bool editable, bool showPrint, bool keepFont, bool scrollBoth);
    bool Confirmed() const { return m_confirmed; }
    // Writes the memo back to the file, line by line (CR LF) and exactly as typed, replacing it whole.
    // Nothing is written for a missing file that the user left empty. A text the format's check refuses
    // and a file that cannot be written are told to the user and leave the file as it was: false.
    bool SaveFile(const std::string& fileName) const;
    void PrintMemo();
    // Whether a paste or a drop may go into the memo: refused, and told, when it brings more lines, or the text
    // would then be longer or have a longer line, than the format allows.
    bool AcceptsInserted(const QMimeData* source) const;

    QPlainTextEdit* Memo1;
    QPushButton* BitBtn1;  // "Chiudi"
    QPushButton* BitBtn2;  // "OK"
    QPushButton* BitBtn4;  // "Stampa"

private:
    bool m_confirmed = false;
    bool m_fileRead = false;
    bool m_editable = false;
    std::string m_fileName;
    TextFileFormat m_format;
};

// True when the user confirmed with "OK"; when editable, the file was then rewritten (a text that cannot
// be saved keeps the window open).
bool ShowTextFileDialog(const std::string& title, const std::string& fileName, bool editable, bool showPrint,
                        bool keepFont, bool scrollBoth, const TextFileFormat& format = {});

}  // namespace core
