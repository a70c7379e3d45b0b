// The manual and the texts the user reads: every help page a window asks for exists in the installed
// manual and opens in the help window (not the introduction in its place), and no text of the program
// holds the placeholder word that stands for "Visualizza".
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QRegularExpression>
#include <set>

#include "core/folders.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/tform_dirlav.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "support/test_support.h"

namespace {

QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The help pages named in the program's sources: every literal "folder\\page.html" or "page.html".
std::set<std::string> HelpPagesInSources() {
    static const QRegularExpression literal(R"re("((?:[A-Za-z0-9_]+\\\\)*[A-Za-z0-9_]+\.html)")re");
    std::set<std::string> pages;
    QDirIterator it(QString::fromStdString(testing_support::SourceDir() + "/src"), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString text = QString::fromLatin1(Contents(it.next()));
        for (auto match = literal.globalMatch(text); match.hasNext();) {
            pages.insert(match.next().captured(1).replace("\\\\", "\\").toStdString());
        }
    }
    return pages;
}

class ManualPagesTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        core::ProgramFolder = testing_support::SourceDir() + "/share/";
    }
    void TearDown() override {
        core::SetHelpWindowTestHook(nullptr);
        core::SetDirLavTestDriver(nullptr);
        core::ProgramFolder.clear();
        BaseFolderTest::TearDown();
    }
    // The page the help window shows for a topic.
    std::string Shown(const std::string& topic) {
        std::string shown;
        core::SetHelpWindowTestHook([&](core::TFormHelpHtml& h) { shown = h.currentPage; });
        core::ShowContextHelp(topic);
        return shown;
    }
};

TEST_F(ManualPagesTest, EveryPageTheWindowsAskForOpensInTheHelpWindow) {
    const std::set<std::string> pages = HelpPagesInSources();
    // The scan itself works: pages of windows of three subsystems are among those found.
    for (const char* known : {"finestraricerca.html", "anagrafica\\inserisci_clienti.html",
                              "vendite\\test3_fatture.html", "utilita\\cartella_di_lavoro.html"}) {
        EXPECT_EQ(pages.count(known), 1u) << known;
    }
    for (const std::string& page : pages) {
        const std::string expected = core::ProgramFolder + "Manuale/" + core::ReplaceChar(page, '\\', '/');
        EXPECT_EQ(Shown(page), expected) << page;
        // A page that exists has a title and some text of its own.
        const QByteArray html = Contents(platform::ToQtPath(expected));
        EXPECT_TRUE(html.contains("<h1>")) << page;
    }
    // No page was missing: the help window logs the missing ones.
    EXPECT_FALSE(core::FileExistsAt(core::BuildSystemFolderPath("Arg_Help.dat")))
        << ReadFile("Dati/Sys/Arg_Help.dat");
}

// Each node of the index opens the page its line names: a number given to two nodes made the first open
// the second's page.
TEST_F(ManualPagesTest, EveryNodeOfTheIndexOpensThePageItsLineNames) {
    const std::string index = core::ProgramFolder + "Manuale/IndiceHelp.txt";
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(index, lines));
    core::TFormHelpHtml help;
    help.LoadIndex(index);
    // The tree holds the lines in their order (each node followed by its children).
    QTreeWidgetItemIterator node(help.TreeView1);
    int pages = 0;
    for (const std::string& line : lines) {
        ASSERT_TRUE(*node) << line;
        const std::string page = core::TrimBlanks(line.substr(line.rfind('|') + 1));
        help.currentPage.clear();
        help.NodeClicked(*node++);
        if (page.empty() || page == "...") continue;
        ++pages;
        EXPECT_EQ(help.currentPage, core::ProgramFolder + "Manuale/" + core::ReplaceChar(page, '\\', '/')) << line;
    }
    EXPECT_GT(pages, 60);
    EXPECT_FALSE(core::FileExistsAt(core::BuildSystemFolderPath("Arg_Help.dat")));
}

// The index shows where the page opened by F1 sits: its node is selected and its branch open, not the
// introduction's node left highlighted beside another page. A page no node names leaves none selected.
TEST_F(ManualPagesTest, TheIndexSelectsTheNodeOfThePageShown) {
    struct Case {
        const char* topic;
        const char* node;  // empty: no node names the page
        const char* branch;
    };
    for (const Case& c : {Case{"anagrafica\\comuni.html", "Elenco dei comuni", "Archivi"},
                          Case{"vendite\\ins_fatture.html", "Nuova fattura", "Fatture"},
                          Case{"introduzione.html", "Introduzione", ""}}) {
        QString current, parent;
        bool selected = false, open = false;
        core::SetHelpWindowTestHook([&](core::TFormHelpHtml& h) {
            const QTreeWidgetItem* item = h.TreeView1->currentItem();
            if (!item) return;
            current = item->text(0);
            selected = item->isSelected();
            if (item->parent()) {
                parent = item->parent()->text(0);
                open = item->parent()->isExpanded();
            }
        });
        core::ShowContextHelp(c.topic);
        EXPECT_EQ(current, QString::fromLatin1(c.node)) << c.topic;
        EXPECT_TRUE(selected) << c.topic;
        EXPECT_EQ(parent, QString::fromLatin1(c.branch)) << c.topic;
        if (!parent.isEmpty()) {
            EXPECT_TRUE(open) << c.topic;
        }
    }
    // Going back to a page of the index selects its node again; a page outside it clears the choice.
    core::TFormHelpHtml help;
    help.LoadIndex(core::ProgramFolder + "Manuale/IndiceHelp.txt");
    help.ShowPage("anagrafica\\comuni.html");
    ASSERT_NE(help.TreeView1->currentItem(), nullptr);
    help.SelectNodeOfPage(core::ProgramFolder + "Manuale/nessuna_pagina.html");
    EXPECT_EQ(help.TreeView1->currentItem(), nullptr);
    EXPECT_TRUE(help.TreeView1->selectedItems().isEmpty());
}

TEST_F(ManualPagesTest, WorkingFolderPageExplainsSeveralWorkstationsOnOneSharedFolder) {
    std::string shown;
    core::SetHelpWindowTestHook([&](core::TFormHelpHtml& h) { shown = h.currentPage; });
    core::SetDirLavTestDriver([](core::TFormDirLav& w) {
        w.BitBtnHelp->click();
        return int(QDialog::Rejected);
    });
    core::EditWorkingFolder(".Archivi/");
    ASSERT_EQ(shown, core::ProgramFolder + "Manuale/utilita/cartella_di_lavoro.html");
    const QString text = platform::ToQt(Contents(platform::ToQtPath(shown)).toStdString());
    for (const char* needed : {"condivisa", "multiutente", "Codice identificativo utente", "Nome", "Multiutenza"}) {
        EXPECT_TRUE(text.contains(QString::fromLatin1(needed))) << needed;
    }
}

// The user always reads "Visualizza": no caption, message, manual page or file name holds the old stand-in word.
TEST_F(ManualPagesTest, NoTextHoldsThePlaceholderWordForVisualizza) {
    const QByteArray placeholder = QByteArray("zoruro") + "zazo";
    for (const char* folder : {"/src", "/share"}) {
        QDirIterator it(QString::fromStdString(testing_support::SourceDir() + folder), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            EXPECT_FALSE(path.toLower().toLatin1().contains(placeholder)) << path.toStdString();
            EXPECT_FALSE(Contents(path).toLower().contains(placeholder)) << path.toStdString();
        }
    }
}

// A caption the manual names reads as on the screen: the "&" that marks a button's access key in the code
// never reaches a page ("&Dettaglio" for "Dettaglio").
TEST_F(ManualPagesTest, NoPageShowsTheAccessKeyMarkOfACaption) {
    static const QRegularExpression mark(R"(<b>&amp;[A-Za-z])");
    QDirIterator it(QString::fromStdString(testing_support::SourceDir() + "/share/Manuale"), {"*.html"}, QDir::Files,
                    QDirIterator::Subdirectories);
    int pages = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        ++pages;
        EXPECT_FALSE(QString::fromLatin1(Contents(path)).contains(mark)) << path.toStdString();
    }
    EXPECT_GT(pages, 60);
}

}  // namespace
