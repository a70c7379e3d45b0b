#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/derived_copy.h"

using namespace platform;

namespace {

struct Pair {
    uint32_t key, value;
};
struct PairPages {
    using Entry = Pair;
    static uint32_t Key(const Pair& pair) { return pair.key; }
};
using Pages = PagedCopy<PairPages>;

// The path a test copy says it was made for.
constexpr std::string_view kMadeFor = "/cartella/registro";

// A copy whose body holds the number of pages, the length of the path it was made for, the pages' index
// and that path, and whose tail holds `entries`.
void WritePaged(const std::string& path, const std::vector<Pair>& entries) {
    CopyWriter body;
    body.Put(Pages::PagesFor(entries.size()));
    body.Put(static_cast<uint64_t>(kMadeFor.size()));
    Pages::PutIndex(body, entries.data(), entries.size());
    body.PutBytes(kMadeFor.data(), kMadeFor.size());
    ASSERT_TRUE(WriteDerivedCopy(path, "TestPage", body.Bytes(), Pages::Tail(entries.data(), entries.size())));
}

// The copy at `path` taken as `count` entries; false when it is refused.
bool TakePaged(const std::string& path, uint64_t count, Pages& pages) {
    auto read = std::make_unique<DerivedCopyReader>();
    uint64_t number = 0, pathLength = 0;
    return read->Open(path, "TestPage", 1 << 20) && read->Take(number) && read->Take(pathLength) &&
           pages.TakeRest(std::move(read), count, number, pathLength, kMadeFor);
}

std::vector<uint32_t> ValuesOf(Pages& pages, uint32_t key, bool* intact = nullptr) {
    std::vector<uint32_t> values;
    const bool read = pages.ForEach(key, [&](const Pair& pair) { values.push_back(pair.value); });
    if (intact) *intact = read;
    return values;
}

}  // namespace

// Entries sorted by a key that several of them share, in pages of 4 KB: a run of one key that crosses a
// page's end is given whole, keys at the ends of the table and between its keys are answered, and a
// damaged page is refused by the lookups that need it (and by a reading of every entry) while the
// others still answer.
TEST(PagedCopy, AKeyAcrossTwoPagesIsGivenWholeAndADamagedPageIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("copia~").toStdString();
    std::vector<Pair> entries;
    for (uint32_t i = 0; i < 1200; ++i) entries.push_back({i < 500 ? i : i <= 530 ? 1000 : i + 1000, i});
    WritePaged(path, entries);
    Pages pages;
    ASSERT_TRUE(TakePaged(path, entries.size(), pages));
    EXPECT_EQ(pages.Count(), 1200u);

    std::vector<uint32_t> run;
    for (uint32_t i = 500; i <= 530; ++i) run.push_back(i);
    const struct {
        uint32_t key;
        std::vector<uint32_t> values;
    } cases[] = {{1000, run}, {0, {0}}, {499, {499}}, {1531, {531}}, {2199, {1199}}, {700, {}}, {5000, {}}};
    for (const auto& c : cases) EXPECT_EQ(ValuesOf(pages, c.key), c.values) << c.key;
    std::vector<Pair> all(entries.size());
    ASSERT_TRUE(pages.ReadAll(all.data()));
    EXPECT_EQ(std::memcmp(all.data(), entries.data(), all.size() * sizeof(Pair)), 0);

    // A copy of other entries than the caller counts on is not taken.
    Pages other;
    EXPECT_FALSE(TakePaged(path, entries.size() + 1, other));

    // One byte of the second page changed: the run that reaches into it is refused, the first page answers.
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 tail = file.size() - static_cast<qint64>(entries.size() * sizeof(Pair));
    ASSERT_TRUE(file.seek(tail + 4096 + 12));
    ASSERT_EQ(file.write("\x7F", 1), 1);
    file.close();
    Pages damaged;
    ASSERT_TRUE(TakePaged(path, entries.size(), damaged));
    bool intact = true;
    EXPECT_EQ(ValuesOf(damaged, 0, &intact), std::vector<uint32_t>{0});
    EXPECT_TRUE(intact);
    (void)ValuesOf(damaged, 1000, &intact);
    EXPECT_FALSE(intact);
    (void)ValuesOf(damaged, 1531, &intact);
    EXPECT_FALSE(intact);
    EXPECT_FALSE(damaged.ReadAll(all.data()));
}
