#pragma once
// Picking the answer of a header question from a table: the header window (questions 1..3), the
// second header window and the "Testata 2" tab of the lines window (questions 4..33) share it.
#include <string>

namespace documents {

// The question shown as number `position` (1..33): its table is the one of the counterpart archive's
// field linked to the question, else the question's own answer table; the title is the question's
// label, else that field's name, else "Domanda " + the number. The pick, with its field macros
// expanded, replaces `answer`; false (answer unchanged) when nothing was picked.
bool PickQuestionAnswer(int position, std::string& answer);

}  // namespace documents
