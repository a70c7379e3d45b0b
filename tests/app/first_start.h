#pragma once
// The installation's first start on a fresh base folder with the business named, for the tests that then
// look at what a later start finds.
#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/param_files.h"
#include "core/system_settings.h"
#include "support/test_support.h"

namespace testing_support {

// The first start on `base` (with its trailing slash) from the project's share folder, the business named and
// its company data and system settings saved; the program's data stay open for the caller to close.
inline void FirstStartWithNamedBusiness(const std::string& base) {
    app::SetInstallation(SourceDir() + "/share", base.substr(0, base.size() - 1));
    app::SetProgramFolders();
    core::RunMode = 0;
    core::DetectRunMode();
    app::InitProgramFolders();
    ASSERT_FALSE(app::QuitRequested);
    core::SellerName = "Ferramenta Bianchi S.r.l.";
    core::SellerVatNumber = "07643520567";
    ASSERT_TRUE(core::SaveCompanyDataFile());
    ASSERT_TRUE(core::SaveSystemSettings());
}

}  // namespace testing_support
