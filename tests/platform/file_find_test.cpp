#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/file_find.h"

using namespace platform;

namespace {
void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
}  // namespace

// Files copied from Windows may differ in case from the names the program uses: the exact name wins,
// then any spelling of it (the smallest one when there are several), else the exact path to create.
TEST(FileFind, MatchesAnySpellingAndPrefersTheExactOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    Touch(dir.filePath("it01234567890_r9757.XML"));
    for (int i = 0; i < 50; ++i) Touch(dir.filePath(QString("altro_%1.xml").arg(i)));

    EXPECT_EQ(FindFileCaseInsensitive(folder, "IT01234567890_R9757.xml"), folder + "it01234567890_r9757.XML");
    EXPECT_EQ(FindFileCaseInsensitive(folder, "IT01234567890_R9758.xml"), folder + "IT01234567890_R9758.xml");
    EXPECT_EQ(FindPathCaseInsensitive(folder + "ALTRO_7.XML"), folder + "altro_7.xml");

    Touch(dir.filePath("IT01234567890_r9757.xml"));
    EXPECT_EQ(FindFileCaseInsensitive(folder, "it01234567890_R9757.xml"), folder + "IT01234567890_r9757.xml");
    Touch(dir.filePath("it01234567890_R9757.xml"));
    EXPECT_EQ(FindFileCaseInsensitive(folder, "it01234567890_R9757.xml"), folder + "it01234567890_R9757.xml");

    // Names with letters beyond ASCII (bytes of the engine's 8-bit code page) match as well.
    Touch(dir.filePath(QString::fromUtf8("CITT\xC3\x80.TXT")));
    EXPECT_EQ(FindFileCaseInsensitive(folder, "Citt\xE0.txt"), folder + "CITT\xC0.TXT");
    // A missing folder gives the exact path.
    EXPECT_EQ(FindFileCaseInsensitive(folder + "manca/", "A.xml"), folder + "manca/A.xml");
}

// Names that exist as written are answered by a quicker way than the folder lookup: the answer must be
// the lookup's, whatever the form of the path.
TEST(FileFind, TheQuickAnswerForExistingNamesIsTheFolderLookupsAnswer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("Dati/Archivi"));
    Touch(dir.filePath("Dati/Archivi/FT_18A1.KEY"));
    Touch(dir.filePath("Dati/Archivi/ft_18a1.dtt"));
    Touch(dir.filePath(QString::fromUtf8("Dati/Archivi/CITT\xC3\x80.TXT")));
    const std::string base = dir.path().toStdString();
    for (const std::string& path : {base + "/Dati/Archivi/FT_18A1.KEY", base + "/Dati/Archivi/FT_18A1.DTT",
                                    base + "/Dati/Archivi/ft_18a1.key", base + "/Dati/Archivi/FT_18A1.NID",
                                    base + "/Dati/Archivi", base + "/Dati/Archivi/", base + "/Dati//Archivi/FT_18A1.KEY",
                                    base + "/Dati/./Archivi/FT_18A1.KEY", base + "/Dati/Archivi/../Archivi/FT_18A1.KEY",
                                    base + "\\Dati\\Archivi\\FT_18A1.KEY", base + "/Dati/Archivi/Citt\xE0.txt"}) {
        const auto slash = path.find_last_of("/\\");
        EXPECT_EQ(FindPathCaseInsensitive(path), FindFileCaseInsensitive(path.substr(0, slash + 1), path.substr(slash + 1)))
            << path;
    }
    EXPECT_EQ(FindPathCaseInsensitive(base + "/Dati/Archivi/"), base + "/Dati/Archivi");
    EXPECT_EQ(FindPathCaseInsensitive(base + "/Dati/Archivi/FT_18A1.KEY"), base + "/Dati/Archivi/FT_18A1.KEY");
}
