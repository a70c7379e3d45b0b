#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/record_layout.h"
#include "support/record_layout_expect.h"

using namespace platform;

namespace {

struct Sample {
    int32_t code = 0;       // 16 bits on disk
    double rate = 0;        // a float on disk
    bool open = false;      // one byte
    bool flagA = false;     // bits of one byte
    bool flagB = false;
    std::array<uint16_t, 3> days{};
    char status = 'A';
    std::string name;       // counted text[5]
};

constexpr auto kSample = MakeRecordLayout<Sample, 24>(
    Scalar<&Sample::code, uint16_t>{0, "code"}, Scalar<&Sample::rate, float>{2, "rate"},
    Scalar<&Sample::open, uint8_t>{6, "open"}, Flag<&Sample::flagA, 1>{7, "flagA"}, Flag<&Sample::flagB, 4>{7, "flagB"},
    Array<&Sample::days>{8, "days"}, Scalar<&Sample::status, uint8_t>{14, "status"},
    Counted<&Sample::name, 5>{15, "name"}, Region{21, 3, "reserved"});
static_assert(kSample.WellFormed());

// Tables that must be refused where they are defined.
struct Two {
    int32_t a = 0, b = 0;
};
static_assert(!MakeRecordLayout<Two, 8>(Scalar<&Two::a>{0, "a"}, Scalar<&Two::b>{2, "b"}).WellFormed());
static_assert(!MakeRecordLayout<Two, 6>(Scalar<&Two::a>{0, "a"}, Scalar<&Two::b>{4, "b"}).WellFormed());
static_assert(MakeRecordLayout<Two, 8>(Scalar<&Two::a>{0, "a"}, Scalar<&Two::b>{4, "b"}).WellFormed());

}  // namespace

TEST(RecordLayout, EncodesEveryFieldAtItsOffsetAndZeroesTheRest) {
    Sample s;
    s.code = 0x12345;  // only the low 16 bits are stored
    s.rate = 1.5;
    s.open = true;
    s.flagB = true;
    s.days = {1, 0x0203, 0xFFFF};
    s.status = 'N';
    s.name = "abcdefgh";  // cut to the field
    uint8_t b[24];
    std::fill(std::begin(b), std::end(b), 0xEE);
    kSample.Encode(s, b);
    const std::vector<uint8_t> expected = {0x45, 0x23, 0, 0, 0xC0, 0x3F, 1, 4, 1, 0, 3, 2, 0xFF, 0xFF, 'N',
                                           5,    'a',  'b', 'c', 'd', 'e', 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(b, b + 24), expected);

    Sample back;
    kSample.Decode(b, back);
    EXPECT_EQ(back.code, 0x2345);
    EXPECT_EQ(back.rate, 1.5);
    EXPECT_TRUE(back.open);
    EXPECT_FALSE(back.flagA);
    EXPECT_TRUE(back.flagB);
    EXPECT_EQ(back.days, (std::array<uint16_t, 3>{1, 0x0203, 0xFFFF}));
    EXPECT_EQ(back.status, 'N');
    EXPECT_EQ(back.name, "abcde");
}

TEST(RecordLayout, DecodesDamagedBytesWithinTheirFields) {
    uint8_t b[24] = {};
    b[6] = 7;     // any non-zero byte is true
    b[7] = 0xFF;  // unknown bits beside the two flags
    b[15] = 200;  // a length byte past the field
    for (int i = 16; i < 21; ++i) b[i] = 'x';
    b[21] = 'y';
    Sample s;
    kSample.Decode(b, s);
    EXPECT_TRUE(s.open);
    EXPECT_TRUE(s.flagA);
    EXPECT_TRUE(s.flagB);
    EXPECT_EQ(s.name, "xxxxx");
}

TEST(RecordLayout, DescribesItsRowsForTheGoldenChecks) {
    testing_support::ExpectRecordLayout(kSample.Describe(),
                                        {{"code", 0, 2},
                                         {"rate", 2, 4},
                                         {"open", 6, 1},
                                         {"flagA", 7, 1},
                                         {"flagB", 7, 1},
                                         {"days", 8, 6},
                                         {"status", 14, 1},
                                         {"name", 15, 6},
                                         {"reserved", 21, 3}},
                                        24);
}

// A reader of a few fields gets each as the whole decode gives it, and nothing else of the record moves.
TEST(RecordLayout, DecodesOnlyTheNamedMembers) {
    Sample s;
    s.code = 0x1234;
    s.rate = 0.1;
    s.open = true;
    s.flagA = s.flagB = true;
    s.days = {5, 6, 7};
    s.status = 'N';
    s.name = "abc";
    uint8_t b[24];
    kSample.Encode(s, b);
    Sample whole;
    kSample.Decode(b, whole);

    Sample some;
    some.code = -1;
    some.open = false;
    some.name = "kept";
    kSample.DecodeOnly<&Sample::rate, &Sample::flagB, &Sample::days>(b, some);
    EXPECT_EQ(some.rate, whole.rate);  // read back as the decimal written, as the whole decode reads it
    EXPECT_TRUE(some.flagB);
    EXPECT_FALSE(some.flagA);  // the other bit of the same byte is not read
    EXPECT_EQ(some.days, whole.days);
    EXPECT_EQ(some.code, -1);
    EXPECT_FALSE(some.open);
    EXPECT_EQ(some.status, 'A');
    EXPECT_EQ(some.name, "kept");
}
