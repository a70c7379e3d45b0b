#pragma once
// A small municipalities file written with our own codec, sorted by search key as the search needs.
#include <algorithm>
#include <string>
#include <vector>

#include "archives/municipalities.h"

namespace testing_support {

struct MunicipalityRow {
    std::string name;  // as stored: "+" for a blank, "-" before an alternative name
    std::string province;
    std::string code;
    char status = ' ';
};

inline std::string MunicipalityText(const MunicipalityRow& row) {
    std::string text = row.name;
    text.resize(40, ' ');
    std::string province = row.province;
    province.resize(2, ' ');
    std::string code = row.code;
    code.resize(5, ' ');
    return text + province + code;
}

// The bytes of a whole file, records sorted by key.
inline std::string BuildMunicipalityFile(std::vector<MunicipalityRow> rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const MunicipalityRow& a, const MunicipalityRow& b) {
        return archives::MakeMunicipalitySearchKey(a.name) < archives::MakeMunicipalitySearchKey(b.name);
    });
    std::string bytes;
    for (const MunicipalityRow& row : rows) {
        archives::MunicipalityRecord record;
        record.unused = {'\x01', '\x02', '\x03', '\x04'};
        record.status = row.status;
        record.text = MunicipalityText(row);
        bytes += archives::EncodeMunicipalityRecord(record);
    }
    return bytes;
}

// A few towns of both files (postal codes and cadastral codes).
inline std::vector<MunicipalityRow> PostalRows() {
    return {{"ABANO TERME", "PD", "35031"}, {"MILANO", "MI", "20121"}, {"ROMA", "RM", "00118"},
            {"SANT'ANGELO LODIGIANO", "LO", "26866"}, {"REGGIO EMILIA-REGGIO NELL'EMILIA", "RE", "42121"},
            {"BOLZANO-BOZEN", "BZ", "39100"}, {"NAPOLI", "NA", "80121"}, {"TORINO", "TO", "10121"},
            {"VECCHIO+COMUNE", "XX", "00000", 'A'}};
}
inline std::vector<MunicipalityRow> CadastralRows() {
    return {{"ABANO TERME", "PD", "A001 "}, {"MILANO", "MI", "F205 "}, {"ROMA", "RM", "H501 "},
            {"NAPOLI", "NA", "F839 "}, {"TORINO", "TO", "L219 "}};
}

}  // namespace testing_support
