/*
 * Lays out a temporary base folder as an installation, points the program's folders at it and
 * records messages instead of showing them; each BaseFolderTest resets the program-wide state
 * before anything else so that no test inherits another's. The workstation helpers set the
 * multi-workstation globals, then call the program's own start routines (slot file, presence,
 * named lock) in the order a real start does. CompanyLineReadByWorkstation runs a second
 * workstation in a forked process with its own folders and the test's archive folder, and returns
 * the one line that process sends back.
 */
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <vector>

#include "core/company_data.h"
#include "core/folders.h"
#include "core/installation.h"
#include "core/named_locks.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/slot_file.h"
#include "support/forked_workstation.h"

namespace testing_support {

void ShowEveryMessage() {
    // Each reading is 10 more than the last, so every message counts as far from the one before
    // and none is held back as a repeat.
    core::SetMessageClockForTests([] {
        static double now = 0;
        return now += 10;
    });
}

// The state is reset first, so the folders set below and the recording backend are never
// overwritten by the reset.
void BaseFolderTest::SetUp() {
    ResetProgramState();
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    m_base = m_dir->path().toStdString() + "/";
    UseBaseFolder(m_base);
    // From here every message goes to the fixture's `messages`; TearDown detaches it before the
    // member is destroyed.
    core::SetMessageBackend(&messages);
}

bool BecomeServer(int workstations) {
    core::MultiWorkstationEnabled = true;
    core::MaxWorkstations = workstations;
    core::WorkstationNumber = 1;
    core::IsServerWorkstation = true;
    core::WorkstationUserName = "SERVER";
    return core::CreateSlotFile();
}

bool StartAsWorkstation(int number, const std::string& user, const std::string& lock) {
    core::WorkstationNumber = number;
    core::IsServerWorkstation = false;
    core::WorkstationUserName = user;
    // The workstation number and user are set first because the presence it holds is the one of
    // those globals.
    core::HoldPresence();
    bool force = true;
    // True only when CheckPresenceToken returns false and the named lock is then taken; the lock
    // is not tried at all when the check returns true.
    return !core::CheckPresenceToken(force) && core::TryAcquireNamedLock(lock);
}

bool BecomeForkedWorkstation(int number, const std::string& user) {
    // Static, so the backend set here stays valid for the rest of the forked process after this
    // function returns.
    static core::RecordingMessageBackend quiet;
    quiet.defaultAnswer = core::AnswerNo;
    core::SetMessageBackend(&quiet);
    core::WorkstationNumber = number;
    core::IsServerWorkstation = number == 1;
    core::WorkstationUserName = user;
    core::BeginUserAction();
    return core::HoldPresence();
}

std::string CompanyLineReadByWorkstation(int number, int workstations, const std::string& ownBase,
                                         const std::string& serverFolder) {
    // The body runs in the other process; the test side only reads the one line it sends.
    ForkedWorkstation other([&](ForkedWorkstation& self) {
        UseBaseFolder(ownBase);
        core::SetWorkingFolders(serverFolder, serverFolder, "", "", "");
        core::MultiWorkstationEnabled = true;
        core::MaxWorkstations = workstations;
        core::WorkstationNumber = number;
        core::IsServerWorkstation = number == 1;
        if (!core::FileExistsAt(core::GetCompanyDataFilePath())) {
            // The reset clears the company data, so the multi-workstation values are set again
            // before the file is written with them.
            core::ResetCompanyData();
            core::MultiWorkstationEnabled = true;
            core::MaxWorkstations = workstations;
            if (!core::WriteCompanyDataFile(core::GetCompanyDataFilePath(), true)) return false;
        }
        // Refused as a workstation's start refuses: beside a program alone on the folder, or on a number taken.
        if (core::IsSingleUseRunningIn(serverFolder) || !core::HoldPresence()) {
            self.Send("refused");
            return true;
        }
        // The company data is cleared before loading, so the line sent comes only from what the
        // files hold.
        core::ResetCompanyData();
        core::LoadCompanyData(true);
        // When the loaded data has multi-workstation mode off, the line is prefixed with "alone: "
        // so the test can tell it apart from the shared letterhead.
        self.Send(core::MultiWorkstationEnabled ? core::CompanyHeaderLines[1] : "alone: " + core::CompanyHeaderLines[1]);
        return true;
    });
    const std::string line = other.Receive();
    // A process that ended badly still returns what it sent, prefixed, so the failure shows what
    // was read.
    return other.Finish() ? line : "ended badly: " + line;
}

void UseBaseFolder(const std::string& base) {
    QDir().mkpath(QString::fromStdString(base + "Dati/Sys"));
    QDir().mkpath(QString::fromStdString(base + "Altri/Tmp"));
    core::ProgramFolder = SourceDir() + "/share/";
    // BaseFolder and AppDataFolder both name `base`, so the program writes only under the test's
    // folder.
    core::BaseFolder = core::AppDataFolder = base;
    core::OtherFolder = base + "Altri/";
    core::TempFolder = base + "Altri/Tmp/";
    core::DataFolder = base + "Dati/";
    core::SysFolder = base + "Dati/Sys/";
    core::SetDefaultSubfolders(".Archivi");
}

void BaseFolderTest::InstallShippedData() {
    // The folders SetUp laid out are empty: the first start makes them again, with the data in them.
    ASSERT_TRUE(QDir(QString::fromStdString(m_base + "Dati")).removeRecursively());
    core::PrepareBaseFolder(m_base, SourceDir() + "/share");
    // The program's folders name the same places as before (the working folders a test set are kept).
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(m_base + "Dati/Archivi/A_Iva.tab")));
    ASSERT_TRUE(QFileInfo(QString::fromStdString(m_base + "Dati/Sys")).isDir());
}

void BaseFolderTest::TearDown() {
    core::SetMessageBackend(nullptr);
    // A failing test keeps its folder for inspection.
    if (HasFailure()) {
        // Kept only on failure; otherwise the temporary folder goes with m_dir.
        m_dir->setAutoRemove(false);
        std::fprintf(stderr, "kept test folder %s\n", m_base.c_str());
    }
}

void BaseFolderTest::WriteFile(const std::string& relative, const std::string& bytes) {
    const QString path = QString::fromStdString(m_base + relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string BaseFolderTest::ReadFile(const std::string& relative) const {
    QFile f(QString::fromStdString(m_base + relative));
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

bool BaseFolderTest::Exists(const std::string& relative) const {
    return QFileInfo::exists(QString::fromStdString(m_base + relative));
}

// For example, "a\r\nb" gives {"a", "b"}, and "a\r\n" gives only {"a"}: once start reaches the
// end, no empty last line is added.
std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        // Skips the two bytes of CR LF; at the end of the text this puts start at or past its
        // size, which stops the loop.
        start = end + 2;
    }
    return lines;
}

// Both paths come from the build as macros.
std::string SourceDir() { return BREVORIA_TEST_SOURCE_DIR; }
std::string ExecutablePath() { return BREVORIA_EXECUTABLE; }

}  // namespace testing_support
