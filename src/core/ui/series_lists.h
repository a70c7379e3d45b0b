#pragma once
// The series of the current document type shown in a radio group, a combo box or a check list.
class QComboBox;
class QGroupBox;
class QListWidget;

namespace core {

class RadioGroup;

// Items = the names of series 0..last. maxHeight <= 0 means the group's present height; the group
// grows to fit its items when adjustHeight and there is room, and takes two columns when they do not fit.
void FillSeriesRadioGroup(RadioGroup* group, int maxHeight, bool adjustHeight);
void FillSeriesComboBox(QComboBox* combo);
// The box shows only for a type with more than one series; the list then holds the series names
// (checkable) with the current series ticked.
void FillSeriesCheckListBox(QGroupBox* box, QListWidget* list);

}  // namespace core
