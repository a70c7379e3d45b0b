#pragma once
// Everything looked up per document type. Each lookup reads `CurrentDocumentType`; a code outside the
// table gets the "other" row and leaves a line in the debug message log, never an error.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace documents {

struct TypeColour {
    int red, green, blue;
};

std::string GetDocumentTypePrefix();
std::string GetArchiveFilePrefix();
char GetDocumentKindLetter();
int GetTypeSlot();
int GetDocArchiveLockBase();
// Every lock slot of the document archives, of every type, series and year (the slots of a type are its
// base plus twice the series index plus the year's parity).
std::vector<int> DocumentArchiveLockSlots();
std::string GetDocParamsFileBase();
std::string GetDocTableprefix();
std::string GetDocLockNamePrefix();

std::string GetDocumentTypeTitle();
std::string GetDocumentTypeTitleWithKind();
std::string GetDocumentKindPluralName();
std::string GetDocumentKindName(int subType);
std::string GetReturnKindName();
TypeColour GetDocumentTypeColour();

bool DocTypeInSet(std::initializer_list<int> set);
bool IsPurchaseDocType();
bool IsSalesDocType();
bool HasGoodsDestination();
std::string BlankIfDestinationList(const std::string& text);

}  // namespace documents
