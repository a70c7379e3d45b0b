#include "archives/element_codes.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "archives/code_checks.h"
#include "archives/element_index.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "archives/structure_files.h"
#include "core/dates.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/text_lists.h"

namespace archives {
namespace {

bool CodeInUse(RecArchivio& archive, int code) { return FindElementByCode(archive, code) != nullptr; }

std::string DescribeForRepair(const RecArchivio& archive, PuntElem element) {
    std::string text;
    GetElementPredefinedFieldText(archive, element, 1, text);
    if (archive.DAT.TipoArchArticoliOk) {
        std::string description;
        GetElementPredefinedFieldText(archive, element, 3, description);
        text += " / " + description;
    }
    return text;
}

std::string ZeroPadded(long long value, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, value);
    return buffer;
}

}  // namespace

int AllocateElementCode(RecArchivio& archive) {
    if (archive.MAX_NUMCOD_EL <= 0) {
        archive.MAX_NUMCOD_EL = 0;
        archive.NUM_EL_ARCH = 0;
        for (PuntElem e = archive.PE; e; e = e->Psucc) {
            archive.MAX_NUMCOD_EL = std::max(archive.MAX_NUMCOD_EL, e->CodiceInt);
            ++archive.NUM_EL_ARCH;
        }
    }
    const bool counterExhausted = archive.MAX_NUMCOD_EL > 99999998;
    const bool sparseSingleUser = !core::MultiWorkstationEnabled && archive.MAX_NUMCOD_EL > 98999999 &&
                                  double(archive.MAX_NUMCOD_EL) >= 5.0 * archive.NUM_EL_ARCH;
    if (counterExhausted || sparseSingleUser) {
        // Codes start at 1: 0 and negative codes are never handed out.
        int candidate = 1;
        while (CodeInUse(archive, candidate)) ++candidate;
        return candidate;
    }
    ++archive.NUM_EL_ARCH;
    return ++archive.MAX_NUMCOD_EL;
}

bool RepairDuplicateElementCodes(RecArchivio& archive) {
    // Every element that shares its code with an earlier one, found in one sort rather than by comparing
    // each element with every later one, twenty seconds on an archive of a hundred thousand elements.
    struct Held {
        int code;
        size_t position;
        PuntElem element;
    };
    std::vector<Held> held;
    held.reserve(size_t(std::max(archive.NUM_EL_ARCH, 0)));
    size_t position = 0;
    for (PuntElem e = archive.PE; e; e = e->Psucc) held.push_back({e->CodiceInt, position++, e});
    std::sort(held.begin(), held.end(), [](const Held& x, const Held& y) {
        return x.code != y.code ? x.code < y.code : x.position < y.position;
    });
    struct Duplicate {
        const Held* first;  // the code's first holder in the list, which keeps it
        const Held* other;
    };
    std::vector<Duplicate> duplicates;
    for (size_t i = 1, first = 0; i < held.size(); ++i) {
        if (held[i].code != held[first].code) first = i;
        else duplicates.push_back({&held[first], &held[i]});
    }
    if (duplicates.empty()) return false;
    // Repaired in the order of the list, each first holder's duplicates together, down the list.
    std::sort(duplicates.begin(), duplicates.end(), [](const Duplicate& x, const Duplicate& y) {
        return x.first->position != y.first->position ? x.first->position < y.first->position
                                                      : x.other->position < y.other->position;
    });
    // A new code is above every code in the list, so that it is nobody's already (an unknown counter is
    // worked out from the list by the allocation itself).
    if (archive.MAX_NUMCOD_EL > 0) archive.MAX_NUMCOD_EL = std::max(archive.MAX_NUMCOD_EL, held.back().code);
    core::AppendArchiveErrorLine("***** Errori su archivio " + GetArchiveDisplayName(archive) + " rilevati il " +
                                 core::FormatTodayDate());
    for (const Duplicate& d : duplicates) {
        const PuntElem a = d.first->element, b = d.other->element;
        core::AppendArchiveErrorLine(DescribeForRepair(archive, a) + "  =  " + DescribeForRepair(archive, b) +
                                     " (modificato)");
        if (!OpenArchiveRecordFile(archive, true, false)) continue;
        std::string text;
        if (ReadArchiveRecord(archive, b->NUM_REC, text)) {
            const int code = AllocateElementCode(archive);
            // The element takes its new code only once it is on file, so memory and file agree.
            if (UpdateArchiveRecord(archive, b->NUM_REC, text, code, false)) {
                NoteElementCodeChanging(archive, b, code);
                b->CodiceInt = code;
            }
        }
        CloseArchiveRecordFile(archive);
    }
    return true;
}

namespace {

// The value an automatic code counts for when the next one is worked out: its leading digits (when
// there are no more than `maximumDigits` of them), else 1.
double AutomaticCodeValue(std::string_view text, int maximumDigits) {
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    double value = 0;
    if (digits <= size_t(maximumDigits) && !core::ParseNumber(std::string(text.substr(0, digits)), value, 1))
        value = 0;
    return value > 0 ? value : 1;
}

int AutomaticCodeDigits(int maximumDigits) { return maximumDigits < 2 || maximumDigits > 8 ? 12 : maximumDigits; }

// Two automatic codes are one code when their texts are equal once trimmed, or when both are whole
// numbers of the same value ("0004" and "4").
bool SameAutomaticCode(const std::string& a, const std::string& b) {
    const std::string x = core::TrimBlanks(a), y = core::TrimBlanks(b);
    if (x.empty() || y.empty()) return false;
    if (x == y) return true;
    const auto number = [](const std::string& t) { return t.find_first_not_of("0123456789") == std::string::npos; };
    if (!number(x) || !number(y)) return false;
    const size_t i = std::min(x.find_first_not_of('0'), x.size()), j = std::min(y.find_first_not_of('0'), y.size());
    return x.compare(i, std::string::npos, y, j, std::string::npos) == 0;
}

// The highest automatic code among the live records of the archive's open record file (0 when none).
double HighestAutomaticCodeOnFile(RecArchivio& archive, int n, int maximumDigits) {
    double highest = 0;
    std::string text;
    ForEachLiveRecord(archive, [&](int, int, const std::string& record) {
        GetFieldText(archive, record, n, text);
        highest = std::max(highest, AutomaticCodeValue(text, maximumDigits));
    });
    return highest;
}

}  // namespace

double ComputeNextAutomaticCode(RecArchivio& archive, int maximumDigits) {
    const int n = archive.DAT.NUMC_CODICE_AUT;
    if (!IsArchiveField(archive, n)) return 0;
    maximumDigits = AutomaticCodeDigits(maximumDigits);
    double highest = 0;
    for (PuntElem e = archive.PE; e; e = e->Psucc) {
        if (e->NumCodAuto <= 0) {
            std::string text;
            GetElementFieldRawText(archive, e, n, text);
            e->NumCodAuto = AutomaticCodeValue(text, maximumDigits);
        }
        highest = std::max(highest, e->NumCodAuto);
    }
    // Another workstation may have added elements since this list was read: the file has the last word.
    if (core::MultiWorkstationEnabled && OpenArchiveRecordFile(archive, false, true)) {
        highest = std::max(highest, HighestAutomaticCodeOnFile(archive, n, maximumDigits));
        CloseArchiveRecordFile(archive);
    }
    return highest + 1;
}

std::string FormatAutomaticCode(const RecArchivio& archive, double code) {
    const int n = archive.DAT.NUMC_CODICE_AUT;
    if (!IsArchiveField(archive, n)) return {};
    const int length = archive.DatiCampi[size_t(n)].LunghCampo;
    const std::string text =
        core::PadLeftZeros(std::to_string(static_cast<long long>(code)), AutomaticCodeWidth(archive));
    return text.substr(0, size_t(std::max(0, length)));
}

std::string AutomaticCodeAsStored(const RecArchivio& archive, const std::string& typed) {
    const std::string code = core::TrimBlanks(typed);
    if (code.empty() || code.size() > 12 || code.find_first_not_of("0123456789") != std::string::npos) return code;
    const std::string stored = FormatAutomaticCode(archive, double(std::stoll(code)));
    return stored.empty() ? code : stored;
}

int AutomaticCodeWidth(const RecArchivio& archive) {
    const int n = archive.DAT.NUMC_CODICE_AUT;
    if (!IsArchiveField(archive, n)) return 0;
    const int length = archive.DatiCampi[size_t(n)].LunghCampo;
    return archive.DAT.LUNG_CODICE_AUT > 0 ? std::min(length, archive.DAT.LUNG_CODICE_AUT) : length;
}

int AppendNewElementRecord(RecArchivio& archive, std::string& record, int& code, std::string& replacedCode) {
    replacedCode.clear();
    if (!OpenArchiveRecordFile(archive, true, false)) return -1;
    // Under the exclusive use of the file: what is on file now is all there is, and nobody adds meanwhile.
    const int n = archive.DAT.NUMC_CODICE_AUT;
    const bool automatic = archive.DAT.InserCodAutoOk && IsArchiveField(archive, n);
    const int digits = AutomaticCodeDigits(AutomaticCodeWidth(archive));
    std::string wanted, text;
    if (automatic) GetFieldText(archive, record, n, wanted);
    bool codeTaken = false, automaticTaken = false;
    int highestCode = 0;
    double highestAutomatic = 0;
    const bool read = ForEachLiveRecord(archive, [&](int, int onFile, const std::string& other) {
        codeTaken = codeTaken || onFile == code;
        highestCode = std::max(highestCode, onFile);
        if (!automatic) return;
        GetFieldText(archive, other, n, text);
        automaticTaken = automaticTaken || SameAutomaticCode(text, wanted);
        highestAutomatic = std::max(highestAutomatic, AutomaticCodeValue(text, digits));
    });
    int recordNumber = -1;
    if (read) {
        if (codeTaken) code = std::max(code, highestCode + 1);
        if (automaticTaken) {
            replacedCode = AutomaticCodeAsStored(archive, wanted);
            SetFieldText(archive, record, FormatAutomaticCode(archive, highestAutomatic + 1), n);
        }
        recordNumber = AppendArchiveRecord(archive, record, code, core::MultiWorkstationEnabled);
    }
    if (!CloseArchiveRecordFile(archive)) return -1;
    return recordNumber;
}

bool AutomaticCodeHeldByAnother(RecArchivio& archive, const ELEM* element, const std::string& code) {
    const int n = archive.DAT.NUMC_CODICE_AUT;
    if (!archive.DAT.InserCodAutoOk || !IsArchiveField(archive, n) || core::TrimBlanks(code).empty()) return false;
    std::string text;
    for (PuntElem e = archive.PE; e; e = e->Psucc) {
        if (e == element) continue;
        GetElementFieldRawText(archive, e, n, text);
        if (SameAutomaticCode(text, code)) return true;
    }
    // Another workstation may have given the code since this list was read.
    if (!core::MultiWorkstationEnabled || !OpenArchiveRecordFile(archive, false, true)) return false;
    bool held = false;
    const int own = element ? element->CodiceInt : -1;
    (void)ForEachLiveRecord(archive, [&](int, int onFile, const std::string& record) {
        if (held || onFile == own) return;
        GetFieldText(archive, record, n, text);
        held = SameAutomaticCode(text, code);
    });
    CloseArchiveRecordFile(archive);
    return held;
}

bool ComputeNextBarcode(RecArchivio& archive, double& last) {
    if (!archive.DAT.InsCodBarAutoOk || !IsArchiveField(archive, archive.DAT.NumCCodBarAuto)) return false;
    const bool ean8 = last >= 10000000.0 && last < 99999999.0;
    const bool ean13 = last >= 1000000000000.0 && last < 9999999999999.0;
    if (!ean8 && !ean13) return false;
    if (!core::MultiWorkstationEnabled) return AdvanceToValidEan(last);
    // Read, advanced and written back under the archive's exclusive slot: two workstations never
    // issue the same barcode.
    const int slot = static_cast<unsigned char>(GetArchiveLockId(archive));
    if (core::LockSlot(slot, false)) return false;
    // Another workstation may have issued barcodes since: start after the last one on file.
    LoadSharedArchiveOptions(archive);
    if (&last != &archive.DAT.UltimoCodBar && archive.DAT.UltimoCodBar > last &&
        ((ean8 && archive.DAT.UltimoCodBar < 99999999.0) || (ean13 && archive.DAT.UltimoCodBar < 9999999999999.0)))
        last = archive.DAT.UltimoCodBar;
    bool issued = AdvanceToValidEan(last);
    if (issued) {
        // A number not kept on file would be issued again by the next workstation.
        archive.DAT.UltimoCodBar = last;
        issued = SaveSharedArchiveOptions(archive);
    }
    core::UnlockSlot(slot, false, false);
    return issued;
}

bool IsDuplicateControlValue(const RecArchivio& archive, const std::string& value) {
    const std::string wanted = core::TrimUpper(value);
    if (wanted.empty()) return false;
    const int n = archive.DAT.CAMPO_EL_CONTR;
    if (!IsArchiveField(archive, n)) return false;
    for (PuntElem e = archive.PE; e; e = e->Psucc) {
        std::string text;
        GetElementFieldRawText(archive, e, n, text);
        if (core::TrimUpper(text) == wanted) return true;
    }
    return false;
}

void GetElementPhotoPath(const RecArchivio& archive, PuntElem element, std::string& path) {
    // Only positive codes name a photo: a damaged code never points at another element's picture.
    if (!element || element->CodiceInt <= 0) {
        path = core::BuildPath(core::ArchivesFolder, "Null.jpg");
        return;
    }
    const int code = element->CodiceInt;
    path = core::BuildPath(core::ArchivesFolder, "Dati/d" + std::to_string(code % 10) + "/F" +
                                                     ZeroPadded(archive.NUMARCH, 3) + "_" + ZeroPadded(code, 9) +
                                                     ".jpg");
}

int GetArchiveKindColour(int kind, bool lighter) {
    int colour = 0xEFEFEF;
    if (kind == AClienti7) colour = core::ClientGridColor;
    else if (kind == AFornitori7) colour = core::SupplierGridColor;
    else if (kind == APersonale78) colour = 0xFBFBFB;
    return lighter ? core::ShadeColor(colour, 60) : colour;
}

bool HasNoteMarker(char sourceLetter, const std::string& notes) {
    const std::string upper = core::UpperText(notes);
    if (upper.find("#T") != std::string::npos) return true;
    const char letter = (sourceLetter >= 'a' && sourceLetter <= 'z') ? char(sourceLetter - 'a' + 'A') : sourceLetter;
    return upper.find(std::string("#") + letter) != std::string::npos;
}

char GetArchiveKindLockDigit(int kind) {
    switch (kind) {
    case AArticoli78: return '3';
    case AClienti7: return '1';
    case APersonale78: return '4';
    default: return '2';
    }
}

void MakeElementLockName(const std::string& prefix, int kind, int code, std::string& name) {
    name = prefix + GetArchiveKindLockDigit(kind) + std::to_string(code);
}

}  // namespace archives
