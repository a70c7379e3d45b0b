// The integrity check of the document archives: what it finds, lists, counts and repairs for each kind of
// damage, exactly as when it read every record on its own; and the reads it makes, which grow with the
// archive's bytes, not with its records.
#include <fstream>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/program_values.h"
#include "document_test_support.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "platform/byte_codec.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

using namespace documents;

namespace {

// Read system calls of the process so far (the kernel's count, "syscr" of /proc/self/io).
long long ReadCallsSoFar() {
    std::ifstream in("/proc/self/io");
    std::string word;
    long long value = -1;
    while (in >> word >> value)
        if (word == "syscr:") return value;
    return -1;
}

struct CheckOutcome {
    std::vector<std::string> list;  // the error list
    int documents = 0, headerErrors = 0, lineErrors = 0, mirrorErrors = 0;
    std::string checkedList;
    bool errorFound = false;
};

class DocumentCheckTest : public DocumentTest {
protected:
    // `count` invoices of three lines, saved through the program (main and mirror sets).
    void SaveInvoices(int count) {
        for (int n = 1; n <= count; ++n) {
            StartNewDocument(n, 10 + n);
            CurrentDocumentHeader.REC.DestFattNom1 = "Cliente " + std::to_string(n);
            for (int i = 1; i <= 3; ++i) {
                Rec_DettFatt2v l;
                l.CODART = "ART" + std::to_string(i);
                l.DSCR = "Articolo " + std::to_string(n) + "." + std::to_string(i);
                l.QTA1 = i;
                AppendNewDocumentLine(l);
            }
            ASSERT_TRUE(SaveDocument(true));
        }
    }
    // A 32-bit field of the key record of document `number`.
    static int32_t KeyField(bool mirror, int number, size_t offset) {
        const std::string bytes = ReadPath(ArchiveFile("KEY", mirror));
        return platform::GetI32(reinterpret_cast<const uint8_t*>(bytes.data()) + number * KeyRecordSize + offset);
    }
    // Writes `bytes` at `offset` of record `record` of a file of the archive.
    static void Patch(const std::string& extension, bool mirror, size_t recordSize, int32_t record, size_t offset,
                      const std::string& bytes) {
        RecordFile file(recordSize);
        ASSERT_TRUE(file.OpenWrite(ArchiveFile(extension, mirror), 1, false));
        ASSERT_TRUE(file.WriteAt(static_cast<long long>(record) * static_cast<long long>(recordSize) +
                                     static_cast<long long>(offset),
                                 bytes.data(), bytes.size()));
    }
    static std::string I32(int32_t value) {
        std::string bytes(4, '\0');
        platform::PutI32(reinterpret_cast<uint8_t*>(bytes.data()), value);
        return bytes;
    }
    static CheckOutcome Check() {
        core::DeleteFileIfExists(core::GetArchiveErrorListPath());
        IntegrityDocumentsChecked = IntegrityHeaderErrors = IntegrityLineErrors = IntegrityMirrorErrors = 0;
        IntegrityCheckedList.clear();
        CheckOutcome out;
        EXPECT_TRUE(CheckDocumentArchives(1, 2018, 2018, out.errorFound));
        CurrentDocumentYear = 2018;
        SetCurrentSeries(0);
        (void)platform::ReadTextLines(core::GetArchiveErrorListPath(), out.list);
        out.documents = IntegrityDocumentsChecked;
        out.headerErrors = IntegrityHeaderErrors;
        out.lineErrors = IntegrityLineErrors;
        out.mirrorErrors = IntegrityMirrorErrors;
        out.checkedList = IntegrityCheckedList;
        return out;
    }
};

}  // namespace

// Each damage on an archive of four invoices (key record 16: header record, 20: first line record;
// line record 0: next line, 4: document number, 9: the body; header body 0: the document number).
TEST_F(DocumentCheckTest, FindingsForEachKindOfDamage) {
    const std::string where = "Fatture di Vendita Anno 2018/A k=";
    const std::string differs = " copia di sicurezza diversa dall'archivio: ";
    const std::string toMirror = differs + "copia di sicurezza ripristinata dall'archivio";
    const std::string fromMirror = differs + "archivio ripristinato dalla copia di sicurezza";
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::vector<std::string> list;
        int live, documents, headerErrors, lineErrors, mirrorErrors;  // live: documents of the main set
    };
    auto line = [](bool mirror, int number, int index) { return KeyField(mirror, number, 20) + index; };
    const Case cases[] = {
        {"sound", [] {}, {}, 4, 4, 0, 0, 0},
        {"header of another number",
         [] { Patch("TST", false, HeaderRecordSize, KeyField(false, 2, 16), 0, I32(9)); },
         {where + "2 nella Testata (Key=2) - (Test=9)", where + "2" + fromMirror}, 4, 4, 1, 0, 1},
        {"header record past the end",
         [] { Patch("KEY", false, KeyRecordSize, 3, 16, I32(500)); },
         {where + "3 nella Testata (Key=3) - (Test=0)", where + "3" + fromMirror}, 4, 4, 1, 0, 1},
        {"first line past the end",
         [] { Patch("KEY", false, KeyRecordSize, 2, 20, I32(700)); },
         {where + "2 Doc. 2 Inizio dettaglio 700 mentre il Max \xE8 11", where + "2" + fromMirror}, 4, 4, 0, 1, 1},
        {"first line record negative",
         [] { Patch("KEY", false, KeyRecordSize, 2, 20, I32(-5)); },
         {where + "2 Doc. 2 Inizio dettaglio -5 mentre il Max \xE8 11", where + "2" + fromMirror}, 4, 4, 0, 1, 1},
        {"a line of another document in the chain",
         [&] { Patch("DTT", false, LineRecordSize, line(false, 3, 1), 4, I32(4)); },
         {where + "3 Testata doc. 3 dett. 4 (dett=7)  (Key-Test=2) ", where + "3" + fromMirror}, 4, 4, 0, 1, 1},
        {"a chain that loops",
         [&] { Patch("DTT", false, LineRecordSize, line(false, 1, 2), 0, I32(line(false, 1, 0))); },
         {where + "1 Testata doc. 1 dett. catena ciclica (dett=0) ", where + "1" + fromMirror}, 4, 4, 0, 1, 1},
        // The lines past the link are lost, never a shorter document to copy over the mirror.
        {"a chain whose link leaves the file",
         [&] { Patch("DTT", false, LineRecordSize, line(false, 4, 1), 0, I32(900)); },
         {where + "4 Testata doc. 4 dett. catena interrotta (dett=10 -> 900) ", where + "4" + fromMirror}, 4, 4, 0, 1, 1},
        {"a line of the mirror changed",
         [&] { Patch("DTT", true, LineRecordSize, line(true, 2, 1), 9 + 108 + 3, "X"); },
         {where + "2" + toMirror}, 4, 4, 0, 0, 1},
        {"the mirror's key deleted", [] { Patch("KEY", true, KeyRecordSize, 3, 15, "A"); },
         {where + "3" + toMirror}, 4, 4, 0, 0, 1},
        {"the main key deleted", [] { Patch("KEY", false, KeyRecordSize, 3, 15, "A"); },
         {where + "3" + toMirror}, 3, 3, 0, 0, 1},
        {"bytes the layout keeps free differ", [&] {
             Patch("TST", true, HeaderRecordSize, KeyField(true, 1, 16), 5000, "\x7F");
             Patch("DTT", true, LineRecordSize, line(true, 2, 0), 9 + 300, "\x7F");
             Patch("DTT", false, LineRecordSize, line(false, 2, 0), 370, "\x7F");
         }, {}, 4, 4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* ext : {"KEY", "TST", "DTT", "DAT", "NID", "DSV"})
            for (bool mirror : {false, true}) (void)platform::RemoveFile(ArchiveFile(ext, mirror));
        SaveInvoices(4);
        c.damage();
        const CheckOutcome out = Check();
        EXPECT_EQ(out.list, c.list);
        EXPECT_EQ(out.errorFound, !c.list.empty());
        EXPECT_EQ(out.documents, c.documents);
        EXPECT_EQ(out.headerErrors, c.headerErrors);
        EXPECT_EQ(out.lineErrors, c.lineErrors);
        EXPECT_EQ(out.mirrorErrors, c.mirrorErrors);
        EXPECT_EQ(out.checkedList, " - Fatture di Vendita 2018/A(" + std::to_string(c.live) + ") ");
        // What was repaired stays repaired: a second check lists only what it cannot repair.
        const CheckOutcome again = Check();
        EXPECT_EQ(again.mirrorErrors, 0);
    }
}

// A mirror set that is missing is not compared; documents on the mirror alone are.
TEST_F(DocumentCheckTest, MirrorMissingOrLonger) {
    SaveInvoices(3);
    const std::string main = ReadPath(ArchiveFile("KEY"));
    // Document 3 on the mirror alone.
    Patch("KEY", false, KeyRecordSize, 3, 15, "A");
    CheckOutcome out = Check();
    EXPECT_EQ(out.list, std::vector<std::string>{"Fatture di Vendita Anno 2018/A k=3 copia di sicurezza diversa "
                                                 "dall'archivio: copia di sicurezza ripristinata dall'archivio"});
    EXPECT_EQ(out.documents, 2);
    for (const char* ext : {"KEY", "TST", "DTT", "DAT", "NID"})
        ASSERT_TRUE(platform::RemoveFile(ArchiveFile(ext, true)));
    out = Check();
    EXPECT_TRUE(out.list.empty());
    EXPECT_FALSE(out.errorFound);
    EXPECT_EQ(out.documents, 2);
}

// The check reads each set in blocks: fewer read calls than documents (it made one for every key,
// header and line record of both sets, about twenty for a document of three lines). The folder's change
// notices, read at each look-up of a name, are no reading of the archive: heard as on a network folder.
TEST_F(DocumentCheckTest, ReadsGrowWithTheBytesNotWithTheRecords) {
    platform::SetFolderNoticesHeard(false);
    SaveInvoices(60);
    const long long before = ReadCallsSoFar();
    ASSERT_GE(before, 0) << "/proc/self/io cannot be read";
    const CheckOutcome out = Check();
    const long long reads = ReadCallsSoFar() - before;
    EXPECT_FALSE(out.errorFound);
    EXPECT_EQ(out.documents, 60);
    EXPECT_LT(reads, 60) << reads << " read calls for 60 documents";
}
