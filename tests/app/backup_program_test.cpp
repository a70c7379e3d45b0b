// The backup and restore windows of the whole program, driven from the main menu under their real modal
// loops: the manual backup with the window's defaults on a fresh base folder, and a failure that keeps
// the window open for another try.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <deque>
#include <functional>

#include "admin/backup.h"
#include "admin/ui/tform_cpxper.h"
#include "admin/ui/tform_savper.h"
#include "admin/ui/tform_sysazi.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"
#include "program_fixture.h"

namespace {

using testing_support::ActiveModalWindowOf;

class BackupProgramTest : public testing_support::ProgramTest {
protected:
    // Every path under the base folder, relative to it.
    std::vector<std::string> AllPaths() const {
        std::vector<std::string> paths;
        const QDir root(QString::fromStdString(Base()));
        QDirIterator it(root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) paths.push_back(root.relativeFilePath(it.next()).toStdString());
        return paths;
    }
};

}  // namespace

// "Salva" with the window as it opens writes the set into the exchange folder "Scambio" of the base
// folder, made when missing. A folder that cannot be made is reported and the window stays open, so the
// user can try again.
TEST_F(BackupProgramTest, DefaultSaveGoesIntoTheExchangeFolderAndAFailureKeepsTheWindowOpen) {
    WriteFile("Scambio", "un file al posto della cartella");
    bool reopened = false;
    script.WaitForWindow("TFormSavPer")
        .Do([] { ClickButton("BitBtnSalva"); })
        .WaitForWindow("TFormSavPer")
        .Do([this, &reopened] {
            auto* w = ActiveModalWindowOf<admin::TFormSavPer>();
            reopened = w && w->BitBtnSalva->isEnabled();
            ASSERT_TRUE(QFile::remove(QString::fromStdString(Base() + "Scambio")));
            ClickButton("BitBtnSalva");
        });
    RunMenuCommand("&Utilit\xE0 > &Salvataggio Dati");
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(reopened);
    EXPECT_TRUE(script.SawMessage("Non si riesce a salvare su: " + Base() + "Scambio"));
    EXPECT_TRUE(script.SawMessage("Salvataggio Dati terminato"));
    EXPECT_EQ(admin::DefaultExchangeFolder(), Base() + "Scambio/");
    EXPECT_TRUE(Exists("Scambio/0-Data.txt"));
    EXPECT_TRUE(Exists("Scambio/CLIENTI.A1K"));
    for (const std::string& path : AllPaths()) EXPECT_EQ(path.find("Ostrel"), std::string::npos) << path;
}

namespace {

// Two companies of one installation, each with its own letterhead, backing up from the main menu.
class CompanyBackupsTest : public BackupProgramTest {
protected:
    bool Saw(const std::string& fragment) const {
        for (const std::string& m : seen)
            if (m.find(fragment) != std::string::npos) return true;
        return false;
    }
    // "Salvataggio Dati" with its periodic folders shown: "Cartella 1" as the window proposes it.
    void ManualBackup() {
        Run("&Utilit\xE0 > &Salvataggio Dati", "TFormSavPer", [] {
            auto* w = ActiveModalWindowOf<admin::TFormSavPer>();
            w->CheckBoxVisualizza->click();
            EXPECT_EQ(platform::FromQt(w->EditCartella[0]->text()), ".Salva1");
            w->BitBtnSalva->click();
        });
    }
    // "Importa e Ripristina Archivi" of every archive and the system data from a folder.
    void Restore(const std::string& folder, std::deque<int> answers) {
        Run(
            "&Utilit\xE0 > Importa e Ripristina Archivi", "TFormCpxPer",
            [folder] {
                auto* w = ActiveModalWindowOf<admin::TFormCpxPer>();
                if (!w->CheckBoxTutti->isChecked()) w->CheckBoxTutti->click();
                if (!w->CheckBoxSistema->isChecked()) w->CheckBoxSistema->click();
                w->EditSorgente->setText(platform::ToQt(folder));
                w->EditSistema->setText(platform::ToQt(folder));
                w->BitBtnRipristina->click();
            },
            std::move(answers));
    }
    std::string Letterhead() const {
        std::vector<std::string> lines;
        platform::ReadTextLines(core::GetCompanyDataFilePath(), lines);
        return lines.size() > 1 ? lines[1] : "<manca>";
    }
    static std::string Slurp(const std::string& path) {
        std::string bytes;
        (void)platform::ReadWholeFile(platform::FindPathCaseInsensitive(path), 1 << 26, bytes);
        return bytes;
    }
    // The set's list made as earlier versions wrote it: without the line naming BETA SPA.
    void ForgetSetsCompany(const std::string& set) {
        std::string list = Slurp(set + "/0-Contenuto.txt");
        const size_t named = list.find("Azienda\tBETA SPA\r\n");
        ASSERT_NE(named, std::string::npos) << list;
        list.erase(named, std::string("Azienda\tBETA SPA\r\n").size());
        WriteFile(set.substr(Base().size()) + "/0-Contenuto.txt", list);
    }
};

}  // namespace

// Each company's manual backup goes into its own folder (".Salva1" of the second company is "Salva1_01",
// never the first company's "Salva1"), its end message names it, and its list names the company. Back in
// the first company, a restore of the second's set names that company before anything changes, and
// answered "No" changes nothing; the quick choice "n. 1" gives the first company its own data back whole.
TEST_F(CompanyBackupsTest, EachCompanyBacksUpIntoItsOwnFolderAndARestoreNamesAnotherCompanysSet) {
    TypeLetterhead("ALFA SRL");
    // The program goes on in the company just created.
    CreateCompanyFromMenu("BETA SPA");
    ASSERT_EQ(Letterhead(), "BETA SPA");
    ManualBackup();
    const std::string alfaSet = core::OtherFolder + "Salva1";
    const std::string betaSet = core::OtherFolder + "Salva1_01";
    EXPECT_TRUE(Saw("Salvataggio Dati terminato in: " + betaSet)) << (seen.empty() ? "" : seen.back());

    SelectCompanyFromMenu("ALFA SRL");
    ASSERT_EQ(Letterhead(), "ALFA SRL");
    ManualBackup();
    EXPECT_TRUE(Saw("Salvataggio Dati terminato in: " + alfaSet)) << (seen.empty() ? "" : seen.back());
    EXPECT_NE(Slurp(alfaSet + "/0-Contenuto.txt").find("\r\nAzienda\tALFA SRL\r\n"), std::string::npos);
    EXPECT_NE(Slurp(betaSet + "/0-Contenuto.txt").find("\r\nAzienda\tBETA SPA\r\n"), std::string::npos);
    EXPECT_EQ(Slurp(alfaSet + "/BRndkey.DAT").find("BETA SPA"), std::string::npos);
    const std::string clients =
        platform::FindPathCaseInsensitive(core::ResolveFolder(core::ServerFolder) + "/CLIENTI.A1R");
    const std::string clientsBefore = Slurp(clients);
    const std::string companyBefore = Slurp(core::GetCompanyDataFilePath());

    // The other company's set: named, and "No" leaves everything as it was.
    seen.clear();
    Restore(betaSet, {core::AnswerYes, core::AnswerNo});
    EXPECT_TRUE(Saw("contiene i dati dell'azienda \"BETA SPA\", non di quella in uso \"ALFA SRL\""));
    EXPECT_FALSE(Saw("Copia Dati terminata"));
    EXPECT_FALSE(app::QuitRequested);
    EXPECT_EQ(Slurp(core::GetCompanyDataFilePath()), companyBefore);
    EXPECT_EQ(Slurp(clients), clientsBefore);
    EXPECT_TRUE(QDir(QString::fromStdString(core::OtherFolder)).entryList({"Prima del ripristino *"}).isEmpty());

    // Its own set, through the quick choice: no question about the company, its data whole.
    seen.clear();
    Run("&Utilit\xE0 > Importa e Ripristina Archivi", "TFormCpxPer", [&] {
        auto* w = ActiveModalWindowOf<admin::TFormCpxPer>();
        w->CheckBoxPrecedenti->click();
        w->BitBtnPrecedente[0]->click();
        EXPECT_EQ(platform::FromQt(w->EditSorgente->text()), alfaSet);
        if (!w->CheckBoxTutti->isChecked()) w->CheckBoxTutti->click();
        if (!w->CheckBoxSistema->isChecked()) w->CheckBoxSistema->click();
        w->EditSistema->setText(w->EditSorgente->text());
        w->BitBtnRipristina->click();
    });
    EXPECT_FALSE(Saw("contiene i dati dell'azienda"));
    EXPECT_TRUE(Saw("Copia Dati terminata"));
    EXPECT_EQ(Letterhead(), "ALFA SRL");
    EXPECT_EQ(Slurp(clients), Slurp(alfaSet + "/CLIENTI.A1R"));
    EXPECT_EQ(Slurp(clients), clientsBefore);
}

// A set made before sets recorded their company (its list names none) is known by the company data it
// holds: restored into another company, the question names the set's company, and Return, the question's
// default, keeps this company's data. The restore window starts from this company's newest set, which the
// backup just made left, not from an empty folder.
TEST_F(CompanyBackupsTest, AnOlderSetIsKnownByItsCompanyDataAndReturnKeepsThisCompanysData) {
    TypeLetterhead("ALFA SRL");
    CreateCompanyFromMenu("BETA SPA");
    ManualBackup();
    const std::string betaSet = core::OtherFolder + "Salva1_01";
    ASSERT_NO_FATAL_FAILURE(ForgetSetsCompany(betaSet));

    SelectCompanyFromMenu("ALFA SRL");
    ManualBackup();
    std::string proposed;
    Run("&Utilit\xE0 > Importa e Ripristina Archivi", "TFormCpxPer", [&proposed] {
        auto* w = ActiveModalWindowOf<admin::TFormCpxPer>();
        proposed = platform::FromQt(w->EditSorgente->text());
        w->BitBtnChiudi->click();
    });
    EXPECT_EQ(proposed, core::OtherFolder + "Salva1/");

    const std::string companyBefore = Slurp(core::GetCompanyDataFilePath());
    seen.clear();
    Restore(betaSet, {core::AnswerYes, testing_support::ModalScript::PressReturn});
    EXPECT_TRUE(Saw("contiene i dati dell'azienda \"BETA SPA\", non di quella in uso \"ALFA SRL\""));
    EXPECT_TRUE(Saw("non registra l'azienda"));
    EXPECT_FALSE(Saw("Copia Dati terminata"));
    EXPECT_EQ(Slurp(core::GetCompanyDataFilePath()), companyBefore);
    EXPECT_EQ(Letterhead(), "ALFA SRL");
}

// A set made before sets recorded their company, by a company whose data were still a copy of this one's (the
// same letterhead): nothing in it tells it from this company's own, so the restore asks, naming the companies
// it may be of, and Return keeps this company's data. The next restore window does not propose the folder
// just refused.
TEST_F(CompanyBackupsTest, AnOlderSetThatCannotBeToldFromThisCompanysAsksAndIsNotProposedAgain) {
    TypeLetterhead("ALFA SRL");
    CreateCompanyFromMenu("BETA SPA");
    TypeLetterhead("ALFA SRL");  // what a company made as a copy of the first one held
    ManualBackup();
    TypeLetterhead("BETA SPA");  // its own, typed since
    const std::string betaSet = core::OtherFolder + "Salva1_01";
    ASSERT_NO_FATAL_FAILURE(ForgetSetsCompany(betaSet));

    SelectCompanyFromMenu("ALFA SRL");
    ManualBackup();
    const std::string clients =
        platform::FindPathCaseInsensitive(core::ResolveFolder(core::ServerFolder) + "/CLIENTI.A1R");
    const std::string clientsBefore = Slurp(clients);
    const std::string companyBefore = Slurp(core::GetCompanyDataFilePath());
    seen.clear();
    Restore(betaSet, {core::AnswerYes, testing_support::ModalScript::PressReturn});
    EXPECT_TRUE(
        Saw("\xE8 stato fatto da una versione precedente, che non registrava l'azienda, e contiene i dati "
            "aziendali di \"ALFA SRL\": non si pu\xF2 sapere se sia di \"ALFA SRL\" o di un'altra azienda "
            "(\"BETA SPA\")"))
        << (seen.empty() ? "" : seen.back());
    EXPECT_FALSE(Saw("Copia Dati terminata"));
    EXPECT_EQ(Slurp(core::GetCompanyDataFilePath()), companyBefore);
    EXPECT_EQ(Slurp(clients), clientsBefore);

    std::string proposed;
    Run("&Utilit\xE0 > Importa e Ripristina Archivi", "TFormCpxPer", [&proposed] {
        auto* w = ActiveModalWindowOf<admin::TFormCpxPer>();
        proposed = platform::FromQt(w->EditSorgente->text());
        w->BitBtnChiudi->click();
    });
    EXPECT_NE(proposed, betaSet);
    EXPECT_EQ(proposed, core::OtherFolder + "Salva1/");
}

// The restore's first question gives up the present data: Return answers it "No", and the restore window
// does not open; "Si" opens it.
TEST_F(BackupProgramTest, TheRestoresFirstQuestionIsAnsweredNoByReturn) {
    struct Case {
        int answer;
        bool opens;
    };
    for (const Case c : {Case{testing_support::ModalScript::PressReturn, false}, Case{core::AnswerYes, true}}) {
        bool opened = false;
        admin::SetCpxPerTestDriver([&opened](admin::TFormCpxPer&) {
            opened = true;
            return 0;
        });
        testing_support::ModalScript s;
        s.Answers() = {c.answer};
        s.Start();
        window->FindMenuAction("&Utilit\xE0 > Importa e Ripristina Archivi")->trigger();
        admin::SetCpxPerTestDriver(nullptr);
        EXPECT_TRUE(
            s.SawMessage("Il ripristino degli archivi comporta la cancellazione degli attuali dati del "
                         "programma. Continuo?"));
        EXPECT_EQ(opened, c.opens) << c.answer;
    }
}

// "Ripristina tutti gli archivi" as the window opens gives the data back as they were at the backup, the
// company's bank included, as the README says: "anche i Dati Sistema" is ticked and reads the set chosen.
// Unticked, the window says that the company's data stay as they are now. What the restore replaced (the
// bank typed after the backup) is kept in "Prima del ripristino".
TEST_F(CompanyBackupsTest, RestoringEverythingAsTheWindowOpensGivesTheCompanysBankBack) {
    const auto typeBank = [this](const char* bank) {
        Run("&Utilit\xE0 > Dati Azienda", "TFormSysAzi", [bank] {
            auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
            w->Ed_Banca2->setText(bank);
            w->Ed_Iban2->setText("IT60X0542811101000000123456");
            w->BitBtn_OK->click();
        });
    };
    typeBank("BANCA DEL SALVATAGGIO");
    ManualBackup();
    typeBank("BANCA CAMBIATA DOPO");
    ASSERT_NE(Slurp(core::GetCompanyDataFilePath()).find("BANCA CAMBIATA DOPO"), std::string::npos);

    std::string source, systemFolder, leftNote;
    bool ticked = false, noteWhenTicked = true, noteWhenUnticked = false;
    seen.clear();
    Run("&Utilit\xE0 > Importa e Ripristina Archivi", "TFormCpxPer", [&] {
        auto* w = ActiveModalWindowOf<admin::TFormCpxPer>();
        if (!w->CheckBoxTutti->isChecked()) w->CheckBoxTutti->click();
        source = platform::FromQt(w->EditSorgente->text());
        systemFolder = platform::FromQt(w->EditSistema->text());
        ticked = w->CheckBoxSistema->isChecked();
        noteWhenTicked = !w->LabelSistema->isHidden();
        w->CheckBoxSistema->click();
        noteWhenUnticked = !w->LabelSistema->isHidden();
        leftNote = platform::FromQt(w->LabelSistema->text());
        w->CheckBoxSistema->click();
        w->BitBtnRipristina->click();
    });
    EXPECT_EQ(source, core::OtherFolder + "Salva1/");
    EXPECT_EQ(systemFolder, source);
    EXPECT_TRUE(ticked);
    EXPECT_FALSE(noteWhenTicked);
    EXPECT_TRUE(noteWhenUnticked);
    EXPECT_EQ(leftNote,
              "Senza i \"Dati Sistema\" restano quelli di adesso: i dati dell'azienda (intestazione, banca, IBAN), "
              "le impostazioni e le preferenze del programma.");
    EXPECT_TRUE(Saw("Copia Dati terminata"));
    const std::string company = Slurp(core::GetCompanyDataFilePath());
    EXPECT_NE(company.find("BANCA DEL SALVATAGGIO"), std::string::npos);
    EXPECT_EQ(company.find("BANCA CAMBIATA DOPO"), std::string::npos);
    // The company data replaced are kept aside.
    int keptAside = 0;
    QDirIterator aside(QString::fromStdString(core::OtherFolder), {"Prima del ripristino *"}, QDir::Dirs);
    while (aside.hasNext()) {
        QDirIterator files(aside.next(),
                           {QString::fromStdString(core::GetFileNameOfPath(core::GetCompanyDataFilePath()))},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            keptAside += Slurp(files.next().toStdString()).find("BANCA CAMBIATA DOPO") != std::string::npos;
    }
    EXPECT_EQ(keptAside, 1);
    // The README says what the window does.
    const std::string readme = Slurp(testing_support::SourceDir() + "/README.md");
    EXPECT_NE(readme.find("Restoring everything (\"Ripristina tutti gli archivi\", with \"anche i Dati Sistema\" "
                          "ticked as the window opens)\ngives the data back as they were at the backup, the "
                          "company's data (letterhead, bank, IBAN) and the settings\nincluded; unticked, those "
                          "stay as they are now"),
              std::string::npos);
}
