// The mirror set holds the same documents as the main set after every save that succeeded, each set
// at its own record numbers, and the integrity check finds and repairs a mirror that drifted.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/program_values.h"
#include "document_test_support.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "platform/file_find.h"
#include "platform/file_result.h"
#include "platform/record_file.h"
#include "support/fault_hooks.h"

using namespace documents;

namespace {

using Stored = StoredView;

}  // namespace

std::ostream& operator<<(std::ostream& out, const StoredView& s) {
    out << (s.live ? "live " : "free ") << s.party << " '" << s.name << "'";
    for (const std::string& l : s.lines) out << " [" << l << "]";
    return out << (s.error.empty() ? "" : " error: ") << s.error;
}

namespace {

class DocumentMirrorTest : public DocumentTest {
protected:
    void TearDown() override {
        platform::SetFileFaultHook({});
        DocumentTest::TearDown();
    }
    void SaveNew(int number, int party, const std::string& name, int lines) {
        StartNewDocument(number, party);
        CurrentDocumentHeader.REC.DestFattNom1 = name;
        for (int i = 1; i <= lines; ++i) {
            Rec_DettFatt2v l;
            l.DSCR = name + " riga " + std::to_string(i);
            l.QTA1 = i;
            AppendNewDocumentLine(l);
        }
        ASSERT_TRUE(SaveDocument(true));
    }
    // Loads, renames and saves an existing document.
    void Resave(int number, const std::string& name) {
        CurrentDocumentNumber = number;
        ASSERT_TRUE(LoadDocument());
        CurrentRecipientCode = CurrentDocumentKey.PartyCode;
        CurrentDocumentHeader.REC.DestFattNom1 = name;
        for (ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) n->REC.DSCR = name + " " + n->REC.DSCR;
        ASSERT_TRUE(SaveDocument(false));
    }
    static Stored Read(int number, bool mirror) { return ReadFromOneSet(number, mirror); }
    void ExpectSetsAgree(int last) {
        for (int n = 1; n <= last; ++n) {
            const Stored main = Read(n, false);
            EXPECT_TRUE(main.live && main.error.empty()) << n << ": " << main;
            EXPECT_EQ(Read(n, true), main) << "document " << n;
        }
    }
    // Appends a copy of record 0 of a typed file at its end: the record an interrupted save left.
    void AppendStrayRecord(const std::string& path, size_t recordSize) {
        std::string bytes = ReadPath(path);
        ASSERT_GE(bytes.size(), recordSize);
        bytes += bytes.substr(0, recordSize);
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

}  // namespace

// A save that once stopped after the main header left the two header files one record apart. Before,
// the mirror of a re-saved document was written at the main set's record number, over the mirror
// header of another document; now each set writes at its own numbers and both stay whole.
TEST_F(DocumentMirrorTest, EachSetIsWrittenAtItsOwnRecordNumbers) {
    SaveNew(1, 11, "Uno", 2);
    AppendStrayRecord(ArchiveFile("TST"), HeaderRecordSize);
    AppendStrayRecord(ArchiveFile("DTT"), LineRecordSize);
    SaveNew(2, 12, "Due", 1);
    SaveNew(3, 13, "Tre", 3);
    Resave(2, "Due bis");
    ExpectSetsAgree(3);
    Resave(3, "Tre bis");
    ExpectSetsAgree(3);
    bool errorFound = false;
    EXPECT_TRUE(CheckDocumentArchives(1, 2018, 2018, errorFound));
    EXPECT_FALSE(errorFound);
}

// The drift found after kills: the mirror of one document holds another document's header, the main
// set is fine. The check lists it and repairs the mirror from the main set; a second check is clean.
TEST_F(DocumentMirrorTest, TheIntegrityCheckRepairsAMirrorThatHoldsAnotherDocument) {
    SaveNew(1, 11, "Uno", 1);
    SaveNew(2, 12, "Due", 2);
    SaveNew(3, 13, "Tre", 1);
    {
        RecordFile mirror(HeaderRecordSize);
        ASSERT_TRUE(mirror.OpenWrite(ArchiveFile("TST", true), 1, false));
        uint8_t third[HeaderRecordSize];
        ASSERT_TRUE(mirror.Read(2, third));
        ASSERT_TRUE(mirror.Write(1, third));
    }
    EXPECT_NE(Read(2, true), Read(2, false));
    IntegrityMirrorErrors = 0;
    bool errorFound = false;
    EXPECT_TRUE(CheckDocumentArchives(1, 2018, 2018, errorFound));
    CurrentDocumentYear = 2018;
    SetCurrentSeries(0);
    EXPECT_TRUE(errorFound);
    EXPECT_EQ(IntegrityMirrorErrors, 1);
    std::vector<std::string> list;
    ASSERT_TRUE(platform::ReadTextLines(core::GetArchiveErrorListPath(), list));
    EXPECT_EQ(list, std::vector<std::string>{"Fatture di Vendita Anno 2018/A k=2 copia di sicurezza diversa "
                                             "dall'archivio: copia di sicurezza ripristinata dall'archivio"});
    ExpectSetsAgree(3);
    errorFound = false;
    EXPECT_TRUE(CheckDocumentArchives(1, 2018, 2018, errorFound));
    EXPECT_FALSE(errorFound);
}

// A mirror file that cannot be written to is made again from the main set: the save answers success
// only with two sets that agree.
TEST_F(DocumentMirrorTest, AMirrorThatCannotBeWrittenIsCopiedFromTheMainSet) {
    SaveNew(1, 11, "Uno", 2);
    for (const char* mirrorFile : {".TS_", ".DT_", ".KE_"}) {
        SCOPED_TRACE(mirrorFile);
        bool failed = false;
        platform::SetFileFaultHook([&failed, mirrorFile](const platform::FileFaultPoint& p) {
            const bool hit = !failed && p.step == platform::FileStep::Write && p.path.size() > 4 &&
                             p.path.compare(p.path.size() - 4, 4, mirrorFile) == 0;
            failed = failed || hit;
            return hit ? platform::FileFault::Torn : platform::FileFault::None;
        });
        Resave(1, std::string("Uno") + mirrorFile);
        platform::SetFileFaultHook({});
        EXPECT_TRUE(failed);
        ExpectSetsAgree(1);
        EXPECT_EQ(ReadPath(ArchiveFile("TST")), ReadPath(ArchiveFile("TST", true)));
    }
    EXPECT_TRUE(messages.shown.empty());
}

// In an archive whose files are spelled in lower case, every kind of save writes those files: no file
// of another spelling appears beside them, and the two sets agree; each save looks for the spelling of
// each file once.
TEST_F(DocumentMirrorTest, SavesInALowerCaseArchiveWriteItsOwnFiles) {
    SaveNew(1, 7, "Prima", 3);
    const std::string folder = core::GetFolderOfPath(ArchiveFile("KEY"));
    auto lower = [](std::string name) {
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        return name;
    };
    std::vector<std::string> names;
    for (const platform::FolderEntry& e : platform::ListFolder(folder)) {
        ASSERT_EQ(std::rename((folder + "/" + e.name).c_str(), (folder + "/" + lower(e.name)).c_str()), 0);
        names.push_back(lower(e.name));
    }
    std::sort(names.begin(), names.end());
    // Each save looks for the spelling of each of its files at most once, however often it opens them.
    std::map<std::string, int> looks;
    platform::SetSpellingObserver([&](const std::string& asked, const std::string&) { ++looks[asked]; });
    const auto expectOneLookEach = [&](const char* save) {
        for (const auto& [asked, count] : looks) EXPECT_EQ(count, 1) << save << ": " << asked;
        looks.clear();
    };
    CurrentDocumentNumber = 1;
    ASSERT_TRUE(LoadDocument());
    looks.clear();
    CurrentRecipientCode = CurrentDocumentKey.PartyCode;
    CurrentDocumentHeader.REC.DestFattNom1 = "Rinominata";
    for (ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) n->REC.DSCR = "Rinominata " + n->REC.DSCR;
    ASSERT_TRUE(SaveDocument(false));
    expectOneLookEach("a rewrite");
    StartNewDocument(2, 8);
    CurrentDocumentHeader.REC.DestFattNom1 = "Seconda";
    Rec_DettFatt2v line;
    line.DSCR = "Seconda riga 1";
    AppendNewDocumentLine(line);
    line.DSCR = "Seconda riga 2";
    AppendNewDocumentLine(line);
    looks.clear();
    ASSERT_TRUE(SaveDocument(true));
    expectOneLookEach("a new document");
    CurrentDocumentNumber = 1;
    ASSERT_TRUE(LoadDocument());
    CurrentDocumentHeader.REC.DestFattNom1 = "Solo testata";
    looks.clear();
    ASSERT_TRUE(SaveDocumentHeader());
    expectOneLookEach("a header");
    platform::SetSpellingObserver({});
    std::vector<std::string> after;
    for (const platform::FolderEntry& e : platform::ListFolder(folder)) after.push_back(e.name);
    // Beside the archive's own files, only the save note of the rewrites, named after the key file as it is
    // spelled, and kept from one rewrite to the next.
    const std::string key = lower(ArchiveFile("KEY").substr(ArchiveFile("KEY").rfind('/') + 1));
    names.push_back(key.substr(0, key.size() - 3) + "SAL");
    std::sort(names.begin(), names.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, names);
    EXPECT_FALSE(DocumentRewriteNoted());
    ExpectSetsAgree(2);
    EXPECT_EQ(Read(1, false).name, "Solo testata");
    EXPECT_EQ(Read(2, false).lines.size(), 2u);
}

// While a save keeps the archive's paths, a file of an archive spelled in lower case is answered under the
// spelling found on disk, and opened under it; a file whose spelling changes on disk meanwhile is still
// found by its opener.
TEST_F(DocumentMirrorTest, AFileRenamedWhileASaveKeepsItsPathIsStillFound) {
    SaveNew(1, 7, "Prima", 3);
    const std::string folder = core::GetFolderOfPath(ArchiveFile("KEY"));
    const std::string written = ArchiveFile("TST");
    const std::string name = written.substr(written.rfind('/') + 1);
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const platform::FolderEntry& e : platform::ListFolder(folder)) {
        std::string to = e.name;
        for (char& c : to) c = char(std::tolower(static_cast<unsigned char>(c)));
        ASSERT_EQ(std::rename((folder + "/" + e.name).c_str(), (folder + "/" + to).c_str()), 0);
    }
    const ArchivePathMemo paths;
    const std::string kept = ArchiveFile("TST");
    ASSERT_EQ(kept.substr(kept.rfind('/') + 1), lower);
    EXPECT_EQ(ArchiveFile("TST"), kept);
    platform::RecordFile file;
    ASSERT_TRUE(file.Open(kept, platform::FileAccess::Read).Ok());
    file.Close();

    std::string mixed = lower;
    mixed[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[0])));
    ASSERT_EQ(std::rename(kept.c_str(), (kept.substr(0, kept.rfind('/') + 1) + mixed).c_str()), 0);
    EXPECT_EQ(ArchiveFile("TST"), kept);
    ASSERT_TRUE(file.Open(kept, platform::FileAccess::Read).Ok());
    EXPECT_EQ(file.Path().substr(file.Path().rfind('/') + 1), mixed);
}

// A rewrite killed in the middle of writing its lines, in an archive whose files are spelled in lower
// case (as a copy made on Windows may leave them): the next load finds the note the stopped save left
// and puts the document back from the mirror, as it was before that save.
TEST_F(DocumentMirrorTest, ASaveStoppedHalfWayInALowerCaseArchiveIsUndoneAtTheNextLoad) {
    SaveNew(1, 7, "Prima", 3);
    SaveNew(2, 8, "Seconda", 2);
    const std::string folder = core::GetFolderOfPath(ArchiveFile("KEY"));
    auto lower = [](std::string name) {
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        return name;
    };
    for (const platform::FolderEntry& e : platform::ListFolder(folder))
        ASSERT_EQ(std::rename((folder + "/" + e.name).c_str(), (folder + "/" + lower(e.name)).c_str()), 0);
    auto notes = [&] {
        int found = 0;
        for (const platform::FolderEntry& e : platform::ListFolder(folder))
            found += e.name.size() > 4 && lower(e.name.substr(e.name.size() - 4)) == ".sal";
        return found;
    };
    const Stored before = Read(1, false);
    ASSERT_EQ(before.lines.size(), 3u);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
            const bool mainLines = p.path.size() > 4 && p.path.substr(p.path.size() - 4) == ".dtt";
            if (p.step == platform::FileStep::Write && mainLines) return testing_support::KillingFaultHook(1, true)(p);
            return platform::FileFault::None;
        });
        CurrentDocumentNumber = 1;
        if (LoadDocument()) {
            CurrentRecipientCode = CurrentDocumentKey.PartyCode;
            CurrentDocumentHeader.REC.DestFattNom1 = "Cambiata";
            for (ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) n->REC.DSCR = "Cambiata " + n->REC.DSCR;
            SaveDocument(false);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(notes(), 1);
    EXPECT_TRUE(DocumentRewriteNoted());

    CurrentDocumentNumber = 1;
    EXPECT_TRUE(LoadDocument());
    // The note stays, under its one name, and names no document any more.
    EXPECT_EQ(notes(), 1);
    EXPECT_FALSE(DocumentRewriteNoted());
    EXPECT_EQ(Read(1, false), before);
    EXPECT_EQ(Read(1, true), before);
    EXPECT_EQ(Read(2, false), Read(2, true));
}
