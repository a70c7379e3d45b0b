#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <vector>

#include "admin/ui/admin_entries.h"
#include "app/startup.h"
#include "archives/archives_state.h"
#include "archives/ui/archives_windows_state.h"
#include "core/core_state.h"
#include "core/folders.h"
#include "core/param_files.h"
#include "core/ui/core_windows_state.h"
#include "documents/documents_state.h"
#include "documents/ui/documents_windows_state.h"
#include "einvoice/einvoice_globals.h"
#include "platform/platform_state.h"
#include "printing/printing_state.h"
#include "printing/ui/printer_device.h"

namespace testing_support {

void ResetProgramState() {
    // The windows go first: they may still refer to the archives and documents of the last test.
    core::ResetCoreWindows();
    archives::ResetArchivesWindows();
    documents::ResetDocumentsWindows();
    printing::ResetPrintingWindows();
    admin::ResetAdminWindows();
    app::ResetAppState();
    printing::ResetPrintingState();
    einvoice::ResetEInvoiceState();
    documents::ResetDocumentsState();
    archives::ResetArchivesState();
    core::ResetCoreState();
    platform::ResetPlatformState();
    core::SetWaitFunctionForTests([](double) {});  // tests never wait for another workstation
}

void BaseFolderTest::SetUp() {
    ResetProgramState();
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    m_base = m_dir->path().toStdString() + "/";
    QDir().mkpath(QString::fromStdString(m_base + "Dati/Sys"));
    QDir().mkpath(QString::fromStdString(m_base + "Altri/Tmp"));
    core::ProgramFolder = SourceDir() + "/share/";
    core::BaseFolder = core::AppDataFolder = m_base;
    core::OtherFolder = m_base + "Altri/";
    core::TempFolder = m_base + "Altri/Tmp/";
    core::DataFolder = m_base + "Dati/";
    core::SysFolder = m_base + "Dati/Sys/";
    core::SetDefaultSubfolders(".Archivi");
    core::SetMessageBackend(&messages);
}

void BaseFolderTest::TearDown() {
    core::SetMessageBackend(nullptr);
    // A failing test keeps its folder for inspection.
    if (HasFailure()) {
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
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

bool BaseFolderTest::Exists(const std::string& relative) const {
    return QFileInfo::exists(QString::fromStdString(m_base + relative));
}

std::string SourceDir() { return BREVORIA_TEST_SOURCE_DIR; }
std::string ExecutablePath() { return BREVORIA_EXECUTABLE; }

}  // namespace testing_support

namespace {

// Every test starts from the program's state before start-up, whatever the tests before it left.
// Tests run in an empty current folder that must stay empty: the program writes only under its base
// folder, so a file appearing there is a fault (a folder resolved against the current one).
class ProgramStateGuard : public ::testing::EmptyTestEventListener {
public:
    explicit ProgramStateGuard(QString folder) : m_folder(std::move(folder)) {}

    void OnTestStart(const ::testing::TestInfo&) override { testing_support::ResetProgramState(); }

    void OnTestEnd(const ::testing::TestInfo& test) override {
        QDir folder(m_folder);
        const QStringList written = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (written.isEmpty()) return;
        m_faults.push_back(std::string(test.test_suite_name()) + "." + test.name() + " wrote " +
                           written.join(", ").toStdString() + " in the current folder");
        for (const QString& name : written) {
            QFileInfo(folder.filePath(name)).isDir() ? QDir(folder.filePath(name)).removeRecursively()
                                                     : folder.remove(name);
        }
    }

    const std::vector<std::string>& Faults() const { return m_faults; }

private:
    QString m_folder;
    std::vector<std::string> m_faults;
};

class CurrentFolderCheck : public ::testing::Environment {
public:
    explicit CurrentFolderCheck(const ProgramStateGuard& guard) : m_guard(guard) {}
    void TearDown() override {
        for (const std::string& fault : m_guard.Faults()) ADD_FAILURE() << fault;
    }

private:
    const ProgramStateGuard& m_guard;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("TZ", "Europe/Rome");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir current;
    if (!current.isValid() || !QDir::setCurrent(current.path())) {
        std::fprintf(stderr, "no temporary current folder\n");
        return 2;
    }
    auto* guard = new ProgramStateGuard(current.path());
    ::testing::UnitTest::GetInstance()->listeners().Append(guard);
    ::testing::AddGlobalTestEnvironment(new CurrentFolderCheck(*guard));
    return RUN_ALL_TESTS();
}
