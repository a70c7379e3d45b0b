// Every kept input of every reader (its seeds and each crash the fuzzers found) read again by the
// ordinary tests: a reader that crashed or hung on an input once never does again unnoticed.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <set>

#include "fuzz/fuzz_targets.h"

namespace {

std::vector<std::string> KeptInputs(const std::string& target) {
    std::vector<std::string> files;
    QDirIterator it(QString::fromStdString(fuzzing::FuzzInputFolder() + target), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files.push_back(it.next().toStdString());
    std::sort(files.begin(), files.end());
    return files;
}

class KeptInputsTest : public ::testing::TestWithParam<fuzzing::FuzzTarget> {};

TEST_P(KeptInputsTest, EveryKeptInputIsReadWithoutFault) {
    const std::vector<std::string> files = KeptInputs(GetParam().name);
    ASSERT_FALSE(files.empty()) << "no seed for " << GetParam().name;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        GetParam().run(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, KeptInputsTest, ::testing::ValuesIn(fuzzing::FuzzTargets()),
                         [](const ::testing::TestParamInfo<fuzzing::FuzzTarget>& info) {
                             return std::string(info.param.name);
                         });

// A folder of kept inputs whose reader is gone (renamed, misspelt) would never be replayed.
TEST(KeptInputs, EveryFolderBelongsToAReader) {
    const QDir folder(QString::fromStdString(fuzzing::FuzzInputFolder()));
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_NE(fuzzing::FindFuzzTarget(name.toStdString()), nullptr) << name.toStdString();
}

}  // namespace
