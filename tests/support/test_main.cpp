// The tests' entry point, apart from the fixtures so that the fuzzers, which bring their own, can
// share the fixtures.
#include <gtest/gtest.h>

#ifdef BREVORIA_TEST_WITH_WINDOWS
#include <QApplication>

#include "core/ui/translation_ui.h"
#include "core/ui/wheel_guard.h"
#else
#include <QGuiApplication>
#endif
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

#include "support/test_support.h"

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
#ifdef BREVORIA_TEST_WITH_WINDOWS
    QApplication app(argc, argv);
    // The windows speak the language the program gives them.
    core::InstallQtItalian();
    core::InstallWheelGuard();
#else
    // The printing engine draws pages (fonts, painter) on the offscreen platform.
    QGuiApplication app(argc, argv);
#endif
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
