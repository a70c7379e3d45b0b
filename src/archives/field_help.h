#pragma once
// A field's help text: the one its layout keeps (`LHELP`, shown above the element editor's help pane as the
// field is chosen, and by "Informazioni sul Campo"), and the one a standard field of a new installation's
// archives is given: what the field holds, how it is written and what the documents and the e-invoice take
// from it.
#include <string>

#include "archives/archive_model.h"

namespace archives {

// The text of predefined field `role` of an archive of that kind (a contacts archive uses the clients'
// texts); empty for a role the kind does not have.
std::string StandardFieldHelp(Tarchivio kind, int role);

// The help text of field `field` as the user reads it ("#" is a blank in a stored text); for a field
// without one, a sentence that says so and where it is written. Empty for a number that is no field.
std::string FieldHelpText(const RecArchivio& archive, int field);

}  // namespace archives
