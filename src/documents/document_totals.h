#pragma once
// Totals of the current document: goods, discounts, the 4-slot VAT summary, not-subject amounts,
// withholding, contribution, stamp duty, weight, advances, gifts and the document total, all stored
// in `CurrentDocumentHeader`; and the discount texts ("10+5") of lines and headers.
#include <cstdint>
#include <string>

#include "documents/current_document.h"

namespace documents {

// Set by a recalculation that met a fifth distinct VAT code: the stored summary has four slots, so
// such a document cannot be totalled (or saved) faithfully.
extern bool VatSummaryOverflow;

void RecalculateDocumentTotals();
void ComputeDocumentTotals(bool withFirstHeaderDiscount);
void AddToVatSummary(bool isGift, double amount, double lineFactor, double headerFactor, double vatCode);
void FinishTotals(bool final);
bool ComputeWithholding();
bool ComputeContribution();
double SlotVat(int slot);  // slot 1..4
double GetAdjustedSlotVat(int slot);
double LockedTotalCent(uint8_t mode, double vatTotal, double documentTotal);
double GetContributionDeduction();
void SetStampDutyCharge(double amount);
bool IsGiftLine(const std::string& description);
void ComputeLineAmount(ARTC& node);
double DiscountFactor(double a, double b, double c);
void ParseDiscountText(double& first, int32_t& second, int32_t& third, const std::string& label,
                       const std::string& text);
double LineDiscountFactor(const std::string& label, const std::string& text);
std::string FormatDiscountText(double first, int32_t second, int32_t third);
bool CheckLineVatCodes();
int GetAmountFormatCode();
int GetPriceFormatCode();
bool ArePricesVatInclusive();

}  // namespace documents
