#include "admin/settings_rules.h"

#include "archives/code_checks.h"
#include "core/company_data.h"
#include "core/last_values.h"
#include "core/paths.h"
#include "core/settings_save.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/ledgers.h"

namespace admin {

std::vector<std::string> ReloadSettingsForEditing() {
    core::ReloadSystemSettings();
    core::LoadSharedLastValues();
    documents::LoadJournalNumbers(false);
    return core::KeptLastValues();
}

void DiscardSettingsChanges(const std::vector<std::string>& keptLastValues) {
    core::ReloadSystemSettings();
    core::LoadSharedLastValues();
    core::TakeBackLastValues(keptLastValues);
}

void TakeSettingsFromDisk(const std::vector<std::string>& keptLastValues) {
    DiscardSettingsChanges(keptLastValues);
    core::LoadCompanyData(true);
}

bool SaveAllSettingsFiles() {
    core::SettingsSave save;
    return core::SaveSystemSettings() && core::SaveSharedLastValues() && core::SaveLastValues() && save.Commit();
}

std::string ShownColumnOrder() {
    if (core::CustomColumnOrderEnabled && static_cast<int>(core::CustomColumnOrder.size()) >= kOrderableColumns)
        return core::CustomColumnOrder;
    return kDefaultColumnOrder;
}

std::string ComposeColumnOrder(const std::string& arranged, const std::string& previous) {
    std::string order = arranged;
    for (char c : previous) {
        if (order.find(c) == std::string::npos) order += c;
    }
    return order;
}

bool IsFiscalIdWrong(const std::string& country, const std::string& code) {
    if (core::TrimUpper(country) != "IT" || core::IsBlank(code)) return false;
    const std::string trimmed = core::TrimBlanks(code);
    return !archives::CheckFiscalCode(trimmed) && !archives::CheckVatNumber(trimmed);
}

void PrepareCompanyCodesForEditing() {
    using namespace core;
    if (IsBlank(SellerAddress) && IsBlank(SellerTown) && IsBlank(SellerReaOffice) && IsBlank(SellerReaNumber) &&
        IsBlank(SellerShareCapital)) {
        SellerShareholders = 2;
        SellerLiquidationState = 1;
    }
}

std::string BusinessDisplayName() {
    using namespace core;
    std::string name = SellerDisplayName();
    if (name.empty()) name = TrimBlanks(CompanyHeaderLines[1]);
    return name;
}

void UpdateCurrentCompanyName(std::vector<core::CompanyEntry>& rows) {
    using namespace core;
    if (rows.empty()) return;
    const int position = GuessCurrentCompanyPosition(static_cast<int>(rows.size()));
    CompanyEntry& current = rows[static_cast<size_t>(position)];
    if (IsBlank(current.name)) current.name = BusinessDisplayName();
    const std::string name = TrimBlanks(current.name);
    if (name == CurrentCompanyName) return;
    CurrentCompanyName = name;
    SaveCompanyParams();
}

void TakeSharedDataFromServerFolder() {
    using namespace core;
    LoadSharedSystemSettings();
    LoadSharedLastValues();
    if (!MultiWorkstationEnabled) return;
    const std::string shared = GetSharedCompanyDataFilePath();
    if (FileExistsAt(shared)) LoadCompanyDataFile(shared, false);
    else if (WorkstationNumber == 1) WriteCompanyDataFile(shared, false);
}

bool SaveWorkstationPart() { return core::SaveCompanyWorkstationPart(); }

}  // namespace admin
