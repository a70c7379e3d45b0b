#pragma once
// The date fields of the windows. Every one takes a typed date the same way: the text is read in the
// program's free forms ("1/5", "010524", "1 maggio 2024") when the user leaves the field (Return, Tab,
// a click elsewhere); a text that is no date, or names a day that does not exist ("31/02/2026"), is
// refused with the error that names the field (core::CheckTypedDate), and the field shows again what
// it held. Qt's QDateEdit is not used: its editing silently turns "31/02" into another day.
//
// A date that must be there is a DateEdit (MakeDateEdit: a line edit with a calendar button,
// date()/setDate/dateChanged as on QDateEdit); a text field that may hold a date is watched with WatchDateField
// before its own handlers are connected, and a date cell checks its text as the cell editor commits it. One check
// for all (DateTextProblem): 'Data "..." errata nel campo "<field>": <reason>'.
#include <QDate>
#include <QLineEdit>
#include <functional>
#include <string>

class QWidget;

namespace core {

// A date field holding a date (never blank), with a button that opens a calendar to pick from.
class DateEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged)
public:
    explicit DateEdit(QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    // Shows the date as dd/mm/yyyy; dateChanged when it differs. An invalid date changes nothing.
    void setDate(const QDate& date);
    // The name the refusal gives the field; without one, the text of the field's label.
    void SetFieldName(const std::string& name) { m_fieldName = name; }

signals:
    void dateChanged(const QDate& date);

private:
    // The checked text becomes the field's date.
    void TakeTypedText();
    void ShowCalendar();

    QDate m_date{2000, 1, 1};
    std::string m_fieldName;
};

// A named DateEdit of the window kit.
DateEdit* MakeDateEdit(QWidget* parent, const char* name, const std::string& fieldName = {});

// Makes a text field that may stay blank a date field: a typed date is checked on leaving the field; a
// refused one gives the field back the text it held before the user typed, an accepted one is written
// as dd/mm/yyyy and then `accepted` runs. The field is named by `fieldName`, or by its label. A field
// that holds a date only at times (a date or a number of days) says when with `holdsDate`. Watch a field
// before connecting handlers of its own to its end of editing: they then see the text checked.
void WatchDateField(QLineEdit* edit, const std::string& fieldName = {}, std::function<void()> accepted = {},
                    std::function<bool()> holdsDate = {});

}  // namespace core
