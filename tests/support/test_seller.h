#pragma once
#include <string>

#include "core/company_data.h"

namespace testing_support {

// A seller in Milan with a valid VAT number, who also transmits its own files.
inline void SetMilanSeller(const std::string& name) {
    core::TransmitterCountry = core::SellerVatCountry = "IT";
    core::TransmitterTaxId = core::SellerVatNumber = "12345670017";
    core::SellerName = name;
    core::SellerAddress = "Via Roma";
    core::SellerStreetNumber = "12";
    core::SellerPostcode = "20100";
    core::SellerTown = "Milano";
    core::SellerProvince = "MI";
}

// Three valid Italian accounts: the seller's own, another of the company's typed into a row by hand, and
// the one the seller's account is changed to.
inline constexpr const char* kSellerIban = "IT60X0542811101000000123456";
inline constexpr const char* kOtherIban = "IT66A0306909606100000012345";
inline constexpr const char* kChangedIban = "IT40B0200801633000101234567";

// The seller's bank and account in the company data (both empty: the seller states no account).
inline void SetSellerAccount(const std::string& bank, const std::string& iban) {
    core::SellerBankName = bank;
    core::SellerIban = iban;
}

}  // namespace testing_support
