#pragma once
// "Inserisci descrizione lunga": a multi-line editor for a document line's long description, with a
// line and character counter, the line length into which the caller cuts the text, and reading and
// saving the text as a file. Created once and kept, so the memo keeps the last text between calls.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/window_base.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace documents {

class TFormFtDesc : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormFtDesc(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    QLabel* Label1;
    QLabel* Label2;
    QSpinBox* SpinEdit1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;

    void RefreshCounter();
    void ReadFromFile();
    void SaveToFile();
    // The memo's lines as they stand.
    std::vector<std::string> Lines() const;
    // The memo's lines as the line's record holds them (core::TypedLinesOf): letters written as their Latin
    // letters are told; a character the record cannot hold ("~", one with no Latin form) is refused, naming
    // the field, and false keeps the text as typed ("OK" then leaves the window open).
    bool TypedLines(std::vector<std::string>& lines) const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// The one instance, created at the first use and kept until the end.
TFormFtDesc* FormFtDesc();
// The long-lived window deleted (the next use makes a new one) and its test driver removed.
void FreeLongDescriptionWindow();

// Opens the editor on a "|"-list (one field per line). True when closed with "OK"; then
// maxLineLength holds the chosen length; the memo holds the edited text afterwards (TypedLines).
bool EditLongDescription(const std::string& text, int32_t& maxLineLength);
// The same on the lines themselves: a line may hold a "|", which the list would turn into a blank.
bool EditLongDescription(const std::vector<std::string>& lines, int32_t& maxLineLength);

// Tests drive the modal window: called instead of the user's session, returns the dialog result.
void SetFtDescTestDriver(std::function<int(TFormFtDesc&)> driver);

}  // namespace documents
