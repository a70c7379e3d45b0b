#include "core/ui/date_fields.h"

#include <QAction>
#include <QCalendarWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "core/dates.h"
#include "core/text_lists.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

namespace core {
namespace {

QString DateText(const QDate& date) { return date.toString("dd/MM/yyyy"); }

std::string NameOf(const QLineEdit* edit, const std::string& given) {
    return given.empty() ? FieldCaption(edit) : given;
}

// The error is shown once the focus has moved on: a message window opened while Qt moves the focus
// would run its loop in the middle of Qt's own handling.
void RefuseLater(QLineEdit* edit, const std::string& field, const std::string& text) {
    QMetaObject::invokeMethod(edit, [field, text] { CheckTypedDate(field, text); }, Qt::QueuedConnection);
}

// Remembers what a text date field held before the user typed in it.
class DateTextGuard : public QObject {
public:
    DateTextGuard(QLineEdit* edit, std::string fieldName, std::function<void()> accepted,
                  std::function<bool()> holdsDate)
        : QObject(edit), m_edit(edit), m_fieldName(std::move(fieldName)), m_accepted(std::move(accepted)),
          m_holdsDate(std::move(holdsDate)), m_before(edit->text()) {
        connect(edit, &QLineEdit::textEdited, this, [this] { m_typed = true; });
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!m_typed) m_before = text;
        });
        connect(edit, &QLineEdit::editingFinished, this, [this] { Take(); });
    }

private:
    void Take() {
        if (!m_typed) return;
        m_typed = false;
        if (m_holdsDate && !m_holdsDate()) return;
        const std::string text = platform::FromQt(m_edit->text());
        if (!DateTextProblem(text).empty()) {
            m_edit->setText(m_before);
            RefuseLater(m_edit, NameOf(m_edit, m_fieldName), text);
            return;
        }
        m_edit->setText(platform::ToQt(ReformatOptionalDateText(text)));
        if (m_accepted) m_accepted();
    }

    QLineEdit* m_edit;
    std::string m_fieldName;
    std::function<void()> m_accepted;
    std::function<bool()> m_holdsDate;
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
    connect(this, &QLineEdit::editingFinished, this, &DateEdit::TakeTypedText);
}

void DateEdit::setDate(const QDate& date) {
    if (!date.isValid()) return;
    setText(DateText(date));
    if (date == m_date) return;
    m_date = date;
    emit dateChanged(m_date);
}

void DateEdit::TakeTypedText() {
    const std::string text = TrimBlanks(platform::FromQt(this->text()));
    if (platform::ToQt(text) == DateText(m_date)) return;
    int32_t d = 0, m = 0, y = 0;
    // A date field is never blank: emptied, it shows its date again.
    if (text.empty() || !DateTextProblem(text).empty() || !ParseDateText(SkipToDateStart(text), d, m, y)) {
        setText(DateText(m_date));
        if (!text.empty()) RefuseLater(this, NameOf(this, m_fieldName), text);
        return;
    }
    setDate(QDate(y, m, d));
}

void DateEdit::ShowCalendar() {
    auto* popup = new QWidget(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* calendar = new QCalendarWidget(popup);
    calendar->setObjectName("Calendario");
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
    new DateTextGuard(edit, fieldName, std::move(accepted), std::move(holdsDate));
}

}  // namespace core
