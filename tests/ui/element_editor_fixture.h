#pragma once
// The element editor's window tests: a base folder with an empty archive folder, a fixed day, the
// archive globals reset before and after; values typed into the editor's grid as a user confirms them.
#include <QApplication>
#include <QKeyEvent>
#include <QTableWidget>

#include <string>

#include "archives/archive_model.h"
#include "archives/ui/tform_inser.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "support/test_support.h"

namespace testing_support {

class ElementEditorFixture : public BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        archives::ResetArchiveGlobals();
        core::ArchivesFolder = ".Archivi/";
        core::SetTodayAndFormatVersion(12, 3, 2024);
        WriteFile("Dati/Archivi/.keep", "");
    }
    void TearDown() override {
        archives::SetInserTestDriver(nullptr);
        archives::ResetArchiveGlobals();
        BaseFolderTest::TearDown();
    }

    // The text the cell editor commits into the row's value, then Enter.
    static void Type(archives::TFormInser& w, int row, const std::string& text) {
        w.StringGridk2->setCurrentCell(row, 2);
        w.StringGridk2->item(row, 2)->setText(platform::ToQt(text));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w.StringGridk2, &enter);
    }
    static std::string Cell(archives::TFormInser& w, int row) { return core::GridCell(w.StringGridk2, row, 2); }
};

}  // namespace testing_support
