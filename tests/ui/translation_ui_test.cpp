#include "core/ui/translation_ui.h"

#include <QAbstractFileIconProvider>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include "core/translation.h"
#include "support/test_support.h"

using namespace core;

class TranslationUiTest : public testing_support::BaseFolderTest {};

TEST_F(TranslationUiTest, WindowKeepsItsCaptionsWhileTranslationIsOff) {
    QDialog window;
    window.setWindowTitle("Parametri");
    auto* group = new QGroupBox("Sesso", &window);
    auto* radio = new QRadioButton("Maschio", group);
    auto* button = new QPushButton("&Salva", &window);
    button->setToolTip("Salva i dati");
    TranslateWindowControls(&window);
    EXPECT_EQ(window.windowTitle(), "Parametri");
    EXPECT_EQ(group->title(), "Sesso");  // no padding: the procedure returned at once
    EXPECT_EQ(radio->text(), "Maschio");
    EXPECT_EQ(button->text(), "&Salva");
    // Called directly, the group-box translator pads even while the switch is off.
    TranslateGroupBox(group);
    EXPECT_EQ(group->title(), " Sesso ");
}

TEST_F(TranslationUiTest, TranslatorsReplaceTheirTextsWhenTheSwitchIsOn) {
    WriteFile("Dati/Sys/Lingua.dat", "2\r\n");
    WriteFile("Dati/Dizionario_Tamber.dat", "Salva|Save\r\nSalva i dati|Save the data\r\nUno|One\r\nDue|Two\r\n");
    TranslationEnabled = true;
    QDialog window;
    window.setWindowTitle("Salva");
    auto* button = new QPushButton("&Salva", &window);
    button->setToolTip("Salva i dati");
    auto* combo = new QComboBox(&window);
    combo->addItems({"Uno", "Due"});
    combo->setCurrentIndex(1);
    TranslateWindowControls(&window);
    EXPECT_EQ(window.windowTitle(), "Save");
    EXPECT_EQ(button->text(), "Save");
    EXPECT_EQ(button->toolTip(), "Save the data");
    EXPECT_EQ(combo->itemText(0), "One");
    EXPECT_EQ(combo->currentIndex(), 1);
}

// Qt's own texts come from its Italian catalogue (the tests' entry point installs it as the program's
// does), and dates name their months in Italian.
TEST_F(TranslationUiTest, QtSpeaksItalian) {
    ASSERT_TRUE(InstallQtItalian()) << "Qt's Italian catalogue is not installed (scripts/setup installs it)";
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Cerca in:");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Annulla");
    EXPECT_EQ(QLocale().monthName(1), "gennaio");
    // What the catalogue lacks: the kind of a folder in the file windows' lists.
    EXPECT_EQ(QAbstractFileIconProvider().type(QFileInfo(QDir::tempPath())), "Cartella");
}
