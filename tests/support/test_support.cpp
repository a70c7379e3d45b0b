#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/startup.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/named_locks.h"
#include "core/number_text.h"
#include "core/param_files.h"
#include "core/program_values.h"
#include "core/service_hooks.h"
#include "core/slot_file.h"
#include "core/text_buffers.h"
#include "core/translation.h"
#include "core/system_settings.h"
#include "core/users.h"
#include "core/window_globals.h"

namespace testing_support {

void ResetProgramState() {
    core::ResetFolders();
    core::ResetMessages();
    core::ResetTranslation();
    core::ResetProgramValues();
    core::ResetTextBuffers();
    core::ResetCompanyData();
    core::SetDefaultSystemSettings();
    core::SetDefaultLastValues();
    core::SetDefaultSharedLastValues();
    core::SharedLastValuesReadOk = core::LastValuesReadOk = false;
    core::SystemSettingsReadOk = core::SharedSettingsReadOk = false;
    core::ResetNumberTextState();
    core::ResetDates();
    core::SetWaitFunctionForTests([](double) {});
    app::ResetStartupState();
    core::ResetSlotFileState();
    core::ResetNamedLockState();
    core::ResetUsersState();
    core::ResetWindowGlobals();
    // Tests that want the modules connected call app::WireModules after this.
    core::Services = core::ServiceHooks{};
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

int main(int argc, char** argv) {
    qputenv("TZ", "Europe/Rome");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
