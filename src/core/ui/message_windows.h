#pragma once
// The program's own message window, the wait window and the one-line input window, and the
// backend that routes the engine's message routines to them.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>

#include "core/messages.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace core {

// Message and question window: client area 392 x 230, one icon chosen from the text, up to four
// buttons in the bottom panel. Answers: 1 Si/Ok, 2 No, 3 Tutti, 0 Annulla or closed.
class TFormDomand : public QDialog {
    Q_OBJECT
public:
    explicit TFormDomand(QWidget* parent = nullptr);
    ~TFormDomand() override;

    // Prepare the window for a question or a message; exec() then shows it.
    void SetupAsk(const std::string& title, const std::string& question, bool showAll, bool showCancel,
                  bool defaultNo = false);
    void SetupMessage(const std::string& title, const std::string& text, bool requireRead, bool offerSuppress);
    int Answer() const { return m_answer; }
    // True when "Non visualizzare più questo messaggio" was ticked.
    bool SuppressTicked() const;
    // The message window open now, if any (only one at a time).
    static TFormDomand* Current();

    QLabel* Label1;
    QLabel* Image1_pi;
    QLabel* Image_Ok;
    QLabel* Image_fr;
    QLabel* Image_Er;
    QFrame* Panel1n;
    QPushButton* Button1_si;
    QPushButton* Button2_no;
    QPushButton* Button3_tutti;
    QPushButton* Button4_annulla;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

private:
    void ShowOnlyIcon(QLabel* icon);
    void FitToText();
    void Answered(int answer);
    void TranslateForm();
    int m_answer = AnswerCancel;
};

// Wait window: "Attendere ..." over the current text and an optional progress bar (0..1000).
class TFormMessaggio : public QDialog {
    Q_OBJECT
public:
    explicit TFormMessaggio(QWidget* parent = nullptr);
    QLabel* LabelTitolo;
    QLabel* LabelMessaggio;
    QProgressBar* ProgressBar1;
    QPushButton* ButtonAnnulla;  // shown for a wait the user may stop
    // Times the window was repainted on request (loops must not repaint for nothing).
    int RepaintCount() const { return m_repaints; }
    void RepaintNow();
    // With a stop action: "Annulla" shown, calling it, and the window modal; without: a plain notice.
    void SetCancelAction(std::function<void()> onCancel);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int m_repaints = 0;
    std::function<void()> m_onCancel;
};

// One-line input window. The answer "[...]" means: do not show the field.
class TFormLeggiStr : public QDialog {
    Q_OBJECT
public:
    explicit TFormLeggiStr(QWidget* parent = nullptr);
    void Setup(const std::string& title, const std::string& prompt, const std::string& defaultText, bool offerHide);
    // The text to return: the default when closed without "OK".
    std::string Answer() const;
    bool Confirmed() const { return m_confirmed; }

    QLabel* LabeledEdit1Label;
    QLineEdit* LabeledEdit1;
    QCheckBox* CheckBox1;
    QLabel* LabelAnno;
    QSpinBox* SpinEdit1;
    QPushButton* ButtonOk;
    QPushButton* ButtonAnnulla;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string m_default;
    bool m_confirmed = false;
};

class WidgetMessageBackend : public MessageBackend {
public:
    int AskDialog(const std::string& title, const std::string& question, bool showAll, bool showCancel) override;
    int AskDialogDefaultNo(const std::string& title, const std::string& question) override;
    int MessageDialog(const std::string& title, const std::string& text, bool requireRead, bool offerSuppress,
                      bool& showAgain) override;
    void Beep() override;
    std::string AskTextInput(const std::string& title, const std::string& prompt, const std::string& defaultText,
                             bool offerHide) override;
    bool AskTextInputConfirmed(const std::string& title, const std::string& prompt, const std::string& defaultText,
                               std::string& answer) override;
    void ShowWaitWindow(const std::string& text, bool withBar) override;
    void UpdateWaitWindow(const std::string& text, int barPosition) override;
    void HideWaitWindow() override;
    void FreeWaitWindow() override;
    void ShowCancellableWaitWindow(const std::string& text, std::function<void()> onCancel) override;
};

// The wait window when it exists (created at the first use, kept until FreeWaitWindow or the end of the
// application, which frees it before it tears its widgets down).
TFormMessaggio* WaitWindow();
// The wait window deleted and its wait cursor restored (back to the state before start-up).
void FreeMessageWindows();

// A backend for running the program unattended (BREVORIA_MESSAGE_LOG): every text is appended to the
// log file and every question gets its default answer.
class LoggingMessageBackend : public RecordingMessageBackend {
public:
    explicit LoggingMessageBackend(std::string logPath) : m_logPath(std::move(logPath)) {}
    int AskDialog(const std::string& title, const std::string& question, bool showAll, bool showCancel) override;
    int AskDialogDefaultNo(const std::string& title, const std::string& question) override;
    int MessageDialog(const std::string& title, const std::string& text, bool requireRead, bool offerSuppress,
                      bool& showAgain) override;

private:
    std::string m_logPath;
};

// Installs the windows as the program's message backend (or the logging one when asked).
void InstallWidgetMessageBackend();

}  // namespace core
