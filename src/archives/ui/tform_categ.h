#pragma once
// "Personalizza Categorie": names of one category kind and of its 250 numbered values.
#include <functional>
#include <string>

#include "core/ui/window_base.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace archives {

class TFormCateg : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormCateg(QWidget* parent = nullptr);
    QLineEdit* Edit1;        // "Nome"
    QTableWidget* StringGrid1;
    QPushButton* BitBtn1;    // "OK"
    QPushButton* BitBtn2;    // "Annulla"
    QPushButton* BitBtn3;    // "Stampa"
    int kind = 0;
    // The columns printed last ("S"/"N" each), kept while the window is open.
    std::string printColumnMask;
    // OK: stores the kind; the window stays open when the file could not be written.
    void OkClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The category editor for kind 0..6 (needs the right on module 5 and the three archives).
void EditCategories(int kind);


using CategTestDriver = std::function<int(TFormCateg& window)>;
void SetCategTestDriver(CategTestDriver driver);

}  // namespace archives
