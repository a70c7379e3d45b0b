#include "core/ui/message_windows.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "platform/cp1252.h"
#include "platform/text_file.h"

namespace core {
namespace {
QString Caption(const std::string& title) {
    return title.empty() ? QApplication::applicationDisplayName() : platform::ToQt(title);
}

class WaitWindow : public QDialog {
public:
    WaitWindow() {
        setWindowTitle("Messaggio");
        auto* layout = new QVBoxLayout(this);
        title = new QLabel("Attendere ...", this);
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        title->setAlignment(Qt::AlignCenter);
        text = new QLabel(this);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        bar = new QProgressBar(this);
        bar->setRange(0, 1000);
        bar->setTextVisible(false);
        layout->addWidget(title);
        layout->addWidget(text);
        layout->addWidget(bar);
        setFixedSize(477, 98);
    }
    QLabel* title;
    QLabel* text;
    QProgressBar* bar;
};
std::unique_ptr<WaitWindow> g_wait;
}  // namespace

int WidgetMessageBackend::AskDialog(const std::string& title, const std::string& question, bool showAll,
                                    bool showCancel) {
    QMessageBox box(QMessageBox::Question, Caption(title), platform::ToQt(question));
    QPushButton* yes = box.addButton("&Si", QMessageBox::YesRole);
    QPushButton* no = box.addButton("&No", QMessageBox::NoRole);
    QPushButton* all = showAll ? box.addButton("&Tutti", QMessageBox::AcceptRole) : nullptr;
    QPushButton* cancel = showCancel ? box.addButton("&Annulla", QMessageBox::RejectRole) : nullptr;
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == yes) return AnswerYes;
    if (clicked == no) return AnswerNo;
    if (all && clicked == all) return AnswerAll;
    (void)cancel;
    return AnswerCancel;
}

int WidgetMessageBackend::MessageDialog(const std::string& title, const std::string& text, bool, bool, bool&) {
    const std::string upper = platform::FromQt(platform::ToQt(text).toUpper());
    QMessageBox::Icon icon = QMessageBox::Information;
    if (upper.find("ERROR") != std::string::npos) icon = QMessageBox::Critical;
    else if (upper.find("ATTENZION") != std::string::npos) icon = QMessageBox::Warning;
    QMessageBox box(icon, Caption(title), platform::ToQt(text));
    QPushButton* ok = box.addButton("&Ok", QMessageBox::AcceptRole);
    box.exec();
    return box.clickedButton() == ok ? AnswerYes : AnswerCancel;
}

void WidgetMessageBackend::Beep() { QApplication::beep(); }

std::string WidgetMessageBackend::AskTextInput(const std::string& title, const std::string& prompt,
                                               const std::string& defaultText, bool) {
    bool ok = false;
    const QString s = QInputDialog::getText(nullptr, platform::ToQt(title), platform::ToQt(prompt), QLineEdit::Normal,
                                            platform::ToQt(defaultText), &ok);
    return ok ? platform::FromQt(s) : defaultText;
}

void WidgetMessageBackend::ShowWaitWindow(const std::string& text, bool withBar) {
    if (!g_wait) g_wait = std::make_unique<WaitWindow>();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    g_wait->text->setText(platform::ToQt(text));
    g_wait->bar->setVisible(withBar);
    g_wait->bar->setValue(0);
    g_wait->show();
    g_wait->repaint();
}

void WidgetMessageBackend::UpdateWaitWindow(const std::string& text, int barPosition) {
    if (!g_wait) return;
    g_wait->text->setText(platform::ToQt(text));
    g_wait->bar->setValue(barPosition);
    g_wait->repaint();
}

void WidgetMessageBackend::HideWaitWindow() {
    if (g_wait) g_wait->hide();
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    QApplication::processEvents();
}

void WidgetMessageBackend::FreeWaitWindow() { g_wait.reset(); }

int LoggingMessageBackend::AskDialog(const std::string& title, const std::string& question, bool showAll,
                                     bool showCancel) {
    platform::AppendTextLine(m_logPath, "ask: " + question);
    return RecordingMessageBackend::AskDialog(title, question, showAll, showCancel);
}

int LoggingMessageBackend::MessageDialog(const std::string& title, const std::string& text, bool requireRead,
                                         bool offerSuppress, bool& showAgain) {
    platform::AppendTextLine(m_logPath, "message: " + text);
    return RecordingMessageBackend::MessageDialog(title, text, requireRead, offerSuppress, showAgain);
}

void InstallWidgetMessageBackend() {
    const QByteArray log = qgetenv("BREVORIA_MESSAGE_LOG");
    if (!log.isEmpty()) {
        static LoggingMessageBackend logging(platform::FromQtPath(QString::fromLocal8Bit(log)));
        SetMessageBackend(&logging);
        return;
    }
    static WidgetMessageBackend widgets;
    SetMessageBackend(&widgets);
}

}  // namespace core
