// Every settings and option file of a new installation, damaged as a crash, a full disk or a copy by hand
// leave it (cut at three places, emptied, filled with zeros), while a whole safety copy lies beside it.
// The next start names the file and offers the copy; taken, the file is whole again. Whether the copy is
// taken or not, the saves that follow (the program's close, the settings windows, the archive options)
// never make a safety copy of the damaged bytes. With no whole copy beside it, the damaged file is the only
// place what it held is kept: no save replaces it.
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "archives/archive_model.h"
#include "archives/categories.h"
#include "archives/option_lines.h"
#include "archives/structure_files.h"
#include "core/companies.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/param_files.h"
#include "core/system_settings.h"
#include "core/paths.h"
#include "core/users.h"
#include "first_start.h"
#include "documents/current_document.h"
#include "documents/type_parameters.h"
#include "support/test_support.h"

namespace {

struct SettingsFile {
    const char* path;      // under the base folder
    bool option;           // an archive's option file: its copies keep its extension ("CLIENTI.DAT.Sv3")
    bool refusalStarts;    // read as it is when its copy is refused, the start goes on unattended
};

const SettingsFile kFiles[] = {
    {"Dati/BRndkey.DAT", false, true},
    {"Dati/3Dir_Sys.dat", false, false},  // refused, the folders it names are not there: the start asks
    {"Dati/Sys/tbSys.dat", false, true},
    {"Dati/Sys/tbultima.dat", false, true},
    {"Dati/Archivi/tbuMulti.dat", false, true},
    {"Dati/Archivi/CLIENTI.DAT", true, true},
    {"Dati/Archivi/FORNITOR.DAT", true, true},
    {"Dati/Archivi/ARTICOLI.DAT", true, true},
    {"Dati/Archivi/CONTATTI.DAT", true, true},
    {"Dati/Archivi/CLIENTI.NCD", true, true},
    {"Dati/Archivi/FORNITOR.NCD", true, true},
    {"Dati/Archivi/ARTICOLI.NCD", true, true},
    {"Dati/Archivi/CONTATTI.NCD", true, true},
};

class DamagedSettingsTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        // The first start, the business's data typed, every file saved once.
        testing_support::FirstStartWithNamedBusiness(Base());
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(core::SaveSharedLastValues());
        app::CloseProgramData();
        for (const SettingsFile& f : kFiles) ASSERT_TRUE(Exists(f.path)) << f.path;
    }
    void TearDown() override {
        app::CloseProgramData();
        BaseFolderTest::TearDown();
    }
    // The safety copies of a file, by their names.
    static std::vector<std::string> CopyNames(const SettingsFile& f) {
        std::string base = f.path;
        if (!f.option) base = base.substr(0, base.rfind('.'));
        std::vector<std::string> names = {base + ".Old"};
        for (int digit = 0; digit <= 9; ++digit) names.push_back(base + ".Sv" + std::to_string(digit));
        return names;
    }
    void SetModifiedHourAgo(const std::string& relative) {
        QFile file(QString::fromStdString(Base() + relative));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    // A start as the program's.
    void Start() {
        core::ResetParameterFileState();
        archives::ResetOptionFileState();
        app::QuitRequested = false;
        app::InitProgramFolders();
        ASSERT_FALSE(app::QuitRequested);
    }
    // The file saved again as the program saves it (the settings windows, the archive options, the close
    // for the last values), and the program closed.
    static void SaveAgain(const SettingsFile& f) {
        const std::string path = f.path;
        const auto is = [&path](const char* tail) { return path.size() >= std::strlen(tail) &&
                                                           path.compare(path.size() - std::strlen(tail), std::string::npos, tail) == 0; };
        if (is("BRndkey.DAT")) { ASSERT_TRUE(core::SaveCompanyDataFile()); }
        if (is("3Dir_Sys.dat") || is("tbSys.dat")) { ASSERT_TRUE(core::SaveSystemSettings()); }
        if (is("tbuMulti.dat")) { ASSERT_TRUE(core::SaveSharedLastValues()); }
        for (archives::RecArchivio* a : {archives::ClientsArchive, archives::SuppliersArchive,
                                         archives::ArticlesArchive, archives::ContactsArchive}) {
            if (is((a->NOME_ARCH7 + ".DAT").c_str())) { ASSERT_TRUE(archives::SaveArchiveOptions(*a)); }
            if (is((a->NOME_ARCH7 + ".NCD").c_str())) { ASSERT_TRUE(archives::SavePredefinedFieldNames(*a)); }
        }
        app::CloseProgramData();  // saves the last values
    }
};

struct Damage {
    const char* what;
    std::string (*of)(const std::string& whole);
};

const Damage kDamages[] = {
    {"cut at a third", [](const std::string& w) { return w.substr(0, w.size() / 3); }},
    {"cut at the end of a line in the middle",
     [](const std::string& w) { return w.substr(0, w.find('\n', w.size() / 2) + 1); }},
    {"cut one byte short", [](const std::string& w) { return w.substr(0, w.size() - 1); }},
    {"emptied", [](const std::string&) { return std::string(); }},
    {"filled with zeros", [](const std::string& w) { return std::string(w.size(), '\0'); }},
};

}  // namespace

TEST_F(DamagedSettingsTest, EveryDamagedSettingsFileIsNamedAndNoSafetyCopyTakesTheDamage) {
    for (const SettingsFile& f : kFiles) {
        const std::string whole = ReadFile(f.path);
        const std::string name = f.path + std::string(f.path).rfind('/') + 1;
        const std::string copy = CopyNames(f)[4];  // ".Sv3"
        const std::string copyName = copy.substr(copy.rfind('/') + 1);
        for (const Damage& d : kDamages) {
            for (const bool taken : {true, false}) {
                if (!taken && !f.refusalStarts) continue;
                SCOPED_TRACE(std::string(f.path) + ", " + d.what + (taken ? ", copy taken" : ", copy refused"));
                for (const std::string& old : CopyNames(f)) QFile::remove(QString::fromStdString(Base() + old));
                WriteFile(copy, whole);
                SetModifiedHourAgo(copy);
                const std::string damaged = d.of(whole);
                ASSERT_NE(damaged, whole);
                WriteFile(f.path, damaged);
                messages.Clear();
                messages.defaultAnswer = taken ? core::AnswerYes : core::AnswerNo;
                ASSERT_NO_FATAL_FAILURE(Start());
                EXPECT_TRUE(messages.Contains("\"" + name + "\" \xE8 danneggiato (")) << name;
                EXPECT_TRUE(messages.Contains("Vuoi usare la copia di sicurezza \"" + copyName + "\" del "));
                EXPECT_EQ(ReadFile(f.path) == whole, taken) << "the copy takes the file's place";
                ASSERT_NO_FATAL_FAILURE(SaveAgain(f));
                for (const std::string& kept : CopyNames(f)) {
                    if (Exists(kept)) {
                        EXPECT_NE(ReadFile(kept), damaged) << kept;
                    }
                }
                WriteFile(f.path, whole);
            }
        }
    }
}

namespace {

// The invoices' parameter files, under the base folder, as "Parametri Fatture" reads them.
std::string UnderBase(const std::string& path) { return path.substr(path.rfind("/Dati/") + 1); }
std::string InvoiceParamsFile() {
    documents::CurrentDocumentType = 1;
    (void)documents::SetCurrentSeries(0);
    return UnderBase(documents::GetDocParamsPath(1));
}
std::string InvoiceUserParamsFile() {
    return UnderBase(core::BuildPerUserFileName(documents::GetDocParamsPath(1)));
}
std::string InvoiceMailTextFile() {
    (void)InvoiceParamsFile();
    return UnderBase(documents::GetDocMailTextPath());
}
// What a settings window reads before it shows (the start reads the others).
void ReadInWindow(const std::string& path) {
    if (path == InvoiceParamsFile() || path == InvoiceUserParamsFile())
        documents::ReadDocParamsFile(documents::GetDocParamsPath(1));
    // "Controllo Accessi" (and the login) read the users; the main window's first showing and the companies
    // window the companies' choices.
    if (path.find("TamberPkey.dat") != std::string::npos) core::LoadUsersFile();
    if (path.find("ParamAziende.Dat") != std::string::npos) core::LoadCompanyParams();
    bool askEachStart = false;
    if (path.find("/Aziende.Dat") != std::string::npos) (void)core::FillCompanyRows(askEachStart);
    std::string subject, body;
    if (path == InvoiceMailTextFile())
        (void)documents::ReadMailTextFile(documents::GetDocMailTextPath(), subject, body);
}

// The save of each file as the program makes it (the settings windows, the archive options, the close for the
// last values); the categories file as the categories editor saves it.
bool SaveOf(const std::string& path) {
    const auto is = [&path](const std::string& tail) {
        return path.size() >= tail.size() && path.compare(path.size() - tail.size(), std::string::npos, tail) == 0;
    };
    if (is("BRndkey.DAT")) return core::SaveCompanyDataFile();
    if (is("3Dir_Sys.dat") || is("tbSys.dat")) return core::SaveSystemSettings();
    if (is("tbultima.dat")) return core::SaveLastValues();
    if (is("tbuMulti.dat")) return core::SaveSharedLastValues();
    if (is(archives::CategoriesFileName)) return archives::WriteCategoriesFile();
    // The invoices' parameters and this user's, which "Parametri Fatture" and the print model editor save.
    if (is(InvoiceParamsFile()) || is(InvoiceUserParamsFile()))
        return documents::WriteDocParamsFile(documents::GetDocParamsPath(1));
    if (is("TamberPkey.dat")) return core::SaveUsersFile();
    if (is("ParamAziende.Dat")) return core::SaveCompanyParams();
    if (is("/Aziende.Dat")) {
        bool askEachStart = false;
        const std::vector<core::CompanyEntry> rows = core::FillCompanyRows(askEachStart);
        return core::SaveCompanyList(rows, askEachStart);
    }
    if (is(InvoiceMailTextFile()))
        return documents::WriteMailTextFile(documents::GetDocMailTextPath(), "Fattura", "", "Gentile Cliente,", false,
                                            false, "");
    for (archives::RecArchivio* a : {archives::ClientsArchive, archives::SuppliersArchive, archives::ArticlesArchive,
                                     archives::ContactsArchive}) {
        if (is(a->NOME_ARCH7 + ".DAT")) return archives::SaveArchiveOptions(*a);
        if (is(a->NOME_ARCH7 + ".NCD")) return archives::SavePredefinedFieldNames(*a);
        if (is(a->NOME_ARCH7 + "_m.Dat")) return archives::SaveLocalArchiveOptions(*a);
    }
    ADD_FAILURE() << "no save for " << path;
    return true;
}

}  // namespace

// Each settings file, emptied or cut inside a line, with no whole safety copy: the start (or, for the invoices'
// parameters, e-mail text, users and companies, the window that reads them) names it and what is wrong,
// takes an empty one for none of its values (the folder list leaves the folders where they are: no archive goes
// missing), and every save of it afterwards is refused, told naming the file, the damaged bytes left as they
// are. Put back whole, it is saved again.
TEST_F(DamagedSettingsTest, WithNoWholeCopyADamagedFileIsToldAndNeverSavedOver) {
    // Each reading of the messages' clock 10 seconds later: the refusal told again for each damage is shown
    // again, never taken for a repetition.
    core::SetMessageClockForTests([] {
        static double now = 0;
        return now += 10;
    });
    // The categories file too, as the categories editor wrote it.
    archives::ReadCategoriesFile(false);
    archives::CategoryKindNames[0] = "Zona";
    archives::CategoryValueNames[0][1] = "Nord";
    ASSERT_TRUE(archives::WriteCategoriesFile());
    // The invoices' parameters as "Parametri Fatture" wrote them.
    const std::string invoiceParams = InvoiceParamsFile(), invoiceUserParams = InvoiceUserParamsFile();
    documents::ReadDocParamsFile(documents::GetDocParamsPath(1));
    ASSERT_TRUE(documents::WriteDocParamsFile(documents::GetDocParamsPath(1)));
    const std::string invoiceMailText = InvoiceMailTextFile();
    ASSERT_TRUE(SaveOf(invoiceMailText));
    std::vector<SettingsFile> files(std::begin(kFiles), std::end(kFiles));
    files.push_back({"Dati/Archivi/CatAnalV.dat", false, true});
    files.push_back({invoiceParams.c_str(), false, true});
    files.push_back({invoiceUserParams.c_str(), false, true});
    files.push_back({invoiceMailText.c_str(), false, true});
    // The users, as "Controllo Accessi" wrote them.
    ASSERT_TRUE(core::SaveUsersFile());
    files.push_back({"Dati/Archivi/TamberPkey.dat", false, true});
    // The companies' choices, as the companies window wrote them (read at start).
    ASSERT_TRUE(core::SaveCompanyParams());
    files.push_back({"Dati/Sys/ParamAziende.Dat", false, true});
    // The list of the companies, as the companies window wrote it.
    ASSERT_TRUE(
        core::SaveCompanyList({{"Ferramenta Bianchi S.r.l.", "", ""}, {"Ferramenta Verdi", "Verdi", ""}}, false));
    files.push_back({"Dati/Sys/Aziende.Dat", false, true});
    // Each workstation's own options of the archives.
    for (const char* options : {"Dati/Sys/CLIENTI_m.Dat", "Dati/Sys/FORNITOR_m.Dat", "Dati/Sys/ARTICOLI_m.Dat"})
        files.push_back({options, true, true});
    const Damage damages[] = {
        {"cut inside a line near its third",
         [](const std::string& w) {
             size_t at = w.size() / 3;
             while (at > 1 && (w[at - 1] == '\n' || w[at - 1] == '\r')) --at;
             return w.substr(0, at);
         }},
        kDamages[2], kDamages[3]};  // and cut one byte short, emptied
    for (const SettingsFile& f : files) {
        const std::string whole = ReadFile(f.path);
        ASSERT_FALSE(whole.empty()) << f.path;
        const std::string name = f.path + std::string(f.path).rfind('/') + 1;
        for (const Damage& d : damages) {
            SCOPED_TRACE(std::string(f.path) + ", " + d.what);
            for (const std::string& old : CopyNames(f)) QFile::remove(QString::fromStdString(Base() + old));
            const std::string damaged = d.of(whole);
            WriteFile(f.path, damaged);
            messages.Clear();
            ASSERT_NO_FATAL_FAILURE(Start());
            ReadInWindow(f.path);
            EXPECT_TRUE(messages.Contains("\"" + name + "\" \xE8 danneggiato (") ||
                        messages.Contains(Base() + f.path + "\" \xE8 danneggiato (") ||
                        messages.Contains(Base() + f.path + "\" danneggiato ("));
            EXPECT_FALSE(messages.Contains("non e' su disco"));
            EXPECT_FALSE(core::ArchivesFolder.empty());
            messages.Clear();
            EXPECT_FALSE(SaveOf(f.path));
            EXPECT_TRUE(messages.Contains(Base() + f.path + ": \xE8 danneggiato"))
                << (messages.shown.empty() ? "nothing told" : messages.shown.back().text);
            EXPECT_EQ(ReadFile(f.path), damaged);
            for (const std::string& copy : CopyNames(f)) EXPECT_FALSE(Exists(copy)) << copy;
            // Whole again (put back by the user): saved as any other.
            WriteFile(f.path, whole);
            messages.Clear();
            EXPECT_TRUE(SaveOf(f.path)) << (messages.shown.empty() ? "" : messages.shown.back().text);
            app::CloseProgramData();
            WriteFile(f.path, whole);
        }
    }
    core::SetMessageClockForTests(nullptr);
}
