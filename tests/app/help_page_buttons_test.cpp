// A window's page of the manual against the window: "Seleziona Azienda", opened from the menu as a user opens
// it, has every button its page lists under "Tasti", and its page names every button it has (the page once
// told of a "Modifica" button the window lacks and said nothing of "Nuova Azienda...").
#include <QPushButton>
#include <QTest>

#include <set>
#include <string>

#include "core/ui/company_windows.h"
#include "core/ui/help_window.h"
#include "platform/cp1252.h"
#include "program_fixture.h"
#include "window_survey.h"

using testing_support::ActiveModalWindowOf;

namespace {

class HelpPageButtonsTest : public testing_support::ProgramTest {};

TEST_F(HelpPageButtonsTest, TheCompanyChoiceHasTheButtonsItsPageTellsAndNoOther) {
    std::set<QString> buttons;
    std::string page;
    Run("&Utilit\xE0 > Seleziona Azienda", "FormMultAz", [&] {
        auto* w = ActiveModalWindowOf<core::TFormMultAz>();
        ASSERT_NE(w, nullptr);
        buttons = testing_support::ButtonCaptions(w);
        core::SetHelpWindowTestHook([&](core::TFormHelpHtml& help) { page = help.currentPage; });
        QTest::keyClick(w, Qt::Key_F1);
        core::SetHelpWindowTestHook(nullptr);
        w->BitBtnChiudi->click();
    });
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(buttons, (std::set<QString>{"Nuova Azienda...", "Seleziona", "Chiudi", "Guida", "Salva parametri"}));
    std::set<QString> named, listed;
    for (const auto& [name, inKeys] : testing_support::BoldNamesOfPage(page)) {
        named.insert(name);
        if (inKeys) listed.insert(name);
    }
    for (const QString& button : buttons) EXPECT_EQ(named.count(button), 1u) << button.toStdString();
    for (const QString& name : listed) EXPECT_EQ(buttons.count(name), 1u) << name.toStdString();
    EXPECT_FALSE(listed.empty());
}

}  // namespace
