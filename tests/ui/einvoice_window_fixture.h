#pragma once
// A sales invoice ready for the e-invoice window: invoice 15 of 3 April 2018 to a company in Bologna,
// kept as a client of the standard clients archive, two lines at 22 % and 10 %, totalled by the
// document engine; the seller and the transmitter in Milan; a shared data folder for the window's
// files. The window is driven through its test driver, with messages recorded.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <functional>

#include "app/program_fixture.h"
#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/element_codes.h"
#include "archives/field_values.h"
#include "archives/initial_archives.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/ui/text_viewer.h"
#include "core/ui/window_kit.h"
#include "documents/document_records.h"
#include "documents/document_totals.h"
#include "documents/editing_state.h"
#include "einvoice/einvoice_test_support.h"
#include "core/paths.h"
#include "einvoice/file_name.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/staged_build.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/tform_docxml.h"
#include "support/einvoice_window_steps.h"
#include "einvoice/ui/tform_vsxml3.h"
#include "support/modal_script.h"
#include "support/window_controls.h"
#include "platform/cp1252.h"
#include "platform/whole_file.h"

class EInvoiceWindowFixture : public EInvoiceTest {
protected:
    void SetUp() override {
        EInvoiceTest::SetUp();
        core::SharedDataFolder = Base() + "Condivisi/";
        MakeFolder("Condivisi");
        documents::ResetEditingState();
        documents::DocumentEditable = true;
        documents::HeaderCaptionText = "Fattura N. 15 del 03/04/2018";
        ASSERT_TRUE(archives::EnsureStandardArchives(""));
        archives::ClientsArchive = new archives::RecArchivio;
        archives::ClientsArchive->TipoArc7 = archives::AClienti7;
        ASSERT_TRUE(archives::LoadArchive(*archives::ClientsArchive, "CLIENTI", false, true));
        SetSellerAndInvoice("Ferramenta Rossi S.r.l.", "Bianchi Costruzioni S.p.A.", "Via Emilia 40");
        documents::CurrentRecipientCode = testing_support::AddArchiveElement(
            *archives::ClientsArchive,
            {{1, "Bianchi Costruzioni S.p.A."}, {3, "Via Emilia 40"}, {4, "Bologna"}, {9, "00743110157"}});
        documents::CurrentDocumentHeader.REC.NOMECLIFATT = documents::CurrentRecipientCode;
        AddLine("Tubo rame 18 mm", 3, 33.33, 22);
        AddLine("Manuale di posa", 2, 150, 10);
        documents::RecalculateDocumentTotals();
        // The stylesheet preview after a build is shown without its modal loop; its file is noted.
        einvoice::SetVsXml3TestDriver([this](einvoice::TFormVsXml3& w) {
            previews.push_back(platform::FromQt(w.Panel_XmlPath->text()));
        });
    }
    void TearDown() override {
        einvoice::SetDocXmlTestDriver(nullptr);
        delete archives::ClientsArchive;
        archives::ClientsArchive = nullptr;
        documents::ResetEditingState();
        EInvoiceTest::TearDown();
    }
    // Opens the window in a mode with a driver; returns what the opening returned.
    bool Open(int mode, std::function<void(einvoice::TFormDocXml&)> driver) {
        einvoice::SetDocXmlTestDriver(std::move(driver));
        return einvoice::OpenEInvoiceForm(mode);
    }
    // The window's file opened in its text editor as the user opens it ("Testo", then "Modifica"), and `edit`
    // done in the editor.
    static void EditFileText(einvoice::TFormDocXml& w, std::function<void(core::TFormAgg*)> edit) {
        w.PageControl1->setCurrentWidget(w.TabSheet5_Txt);
        testing_support::WhenShown<core::TFormAgg>(std::move(edit));
        w.Button6->click();
    }
    // Types into a grid cell and leaves it with a key, as the user does.
    static void TypeCell(QTableWidget* grid, int row, int col, const std::string& text, int key = Qt::Key_Return) {
        grid->setCurrentCell(row, col);
        core::SetGridCell(grid, row, col, text);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
    }
    static void DoubleClickCell(QTableWidget* grid, int row, int col) {
        grid->setCurrentCell(row, col);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                           grid->visualRect(grid->model()->index(row, col)).center());
    }
    // The document's life-cycle record as its file in the year folder holds it (all clear when there is
    // none); `exists` tells whether the file is there.
    static einvoice::LifecycleRecord StoredLifecycle(bool* exists = nullptr) {
        const std::string path = einvoice::LoadCurrentLifecycleRecord();
        if (exists) *exists = core::FileExistsAt(path);
        return einvoice::CurrentLifecycle;
    }
    // The editor's save of the document the window built for: what the window staged takes its place in the
    // e-invoice folder, with its copy, its name and its record.
    static void SaveBuiltDocument() { (void)einvoice::SettleEInvoiceOfEditedDocument(true); }
    // The text of the file the window's last "Crea doc. Xml" made, where it waits for the document's save.
    static std::string BuiltFile() {
        std::string text;
        EXPECT_TRUE(platform::ReadWholeFile(einvoice::LastEInvoiceFilePath, 64u << 20, text).Ok()) << einvoice::LastEInvoiceFilePath;
        return text;
    }
    std::vector<std::string> previews;
};
