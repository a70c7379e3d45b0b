/*
 * Fills three kinds of control with the names of the series of the current document type. All
 * three take the names from SeriesNames in index order, so item i is always series i. The check
 * list also ticks the current series.
 */
#include "core/ui/series_lists.h"

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <string>

#include "core/number_text.h"
#include "core/text_lists.h"
#include "core/ui/radio_group.h"
#include "documents/current_document.h"
#include "documents/document_types.h"
#include "documents/numbering.h"
#include "platform/cp1252.h"

namespace core {
namespace {

QStringList SeriesNames() {
    QStringList names;
    for (int i = 0; i < documents::GetSeriesCount(); ++i) names << platform::ToQt(documents::GetSeriesName(i));
    return names;
}

}  // namespace

// Worked example with maxHeight 200 and 5 series. Capacity is 200/18-1 = 10, which is more than 5,
// so the group is fixed at ClampInt(6*19, 45, 200) = 114. lastIndex is 4, and 10 < 4 fails, so
// there is one column. With 12 series, capacity 10 is neither above 12 nor at least 11: the height
// is left alone and the group takes two columns.
void FillSeriesRadioGroup(RadioGroup* group, int maxHeight, bool adjustHeight) {
    const QStringList names = SeriesNames();
    group->SetItems(names);
    if (maxHeight <= 0) maxHeight = group->height();
    const int count = static_cast<int>(names.size());
    const int lastIndex = count - 1;
    const int capacity = maxHeight / 18 - 1;
    if (adjustHeight && capacity > count) {
        const int height = ClampInt((count + 1) * 19, 45, maxHeight);
        group->setMinimumHeight(height);
        group->setMaximumHeight(height);
        group->resize(group->width(), height);
    }
    group->SetColumns(capacity < lastIndex ? 2 : 1);
}

void FillSeriesComboBox(QComboBox* combo) {
    combo->clear();
    combo->addItems(SeriesNames());
}

// With a single series the box is hidden and the list keeps whatever it held. The tick follows the
// index, so the current series must be a valid index to be ticked.
void FillSeriesCheckListBox(QGroupBox* box, QListWidget* list) {
    const bool several = !documents::HasSingleSeries();
    box->setVisible(several);
    if (!several) return;
    list->clear();
    const int current = documents::GetCurrentSeries();
    const QStringList names = SeriesNames();
    for (int i = 0; i < names.size(); ++i) {
        auto* item = new QListWidgetItem(names[i], list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(i == current ? Qt::Checked : Qt::Unchecked);
    }
}

}  // namespace core
