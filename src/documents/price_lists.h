#pragma once
// Per-client price lists ("Listino Personalizzato"): the last price and discounts each article was
// sold at to each client, kept in "ARTCL_" + clients archive number + ".KEY" (index by client code)
// and ".DTT" (104-byte entries chained per client, free records chained from record 0).
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
struct FieldInfo;
}

namespace documents {

constexpr size_t PriceEntryRecordSize = 104;
constexpr size_t PriceEntryCodeMax = 45;

struct PriceListEntry {
    double price = 0;
    uint16_t day = 0, month = 0, year = 0;
    double discount1 = 0;
    uint8_t discount2 = 0, discount3 = 0;
    std::string code;  // upper case, at most 45 characters
};

// The list loaded last (`LoadClientPriceList`).
extern std::vector<PriceListEntry> LoadedClientPriceList;

std::string GetPriceListPath(const std::string& extension);
void EncodePriceEntryRecord(const PriceListEntry& entry, int32_t next, int32_t client, char status, uint8_t* out);
void DecodePriceEntryRecord(const uint8_t* in, PriceListEntry& entry);
// The field table of the record (offset, size, member), for the tests.
std::vector<platform::FieldInfo> PriceEntryRecordFields();

void LoadClientPriceList(int32_t clientCode, bool reportRange);
// The client's listed price of the article as a line shows it (`priceFormatCode`, the document's), else
// `defaultText`.
void GetClientListPrice(const std::string& articleCode, const std::string& defaultText, std::string& result,
                        int priceFormatCode);
void UpdateClientPriceList(int32_t clientCode, uint16_t day, uint16_t month, uint16_t year);
// Writes the loaded list as the client's chain; false when nothing could be written.
bool SaveClientPriceList(int32_t clientCode);

}  // namespace documents
