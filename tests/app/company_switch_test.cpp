// Two companies in one installation, worked through the main menu as a user does: each one's company
// data ("Dati Azienda"), clients' archive options ("Clienti > Parametri") and settings ("Dati Sistema")
// typed while it is the company worked on, then "Utilità > Seleziona Azienda" back and forth. Each
// company finds again what it had, on screen and in the files the program reads, and the title and the
// status bar name the company whose folder is open.
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <functional>
#include <map>

#include "admin/ui/tform_datsys.h"
#include "admin/ui/tform_sysazi.h"
#include "archives/ui/archive_parameters_entry.h"
#include "core/companies.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/paths.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"
#include "program_fixture.h"

using testing_support::ActiveModalWindowOf;
using testing_support::ModalScript;

namespace {

// What one company was given, and the folder it lives in under the data folder.
struct CompanyValues {
    std::string name;
    std::string folder;
    int searchCount;  // the clients' "elements listed by a search", kept in this workstation's options
    int vatRate;      // the default VAT rate of "Dati Sistema", kept in the settings
};

class CompanySwitchTest : public testing_support::ProgramTest {
protected:
    const CompanyValues alfa{"ALFA SRL", "Archivi", 300, 22};
    const CompanyValues beta{"BETA SPA", "Archivi_01", 500, 10};

    std::string ProgramBase() const override { return Base() + "nuova/"; }
    std::string Data(const std::string& relative) const { return ProgramBase() + "Dati/" + relative; }

    void TypeSearchCount(int count) {
        Run("&Clienti > Parametri", "TFormParArc", [count] {
            auto* w = ActiveModalWindowOf<archives::TFormParArc>();
            w->SpinEditNumElem->setValue(count);
            w->BitBtnOk->click();
        });
    }
    void TypeVatRate(int rate) {
        Run("&Utilit\xE0 > &Dati Sistema", "TFormDatSys", [rate] {
            auto* w = ActiveModalWindowOf<admin::TFormDatSys>();
            w->SpinEdit_Iva->setValue(rate);
            w->BitBtn_OK->click();
        });
    }
    // The company worked on given the three values, each through its own window.
    void TypeAll(const CompanyValues& values) {
        TypeLetterhead(values.name);
        TypeSearchCount(values.searchCount);
        TypeVatRate(values.vatRate);
    }
    // What the windows show for the company worked on (each closed with "Annulla").
    CompanyValues Shown() {
        CompanyValues shown;
        Run("&Utilit\xE0 > Dati Azienda", "TFormSysAzi", [&] {
            auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
            shown.name = platform::FromQt(w->Edit15->text());
            w->BitBtn_Annulla->click();
        });
        Run("&Clienti > Parametri", "TFormParArc", [&] {
            auto* w = ActiveModalWindowOf<archives::TFormParArc>();
            shown.searchCount = w->SpinEditNumElem->value();
            w->BitBtnAnnulla->click();
        });
        Run("&Utilit\xE0 > &Dati Sistema", "TFormDatSys", [&] {
            auto* w = ActiveModalWindowOf<admin::TFormDatSys>();
            shown.vatRate = w->SpinEdit_Iva->value();
            w->BitBtn_Annulla->click();
        });
        return shown;
    }

    // A line (1-based) of a file of the data folder.
    std::string Line(const std::string& relative, size_t line) const {
        std::vector<std::string> lines;
        if (!platform::ReadTextLines(Data(relative), lines) || lines.size() < line) return "<manca>";
        return lines[line - 1];
    }
    // The three values as the files the program reads at this company hold them (the company data's first
    // letterhead line is line 2, the search count line 2 of the options, the VAT rate line 3 of the
    // settings), or as this workstation's copies in a company's folder hold them.
    CompanyValues OnDisk(const std::string& companyFolder = "") const {
        const auto name = [&](const char* file, bool dataFolder) {
            if (companyFolder.empty()) return std::string(dataFolder ? "" : "Sys/") + file;
            return companyFolder + "/" + core::WorkstationCopyName(file);
        };
        const std::string options =
            core::ArchiveFileName(core::kClientsArchiveName, core::kArchiveWorkstationOptionsEnding);
        CompanyValues v;
        v.name = Line(name(core::kCompanyDataFile, true), 2);
        v.searchCount = std::atoi(Line(name(options.c_str(), false), 2).c_str());
        v.vatRate = std::atoi(Line(name(core::kSystemSettingsFile, false), 3).c_str());
        return v;
    }

    void ExpectCompany(const CompanyValues& expected, const CompanyValues& seen, const std::string& where) {
        EXPECT_EQ(seen.name, expected.name) << where;
        EXPECT_EQ(seen.searchCount, expected.searchCount) << where;
        EXPECT_EQ(seen.vatRate, expected.vatRate) << where;
    }

    // The names of a folder of the data that differ only in case from another one there.
    std::vector<std::string> CaseTwins(const std::string& relative) const {
        std::map<std::string, std::string> byFolded;
        std::vector<std::string> twins;
        for (const QString& n : QDir(platform::ToQtPath(Data(relative))).entryList(QDir::Files | QDir::Hidden)) {
            const auto [it, fresh] = byFolded.emplace(n.toLower().toStdString(), n.toStdString());
            if (!fresh) twins.push_back(it->second + " / " + n.toStdString());
        }
        return twins;
    }
};

}  // namespace

TEST_F(CompanySwitchTest, EachCompanyKeepsItsOwnDataOptionsAndSettingsThroughThreeRoundTrips) {
    TypeAll(alfa);
    CreateCompanyFromMenu(beta.name);

    // The new company starts from its own company data, named after it.
    SelectCompanyFromMenu(beta.name);
    EXPECT_EQ(Shown().name, beta.name);
    TypeAll(beta);

    const CompanyValues* current = &beta;
    const CompanyValues* other = &alfa;
    for (int trip = 1; trip <= 3; ++trip) {
        for (int leg = 0; leg < 2; ++leg) {
            std::swap(current, other);
            SelectCompanyFromMenu(current->name);
            const std::string where = "trip " + std::to_string(trip) + ", at " + current->name;
            ExpectCompany(*current, Shown(), where + " on screen");
            ExpectCompany(*current, OnDisk(), where + " in the files read");
            // The company left behind keeps its values in its own folder.
            ExpectCompany(*other, OnDisk(other->folder), where + ", the copies of " + other->name);

            // The title, the status bar and the companies' parameters name the company whose folder is open.
            const std::string title = platform::FromQt(window->windowTitle());
            EXPECT_NE(title.find("Azienda: " + current->name), std::string::npos) << where << ": " << title;
            EXPECT_EQ(platform::FromQt(window->StatusPanels[2]->text()), "Azienda: " + current->name) << where;
            EXPECT_EQ(platform::FromQt(window->StatusPanels[3]->text()), core::FolderAsShown("." + current->folder))
                << where;
            EXPECT_EQ(core::FolderAsShown(core::ServerFolder), core::FolderAsShown("." + current->folder)) << where;
            EXPECT_EQ(Line("Sys/" + std::string(core::kCompanyParamsFile), 5), current->name) << where;
            EXPECT_EQ(Line("Sys/" + std::string(core::kCompanyParamsFile), 2), current == &alfa ? "0" : "1") << where;
        }
    }

    // No file of the folders the switch writes into stands beside another spelling of its name.
    for (const char* folder : {"", "Sys", "Archivi", "Archivi_01"})
        EXPECT_EQ(CaseTwins(folder), std::vector<std::string>{}) << folder;
    EXPECT_FALSE(script.SawMessage("Errore")) << (script.Messages().empty() ? "" : script.Messages().back());
}

// A data folder that the Windows program wrote holds the same files under other spellings (here every
// name in capitals). The program reads each company's data, options and settings from them, and what it
// writes and switches replaces those files instead of standing beside them under its own spelling.
TEST_F(CompanySwitchTest, AFolderWrittenOnWindowsIsReadAndWrittenUnderItsOwnSpellings) {
    TypeAll(alfa);
    CreateCompanyFromMenu(beta.name);
    SelectCompanyFromMenu(beta.name);
    TypeAll(beta);
    SelectCompanyFromMenu(alfa.name);

    app::CloseProgramData();
    const std::vector<std::string> folders = {"", "Sys", "Archivi", "Archivi_01"};
    for (const std::string& folder : folders) {
        QDir dir(platform::ToQtPath(Data(folder)));
        for (const QString& n : dir.entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(n == n.toUpper() || dir.rename(n, n.toUpper())) << folder << "/" << n.toStdString();
    }
    app::InitProgramFolders();
    ExpectCompany(alfa, Shown(), "ALFA read from capitals");

    for (const CompanyValues* company : {&beta, &alfa, &beta}) {
        SelectCompanyFromMenu(company->name);
        ExpectCompany(*company, Shown(), "at " + company->name);
    }
    TypeVatRate(12);
    SelectCompanyFromMenu(alfa.name);
    ExpectCompany(alfa, Shown(), "back at ALFA");
    SelectCompanyFromMenu(beta.name);
    EXPECT_EQ(Shown().vatRate, 12);
    for (const std::string& folder : folders) EXPECT_EQ(CaseTwins(folder), std::vector<std::string>{}) << folder;
}

// "Crea una nuova Azienda" confirmed in its entry window, then "Annulla" on the business settings: nothing
// of the cancelled company stays (no folder, no row). A folder that an earlier version left that way is
// never taken by the next company created at its place: it is kept aside, the user told, and the new
// company starts from a folder of its own, under its own letterhead.
TEST_F(CompanySwitchTest, ACancelledNewCompanyLeavesNothingForTheNextOne) {
    TypeLetterhead(alfa.name);
    CreateCompanyFromMenu("GHOST SRL", false);
    EXPECT_FALSE(QDir(platform::ToQtPath(Data(beta.folder))).exists());
    std::vector<core::CompanyEntry> companies;
    core::ReadCompanyList(companies);
    for (const core::CompanyEntry& c : companies) EXPECT_NE(c.name, "GHOST SRL");

    // What "Annulla" left in earlier versions: the folder made at "Crea una nuova Azienda".
    core::CreateCompanyFolder("GHOST SRL", 1);
    ASSERT_EQ(Line(beta.folder + "/" + core::kCompanyDataFile, 2), "GHOST SRL");
    CreateCompanyFromMenu(beta.name);
    SelectCompanyFromMenu(beta.name);
    EXPECT_EQ(Shown().name, beta.name);
    EXPECT_EQ(OnDisk().name, beta.name);
    EXPECT_EQ(platform::FromQt(window->StatusPanels[2]->text()), "Azienda: " + beta.name);
    const QStringList aside = QDir(platform::ToQtPath(Data(""))).entryList({"Archivi_01 non usata *"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(Line(aside[0].toStdString() + "/" + core::kCompanyDataFile, 2), "GHOST SRL");
}
