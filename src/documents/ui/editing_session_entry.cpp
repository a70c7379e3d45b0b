#include "documents/ui/editing_session_entry.h"

#include "core/not_available.h"

namespace documents {

void EditDocument(int type, int mode, int number, bool a, bool b, bool c, bool d, bool e, bool f) {
    (void)type;
    (void)mode;
    (void)number;
    (void)a;
    (void)b;
    (void)c;
    (void)d;
    (void)e;
    (void)f;
    core::ReportFunctionNotAvailable("EditDocument");
}

}  // namespace documents
