#include "printing/barcodes.h"

#include <array>

namespace printing {

bool BarcodeNumberMark = false;
bool BarcodeCodeMark = false;

void ClearBarcodeErrorMarks() { BarcodeNumberMark = BarcodeCodeMark = false; }

namespace {

// Symbol values 0..102 of ISO/IEC 15417: bar, space, bar, space, bar, space widths.
constexpr std::array<const char*, 103> kCode128 = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131"};

// ISO/IEC 15420 odd-parity (L) codes; the R codes are their complements and the G codes the R codes
// reversed.
constexpr std::array<const char*, 10> kEanL = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                               "0110001", "0101111", "0111011", "0110111", "0001011"};
// Parity of digits 2..7 of an EAN-13 by its first digit: A the L code, B the G code.
constexpr std::array<const char*, 10> kEanParity = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                                    "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

std::string EanR(int digit) {
    std::string code = kEanL[size_t(digit)];
    for (char& c : code) c = c == '1' ? '0' : '1';
    return code;
}

std::string EanG(int digit) {
    const std::string r = EanR(digit);
    return std::string(r.rbegin(), r.rend());
}

}  // namespace

std::string Code128Pattern(int value) {
    if (value < 0 || value >= int(kCode128.size())) {
        BarcodeCodeMark = true;
        return {};
    }
    return kCode128[size_t(value)];
}

std::string WidthsToModules(std::string_view pattern) {
    std::string modules;
    char module = '1';
    for (char c : pattern) {
        if (c >= '0' && c <= '9') modules.append(size_t(c - '0'), module);
        else BarcodeNumberMark = true;
        module = module == '1' ? '0' : '1';
    }
    return modules;
}

int Code128SymbolValue(unsigned char c) { return c >= 32 && c <= 126 ? c - 32 : 31; }

int Code128CheckValue(std::string_view data) {
    long long sum = Code128StartB + Code128Fnc1;
    for (size_t k = 0; k < data.size(); ++k) sum += (long long)Code128SymbolValue((unsigned char)data[k]) * (k + 2);
    return int(sum % 103);
}

std::string Code128Modules(std::string_view value, int maxChars) {
    if (maxChars > 0 && value.size() > size_t(maxChars)) value = value.substr(0, size_t(maxChars));
    bool blank = true;
    for (char c : value) blank = blank && (unsigned char)c < 33;
    if (blank) return {};
    std::string modules = WidthsToModules(Code128StartBPattern);
    modules += WidthsToModules(Code128Pattern(Code128Fnc1));
    for (char c : value) modules += WidthsToModules(Code128Pattern(Code128SymbolValue((unsigned char)c)));
    modules += WidthsToModules(Code128Pattern(Code128CheckValue(value)));
    modules += WidthsToModules(Code128StopPattern);
    return modules;
}

std::string EanModules(std::string_view text, EanKind& kind, std::string& digits) {
    kind = EanKind::None;
    digits.clear();
    if (text.size() <= 6) return {};
    for (char c : text) {
        if (c < '0' || c > '9') return {};
    }
    digits = std::string(text);
    if (digits.size() == 12) digits.insert(digits.begin(), '0');
    const size_t length = digits.size() > 8 ? 13 : 8;
    digits.resize(length, '0');
    auto d = [&](size_t i) { return digits[i] - '0'; };  // 0-based
    std::string modules = "101";
    if (length == 13) {
        kind = EanKind::Ean13;
        const char* parity = kEanParity[size_t(d(0))];
        for (size_t i = 1; i <= 6; ++i) modules += parity[i - 1] == 'A' ? std::string(kEanL[size_t(d(i))]) : EanG(d(i));
        modules += "01010";
        for (size_t i = 7; i <= 12; ++i) modules += EanR(d(i));
    } else {
        kind = EanKind::Ean8;
        for (size_t i = 0; i < 4; ++i) modules += kEanL[size_t(d(i))];
        modules += "01010";
        for (size_t i = 4; i < 8; ++i) modules += EanR(d(i));
    }
    modules += "101";
    return modules;
}

}  // namespace printing
