#pragma once
#include "core/messages.h"

namespace core {

// The program's message, question, input and wait windows.
class WidgetMessageBackend : public MessageBackend {
public:
    int AskDialog(const std::string& title, const std::string& question, bool showAll, bool showCancel) override;
    int MessageDialog(const std::string& title, const std::string& text, bool requireRead, bool offerSuppress,
                      bool& showAgain) override;
    void Beep() override;
    std::string AskTextInput(const std::string& title, const std::string& prompt, const std::string& defaultText,
                             bool offerHide) override;
    void ShowWaitWindow(const std::string& text, bool withBar) override;
    void UpdateWaitWindow(const std::string& text, int barPosition) override;
    void HideWaitWindow() override;
    void FreeWaitWindow() override;
};

// A backend for running the program unattended (BREVORIA_MESSAGE_LOG): every text is appended to the
// log file and every question gets its default answer.
class LoggingMessageBackend : public RecordingMessageBackend {
public:
    explicit LoggingMessageBackend(std::string logPath) : m_logPath(std::move(logPath)) {}
    int AskDialog(const std::string& title, const std::string& question, bool showAll, bool showCancel) override;
    int MessageDialog(const std::string& title, const std::string& text, bool requireRead, bool offerSuppress,
                      bool& showAgain) override;

private:
    std::string m_logPath;
};

// Installs the windows as the program's message backend (or the logging one when asked).
void InstallWidgetMessageBackend();

}  // namespace core
