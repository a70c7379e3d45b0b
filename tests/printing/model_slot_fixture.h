#pragma once
// A print model's slot that prints its field: 30 wide, 40 down, at `x` across (the value the tests follow).
#include "printing/print_model.h"

namespace printing_test {

inline printing::RecParDoc2 ActiveSlot(double x) {
    printing::RecParDoc2 slot;
    printing::ClearModelSlot(slot);
    slot.Lung1 = 30;
    slot.x1 = x;
    slot.y1 = 40;
    return slot;
}

}  // namespace printing_test
