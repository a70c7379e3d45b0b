#pragma once
// The life-cycle record of a received e-invoice (a purchase document): the sister of the issued
// invoice's record, tag "$cFA#1", in the same year folder under a name built the same way, with three
// phases: 1 registration of the purchase document, 2 acquisition of the signed file received,
// 3 time validation.
#include <string>
#include <vector>

namespace einvoice {

struct PurchaseRecord {
    bool CheckBox_Fs1 = false;
    std::string Ed_Fs1_Progr, Ed_Fs1_Numr, Ed_Fs1_Data, Ed_Fs1_RagSoc;
    bool CheckBox_Fs2 = false;
    std::string Ed_Fs2_File;
    bool CheckBox_Fs5 = false;
    std::string Ed_Fs5_File, Ed_Fs5_Data;
    bool CheckBox_Xml = false;  // the signed file holds XML
};

constexpr const char* kPurchaseRecordTag = "$cFA#1";

std::vector<std::string> PurchaseRecordLines(const PurchaseRecord& record);
void ParsePurchaseRecordLines(const std::vector<std::string>& lines, bool opened, PurchaseRecord& record,
                              bool& wrongTag);

extern PurchaseRecord CurrentPurchase;
extern bool PurchaseRecordLoaded;
// The phase-3 copy button's values, kept apart from those of issued invoices.
extern std::string RememberedPurchaseValidationDate;
extern std::string RememberedPurchaseValidationFile;
void ResetPurchaseState();

std::string PurchaseRecordPath();
// Replaces the file whole; a failure is reported and false returned (nothing for a blank path).
bool SavePurchaseRecord(const std::string& path);
void LoadPurchaseRecord(const std::string& path);
// Prepares the year folder, loads the current document's record and, when its protocol is blank,
// fills phase 1 from the document. Returns the path.
std::string LoadCurrentPurchaseRecord();
void FillPurchaseFromDocument();
// "file XML": the upper-cased name holds "XML".
bool IsXmlSignedFileName(const std::string& name);
void GetPurchaseConservationInfo(std::string& signedPath, std::string& recordPath, std::string& emissionFile,
                                 bool& isSigned, bool& timeValidated);
bool RecordPurchaseTimeValidation(const std::string& recordPath, const std::string& fileName);
std::string PurchaseSnapshot(const PurchaseRecord& record);

}  // namespace einvoice
