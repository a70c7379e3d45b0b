#pragma once
#include <QDialog>
#include <string>
#include "core/ui/window_base.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace core {

// The working-folder window "Cartella di Lavoro".
class TFormDirLav : public WindowDialog {
    Q_OBJECT
public:
    explicit TFormDirLav(QWidget* parent = nullptr);
    void SetFolder(const std::string& folder);
    std::string Folder() const;

    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* BitBtnSeleziona;
    QPushButton* BitBtnDefault;
    QPushButton* BitBtnOk;
    QPushButton* BitBtnAnnulla;
    QPushButton* BitBtnHelp;  // the manual page: one data folder shared by several workstations

private:
    void SelezionaClick();
};

// Shows the window on `folder`; on confirmation the folder becomes the working folder and the
// settings and the folder list are saved. True when confirmed.
bool EditWorkingFolder(const std::string& folder);

// The system folder dialog; `current` when cancelled.
std::string ChooseFolderDialog(const std::string& current, const std::string& title);

// Tests drive the window: the function is called with the window before it is shown modally and
// decides the result instead of the user.
using DirLavTestDriver = int (*)(TFormDirLav& window);
void SetDirLavTestDriver(DirLavTestDriver driver);

}  // namespace core
