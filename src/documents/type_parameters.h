#pragma once
// Per-type document parameters: one CRLF text file of 213 lines per type and series, a per-user
// companion file and a per-type e-mail text file. The values are program-wide globals that always
// describe the current type and series (`LoadCurrentDocParams` reloads them). Arrays that the file
// numbers 1..33 are 0-based here.
#include <array>
#include <functional>
#include <string>

namespace documents {

constexpr int DocParamsLineCount = 213;
constexpr int QuestionCount = 33;
// The marker lines around the rich-text body of the e-mail text file.
inline constexpr const char* MailBodyMarker = "ScNf349ilVx9Ukj";

extern std::string CurrentDocParamsPath;

extern std::string DocKindName;                                  // 1
extern double NewDocStampDuty;                                   // 2
extern double NewDocOtherCharges;                                // 3
extern double NewDocTransport;                                   // 4
extern double NewDocOtherChargesVat;                             // 5
extern std::array<std::string, QuestionCount> AdditionalQuestionLabels;  // 6..104
extern std::array<std::string, QuestionCount> QuestionDefaultAnswers;
extern std::array<int, QuestionCount> QuestionSourceFields;
extern double NewDocTransportVat;                                // 105
extern bool AlphanumericNumbering;                               // 106
extern bool PrintedNumberFollowsInternal;                        // 107
extern double NewLineQuantity;                                   // 108
extern int LineDiscountSource;                                   // 109
extern int EntryStopColumn;                                      // 110
extern std::string PrintModelFile3;                              // 111
extern std::string PrintModelFile1;                              // 112
extern int PrintCopies;                                          // 113
extern std::string LotLabel;                                     // 115
extern int PackagesMode;                                         // 116
extern std::string PrintModelFile4;                              // 117
extern bool OmitRepeatedDescriptions;                            // 118
extern std::string PrintModelFile5;                              // 119
extern int AutoPdfMode;                                          // 120
extern std::string PrintModelFile6;                              // 121
extern bool HighlightGoodsDiscount;                              // 122
extern bool Header2InLinesWindow;                                // 124
extern int DocParam126;                                          // 126
extern bool DocParam128;                                         // 128
extern int DefaultInstalmentCount;                               // 130
extern int DocParam132;                                          // 132
extern int SelectedPrintModule;                                  // 134
extern bool DocParam135, DocParam136, DocParam137;               // 135..137
extern int DocParam138, DocParam139;                             // 138, 139
extern bool DocParam140, DocParam141;                            // 140, 141
extern bool NewDocCreditNote;                                    // 142
extern bool DocParam143;                                         // 143
extern bool WithholdingEnabled;                                  // 144
extern double NewDocWithholdingPercent;                          // 145
extern double NewDocContributionPercent;                         // 146
extern double ContributionVatCode;                               // 147
extern std::string DocParamText148, DocParamText149, DocParamText150;  // 148..150
extern bool DocParam151, DocParam152;                            // 151, 152
extern int PriceListMode;                                        // 153
extern int DocParam154, DocParam155;                             // 154, 155
extern std::string PrintModelFile2;                              // 156
extern bool DocParam157;                                         // 157
extern int QuantityBracketCount;                                 // 158
extern std::array<double, 4> QuantityBrackets;                   // 159..162
extern double StampDutyPerMille;                                 // 163
extern double StampDutyAmount;                                   // 164
extern std::string StampDutyKeyword;                             // 165
extern bool StampDutyEnabled;                                    // 166
extern bool MoreInitialLines;                                    // 167
extern bool DocParam168, DocParam169, DocParam170;               // 168..170
extern bool TypeDescriptionOnEntry;                              // 171
extern std::array<bool, QuestionCount> QuestionWarnIfEmpty;      // 172..204
extern int ModificationLock;                                     // 205
extern bool PrintModule6Too;                                     // 206
extern bool DocParam207;                                         // 207
extern int ChargeMode;                                           // 208
extern bool WorkPhasesEnabled;                                   // 209
extern int PaymentsSetting;                                      // 210
extern bool GapCheckEnabled;                                     // 211 (stored inverted)
extern std::string NumberSuffixText;                             // 212
extern bool WithholdingIncludesExemptLines;                      // 213 (stored inverted)

// Per-user file.
extern bool ShowFirstPageOnModify;
extern int DocParamUser2;
extern int DocParamUser3;
extern int SummaryProposedCount;
extern bool DocParamUser5;

// E-mail text of the current type, read by the e-mail composer.
extern bool MailCcEnabled;
extern std::string MailCcText;
extern bool MailCcnEnabled;
extern std::string MailCcnText;

// Loads the "Testata 2" labels of a print model into `AdditionalQuestionLabels`: the printing
// subsystem's routine, installed by `app::WireModules`.
extern std::function<void(const std::string& modelName, const std::string& extension)> LoadModelHeader2NamesHook;

// The model name of print module 1..6 (module 1 outside the range).
std::string& PrintModelFileOfModule(int module);

std::string GetDocParamsPath(int type);
// What a reading does with parameters a file lacks (a type never used has no file yet, an old file no names
// of its later print modules): the program's readings complete them in memory (the next save of the
// parameters writes them); a reading that only looks at the amounts (the integrity check, which goes through
// every type) completes nothing. No reading writes.
enum class ParamsReading { KeepCompleted, LookOnly };
void LoadCurrentDocParams(ParamsReading reading = ParamsReading::KeepCompleted);
void ResetDocParams();
// The name the document store's tests and fixtures use for the same reset.
inline void ResetDocTypeParameters() { ResetDocParams(); }
void ReadDocParamsFile(const std::string& path, ParamsReading reading = ParamsReading::KeepCompleted);
// Writes the 213 lines and the per-user file, both or neither (within the command's core::SettingsSave when
// one is open). False after a failure, told naming the file and the cause.
[[nodiscard]] bool WriteDocParamsFile(const std::string& path);
bool MigrateLayoutNames(bool withFamilies);
std::string GetKindWordForModels();

// E-mail text file. The body is kept as its stored source (rich text), line by line.
std::string GetDocMailTextPath();
// False when the file did not open: subject and body then hold the defaults of the type (the body as
// plain text).
bool ReadMailTextFile(const std::string& path, std::string& subject, std::string& bodySource);
// Within the command's core::SettingsSave when one is open. False after a failure, told naming the file and
// the cause (nothing told for a blank path).
[[nodiscard]] bool WriteMailTextFile(const std::string& path, const std::string& subject, const std::string& cc,
                       const std::string& bodySource, bool ccnEnabled, bool ccEnabled, const std::string& ccn);

std::string GetQuestionTableName(int n);
std::string GetPhaseTableName(int n);

}  // namespace documents
