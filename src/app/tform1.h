#pragma once
#include <QMainWindow>
#include <string>

class QStatusBar;
class QTabWidget;
class QTimer;
class QWidget;

namespace app {

// The main window: its creation, first showing, activation and closing run the program's spine.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(const std::string& executablePath, QWidget* parent = nullptr);
    ~TForm1() override;

    QTabWidget* PageControl1;
    QWidget* TabSheetClienti;
    QWidget* TabSheetFatture;
    QTimer* Timer1;

    void UpdateMainTitle();
    void UpdateStatusBar();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const std::string& executablePath);
    void FormShow();
    void FormActivate();
    void FormClose();
    void Timer1Timer();
    bool RunCompanyChoiceOrLogin();

    bool m_shown = false;
    bool m_closed = false;
};

extern TForm1* Form1;

}  // namespace app
