#include "documents/type_parameters.h"

#include "documents/document_types.h"

namespace documents {

bool AlphanumericNumbering = false;
bool PrintedNumberFollowsInternal = true;
std::string NumberSuffixText;
bool WithholdingEnabled = false;
bool WithholdingIncludesExemptLines = true;
double ContributionVatCode = 22;
int ChargeMode = 0;
bool StampDutyEnabled = false;
double StampDutyAmount = 0;
double StampDutyPerMille = 0;
std::string StampDutyKeyword;

void ResetDocTypeParameters() {
    AlphanumericNumbering = IsPurchaseDocType();
    PrintedNumberFollowsInternal = true;
    NumberSuffixText.clear();
    WithholdingEnabled = false;
    WithholdingIncludesExemptLines = true;
    ContributionVatCode = 22;
    ChargeMode = 0;
    StampDutyEnabled = false;
    StampDutyAmount = 0;
    StampDutyPerMille = 0;
    StampDutyKeyword.clear();
}

}  // namespace documents
