// The archives an installation creates: their default fields hold the longest real values (a region
// filled in from the town is kept whole), archives that already exist are never rewritten, and a
// creation stopped at any point is completed by the next start.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>

#include "archives/archive_fixture.h"
#include "archives/archive_load.h"
#include "archives/code_checks.h"
#include "archives/element_editor.h"
#include "archives/field_help.h"
#include "archives/initial_archives.h"
#include "archives/municipalities.h"
#include "archives/predefined_fields.h"
#include "archives/structure_files.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "platform/file_find.h"
#include "support/fault_hooks.h"

using namespace archives;

namespace {

class InitialArchivesTest : public archives_test::ArchiveFolderTest {
protected:
    RecArchivio& Load(RecArchivio*& slot, Tarchivio kind, const char* name) {
        AllocateArchive(slot, kind, name);
        EXPECT_TRUE(LoadArchive(*slot, name, false, true)) << name;
        return *slot;
    }
    static int FieldNamed(const RecArchivio& a, const std::string& name) {
        for (int n = 1; n <= a.Arita; ++n) {
            if (a.DatiCampi[size_t(n)].NomeCampo == name) return n;
        }
        return 0;
    }
    static int Width(const RecArchivio& a, int predefined) {
        const int n = MapPredefinedField(a, predefined);
        return n >= 1 && n <= a.Arita ? a.DatiCampi[size_t(n)].LunghCampo : 0;
    }
};

TEST_F(InitialArchivesTest, DefaultFieldsHoldTheLongestRealValues) {
    ASSERT_TRUE(CreateStandardArchiveSet(core::ArchivesFolder, ""));
    RecArchivio& clients = Load(ClientsArchive, AClienti7, "CLIENTI");
    RecArchivio& suppliers = Load(SuppliersArchive, AFornitori7, "FORNITOR");
    const std::string longestRegion = "Trentino-Alto Adige/S\xFC" "dtirol";
    const std::string longestTown(40, 'X');  // a name of the municipalities list
    const std::string mail = "amministrazione.contabilita@studiocommercialistarossiebianchi.it";
    const std::string pec = "protocollo.generale@pec.ordinedeidottoricommercialisti.bologna.it";
    struct Case {
        const RecArchivio* archive;
        int predefined;
        const std::string* value;
    } cases[] = {{&clients, 7, &longestRegion},   {&clients, 4, &longestTown},   {&clients, 30, &mail},
                 {&clients, 58, &pec},            {&suppliers, 7, &longestRegion}, {&suppliers, 4, &longestTown},
                 {&suppliers, 25, &mail}};
    for (const Case& c : cases) {
        EXPECT_GE(Width(*c.archive, c.predefined), int(c.value->size()))
            << c.archive->NOME_ARCH7 << " predefined " << c.predefined;
    }
    // The province stays the two-letter code of every municipality and of the electronic invoice.
    EXPECT_EQ(Width(clients, 5), 2);
    // Every region the program fills in from a province fits.
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
            const std::string region = GetRegionOfProvince(std::string{a, b});
            EXPECT_LE(int(region.size()), Width(clients, 7)) << region;
        }
    }
}

// Every field of a new installation's archives has a help text, read back from the structure files of the
// working archives and of the set new companies are made from: what it holds and what the e-invoice takes
// from it (or that it takes nothing). The fields a new user guesses at say what they mean where they are
// typed.
TEST_F(InitialArchivesTest, EveryFieldOfANewInstallationHasAHelpText) {
    ASSERT_TRUE(EnsureStandardArchives(""));
    for (const std::string& folder : {std::string(".Archivi/"), core::BuildDataFolderPath("Archivi2/")}) {
        SCOPED_TRACE(folder);
        core::ArchivesFolder = folder;
        RecArchivio& clients = Load(ClientsArchive, AClienti7, "CLIENTI");
        const RecArchivio* archives[] = {&clients, &Load(SuppliersArchive, AFornitori7, "FORNITOR"),
                                         &Load(ArticlesArchive, AArticoli78, "ARTICOLI"),
                                         &Load(ContactsArchive, APersonale78, "CONTATTI")};
        for (const RecArchivio* a : archives) {
            ASSERT_GT(a->Arita, 10) << a->NOME_ARCH7;
            for (int n = 1; n <= a->Arita; ++n) {
                const INF_CAMPI& f = a->DatiCampi[size_t(n)];
                SCOPED_TRACE(a->NOME_ARCH7 + " field " + std::to_string(n) + " " + f.NomeCampo);
                const std::string help = core::UpperCase(f.LHELP);
                EXPECT_GE(f.LHELP.size(), 20u);
                EXPECT_EQ(f.LHELP.find('#'), std::string::npos);  // shown as a blank
                EXPECT_NE(help.find("FATTURA ELETTRONICA"), std::string::npos);
                EXPECT_EQ(FieldHelpText(*a, n), f.LHELP);
            }
        }
        const struct {
            int predefined;
            const char* says;
        } traps[] = {{53, "Codice Destinatario del Sistema di Interscambio"},
                     {57, "P = privato"},
                     {57, "E = ente della Pubblica Amministrazione"},
                     {1, "il cognome per primo (Rossi Mario)"},
                     {49, "Cognome e Nome"}};
        for (const auto& t : traps) {
            const int field = MapPredefinedField(clients, t.predefined);
            ASSERT_GE(field, 1) << t.predefined;
            EXPECT_NE(clients.DatiCampi[size_t(field)].LHELP.find(t.says), std::string::npos)
                << t.predefined << ": " << clients.DatiCampi[size_t(field)].LHELP;
        }
        // The field keeps the name that finds it (the recipient code is still read as predefined 53).
        EXPECT_EQ(clients.DatiCampi[size_t(MapPredefinedField(clients, 53))].NomeCampo, "Codice Uff. PA/B2B");
    }
}

// A town typed into a new client of a fresh installation brings its region whole ("EMILIA ROMAGNA"
// used to be cut to "EMILI").
TEST_F(InitialArchivesTest, RegionFilledInFromTheTownIsKeptWhole) {
    ASSERT_TRUE(CreateStandardArchiveSet(core::ArchivesFolder, ""));
    RecArchivio& clients = Load(ClientsArchive, AClienti7, "CLIENTI");
    core::OtherFolder = testing_support::SourceDir() + "/share/initial/Altri/";
    ResetMunicipalityState();
    const EditorCheckRoles roles = GetEditorCheckRoles(clients, EditorInsert);
    const int town = MapPredefinedField(clients, 4);
    ASSERT_EQ(roles.town, town);
    FieldValues values(size_t(clients.Arita + 1));
    values[size_t(town)] = "bologna";
    ConfirmFieldValue(clients, roles, EditorInsert, town, nullptr, values,
                      [](const std::string& name, const std::string&, const std::string&, bool, bool) {
                          MunicipalityName = name;
                          MunicipalityPostalCodes = true;
                          return FindMunicipality();
                      });
    EXPECT_EQ(values[size_t(MapPredefinedField(clients, 7))], "EMILIA ROMAGNA");
    EXPECT_EQ(values[size_t(MapPredefinedField(clients, 5))], "BO");
    ResetMunicipalityState();
}

// An installation that already has its archives keeps them as they are, short fields included.
TEST_F(InitialArchivesTest, ExistingArchiveIsNotChanged) {
    RecArchivio old;
    old.TipoArc7 = AClienti7;
    old.NOME_ARCH7 = "CLIENTI";
    BuildStandardArchiveLayout(old);
    const int region = FieldNamed(old, "Regione");
    ASSERT_GE(region, 1);
    // The layout of an older installation: the region five characters wide.
    const int cut = old.DatiCampi[size_t(region)].LunghCampo - 5;
    old.DatiCampi[size_t(region)].LunghCampo = 5;
    for (int n = region + 1; n <= old.Arita; ++n) old.DatiCampi[size_t(n)].InizioCampo -= cut;
    ASSERT_TRUE(SaveArchiveStructure("CLIENTI", old.Arita, old.TP_ARC, 1, old.DatiCampi));
    const std::string before = ReadFile(ArchiveFile("CLIENTI.A1K"));
    ASSERT_TRUE(CreateStandardArchiveSet(core::ArchivesFolder, ""));
    EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.A1K")), before);
}

// The first start killed at each step of the creation of the standard archives: the next start
// completes them, into the same files as a creation that was never stopped, and they load.
TEST_F(InitialArchivesTest, ACreationKilledAtAnyStepIsCompletedByTheNextStart) {
    const auto filesOf = [this](const std::string& folder) {
        std::map<std::string, std::string> files;
        for (const platform::FolderEntry& e : platform::ListFolder(Base() + "Dati/" + folder))
            if (!e.folder && e.name.back() != '~') files[e.name] = ReadFile("Dati/" + folder + "/" + e.name);
        return files;
    };
    const int steps = testing_support::CountWriteSteps([] { ASSERT_TRUE(CreateStandardArchiveSet(".Intera/", "")); });
    const std::map<std::string, std::string> whole = filesOf("Intera");
    ASSERT_EQ(whole.size(), 16u);
    for (int k = 1; k <= steps; ++k) {
        SCOPED_TRACE("killed at step " + std::to_string(k));
        const std::string folder = "Uccisa" + std::to_string(k);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::SetFileFaultHook(testing_support::KillingFaultHook(k, false, true));
            CreateStandardArchiveSet("." + folder + "/", "");
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        platform::SetFileFaultHook(testing_support::SkippingSyncsHook());
        ASSERT_TRUE(CreateStandardArchiveSet("." + folder + "/", ""));
        platform::SetFileFaultHook({});
        EXPECT_EQ(filesOf(folder), whole);
    }
    core::ArchivesFolder = ".Uccisa1/";
    RecArchivio& clients = Load(ClientsArchive, AClienti7, "CLIENTI");
    EXPECT_GT(clients.Arita, 10);
}

}  // namespace
