// The help a new user reads, through the program's menus: every menu path the manual and the information
// pages quote is a menu of the program; the information documents open under their own titles and the
// updates list ships with the program; the commands that hand a link or a folder to the desktop open it,
// or say so when nothing could.
#include <gtest/gtest.h>

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocumentFragment>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "admin/ui/tform_editor.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/rtf.h"
#include "core/ui/info_windows.h"
#include "einvoice/einvoice_settings.h"
#include "platform/cp1252.h"
#include "platform/shell.h"
#include "program_fixture.h"
#include "support/fake_opener.h"
#include "support/window_controls.h"

using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;
using testing_support::ModalScript;

namespace {

// A menu caption as a page writes it: no accelerator mark, single blanks.
QString PlainCaption(QString caption) {
    caption.remove('&');
    return caption.simplified();
}

// Every command and submenu of a menu bar, as "Menu > Voce > Voce".
void CollectMenuPaths(const QList<QAction*>& actions, const QString& prefix, std::set<QString>& paths) {
    for (QAction* action : actions) {
        if (action->isSeparator()) continue;
        const QString path = prefix + PlainCaption(action->text());
        paths.insert(path);
        if (action->menu()) CollectMenuPaths(action->menu()->actions(), path + " > ", paths);
    }
}

// A quoted path with its levels written as the menus are compared.
QString PlainPath(const QString& quoted) {
    QStringList levels;
    for (const QString& level : quoted.split('>')) levels << PlainCaption(level);
    return levels.join(" > ");
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The menu paths a help page quotes: written in bold, with " > " between the levels.
std::vector<QString> QuotedMenuPaths(const QString& path) {
    std::vector<QString> quoted;
    const QByteArray bytes = FileBytes(path);
    if (path.endsWith(".html")) {
        static const QRegularExpression bold("<b>(.*?)</b>", QRegularExpression::DotMatchesEverythingOption);
        const QString html = platform::ToQt(bytes.toStdString());
        for (auto m = bold.globalMatch(html); m.hasNext();) {
            const QString text = QTextDocumentFragment::fromHtml(m.next().captured(1)).toPlainText();
            if (text.contains(" > ")) quoted.push_back(PlainPath(text));
        }
        return quoted;
    }
    for (const core::RtfBlock& block : core::ParseRtf(bytes.toStdString()).blocks) {  // runs in UTF-8
        std::string run;
        const auto flush = [&] {
            if (run.find(" > ") != std::string::npos) quoted.push_back(PlainPath(QString::fromStdString(run)));
            run.clear();
        };
        for (const core::RtfRun& r : block.paragraph.runs) {
            if (r.format.bold)
                run += r.text;
            else
                flush();
        }
        flush();
    }
    return quoted;
}

class HelpPagesTest : public testing_support::ProgramTest {
protected:
    void TearDown() override {
        platform::SetShellTestRecorder(nullptr);
        ProgramTest::TearDown();
    }
    // Runs a main-menu command under a script that only answers the messages; their texts.
    std::vector<std::string> MessagesOf(const std::string& menuPath) {
        QAction* action = window->FindMenuAction(menuPath);
        if (!action) {
            ADD_FAILURE() << menuPath;
            return {};
        }
        ModalScript answering;
        answering.Start();
        action->trigger();
        return answering.Messages();
    }
};

}  // namespace

TEST_F(HelpPagesTest, EveryMenuPathTheHelpPagesQuoteIsAMenuOfTheProgram) {
    // The program's menus: the main window's and the letter editor's, the two the pages send users to.
    std::set<QString> menus;
    CollectMenuPaths(window->menuBar()->actions(), "", menus);
    CollectMenuPaths(admin::EditorMainForm()->findChild<QMenuBar*>()->actions(), "", menus);

    std::map<std::string, std::vector<QString>> quotedByPage;
    const QString share = QString::fromStdString(testing_support::SourceDir() + "/share");
    for (const QString& folder : {share + "/Manuale", share + "/Help", share}) {
        QDirIterator it(folder, {"*.html", "*.rtf"}, QDir::Files,
                        folder == share ? QDirIterator::NoIteratorFlags : QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            quotedByPage[path.mid(share.size() + 1).toStdString()] = QuotedMenuPaths(path);
        }
    }
    // The reading finds the paths of both kinds of page, written as the pages write them.
    const auto quotes = [&](const std::string& page, const QString& path) {
        const std::vector<QString>& quoted = quotedByPage[page];
        return std::find(quoted.begin(), quoted.end(), path) != quoted.end();
    };
    EXPECT_TRUE(quotes("Manuale/utilita/salvataggio_dati.html", "Utilit\u00e0 > Salvataggio Dati"));
    EXPECT_TRUE(quotes("Help/InfoX_Asst.rtf", "Guida > Versione"));
    EXPECT_TRUE(quotes("Help/InfoX_Asst.rtf", "Guida > Invio Dati in Assistenza"));
    EXPECT_TRUE(quotes("Help/InfoDisinstallaSoftware.rtf", "Utilit\u00e0 > Salvataggio Dati"));

    for (const auto& [page, quoted] : quotedByPage) {
        for (const QString& path : quoted) EXPECT_TRUE(menus.count(path)) << page << ": " << path.toStdString();
    }
}

// The menu commands that show an information document open it under the document's own title: none of
// them is about the program's version.
TEST_F(HelpPagesTest, InformationDocumentsOpenUnderTheirOwnTitles) {
    const std::pair<const char*, const char*> cases[] = {
        {"&Guida > Assistenza Telefonica", "Assistenza Telefonica"},
        {"Assisten&za > Informazioni", "Assistenza Telefonica"},
        {"&Guida > Come utilizzarlo su una chiavetta USB", "Come utilizzarlo su una chiavetta USB"},
        {"&Guida > Come disinstallare il Programma", "Come disinstallare il Programma"},
    };
    for (const auto& [menuPath, title] : cases) {
        SCOPED_TRACE(menuPath);
        QString shown;
        ModalScript s;
        s.WaitForWindow("TFormVisMes").Do([&] {
            auto* info = ActiveModalWindowOf<core::TFormVisMes>();
            shown = info->windowTitle();
            EXPECT_FALSE(info->RichEdit1->toPlainText().trimmed().isEmpty());
            info->BitBtn1->click();
        });
        s.Start();
        window->FindMenuAction(menuPath)->trigger();
        EXPECT_TRUE(s.Finished());
        EXPECT_EQ(shown, QString::fromUtf8(title));
        EXPECT_TRUE(s.Messages().empty());
    }
}

// "Elenco Aggiornamenti" shows the list of the program's changes that ships with it.
TEST_F(HelpPagesTest, TheUpdatesListShipsWithTheProgram) {
    QString title, text;
    ModalScript s;
    s.WaitForWindow("TFormVisMan").Do([&] {
        auto* viewer = ActiveModalWindowOf<core::TFormVisMan>();
        title = viewer->windowTitle();
        text = viewer->RichEdit1->toPlainText();
        viewer->BitBtn1->click();
    });
    s.Start();
    window->FindMenuAction("&Guida > Elenco Aggiornamenti")->trigger();
    EXPECT_TRUE(s.Finished());
    EXPECT_TRUE(s.Messages().empty()) << s.Messages().front();
    EXPECT_EQ(title, "Aggiornamenti");
    EXPECT_TRUE(text.startsWith("Elenco Aggiornamenti")) << text.left(80).toStdString();
    EXPECT_TRUE(text.contains("F1"));
}

// The commands that give the desktop a link or a folder: what each hands over, and the message when the
// desktop has nothing that opens it (no browser, no file manager) instead of a silence.
TEST_F(HelpPagesTest, LinksAndFoldersReachTheDesktopOrTheUserHearsWhyNot) {
    struct Case {
        const char* menuPath;
        const char* kind;     // of the desktop request
        std::string target;   // the request's target, or its beginning
        const char* failure;  // what the message says when nothing opened it
    };
    const std::string eInvoiceFolder = core::ResolveFolder(core::EInvoiceFolder);
    const std::string archivesFolder = core::ResolveFolder(core::ArchivesFolder);
    const Case cases[] = {
        {"&Guida > Specifiche Tecniche FatturaPA", "open", einvoice::EInvoiceSpecificationsPageUrl,
         "Impossibile aprire l'indirizzo https://www.fatturapa.gov.it/"},
        {"&Guida > Video Corsi su YouTube", "open", "https://www.youtube.com/",
         "Impossibile aprire l'indirizzo https://"},
        {"&Fatture > Controlla la Fattura sul sito FatturaPA", "open", einvoice::EInvoiceCheckPageUrl,
         "Impossibile aprire l'indirizzo https://www.fatturapa.gov.it/"},
        {"&Fatture > Apri Cartella", "explore", eInvoiceFolder, "Impossibile aprire la cartella "},
        {"&Utilit\xE0 > Apri Cartella ... > Archivi", "explore", archivesFolder, "Impossibile aprire la cartella "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuPath);
        std::vector<platform::ShellRequest> requests;
        platform::SetShellTestRecorder(&requests);
        EXPECT_TRUE(MessagesOf(c.menuPath).empty());
        platform::SetShellTestRecorder(nullptr);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].kind, c.kind);
        // A link is the page's address (the courses' one carries a query), a folder is the one on disk.
        std::string target = requests[0].target;
        if (c.kind == std::string("explore") && target.back() != '/') target += '/';
        EXPECT_EQ(target.substr(0, c.target.size()), c.target);

        const testing_support::FakeOpener nothingOpens(Base(), false);
        const std::vector<std::string> told = MessagesOf(c.menuPath);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(c.failure), std::string::npos) << told[0];
    }
}
