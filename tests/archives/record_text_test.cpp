#include "archives/record_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "archives/element_memory.h"

using namespace archives;

namespace {

// Each edit is applied to a RecordText and to a std::string from the same start: the texts must stay
// equal, whether the edit fits the room already taken, grows past it or reads from the text itself.
struct EditCase {
    const char* name;
    void (*onText)(RecordText&);
    void (*onString)(std::string&);
};

const EditCase kEditCases[] = {
    {"same-width field written in place", [](RecordText& t) { t.replace(3, 4, "WXYZ"); },
     [](std::string& s) { s.replace(3, 4, "WXYZ"); }},
    {"field made longer", [](RecordText& t) { t.replace(2, 2, "0123456789"); },
     [](std::string& s) { s.replace(2, 2, "0123456789"); }},
    {"field made shorter", [](RecordText& t) { t.replace(1, 8, "x"); }, [](std::string& s) { s.replace(1, 8, "x"); }},
    {"its own tail assigned back", [](RecordText& t) { t = t.view().substr(5); },
     [](std::string& s) { s = s.substr(5); }},
    {"its own text replaced into itself", [](RecordText& t) { t.replace(0, 2, t.view()); },
     [](std::string& s) { s.replace(0, 2, std::string(s)); }},
    {"appended field by field past its room",
     [](RecordText& t) {
         for (int i = 0; i < 200; ++i) t += std::to_string(i);
     },
     [](std::string& s) {
         for (int i = 0; i < 200; ++i) s += std::to_string(i);
     }},
    {"its own text appended", [](RecordText& t) { t.append(t.view()); },
     [](std::string& s) { s.append(std::string(s)); }},
    {"grown with blanks then cut", [](RecordText& t) {
         t.resize(40, ' ');
         t.resize(12);
     },
     [](std::string& s) {
         s.resize(40, ' ');
         s.resize(12);
     }},
    {"emptied then written", [](RecordText& t) {
         t.clear();
         t += "NEW";
     },
     [](std::string& s) {
         s.clear();
         s += "NEW";
     }},
};

TEST(RecordTextTest, EditsLeaveTheSameTextAsAStandardString) {
    for (const EditCase& c : kEditCases) {
        RecordText text("ROSSI MARIO SRL");
        std::string expected = "ROSSI MARIO SRL";
        c.onText(text);
        c.onString(expected);
        EXPECT_EQ(text.view(), expected) << c.name;
        EXPECT_EQ(text.size(), expected.size()) << c.name;
        // A copy is a text of its own: writing it leaves the first alone.
        RecordText copy = text;
        copy += "!";
        EXPECT_EQ(text.view(), expected) << c.name;
    }
}

TEST(RecordTextTest, PositionsPastTheEndAreRefusedAsByAStandardString) {
    RecordText text("ABC");
    EXPECT_THROW(text.substr(4), std::out_of_range);
    EXPECT_THROW(text.replace(4, 1, "X"), std::out_of_range);
    EXPECT_EQ(text.substr(3), "");
    EXPECT_EQ(text.substr(1, 100), "BC");
}

TEST(RecordTextTest, MovedAndSwappedTextsKeepTheirBytes) {
    std::vector<RecordText> texts;
    for (int i = 0; i < 1000; ++i) texts.emplace_back(std::string(size_t(i % 300), char('A' + i % 26)));
    std::vector<RecordText> moved = std::move(texts);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(moved[size_t(i)].view(), std::string(size_t(i % 300), char('A' + i % 26)));
    swap(moved[0], moved[999]);
    EXPECT_EQ(moved[0].view(), std::string(999 % 300, char('A' + 999 % 26)));
    EXPECT_TRUE(moved[999].empty());
}

TEST(ElementMemoryTest, BlocksGoBackWhenEveryPieceIsReleased) {
    const size_t before = ElementMemoryInUse();
    {
        // Many records of the clients' size: several blocks, and one text larger than a block.
        std::vector<RecordText> texts(20000, RecordText(std::string(1500, 'x')));
        texts.emplace_back(std::string(size_t(6) << 20, 'y'));
        EXPECT_EQ(texts.back().size(), size_t(6) << 20);
        EXPECT_EQ(texts.front().view(), std::string(1500, 'x'));
        if (before || ElementMemoryInUse()) {
            EXPECT_GT(ElementMemoryInUse(), before);
        }
    }
    // Only the block being filled may be kept for the next pieces.
    EXPECT_LE(ElementMemoryInUse(), before + (size_t(4) << 20));
}

// An archive loaded again (another workstation changed it) fills the blocks its last load gave back,
// whose pages the program already has, and its texts read what was written in them.
TEST(ElementMemoryTest, BlocksGivenBackAreFilledByTheNextLoad) {
    constexpr uintptr_t kBlock = uintptr_t(4) << 20;
    std::set<uintptr_t> firstBlocks;
    bool inBlocks = false;
    {
        std::vector<RecordText> texts(20000, RecordText(std::string(1500, 'x')));
        for (const RecordText& t : texts)
            firstBlocks.insert(reinterpret_cast<uintptr_t>(t.view().data()) & ~(kBlock - 1));
        inBlocks = ElementMemoryInUse() > 0;  // the checking build gives every piece its own allocation
    }
    const size_t kept = ElementMemoryKeptForReuse();
    if (inBlocks) {
        EXPECT_GE(kept, (firstBlocks.size() - 1) * kBlock);
    }
    std::vector<RecordText> again(20000, RecordText(std::string(1500, 'z')));
    size_t reused = 0;
    std::set<uintptr_t> seen;
    for (const RecordText& t : again) {
        const uintptr_t block = reinterpret_cast<uintptr_t>(t.view().data()) & ~(kBlock - 1);
        if (seen.insert(block).second && firstBlocks.count(block)) ++reused;
    }
    if (inBlocks) {
        EXPECT_GE(reused, firstBlocks.size() - 1);
        EXPECT_LT(ElementMemoryKeptForReuse(), kept);
    }
    for (const RecordText& t : again) ASSERT_EQ(t.view(), std::string(1500, 'z'));
}

// An archive of a million clients takes some 320 blocks: every one of them is kept when the archive is
// freed, so that reloading it fills none with new pages. The pieces are never written, so the test
// takes address space and no memory.
TEST(ElementMemoryTest, EveryBlockOfALargeArchiveIsKeptForItsReload) {
    constexpr uintptr_t kBlock = uintptr_t(4) << 20;
    constexpr size_t kPiece = size_t(1) << 20;  // three to a block: 400 pieces take 134 blocks
    std::vector<void*> pieces;
    std::set<uintptr_t> firstBlocks;
    for (int i = 0; i < 400; ++i) {
        pieces.push_back(AllocateElementMemory(kPiece, 64));
        firstBlocks.insert(reinterpret_cast<uintptr_t>(pieces.back()) & ~(kBlock - 1));
    }
    if (ElementMemoryInUse() == 0) {  // the checking build gives every piece its own allocation
        for (void* p : pieces) ReleaseElementMemory(p);
        return;
    }
    ASSERT_GT(firstBlocks.size(), size_t(100));
    for (void* p : pieces) ReleaseElementMemory(p);
    EXPECT_GE(ElementMemoryKeptForReuse(), (firstBlocks.size() - 1) * kBlock);
    SettleElementMemory();
    pieces.clear();
    std::set<uintptr_t> secondBlocks;
    for (int i = 0; i < 400; ++i) {
        pieces.push_back(AllocateElementMemory(kPiece, 64));
        secondBlocks.insert(reinterpret_cast<uintptr_t>(pieces.back()) & ~(kBlock - 1));
    }
    size_t reused = 0;
    for (uintptr_t block : secondBlocks) reused += firstBlocks.count(block);
    EXPECT_GE(reused, firstBlocks.size() - 1);
    for (void* p : pieces) ReleaseElementMemory(p);
    TrimElementMemory();
    EXPECT_EQ(ElementMemoryKeptForReuse(), size_t(0));
}

// The system's count of this process's pages marked free (taken back only when it runs short).
size_t LazyFreeBytes() {
    std::ifstream in("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("LazyFree:", 0) == 0) return size_t(std::stoull(line.substr(9))) * 1024;
    return 0;
}

// A load frees the archive's old elements and at once fills their blocks again: the blocks given back
// are marked free for the system only when the memory is settled after the load, and a block marked
// free is filled again like any other.
TEST(ElementMemoryTest, BlocksGivenBackAreMarkedFreeOnlyWhenSettled) {
    constexpr size_t kBlock = size_t(4) << 20;
    TrimElementMemory();  // the blocks kept by earlier tests are not this test's
    const size_t lazyBefore = LazyFreeBytes();
    { std::vector<RecordText> texts(20000, RecordText(std::string(1500, 'x'))); }
    const size_t given = ElementMemoryKeptForReuse();
    if (ElementMemoryInUse() == 0) return;  // the checking build gives every piece its own allocation
    ASSERT_GE(given, 4 * kBlock);
    EXPECT_LT(LazyFreeBytes(), lazyBefore + kBlock) << "blocks were marked free as soon as they were given back";
    SettleElementMemory();
    EXPECT_GE(LazyFreeBytes(), lazyBefore + given - kBlock);
    std::vector<RecordText> again(20000, RecordText(std::string(1500, 'z')));
    for (const RecordText& t : again) ASSERT_EQ(t.view(), std::string(1500, 'z'));
    EXPECT_LE(ElementMemoryKeptForReuse(), kBlock);
}

}  // namespace
