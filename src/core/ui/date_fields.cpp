#include "core/ui/date_fields.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>
#include <QVBoxLayout>

#include "core/dates.h"
#include "core/text_lists.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

namespace core {
namespace {

QString DateText(const QDate& date) { return date.toString("dd/MM/yyyy"); }

// Checks what the user typed into a date field when the field is left, and on Return (which is then
// not passed on to the window's default button when the date is refused).
class DateTextGuard : public QObject {
public:
    struct Rules {
        std::function<std::string()> fieldName;
        std::function<void()> accepted;
        std::function<bool()> holdsDate;  // empty: always
        std::function<QString()> held;    // what a refusal shows again; empty: the text before typing
        bool blankAllowed = true;
    };

    DateTextGuard(QLineEdit* edit, Rules rules) : QObject(edit), m_edit(edit), m_rules(std::move(rules)) {
        m_before = edit->text();
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this] { m_typed = true; });
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!m_typed) m_before = text;
        });
        connect(edit, &QLineEdit::editingFinished, this, [this] { Take(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Also seen when a window filled the field with its signals blocked.
        if (event->type() == QEvent::FocusIn && !m_typed) m_before = m_edit->text();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !Take()) return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool Refused(const std::string& text) const {
        return TrimBlanks(text).empty() ? !m_rules.blankAllowed : !DateTextProblem(text).empty();
    }

    // False when the typed text was refused (the field then shows what it held before).
    bool Take() {
        if (!m_typed || (m_rules.holdsDate && !m_rules.holdsDate())) return true;
        m_typed = false;
        const std::string text = platform::FromQt(m_edit->text());
        if (Refused(text)) {
            m_edit->setText(m_rules.held ? m_rules.held() : m_before);
            // Told once Qt is done with the key or the focus change: a message window opened in the
            // middle of Qt's own handling would run its loop there.
            if (!TrimBlanks(text).empty()) {
                const std::string field = m_rules.fieldName();
                QMetaObject::invokeMethod(m_edit, [field, text] { CheckTypedDate(field, text); },
                                          Qt::QueuedConnection);
            }
            return false;
        }
        m_edit->setText(platform::ToQt(ReformatOptionalDateText(text)));
        if (m_rules.accepted) m_rules.accepted();
        return true;
    }

    QLineEdit* m_edit;
    Rules m_rules;
    QString m_before;
    bool m_typed = false;
};

}  // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
    setText(DateText(m_date));
    QAction* pick = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    pick->setObjectName("ScegliData");
    pick->setToolTip(platform::ToQt("Scegli la data dal calendario"));
    connect(pick, &QAction::triggered, this, &DateEdit::ShowCalendar);
    DateTextGuard::Rules rules;
    rules.fieldName = [this] { return m_fieldName.empty() ? FieldCaption(this) : m_fieldName; };
    rules.accepted = [this] { TakeTypedText(); };
    rules.held = [this] { return DateText(m_date); };
    rules.blankAllowed = false;
    new DateTextGuard(this, std::move(rules));
}

void DateEdit::setDate(const QDate& date) {
    if (!date.isValid()) return;
    setText(DateText(date));
    if (date == m_date) return;
    m_date = date;
    emit dateChanged(m_date);
}

void DateEdit::TakeTypedText() {
    int32_t d = 0, m = 0, y = 0;
    if (ParseDateText(SkipToDateStart(platform::FromQt(text())), d, m, y)) setDate(QDate(y, m, d));
    else setText(DateText(m_date));
}

void DateEdit::ShowCalendar() {
    auto* popup = new QWidget(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* calendar = new QCalendarWidget(popup);
    calendar->setObjectName("Calendario");
    calendar->setLocale(QLocale(QLocale::Italian, QLocale::Italy));  // month and day names in Italian
    calendar->setSelectedDate(m_date);
    (new QVBoxLayout(popup))->addWidget(calendar);
    popup->layout()->setContentsMargins(0, 0, 0, 0);
    connect(calendar, &QCalendarWidget::clicked, this, [this, popup](const QDate& date) {
        setDate(date);
        popup->close();
    });
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    calendar->setFocus();
}

DateEdit* MakeDateEdit(QWidget* parent, const char* name, const std::string& fieldName) {
    auto* edit = new DateEdit(parent);
    edit->setObjectName(name);
    edit->SetFieldName(fieldName);
    return edit;
}

void WatchDateField(QLineEdit* edit, const std::string& fieldName, std::function<void()> accepted,
                    std::function<bool()> holdsDate) {
    DateTextGuard::Rules rules;
    rules.fieldName = [edit, fieldName] { return fieldName.empty() ? FieldCaption(edit) : fieldName; };
    rules.accepted = std::move(accepted);
    rules.holdsDate = std::move(holdsDate);
    new DateTextGuard(edit, std::move(rules));
}

}  // namespace core
