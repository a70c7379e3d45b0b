#pragma once
// "Ricerca Codici Ufficio (Indici PA)": asks the public index for the offices of the administration
// whose fiscal code is given, lists them and hands the chosen office code back to the e-invoice
// window. The request goes over HTTPS with the certificate checked, a time limit and a size limit;
// the access token travels in the request body only and is never shown or logged.
#include <functional>
#include <string>

#include "core/ui/window_base.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace einvoice {

class TFormIndcPA : public core::WindowDialog {
public:
    explicit TFormIndcPA(QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QPushButton* Button_Ric;
    QLabel* Label1;
    QPlainTextEdit* Memo1;
    QTableWidget* StringGrid1;
    QPushButton *BitBtn1, *Button_trov, *Button_succ, *BitBtn2;

    // "Ricerca".
    void Search();
    int ResultCount() const { return m_results; }
    bool Chosen() const { return m_chosen; }
    // The "Codice Ufficio" of the selected row; empty without a data row selected.
    std::string SelectedOfficeCode() const;

private:
    void ClearResults();
    void UpdateButtons();

    int m_results = 0;
    bool m_chosen = false;
};

// The longest answer read from the index; a longer one is refused.
constexpr qint64 kOfficeAnswerMaxBytes = 4 * 1024 * 1024;
// The time the index has to answer, in milliseconds.
constexpr int kOfficeAnswerTimeoutMs = 20000;

void SetIndcPATestDriver(std::function<void(TFormIndcPA&)> driver);

}  // namespace einvoice
