#include "core/ui/message_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <memory>

#include "core/translation.h"
#include "core/ui/tform_password.h"
#include "core/ui/translation_ui.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"

namespace core {
namespace {
constexpr int kClientWidth = 392;
constexpr int kClientHeight = 230;
constexpr int kPanelTop = 186;
constexpr int kButtonWidth = 81;
constexpr int kButtonHeight = 27;
constexpr int kButtonLeft[4] = {28, 114, 200, 286};
constexpr int kNoMovedLeft = 162;

QPointer<TFormDomand> g_current;
std::unique_ptr<TFormMessaggio> g_wait;
bool g_waitCursor = false;

QString Caption(const std::string& title) {
    return title.empty() ? QApplication::applicationDisplayName() : platform::ToQt(title);
}

QWidget* VisibleMainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
    }
    return nullptr;
}

// A message belongs to the window the user works in: the modal window on top, else the active window,
// else the main window. Owned by it, the message stays over it and never brings another window forward
// (the main window used to come over the dialog being edited).
QWidget* OwnerWindow() {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return active;
    return VisibleMainWindow();
}

void CentreOn(QWidget* window, QWidget* owner) {
    if (owner) {
        const QPoint centre = owner->frameGeometry().center();
        window->move(centre.x() - window->width() / 2, centre.y() - window->height() / 2);
    }
}

// The program-wide colour scheme: the window and its panels, the gradient of the button panel and
// the colour of the progress bar.
void ApplyMessageWindowColours(QWidget* window, QWidget* panel) {
    ApplyColorScheme(window);
    if (panel) ApplyGradient(panel);
    const unsigned int rgb = DelphiColorToRgb(ProgressBarColor);
    for (QProgressBar* bar : window->findChildren<QProgressBar*>()) {
        QPalette p = bar->palette();
        p.setColor(QPalette::Highlight, QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        bar->setPalette(p);
    }
}

QLabel* MakeIcon(QWidget* parent, const char* name, QStyle::StandardPixmap which) {
    auto* icon = new QLabel(parent);
    icon->setObjectName(name);
    icon->setPixmap(parent->style()->standardIcon(which).pixmap(48, 48));
    icon->setGeometry((kClientWidth - 48) / 2, 8, 48, 48);
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

QPushButton* PlaceButton(QWidget* panel, const char* name, const char* caption, int left) {
    auto* b = MakeNonDefaultButton(panel, name, caption);
    b->setGeometry(left, 8, kButtonWidth, kButtonHeight);
    return b;
}

// Only one message window is open at a time. A message asked for while one is open (from a timer
// or a repaint) waits until that one is closed instead of being lost.
void WaitForOpenMessageWindow() {
    while (TFormDomand* open = TFormDomand::Current()) {
        QEventLoop loop;
        QObject::connect(open, &QDialog::finished, &loop, &QEventLoop::quit);
        QObject::connect(open, &QObject::destroyed, &loop, &QEventLoop::quit);
        if (TFormDomand::Current() != open || !open->isVisible()) break;
        loop.exec();
    }
}
}  // namespace

TFormDomand::TFormDomand(QWidget* parent) : QDialog(parent) {
    setObjectName("TFormDomand");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(kClientWidth, kClientHeight);

    Image1_pi = MakeIcon(this, "Image1_pi", QStyle::SP_MessageBoxQuestion);
    Image_Ok = MakeIcon(this, "Image_Ok", QStyle::SP_MessageBoxInformation);
    Image_fr = MakeIcon(this, "Image_fr", QStyle::SP_MessageBoxWarning);
    Image_Er = MakeIcon(this, "Image_Er", QStyle::SP_MessageBoxCritical);

    Label1 = MakeLabel(this, "Label1");
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setTextFormat(Qt::PlainText);
    // A message may name an address or a file to copy ("Copiatelo e apritelo a mano"): its text can be
    // selected with the mouse and copied. The keys stay with the buttons.
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label1->setGeometry(12, 62, kClientWidth - 24, 80);

    CheckBox1 = MakeCheck(this, "CheckBox1", "Messaggio letto");
    CheckBox1->setGeometry(12, 144, kClientWidth - 24, 20);
    CheckBox1->hide();
    CheckBox2 = MakeCheck(this, "CheckBox2", "Non visualizzare pi\xF9 questo messaggio");
    CheckBox2->setGeometry(12, 164, kClientWidth - 24, 20);
    CheckBox2->hide();

    Panel1n = new QFrame(this);
    Panel1n->setObjectName("Panel1n");
    Panel1n->setFrameShape(QFrame::StyledPanel);
    Panel1n->setGeometry(0, kPanelTop, kClientWidth, kClientHeight - kPanelTop);
    Button1_si = PlaceButton(Panel1n, "Button1_si", "&Si", kButtonLeft[0]);
    Button2_no = PlaceButton(Panel1n, "Button2_no", "&No", kButtonLeft[1]);
    Button3_tutti = PlaceButton(Panel1n, "Button3_tutti", "&Tutti", kButtonLeft[2]);
    Button4_annulla = PlaceButton(Panel1n, "Button4_annulla", "&Annulla", kButtonLeft[3]);

    connect(Button1_si, &QPushButton::clicked, this, [this] { Answered(AnswerYes); });
    connect(Button2_no, &QPushButton::clicked, this, [this] { Answered(AnswerNo); });
    connect(Button3_tutti, &QPushButton::clicked, this, [this] { Answered(AnswerAll); });
    connect(Button4_annulla, &QPushButton::clicked, this, [this] { Answered(AnswerCancel); });
    connect(CheckBox1, &QCheckBox::toggled, Button1_si, &QPushButton::setEnabled);
}

TFormDomand::~TFormDomand() {
    if (g_current == this) g_current = nullptr;
}

TFormDomand* TFormDomand::Current() { return g_current.data(); }

void TFormDomand::ShowOnlyIcon(QLabel* icon) {
    for (QLabel* i : {Image1_pi, Image_Ok, Image_fr, Image_Er}) i->setVisible(i == icon);
}

void TFormDomand::SetupAsk(const std::string& title, const std::string& question, bool showAll, bool showCancel,
                           bool defaultNo) {
    setWindowTitle(Caption(title));
    Label1->setText(platform::ToQt(question));
    ShowOnlyIcon(Image1_pi);
    Button1_si->setText(QString::fromUtf8("&Si"));
    Button1_si->move(kButtonLeft[0], 8);
    Button1_si->setEnabled(true);
    Button2_no->show();
    Button3_tutti->setVisible(showAll);
    Button4_annulla->setVisible(showCancel);
    Button3_tutti->move(kButtonLeft[2], 8);
    Button4_annulla->move(kButtonLeft[3], 8);
    if (!showAll && !showCancel) {
        Button2_no->move(kButtonLeft[3], 8);
    } else if (!showAll) {
        Button2_no->move(kNoMovedLeft, 8);
    } else if (!showCancel) {
        Button2_no->move(kNoMovedLeft, 8);
        Button3_tutti->move(kButtonLeft[3], 8);
    } else {
        Button2_no->move(kButtonLeft[1], 8);
    }
    CheckBox1->hide();
    CheckBox2->hide();
    QPushButton* byDefault = defaultNo ? Button2_no : Button1_si;
    byDefault->setDefault(true);
    byDefault->setFocus();
}

void TFormDomand::SetupMessage(const std::string& title, const std::string& text, bool requireRead,
                               bool offerSuppress) {
    setWindowTitle(Caption(title));
    Label1->setText(platform::ToQt(text));
    switch (ChooseMessageIcon(text)) {
        case MessageIcon::Error: ShowOnlyIcon(Image_Er); break;
        case MessageIcon::Warning: ShowOnlyIcon(Image_fr); break;
        default: ShowOnlyIcon(Image_Ok); break;
    }
    Button1_si->setText(QString::fromUtf8("&Ok"));
    Button1_si->move((kClientWidth - kButtonWidth) / 2, 8);
    Button2_no->hide();
    Button3_tutti->hide();
    Button4_annulla->hide();
    CheckBox1->setChecked(false);
    CheckBox1->setVisible(requireRead);
    Button1_si->setEnabled(!requireRead);
    CheckBox2->setChecked(false);
    CheckBox2->setVisible(offerSuppress);
    Button1_si->setDefault(true);
}

bool TFormDomand::SuppressTicked() const { return !CheckBox2->isHidden() && CheckBox2->isChecked(); }

void TFormDomand::Answered(int answer) {
    m_answer = answer;
    accept();
}

void TFormDomand::TranslateForm() { TranslateWindowControls(this); }

void TFormDomand::FitToText() {
    // The window keeps its size for the usual few lines; a longer text makes it taller, so that no
    // line is cut, up to the screen's free height.
    constexpr int kLabelHeight = 80;
    int extra = std::max(0, Label1->heightForWidth(Label1->width()) - kLabelHeight);
    if (const QScreen* screen = this->screen())
        extra = std::min(extra, std::max(0, screen->availableGeometry().height() - kClientHeight - 40));
    setFixedSize(kClientWidth, kClientHeight + extra);
    Label1->setGeometry(12, 62, kClientWidth - 24, kLabelHeight + extra);
    CheckBox1->move(12, 144 + extra);
    CheckBox2->move(12, 164 + extra);
    Panel1n->move(0, kPanelTop + extra);
}

void TFormDomand::showEvent(QShowEvent* event) {
    g_current = this;
    ApplyMessageWindowColours(this, Panel1n);
    TranslateForm();
    FitToText();
    CentreOn(this, parentWidget() ? parentWidget()->window() : VisibleMainWindow());
    QDialog::showEvent(event);
}

void TFormDomand::done(int r) {
    if (g_current == this) g_current = nullptr;
    QDialog::done(r);
}

TFormMessaggio::TFormMessaggio(QWidget* parent) : QDialog(parent) {
    setObjectName("TFormMessaggio");
    setWindowTitle(QString::fromUtf8("Messaggio"));
    setFixedSize(477, 98);
    LabelTitolo = MakeLabel(this, "LabelTitolo", "Attendere ...");
    QFont bold = LabelTitolo->font();
    bold.setBold(true);
    LabelTitolo->setFont(bold);
    LabelTitolo->setAlignment(Qt::AlignCenter);
    LabelTitolo->setGeometry(8, 6, 461, 20);
    LabelMessaggio = MakeLabel(this, "LabelMessaggio");
    LabelMessaggio->setAlignment(Qt::AlignCenter);
    LabelMessaggio->setWordWrap(true);
    LabelMessaggio->setTextFormat(Qt::PlainText);
    LabelMessaggio->setGeometry(8, 28, 461, 40);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, kWaitBarMaximum);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(0, 74, 477, 18);
    ButtonAnnulla = MakeButton(this, "ButtonAnnulla", "Annulla");
    ButtonAnnulla->setGeometry(198, 100, 81, 27);
    ButtonAnnulla->hide();
    connect(ButtonAnnulla, &QPushButton::clicked, this, [this] {
        if (m_onCancel) m_onCancel();
    });
}

void TFormMessaggio::SetCancelAction(std::function<void()> onCancel) {
    m_onCancel = std::move(onCancel);
    const bool cancellable = bool(m_onCancel);
    // Modality can change only while the window is hidden.
    const Qt::WindowModality modality = cancellable ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() != modality) {
        if (isVisible()) hide();
        setWindowModality(modality);
    }
    ButtonAnnulla->setVisible(cancellable);
    setFixedSize(477, cancellable ? 136 : 98);
}

void TFormMessaggio::closeEvent(QCloseEvent* event) {
    // Closing a wait the user may stop is that stop; a plain notice only goes away.
    if (m_onCancel) {
        event->ignore();
        m_onCancel();
        return;
    }
    QDialog::closeEvent(event);
}

void TFormMessaggio::RepaintNow() {
    ++m_repaints;
    repaint();
}

void TFormMessaggio::mousePressEvent(QMouseEvent* event) {
    // A click on the window or its labels puts the wait notice away; a wait the user may stop stays
    // until its "Annulla".
    event->accept();
    if (!m_onCancel) core::HideWait();
}

TFormLeggiStr::TFormLeggiStr(QWidget* parent) : QDialog(parent) {
    setObjectName("TFormLeggiStr");
    setWindowTitle(QString::fromUtf8("Leggi"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(360, 136);
    LabeledEdit1Label = MakeLabel(this, "LabeledEdit1Label");
    LabeledEdit1Label->setGeometry(12, 8, 336, 18);
    LabeledEdit1 = MakeEdit(this, "LabeledEdit1");
    LabeledEdit1->setGeometry(12, 28, 336, 24);
    LabeledEdit1Label->setBuddy(LabeledEdit1);
    CheckBox1 = MakeCheck(this, "CheckBox1", "Non visualizzare il campo");
    CheckBox1->setGeometry(12, 60, 336, 20);
    LabelAnno = MakeLabel(this, "LabelAnno", "Anno ");
    LabelAnno->hide();
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName("SpinEdit1");
    SpinEdit1->hide();
    ButtonOk = MakeButton(this, "ButtonOk", "OK");
    ButtonOk->setGeometry(180, 98, 81, 27);
    ButtonOk->setDefault(true);
    ButtonAnnulla = MakeButton(this, "ButtonAnnulla", "Annulla");
    ButtonAnnulla->setGeometry(267, 98, 81, 27);

    connect(LabeledEdit1, &QLineEdit::textEdited, this, [this] {
        if (CheckBox1->isChecked()) CheckBox1->setChecked(false);
    });
    connect(ButtonOk, &QPushButton::clicked, this, [this] {
        m_confirmed = true;
        accept();
    });
    connect(ButtonAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormLeggiStr::Setup(const std::string& title, const std::string& prompt, const std::string& defaultText,
                          bool offerHide) {
    m_default = defaultText;
    m_confirmed = false;
    setWindowTitle(platform::ToQt(title));
    LabeledEdit1Label->setText(platform::ToQt(prompt));
    CheckBox1->setVisible(offerHide);
    const bool hidden = defaultText == "[...]";
    CheckBox1->setChecked(hidden);
    LabeledEdit1->setText(hidden ? QString() : platform::ToQt(defaultText));
    LabeledEdit1->setFocus();
    ApplyMessageWindowColours(this, nullptr);
    TranslateWindowControls(this);
}

void TFormLeggiStr::showEvent(QShowEvent* event) {
    CentreOn(this, parentWidget() ? parentWidget()->window() : VisibleMainWindow());
    QDialog::showEvent(event);
}

std::string TFormLeggiStr::Answer() const {
    if (!m_confirmed) return m_default;
    if (CheckBox1->isChecked() || LabeledEdit1->text().isEmpty()) return "[...]";
    return EditText(LabeledEdit1);
}

int WidgetMessageBackend::AskDialog(const std::string& title, const std::string& question, bool showAll,
                                    bool showCancel) {
    WaitForOpenMessageWindow();
    TFormDomand window(OwnerWindow());
    window.SetupAsk(title, question, showAll, showCancel);
    window.exec();
    return window.Answer();
}

int WidgetMessageBackend::AskDialogDefaultNo(const std::string& title, const std::string& question) {
    WaitForOpenMessageWindow();
    TFormDomand window(OwnerWindow());
    window.SetupAsk(title, question, false, false, true);
    window.exec();
    return window.Answer();
}

int WidgetMessageBackend::MessageDialog(const std::string& title, const std::string& text, bool requireRead,
                                        bool offerSuppress, bool& showAgain) {
    WaitForOpenMessageWindow();
    TFormDomand window(OwnerWindow());
    window.SetupMessage(title, text, requireRead, offerSuppress);
    window.exec();
    if (window.SuppressTicked()) showAgain = false;
    return window.Answer();
}

void WidgetMessageBackend::Beep() { QApplication::beep(); }

std::string WidgetMessageBackend::AskTextInput(const std::string& title, const std::string& prompt,
                                               const std::string& defaultText, bool offerHide) {
    TFormLeggiStr window(OwnerWindow());
    window.Setup(title, prompt, defaultText, offerHide);
    window.exec();
    return window.Answer();
}

bool WidgetMessageBackend::AskTextInputConfirmed(const std::string& title, const std::string& prompt,
                                                 const std::string& defaultText, std::string& answer) {
    TFormLeggiStr window(OwnerWindow());
    window.Setup(title, prompt, defaultText, false);
    window.exec();
    answer = window.Answer();
    return window.Confirmed();
}

TFormMessaggio* WaitWindow() { return g_wait.get(); }

namespace {

// The wait notice; with a stop action it holds "Annulla" and keeps the pointer as it is (the user clicks).
void ShowWaitNotice(const std::string& text, bool withBar, std::function<void()> onCancel) {
    if (!g_wait) {
        g_wait = std::make_unique<TFormMessaggio>();
        // A window must not outlive the application: freed as the application ends, before its widgets are
        // torn down, however the process ends its run (main() or a test binary). Left to the exit handlers,
        // it was destroyed after the application, and the process died after its work was done.
        static const bool freedAtTheEnd = [] {
            qAddPostRoutine(FreeMessageWindows);
            return true;
        }();
        (void)freedAtTheEnd;
    }
    const bool cancellable = bool(onCancel);
    g_wait->SetCancelAction(std::move(onCancel));
    if (!g_waitCursor && !cancellable) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        g_waitCursor = true;
    }
    g_wait->LabelTitolo->setText(platform::ToQt(TranslateText("Attendere ...")));
    g_wait->LabelMessaggio->setText(platform::ToQt(text));
    g_wait->ProgressBar1->setVisible(withBar);
    g_wait->ProgressBar1->setValue(0);
    if (!g_wait->isVisible()) {
        // Over the window the user works in, taken before the notice itself may become the active one.
        QWidget* owner = OwnerWindow();
        ApplyMessageWindowColours(g_wait.get(), nullptr);
        TranslateWindowControls(g_wait.get());
        // Kept by the window manager over that window and placed on it, not wherever it puts a window of its own.
        g_wait->winId();
        if (QWindow* handle = g_wait->windowHandle()) {
            QWindow* over = owner ? owner->window()->windowHandle() : nullptr;
            // Never over a window that belongs to the notice itself (a message shown while the notice was the
            // active window): a loop of windows each over the other hangs every modal window shown after.
            for (const QWindow* w = over; w && over; w = w->transientParent())
                if (w == handle) over = nullptr;
            handle->setTransientParent(over);
        }
        // Placed before it is shown: the window manager takes the place a window asks for as it maps it.
        CentreOn(g_wait.get(), owner);
        g_wait->show();
        CentreOn(g_wait.get(), owner);
    }
    g_wait->RepaintNow();
}

}  // namespace

void WidgetMessageBackend::ShowWaitWindow(const std::string& text, bool withBar) {
    ShowWaitNotice(text, withBar, nullptr);
}

void WidgetMessageBackend::ShowCancellableWaitWindow(const std::string& text, std::function<void()> onCancel) {
    ShowWaitNotice(text, false, std::move(onCancel));
}

void WidgetMessageBackend::UpdateWaitWindow(const std::string& text, int barPosition) {
    if (!g_wait) return;
    g_wait->LabelMessaggio->setText(platform::ToQt(text));
    g_wait->ProgressBar1->setValue(barPosition);
    g_wait->RepaintNow();
}

void WidgetMessageBackend::HideWaitWindow() {
    if (g_wait && g_wait->isVisible()) g_wait->hide();
    if (g_wait) g_wait->SetCancelAction(nullptr);
    if (g_waitCursor) {
        QApplication::restoreOverrideCursor();
        g_waitCursor = false;
    }
    QApplication::processEvents();
}

void WidgetMessageBackend::FreeWaitWindow() { g_wait.reset(); }

void FreeMessageWindows() {
    g_wait.reset();
    if (g_waitCursor) {
        QApplication::restoreOverrideCursor();
        g_waitCursor = false;
    }
}

int LoggingMessageBackend::AskDialog(const std::string& title, const std::string& question, bool showAll,
                                     bool showCancel) {
    (void)platform::AppendTextLine(m_logPath, "ask: " + question);
    return RecordingMessageBackend::AskDialog(title, question, showAll, showCancel);
}

int LoggingMessageBackend::AskDialogDefaultNo(const std::string& title, const std::string& question) {
    (void)platform::AppendTextLine(m_logPath, "ask: " + question);
    return RecordingMessageBackend::AskDialogDefaultNo(title, question);
}

int LoggingMessageBackend::MessageDialog(const std::string& title, const std::string& text, bool requireRead,
                                         bool offerSuppress, bool& showAgain) {
    (void)platform::AppendTextLine(m_logPath, "message: " + text);
    return RecordingMessageBackend::MessageDialog(title, text, requireRead, offerSuppress, showAgain);
}

namespace {
std::string g_unattendedLog;

// Unattended, the login window is confirmed as it opens, as a user pressing Return would: the name it
// proposes and no password. A user with a password is therefore refused, as at the keyboard.
int ConfirmLoginUnattended(TFormPassWord& window) {
    (void)platform::AppendTextLine(g_unattendedLog, "login: " + window.UserName());  // the log is a trace only
    window.BitBtnOk->click();
    return window.result();
}
}  // namespace

void InstallWidgetMessageBackend() {
    const QByteArray log = qgetenv("BREVORIA_MESSAGE_LOG");
    if (!log.isEmpty()) {
        g_unattendedLog = platform::FromQtPath(QString::fromLocal8Bit(log));
        static LoggingMessageBackend logging(g_unattendedLog);
        SetMessageBackend(&logging);
        SetPassWordTestDriver(ConfirmLoginUnattended);
        return;
    }
    static WidgetMessageBackend widgets;
    SetMessageBackend(&widgets);
}

}  // namespace core
