#pragma once
// Per-type document parameters that describe the current type and series. Only the values that the
// document store and the totals read are held here so far; the parameters file reader fills them.
#include <string>

namespace documents {

extern bool AlphanumericNumbering;
extern bool PrintedNumberFollowsInternal;
extern std::string NumberSuffixText;
extern bool WithholdingEnabled;
extern bool WithholdingIncludesExemptLines;
extern double ContributionVatCode;
extern int ChargeMode;
extern bool StampDutyEnabled;
extern double StampDutyAmount;
extern double StampDutyPerMille;
extern std::string StampDutyKeyword;

// The defaults of a parameters file that does not exist yet, for the current type.
void ResetDocTypeParameters();

}  // namespace documents
