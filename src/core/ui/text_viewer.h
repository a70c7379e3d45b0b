#pragma once
// The modal text viewer: a text file (a log, a list of errors found by a check) shown, optionally
// edited and printed.
#include <QDialog>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace core {

class TFormAgg : public QDialog {
    Q_OBJECT
public:
    explicit TFormAgg(QWidget* parent = nullptr);
    // Loads the file into Memo1; false when it could not be read.
    bool LoadFile(const std::string& fileName, const std::string& title, bool editable);
    void Configure(bool editable, bool showPrint, bool keepFont, bool scrollBoth);
    bool Confirmed() const { return m_confirmed; }
    // Writes the memo back to the file, line by line and exactly as typed. Nothing is written for a
    // missing file that the user left empty.
    bool SaveFile(const std::string& fileName) const;
    void PrintMemo();

    QPlainTextEdit* Memo1;
    QPushButton* BitBtn1;  // "Chiudi"
    QPushButton* BitBtn2;  // "OK"
    QPushButton* BitBtn4;  // "Stampa"

private:
    bool m_confirmed = false;
    bool m_fileRead = false;
};

// True when the user confirmed with "OK" (the file is then rewritten when editable).
bool ShowTextFileDialog(const std::string& title, const std::string& fileName, bool editable, bool showPrint,
                        bool keepFont, bool scrollBoth);

}  // namespace core
