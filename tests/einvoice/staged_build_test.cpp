// The e-invoice built for a document of the editor waits where nothing is sent from until the document's save
// promotes it: what the e-invoice folder, the register and the life-cycle record hold stays as the saved
// document has them meanwhile. A transmission recorded during the edit is never erased nor its file replaced;
// a rebuild under another name (the transmitter corrected) leaves no second sendable file; a session that
// changed nothing keeps its build.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/company_data.h"
#include "core/folders.h"
#include "core/paths.h"
#include "documents/document_store.h"
#include "documents/editing_state.h"
#include "documents/numbering.h"
#include "einvoice/docxml_session.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/staged_build.h"
#include "exchange_ready_fixture.h"
#include "platform/file_find.h"

using exchange_ready::ExchangeReadyTest;
using namespace einvoice;

namespace {

class StagedBuildTest : public ExchangeReadyTest {
protected:
    void SetUp() override {
        ExchangeReadyTest::SetUp();
        documents::CurrentDocumentHeader.REC.NumDoc = 15;  // saved: its record is named after its internal number
        AddLine("Consulenza", 2, 100, 22);
        documents::RecalculateDocumentTotals();
        documents::DocumentEditable = true;
        // The session opened it saved, as invoice 15 of 3 April 2018.
        documents::NoteSessionOpenedDocument();
        documents::SessionOpenedDocument.saved = true;
    }
    // "Crea doc. Xml" of the editor's window.
    void StagedBuild() {
        ASSERT_TRUE(BeginStagedBuild(form()));
        ASSERT_TRUE(CreateEInvoiceXml(form(), nullptr, true));
        ASSERT_EQ(EInvoiceErrorCount, 0) << ErrorText();
        EndStagedBuild(StagedOutcome::Complete);
    }
    // The editor's "Salva": the note, then what the save promotes (the document's own save aside: it is
    // the archive's, shown elsewhere).
    static bool Saved() {
        EXPECT_TRUE(NoteStagedBuildBeforeSave());
        return SettleEInvoiceOfEditedDocument(true);
    }
    std::string FileOf(const std::string& progressive) const {
        return "Xml/IT" + core::TransmitterTaxId + "_" + progressive + ".xml";
    }
    static int StagingFolders() {
        int folders = 0;
        for (const platform::FolderEntry& e :
             platform::ListFolder(core::JoinSubfolder(core::EInvoiceFolder, "creazione-in-corso~")))
            folders += e.folder ? 1 : 0;
        return folders;
    }
};

}  // namespace

TEST_F(StagedBuildTest, ABuildWaitsWhereNothingIsSentAndTheSavePromotesIt) {
    const std::string sendable = FileOf("R9757");
    StagedBuild();
    // Staged: nothing in the e-invoice folder, the register or the record.
    EXPECT_FALSE(Exists(sendable));
    EXPECT_FALSE(documents::IsXmlFileNameRegistered("IT" + core::TransmitterTaxId + "_R9757"));
    EXPECT_EQ(GetEInvoiceLifecycleStatus(), "|||");
    const std::string shown = EInvoiceFileShown(form());
    EXPECT_NE(shown.find("/creazione-in-corso~/"), std::string::npos) << shown;
    EXPECT_EQ(StagingFolders(), 1);
    const std::string built = ReadFile(shown.substr(Base().size()));
    EXPECT_FALSE(Saved());
    EXPECT_EQ(ReadFile(sendable), built);
    EXPECT_EQ(ReadFile("Xml/Anno_2018/IT" + core::TransmitterTaxId + "_R9757.xml"), built);
    EXPECT_EQ(documents::FindRegisteredXmlFileName(2018, 15, 0), "IT" + core::TransmitterTaxId + "_R9757");
    EXPECT_EQ(GetEInvoiceLifecycleStatus(), "1|IT" + core::TransmitterTaxId + "_R9757.xml||");
    EXPECT_EQ(StagingFolders(), 0);
}

// The document edited and rebuilt while its file is signed and sent elsewhere (another workstation records
// it): saved, the build does not replace the sent file, the record keeps the transmission, and the user is
// told to build again; left unsaved, nothing changes at all.
TEST_F(StagedBuildTest, ATransmissionRecordedDuringTheEditIsNeverErased) {
    const std::string sendable = FileOf("R9757");
    StagedBuild();
    EXPECT_FALSE(Saved());
    const std::string sent = ReadFile(sendable);
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "saved" : "left");
        messages.Clear();
        documents::CurrentDocumentLines->REC.PRZ = 300;
        documents::RecalculateDocumentTotals();
        documents::DocumentModified = true;
        StagedBuild();
        // Meanwhile: signed and sent.
        const std::string record = LoadCurrentLifecycleRecord();
        ASSERT_TRUE(RecordSignedFile(record, "IT" + core::TransmitterTaxId + "_R9757.xml.p7m"));
        ASSERT_TRUE(RecordTransmission());
        const std::string recordBefore = ReadFile(record.substr(Base().size()));
        if (save) {
            EXPECT_TRUE(Saved());
            EXPECT_TRUE(messages.Contains("\xE8 stata firmata o trasmessa mentre il documento era in modifica"));
            EXPECT_TRUE(Exists("Xml/Scartati/IT" + core::TransmitterTaxId + "_R9757_non_salvato.xml"));
        } else {
            EXPECT_FALSE(SettleEInvoiceOfEditedDocument(false));
        }
        EXPECT_EQ(ReadFile(sendable), sent);
        EXPECT_EQ(ReadFile(record.substr(Base().size())), recordBefore);
        EXPECT_EQ(GetEInvoiceLifecycleStatus().substr(0, 6), "1-2-3|");
        EXPECT_EQ(StagingFolders(), 0);
        // The next edit starts from a record that says nothing was sent.
        LoadCurrentLifecycleRecord();
        CurrentLifecycle = LifecycleRecord();
        CurrentLifecycle.CheckBox_Fs1 = true;
        CurrentLifecycle.Ed_Fs1_File = "IT" + core::TransmitterTaxId + "_R9757.xml";
        ASSERT_TRUE(SaveLifecycleRecord(record));
        ASSERT_TRUE(platform::RemoveFile(
            core::BuildPath(ConservationYearFolder, "IT" + core::TransmitterTaxId + "_R9757.xml.p7m")));
    }
}

// The name of the staged build taken meanwhile by another document printed with the same number (another
// workstation's save, its file sent): the save replaces neither that file nor its year copy, the build goes
// to "Scartati" and the user is told whose the name is; the register keeps the other document as holder.
TEST_F(StagedBuildTest, AStagedBuildNeverReplacesAnotherDocumentsFile) {
    const std::string name = "IT" + core::TransmitterTaxId + "_R9757";
    StagedBuild();
    ASSERT_TRUE(documents::RegisterXmlFileName(name, 2018, 15, 0, 99));
    WriteFile(FileOf("R9757"), "fattura 99 trasmessa");
    WriteFile("Xml/Anno_2018/" + name + ".xml", "fattura 99 trasmessa");
    messages.Clear();
    EXPECT_TRUE(Saved());
    EXPECT_EQ(ReadFile(FileOf("R9757")), "fattura 99 trasmessa");
    EXPECT_EQ(ReadFile("Xml/Anno_2018/" + name + ".xml"), "fattura 99 trasmessa");
    EXPECT_TRUE(Exists("Xml/Scartati/" + name + "_non_salvato.xml"));
    EXPECT_TRUE(messages.Contains("La fattura elettronica " + name +
                                  ".xml \xE8 di un altro documento (anno 2018 N. 15/A, N. progressivo 99)"));
    EXPECT_EQ(documents::FindXmlFileNameHolder(name)->document, 99);
    EXPECT_EQ(GetEInvoiceLifecycleStatus(), "|||");
    EXPECT_EQ(StagingFolders(), 0);
}

// The transmitter corrected in the company data between two builds: the file's name changes. The save of the
// rebuild leaves one sendable file, the new one: the older, never signed nor sent, goes aside with its copies;
// one already sent stays as it was, kept with its record, and the user was told which file to send.
TEST_F(StagedBuildTest, ARebuildUnderAnotherNameLeavesOneSendableFile) {
    for (const bool sentBefore : {false, true}) {
        SCOPED_TRACE(sentBefore ? "sent before" : "never sent");
        TearDown();
        SetUp();
        core::TransmitterTaxId = "12345670017";
        StagedBuild();
        EXPECT_FALSE(Saved());
        const std::string old = FileOf("R9757"), oldName = core::GetFileNameOfPath(old);
        const std::string oldBytes = ReadFile(old);
        if (sentBefore) {
            const std::string record = LoadCurrentLifecycleRecord();
            ASSERT_TRUE(RecordSignedFile(record, oldName + ".p7m"));
            ASSERT_TRUE(RecordTransmission());
        }
        core::TransmitterTaxId = "00743110157";
        form().Ed_ProgrFile1.clear();  // the name is made again from the document
        form().SpinEdit_Inv = 1;
        StagedBuild();
        EXPECT_FALSE(Saved());
        const std::string now = FileOf("R9757");
        ASSERT_NE(now, old);
        EXPECT_TRUE(Exists(now));
        EXPECT_EQ(GetEInvoiceLifecycleStatus(), "1|" + core::GetFileNameOfPath(now) + "||");
        if (sentBefore) {
            EXPECT_EQ(ReadFile(old), oldBytes);
            EXPECT_TRUE(Exists("Xml/Anno_2018/" + oldName));
            LoadCurrentLifecycleRecord();
            EXPECT_TRUE(Exists("Xml/Anno_2018/FT-2018-A-N15-" + core::FileBaseName(oldName) + ".cdx"));
        } else {
            EXPECT_FALSE(Exists(old));
            EXPECT_FALSE(Exists("Xml/Anno_2018/" + oldName));
            EXPECT_EQ(ReadFile("Xml/Scartati/" + core::FileBaseName(oldName) + "_precedente.xml"), oldBytes);
        }
    }
}

// A session that changed nothing: its build states the document as saved, and leaving keeps it.
TEST_F(StagedBuildTest, ASessionThatChangedNothingKeepsItsBuild) {
    documents::DocumentModified = false;
    StagedBuild();
    EXPECT_FALSE(SettleEInvoiceOfEditedDocument(false));
    EXPECT_TRUE(Exists(FileOf("R9757")));
    EXPECT_EQ(GetEInvoiceLifecycleStatus(), "1|IT" + core::TransmitterTaxId + "_R9757.xml||");
    EXPECT_EQ(StagingFolders(), 0);
}

// An edit left unsaved after "Crea doc. Xml", or stopped with the program: the build is set aside, and the
// words say where the document stands as the archive holds it then: kept as saved before the edit, or no
// longer there (deleted meanwhile, as a range deleted on another workstation deletes it).
TEST_F(StagedBuildTest, TheBuildSetAsideTellsWhereTheDocumentStandsNow) {
    struct Case {
        const char* what;
        bool inArchive;
        bool stopped;  // the program stopped during the edit: the next start sets the build aside
        const char* opening;
        const char* ending;
    };
    const Case cases[] = {
        {"left, kept", true, false, "Le modifiche al documento non sono state salvate",
         "Il documento resta con la fattura elettronica creata prima delle modifiche."},
        {"left, deleted", false, false, "Le modifiche al documento non sono state salvate",
         "Il documento non \xE8 pi\xF9 nell'archivio: \xE8 stato cancellato."},
        {"stopped, kept", true, true, "Il programma si \xE8 interrotto durante la modifica del documento N. ",
         "Il documento resta com'era prima delle modifiche."},
        {"stopped, deleted", false, true, "Il programma si \xE8 interrotto durante la modifica del documento N. ",
         "Il documento non \xE8 pi\xF9 nell'archivio: \xE8 stato cancellato."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        documents::CurrentDocumentNumber = 15;
        if (c.inArchive) {
            ASSERT_TRUE(documents::SaveDocument(true));
        }
        documents::DocumentModified = true;
        StagedBuild();
        messages.Clear();
        if (c.stopped) {
            ForgetEditedDocumentEInvoice();
            RecoverStagedBuilds();
        } else {
            EXPECT_FALSE(SettleEInvoiceOfEditedDocument(false));
        }
        ASSERT_EQ(messages.shown.size(), 1u);
        const std::string& text = messages.shown[0].text;
        EXPECT_EQ(text.rfind(c.opening, 0), 0u) << text;
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), std::string(c.ending).size())), c.ending) << text;
        EXPECT_TRUE(Exists("Xml/Scartati/IT" + core::TransmitterTaxId + "_R9757_non_salvato.xml"));
        EXPECT_EQ(StagingFolders(), 0);
    }
}
