#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <cstdlib>

#include "core/folders.h"
#include "core/ui/scheme_body.h"
#include "core/ui/window_base.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "support/test_support.h"

using namespace core;

namespace {

// A dialog on the base with an OK and a Cancel button that count their presses.
class FramedDialog : public WindowDialog {
public:
    explicit FramedDialog(WindowFrame frame) : WindowDialog(nullptr, std::move(frame)) {
        auto* layout = new QVBoxLayout(this);
        ok = new QPushButton("OK", this);
        cancel = new QPushButton("Annulla", this);
        layout->addWidget(ok);
        layout->addWidget(cancel);
        connect(ok, &QPushButton::clicked, this, [this] { ++okPresses; });
        connect(cancel, &QPushButton::clicked, this, [this] { ++cancelPresses; });
        SetKeyButtons(ok, cancel);
    }
    QPushButton* ok;
    QPushButton* cancel;
    int okPresses = 0;
    int cancelPresses = 0;
};

}  // namespace

class WindowBaseTest : public testing_support::BaseFolderTest {};

TEST_F(WindowBaseTest, DialogRestoresAndSavesItsPlacement) {
    ASSERT_TRUE(platform::WriteTextLines(SysFolder + "TFormCornice.pos", {"420", "200", "30", "60", "0"}));
    FramedDialog window(WindowFrame::Placed("TFormCornice"));
    window.show();
    EXPECT_EQ(window.width(), 420);
    EXPECT_EQ(window.height(), 200);
    window.setGeometry(70, 40, 500, 260);
    window.reject();
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(SysFolder + "TFormCornice.pos", lines));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "500");
    EXPECT_EQ(lines[1], "260");
}

TEST_F(WindowBaseTest, DialogClosedBeforeShowingLeavesThePlacementAloneWhenAsked) {
    FramedDialog window(WindowFrame::Placed("TFormCornice").StoreWhenVisible());
    window.resize(500, 300);
    window.reject();
    EXPECT_FALSE(platform::FileExists(SysFolder + "TFormCornice.pos"));
}

// A window asking to be centred keeps its own size in the middle of the screen until the user has
// placed it; from then on it opens where it was left.
TEST_F(WindowBaseTest, DialogWithoutAStoredPlacementIsCentredWhenAsked) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    {
        FramedDialog window(WindowFrame::Placed("TFormCornice").CentreWhenUnplaced());
        window.setMinimumSize(0, 0);
        window.resize(400, 220);
        window.show();
        EXPECT_EQ(window.size(), QSize(400, 220));
        EXPECT_LE(std::abs(window.geometry().center().x() - available.center().x()), 1);
        EXPECT_LE(std::abs(window.geometry().center().y() - available.center().y()), 1);
        window.setGeometry(70, 40, 500, 260);
        window.reject();
    }
    FramedDialog again(WindowFrame::Placed("TFormCornice").CentreWhenUnplaced());
    again.show();
    EXPECT_EQ(again.geometry(), QRect(70, 40, 500, 260));
}

TEST_F(WindowBaseTest, DialogIsNoTallerThanTheScreen) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    FramedDialog window(WindowFrame().FitScreenHeight());
    window.setMinimumHeight(0);
    window.resize(300, available.height() + 200);
    window.show();
    EXPECT_LE(window.height(), available.height());
    EXPECT_EQ(window.y(), available.top() + 1);
}

TEST_F(WindowBaseTest, DialogAnswersHelpReturnAndEscape) {
    int helpAsked = 0;
    FramedDialog window(WindowFrame().Help([&helpAsked] { ++helpAsked; }));
    window.show();
    QTest::keyClick(&window, Qt::Key_F1);
    EXPECT_EQ(helpAsked, 1);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(window.okPresses, 1);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(window.cancelPresses, 1);
    EXPECT_TRUE(window.isVisible());  // the cancel button decides, not the key
}

TEST_F(WindowBaseTest, DialogWithoutHelpOrCancelKeepsQtKeys) {
    WindowDialog window(nullptr, {});
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

TEST_F(WindowBaseTest, ColoursFollowTheScheme) {
    FormBackColor = 0x00FF00;  // $00BBGGRR: green
    WindowDialog window(nullptr, {});
    window.show();
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0, 255, 0));
    WindowDialog plain(nullptr, WindowFrame().NoColours());
    plain.show();
    EXPECT_NE(plain.palette().color(QPalette::Window), QColor(0, 255, 0));
}

// A window whose controls stand on a scheme body: the scheme's colour, one palette for all of them, and
// the same one at the next opening (the style finds its cached drawings by the palette's identity).
TEST_F(WindowBaseTest, SchemeBodiesShareOnePaletteAcrossWindows) {
    struct BodyWindow {
        WindowDialog window{nullptr, WindowFrame().NoColours()};
        SchemeBody* body = new SchemeBody(&window);
        QPushButton* first = new QPushButton("Uno", body);
        QPushButton* second = new QPushButton("Due", body);
        BodyWindow() {
            auto* layout = new QVBoxLayout(body);
            layout->setContentsMargins(body->WindowMargins());
            layout->addWidget(first);
            layout->addWidget(second);
            window.show();
        }
    };
    FormBackColor = 0x00FF00;  // $00BBGGRR: green
    QPushButton plainButton("Tre");
    const qint64 plainKey = plainButton.palette().cacheKey();
    BodyWindow one;
    EXPECT_EQ(one.first->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(one.body->geometry(), one.window.rect());
    // The body's layout keeps the margins a layout of the window's own has.
    WindowDialog plain(nullptr, WindowFrame().NoColours());
    auto* plainLayout = new QVBoxLayout(&plain);
    EXPECT_EQ(one.body->WindowMargins(), plainLayout->contentsMargins());
    EXPECT_NE(one.first->palette().cacheKey(), plainKey);
    EXPECT_EQ(one.first->palette().cacheKey(), one.second->palette().cacheKey());
    {
        BodyWindow two;
        EXPECT_EQ(two.first->palette().cacheKey(), one.first->palette().cacheKey());
    }
    // A scheme changed meanwhile: the next body takes the new colour, and the bodies still open follow.
    FormBackColor = 0x0000FF;  // red
    BodyWindow three;
    EXPECT_EQ(three.first->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(one.first->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(plainButton.palette().cacheKey(), plainKey);
}
