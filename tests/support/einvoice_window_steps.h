#pragma once
// Steps in the e-invoice window that the window tests and the program tests take alike.
#include "einvoice/ui/tform_docxml.h"

namespace testing_support {

// On the other data's page: a private buyer with the recipient code `code`.
inline void ChoosePrivateBuyer(einvoice::TFormDocXml& w, const char* code = "ABC1234") {
    w.CheckBox_Altre6x->setChecked(true);
    w.RadioButton_Prv6->click();
    w.Ed_CodUf1->setText(code);
}

}  // namespace testing_support
