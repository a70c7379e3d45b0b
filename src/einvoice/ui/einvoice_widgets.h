#pragma once
// What the e-invoice windows add to the window kit (core/ui/window_kit.h, whose builders they use for
// buttons, checks, edits and labels): radio buttons and combos built the same way (named for the tests
// and the help pages, Windows-1252 captions) and the block number a data control carries.
#include <QString>
#include <string>

#include "core/ui/window_kit.h"

class QComboBox;
class QRadioButton;
class QWidget;

namespace einvoice {

QString Q(const std::string& cp1252);
QRadioButton* NewRadio(QWidget* parent, const char* name, const std::string& caption);
QComboBox* NewCombo(QWidget* parent, const char* name, bool editable);

// The FatturaPA block number of a data control (its tag: 2111 for 2.1.1.1) selects its help page and
// its value table.
void SetTag(QWidget* control, int tag);
int Tag(const QWidget* control);

}  // namespace einvoice
