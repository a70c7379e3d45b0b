// Damaged archive files at load: a structure file that is not one is told before anything reads the
// records with it, and its whole copy offered; bytes that cannot be records never become elements,
// whatever their status byte reads, nor survive a rebuild; a tail that is no whole record is told; and
// a safety copy the user wants to decide about later stays out of the rotation until the user decides.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <random>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "archives/archive_load.h"
#include "archives/element_codes.h"
#include "archives/element_list_fixture.h"
#include "archives/record_file.h"
#include "archives/safety_copies.h"
#include "archives/structure_files.h"
#include "core/messages.h"
#include "platform/byte_codec.h"
#include "platform/file_find.h"
#include "support/forked_workstation.h"
#include "support/test_support.h"

using namespace archives;

namespace {

constexpr int kDamageClass = 103;  // two fields of 300: chunks of 254, 254 and 130
constexpr size_t kDamageRecord = 646;

std::string ClientName(int code) { return "Cliente " + std::to_string(code); }

class DamagedFilesTest : public archives_test::ArchiveFolderTest {
protected:
    void SetUp() override {
        ArchiveFolderTest::SetUp();
        AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
        testing_support::DefineFields(A(), {{"Nome", 300}, {"Citta", 300}});
        ASSERT_EQ(A().TP_ARC, kDamageClass);
        ASSERT_TRUE(SaveArchiveStructure("CLIENTI", A().Arita, A().TP_ARC, A().NUMARCH, A().DatiCampi));
        m_structure = ReadFile(ArchiveFile("CLIENTI.A1K"));
    }
    RecArchivio& A() { return *ClientsArchive; }
    std::string Folder() const { return Base() + "Dati/Archivi/"; }

    // The records of the clients with these codes, each named after its code.
    std::string Clients(const std::vector<int>& codes) {
        std::string file, record;
        for (int code : codes) {
            EXPECT_TRUE(EncodeArchiveRecord(kDamageClass, code, RecordStatusLive,
                                            testing_support::MakeRecord(A(), {ClientName(code), "Bologna"}), record));
            file += record;
        }
        return file;
    }
    static std::vector<int> Codes(int first, int last) {
        std::vector<int> codes;
        for (int code = first; code <= last; ++code) codes.push_back(code);
        return codes;
    }
    // The trimmed names of the elements loaded, in list order.
    std::vector<std::string> Loaded() { return testing_support::FieldColumn(A(), 1); }
    static std::vector<std::string> Names(const std::vector<int>& codes) {
        std::vector<std::string> names;
        for (int code : codes) names.push_back(ClientName(code));
        return names;
    }
    // A file of the archive folder, made `minutesAgo` minutes old.
    void Put(const std::string& name, const std::string& bytes, int minutesAgo) {
        WriteFile(ArchiveFile(name), bytes);
        QFile f(QString::fromStdString(Folder() + name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime));
    }
    void RemoveAll(const QStringList& patterns) {
        for (const QString& name : QDir(QString::fromStdString(Folder())).entryList(patterns, QDir::Files))
            QFile::remove(QString::fromStdString(Folder()) + name);
    }
    QStringList Matching(const QString& pattern) const {
        return QDir(QString::fromStdString(Folder())).entryList({pattern}, QDir::Files);
    }
    // Starts a new run: the answers of this one are forgotten.
    void NextRun(std::vector<int> answers) {
        ResetDamagedArchiveAnswers();
        core::ResetMessages();
        messages.Clear();
        messages.answers = std::move(answers);
    }

    std::string m_structure;
};

// The structure file as the program writes it, with line `index` (0-based) replaced.
std::string WithLine(const std::string& text, size_t index, const std::string& value) {
    size_t start = 0;
    for (size_t i = 0; i < index; ++i) start = text.find("\r\n", start) + 2;
    return text.substr(0, start) + value + text.substr(text.find("\r\n", start));
}

// The first `lines` lines of a text file.
std::string FirstLines(const std::string& text, size_t lines) {
    size_t end = 0;
    for (size_t i = 0; i < lines; ++i) end = text.find("\r\n", end) + 2;
    return text.substr(0, end);
}

}  // namespace

// A structure file damaged in the ways a disk or a copy by hand damages it. It is told as the
// structure's damage (never as unreadable records: read with a structure that is not one, every record
// would be junk) and its newest whole copy that fits the record file offered. Taken, the archive loads
// whole and the damaged structure is kept as "CLIENTI.Dak"; refused, or without a whole copy, the
// archive is not loaded and nothing can rewrite its record file.
TEST_F(DamagedFilesTest, ADamagedStructureIsToldFirstAndItsWholeCopyOffered) {
    const std::string records = Clients(Codes(1, 12));
    const std::string zeros(m_structure.size(), '\0');
    std::string otherLayout;  // one field of 50 characters: records of 56 bytes, which 12 x 646 is not
    {
        TINF_CAMPI fields;
        ClearFieldDefinitions(fields);
        fields[1].NomeCampo = "Nome";
        fields[1].InizioCampo = 1;
        fields[1].LunghCampo = 50;
        ASSERT_TRUE(SaveArchiveStructure("ALTRO", 1, GetRecordSizeClass(50), 0, fields));
        otherLayout = ReadFile(ArchiveFile("ALTRO.A1K"));
    }
    struct Case {
        const char* what;
        std::string structure;
        std::vector<std::pair<std::string, std::string>> copies;  // oldest first
        int answer;
        bool loaded;
        const char* told;
        const char* offered;
    };
    const Case cases[] = {
        {"zeros in its place, copy taken",
         zeros,
         {{"Sk1", m_structure}},
         core::AnswerYes,
         true,
         "(CLIENTI.A1K) \xE8 danneggiata: non contiene testo leggibile",
         "CLIENTI.Sk1"},
        {"zeros in its place, copy refused",
         zeros,
         {{"Sk1", m_structure}},
         core::AnswerNo,
         false,
         "L'archivio CLIENTI non \xE8 caricato: la sua struttura \xE8 danneggiata",
         "CLIENTI.Sk1"},
        {"emptied", "", {{"Sk0", m_structure}}, core::AnswerYes, true, "\xE8 danneggiata: \xE8 vuoto", "CLIENTI.Sk0"},
        {"cut among the field names",
         FirstLines(m_structure, 6),
         {{"Sk2", m_structure}},
         core::AnswerYes,
         true,
         "\xE8 danneggiata: \xE8 incompleto",
         "CLIENTI.Sk2"},
        {"foreign bytes appended",
         m_structure + std::string("\x01\x00\xFF\x7F", 4),
         {{"Sk0", m_structure}},
         core::AnswerYes,
         true,
         "non contiene testo leggibile",
         "CLIENTI.Sk0"},
        {"a size class no record has",
         WithLine(m_structure, 3, "77"),
         {{"Sk0", m_structure}},
         core::AnswerYes,
         true,
         "\xE8 danneggiata: contiene valori non validi",
         "CLIENTI.Sk0"},
        {"the newest copy is of another layout",
         zeros,
         {{"Sk0", m_structure}, {"Sk2", otherLayout}},
         core::AnswerYes,
         true,
         "non contiene testo leggibile",
         "CLIENTI.Sk0"},
        {"no whole copy",
         zeros,
         {{"Sk0", zeros}},
         core::AnswerYes,
         false,
         "Non ci sono copie di sicurezza integre della struttura",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAll({"CLIENTI.Sk*", "CLIENTI.Dak"});
        WriteFile(ArchiveFile("CLIENTI.A1R"), records);
        WriteFile(ArchiveFile("CLIENTI.A1K"), c.structure);
        int minutes = 100;
        for (const auto& [extension, bytes] : c.copies) Put("CLIENTI." + extension, bytes, --minutes);
        NextRun({c.answer});
        EXPECT_EQ(LoadArchive(A(), "CLIENTI", false, true), c.loaded);
        EXPECT_TRUE(messages.Contains(c.told));
        EXPECT_FALSE(messages.Contains("record non sono leggibili"));
        if (c.offered) {
            EXPECT_TRUE(messages.Contains(std::string("Vuoi usare la copia di sicurezza ") + c.offered));
        }
        if (c.loaded) {
            EXPECT_EQ(Loaded(), Names(Codes(1, 12)));
            EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.A1K")), m_structure);
            EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.Dak")), c.structure);
        } else {
            EXPECT_EQ(A().PE, nullptr);
            // Not asked again in this run; nothing rewrites the records with a structure not read.
            messages.Clear();
            messages.answers = {core::AnswerYes};
            EXPECT_FALSE(LoadArchive(A(), "CLIENTI", false, true));
            EXPECT_FALSE(messages.Contains("Vuoi usare"));
            EXPECT_FALSE(SaveArchive(A()));
            EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.A1K")), c.structure);
        }
        EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.A1R")), records);
    }
}

// Bytes where records should be that cannot be records: zeros, random bytes whose status byte reads
// live (with a code out of range, or chunks not filled in order), a slice of text. None becomes an
// element; the load says how many there are and offers the newest whole copy, and a rebuild (from that
// question or from the one about a file shorter than its copy) keeps none of them. A tail that is no
// whole record is told. Refused, the next rewrite keeps the damaged file as "CLIENTI.Dan", never among
// the safety copies.
TEST_F(DamagedFilesTest, BytesThatCannotBeRecordsNeverBecomeElements) {
    std::mt19937 random(11);
    auto randomBytes = [&](char status, int32_t code, std::vector<int> chunkLengths) {
        std::string bytes(kDamageRecord, '\0');
        for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
        platform::PutI32(bytes.data(), code);
        bytes[4] = status;
        size_t at = RecordPrefixSize;
        for (int capacity : GetChunkCapacities(kDamageClass)) {
            if (!chunkLengths.empty()) {
                bytes[at] = static_cast<char>(chunkLengths.front());
                chunkLengths.erase(chunkLengths.begin());
            }
            at += 1 + static_cast<size_t>(capacity);
        }
        return bytes;
    };
    std::string text(kDamageRecord, ' ');
    text.replace(0, 24, "Via Rossi 12, 00100 Roma");  // its fifth byte reads 'R'
    const std::string zeros(kDamageRecord, '\0');
    const std::string liveCodeOutOfRange = randomBytes(RecordStatusLive, 1234567890, {254, 254, 130});
    const std::string liveChunksOutOfOrder = randomBytes(RecordStatusLive, 5000, {17, 200, 0});
    const std::string deletedChunksOutOfOrder = randomBytes(RecordStatusDeleted, 77, {0, 3, 9});
    const std::string whole = Clients(Codes(1, 12));
    auto replaced = [&](int code, const std::string& junk) {
        return whole.substr(0, (code - 1) * kDamageRecord) + junk + whole.substr(code * kDamageRecord);
    };
    struct Case {
        const char* what;
        std::string main;
        std::vector<int> answers;
        std::vector<int> loaded;
        const char* told;
    };
    const std::vector<int> refused = {core::AnswerNo};  // no rebuild: the copy is held for a later start
    const std::vector<int> withoutTheSixth = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12};
    const Case cases[] = {
        {"zeros", replaced(6, zeros), refused, withoutTheSixth, "1 record non sono leggibili"},
        {"live status, code out of range", replaced(6, liveCodeOutOfRange), refused, withoutTheSixth,
         "1 record non sono leggibili"},
        {"live status, chunks out of order", replaced(6, liveChunksOutOfOrder), refused, withoutTheSixth,
         "1 record non sono leggibili"},
        {"deleted status, chunks out of order", replaced(6, deletedChunksOutOfOrder), refused, withoutTheSixth,
         "1 record non sono leggibili"},
        {"a slice of text, copy taken",
         replaced(6, text),
         {core::AnswerYes},
         {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 6},
         "1 record non sono leggibili"},
        {"cut short with a live-looking junk record, rebuilt",
         Clients(Codes(1, 4)) + liveChunksOutOfOrder,
         {core::AnswerYes},
         Codes(1, 12),
         "ha 5 record, la copia di sicurezza CLIENTI.Sr2 ne ha 12"},
        {"part of a record appended",
         whole + liveCodeOutOfRange.substr(0, 50),
         {},
         Codes(1, 12),
         "termina con 50 byte che non formano un record intero"},
        {"whole records of foreign bytes appended", whole + zeros + liveChunksOutOfOrder, refused, Codes(1, 12),
         "2 record non sono leggibili"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAll({"CLIENTI.Sr*", "CLIENTI.Dan"});
        Put("CLIENTI.Sr2", whole, 60);
        WriteFile(ArchiveFile("CLIENTI.A1R"), c.main);
        NextRun(c.answers);
        ASSERT_TRUE(LoadArchive(A(), "CLIENTI", false, true));
        EXPECT_TRUE(messages.Contains(c.told));
        EXPECT_EQ(Loaded(), Names(c.loaded));
        for (PuntElem e = A().PE; e; e = e->Psucc) EXPECT_TRUE(e->CodiceInt >= 1 && e->CodiceInt <= 12);
        const bool rebuilt = !c.answers.empty() && c.answers.front() == core::AnswerYes;
        if (rebuilt) {
            // The file's own sound records, then what only the copy has.
            EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.A1R")), Clients(c.loaded));
            EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.Dan")), c.main);
            continue;
        }
        // The next rewrite: the damaged file is kept as "CLIENTI.Dan", every safety copy holds records only;
        // a copy offered and refused is held out of the rotation.
        ASSERT_TRUE(SaveArchive(A()));
        EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.Dan")), c.main);
        const QString copy = c.answers.empty() ? "CLIENTI.Sr2" : "CLIENTI.Srt";
        EXPECT_EQ(Matching("CLIENTI.Sr*"), QStringList{copy});
        EXPECT_EQ(ReadFile(ArchiveFile(copy.toStdString())), whole);
        NextRun({core::AnswerNo});
        ASSERT_TRUE(LoadArchive(A(), "CLIENTI", false, true));
        EXPECT_EQ(Loaded(), Names(c.loaded));
        EXPECT_FALSE(messages.Contains("non sono leggibili"));
        EXPECT_FALSE(messages.Contains("byte che non formano un record"));
    }
}

// The record file cut from 151 records to 4 (whole records, so only its copies can tell): the user
// answers "No" to the one question, the rebuild. The copy leaves the rotation as "CLIENTI.Srt": nine saves
// later it is still there, whole, and each start offers it again, until the user takes it (the file then
// has the 151 and what was added since); a "No" keeps it aside again. Meanwhile no new element takes a
// code the held copy's elements have.
TEST_F(DamagedFilesTest, ACopyHeldForLaterStaysOutOfTheRotationUntilTheUserDecides) {
    const std::string all = Clients(Codes(1, 151));
    for (bool takenInTheEnd : {true, false}) {
        SCOPED_TRACE(takenInTheEnd ? "taken at a later start" : "refused again at a later start");
        RemoveAll({"CLIENTI.Sr*", "CLIENTI.Dan"});
        Put("CLIENTI.Sr4", all, 30);
        WriteFile(ArchiveFile("CLIENTI.A1R"), Clients(Codes(1, 4)));
        NextRun({core::AnswerNo});
        ASSERT_TRUE(LoadArchive(A(), "CLIENTI", false, true));
        EXPECT_TRUE(messages.Contains("ha 4 record, la copia di sicurezza CLIENTI.Sr4 ne ha 151"));
        ASSERT_EQ(messages.shown.size(), 1u) << "one question";
        EXPECT_TRUE(messages.Contains("la copia \xE8 tenuta da parte"));
        EXPECT_EQ(Loaded(), Names(Codes(1, 4)));
        EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.Srt")), all);
        EXPECT_TRUE(Matching("CLIENTI.Sr4").isEmpty());
        EXPECT_GT(AllocateElementCode(A()), 151);

        // Nine saves fill the whole rotation; the held copy is none of it.
        for (int save = 0; save < 9; ++save) ASSERT_TRUE(SaveArchive(A()));
        int rotation = 0;
        for (const char* extension : RecordSafetyCopyExtensions)
            rotation += Matching(QString("CLIENTI.") + extension).size();
        EXPECT_EQ(rotation, 9);
        EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.Srt")), all);

        // A later start, with a client added meanwhile (its code above the held copy's).
        std::string file = ReadFile(ArchiveFile("CLIENTI.A1R")) + Clients({152});
        WriteFile(ArchiveFile("CLIENTI.A1R"), file);
        NextRun({takenInTheEnd ? core::AnswerYes : core::AnswerNo});
        ASSERT_TRUE(LoadArchive(A(), "CLIENTI", false, true));
        EXPECT_TRUE(messages.Contains("non ha 147 elementi della copia di sicurezza CLIENTI.Srt"));
        EXPECT_TRUE(messages.Contains("Vuoi ricostruirlo con la copia di sicurezza CLIENTI.Srt del "));
        EXPECT_EQ(messages.shown.size(), 1u);
        std::vector<int> expected = Codes(1, 4);
        expected.push_back(152);
        if (takenInTheEnd)
            for (int code = 5; code <= 151; ++code) expected.push_back(code);
        EXPECT_EQ(Loaded(), Names(expected));
        if (!takenInTheEnd) {
            // Refused again: still held, whole, and offered at the next start.
            EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.Srt")), all);
            NextRun({core::AnswerNo});
            ASSERT_TRUE(LoadArchive(A(), "CLIENTI", false, true));
            EXPECT_TRUE(messages.Contains("Vuoi ricostruirlo con la copia di sicurezza CLIENTI.Srt del "));
            continue;
        }
        // Taken: the copy is back among the others, and the next start says nothing.
        EXPECT_TRUE(Matching("CLIENTI.Srt").isEmpty());
        bool inRotation = false;
        for (const QString& copy : Matching("CLIENTI.Sr*"))
            inRotation = inRotation || ReadFile(ArchiveFile(copy.toStdString())) == all;
        EXPECT_TRUE(inRotation);
        NextRun({});
        ASSERT_TRUE(LoadArchive(A(), "CLIENTI", false, true));
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
    }
}

// What processes killed in the middle of a save left in the archive folder (temporary files of
// whole-file saves, the files of a layout change stopped before its marker) goes once no other
// workstation works in the folder; a change whose marker says it is complete is left to the next load,
// and names only resembling a left-over stay.
TEST_F(DamagedFilesTest, LeftOversOfKilledProcessesGoWhenNoOtherWorkstationWorks) {
    const std::vector<std::string> leftovers = {"CLIENTI.A1R.k3j9x0qa.tmp~", "FT_18A1.KEY.0a1b2c3d.tmp~",
                                                "CLIENTI.A1K.nuovo", "CLIENTI.A1R.nuovo"};
    const std::vector<std::string> kept = {"FORNITOR.A1K.nuovo", "FORNITOR.A1R.nuovo",        "FORNITOR.A1K.cambio",
                                           "Note.tmp~",          "CLIENTI.A1R.K3J9X0QA.tmp~", "CLIENTI.A1R",
                                           "CLIENTI.A1K"};
    for (const std::string& name : leftovers) WriteFile(ArchiveFile(name), "x");
    for (const std::string& name : kept)
        if (!Exists(ArchiveFile(name))) WriteFile(ArchiveFile(name), "x");
    auto present = [&](const std::vector<std::string>& names) {
        std::vector<std::string> out;
        for (const std::string& name : names)
            if (Exists(ArchiveFile(name))) out.push_back(name);
        return out;
    };

    // Another workstation at work: its temporary files may be the ones being written.
    ASSERT_TRUE(testing_support::BecomeServer(3));
    {
        testing_support::ForkedWorkstation working([](testing_support::ForkedWorkstation& self) {
            const bool started = testing_support::StartAsWorkstation(2, "CASSA", "CLIENTI12");
            self.Send(started ? "started" : "failed");
            self.Receive();  // works until the test lets it go
            return started;
        });
        ASSERT_TRUE(working.Started());
        ASSERT_EQ(working.Receive(), "started");
        EXPECT_TRUE(RemoveArchiveFolderLeftovers().empty());
        EXPECT_EQ(present(leftovers), leftovers);
    }
    // Alone in the folder (the other one stopped, however it ended).
    EXPECT_EQ(RemoveArchiveFolderLeftovers().size(), leftovers.size());
    EXPECT_TRUE(present(leftovers).empty());
    EXPECT_EQ(present(kept), kept);
}
