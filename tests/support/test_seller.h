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

}  // namespace testing_support
