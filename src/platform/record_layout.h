#pragma once
// Record layouts written once. A record's layout is a table of fields, each naming its offset, the
// type it is stored as and the member it holds; the same table encodes and decodes the record, so
// the two directions can never disagree about an offset, and a test compares the table itself with
// the offsets the file format fixes.
//
//   constexpr auto kLayout = platform::MakeRecordLayout<Rec, 50>(
//       platform::Scalar<&Rec::NumDoc>{0, "NumDoc"},                  // stored as the member's type
//       platform::Scalar<&Rec::CodCli1, uint16_t>{8, "CodCli1"},      // stored as another type
//       platform::Counted<&Rec::Filler, 21>{28, "Filler"});           // length byte + 21 characters
//   kLayout.Encode(record, bytes);  kLayout.Decode(bytes, record);
//
// Everything is resolved at compile time: encoding a record costs what the same field-by-field code
// written by hand costs. Parts that are not plain fields (text streams cut into chunks, chains) are
// named in the table as a `Region` with the offset their own code uses, so the table still shows
// the whole record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/byte_codec.h"

namespace platform {

namespace record_layout_detail {
template <typename M>
struct MemberOf;
template <typename R, typename T>
struct MemberOf<T R::*> {
    using Record = R;
    using Type = T;
};
}  // namespace record_layout_detail

// One row of a layout, as the tests read it.
struct FieldInfo {
    size_t offset = 0;
    size_t size = 0;
    std::string_view name;
    bool sharesByte = false;  // a flag bit: several live in one byte
};

namespace record_layout_detail {
// A stored value as the member's type: a double kept as a float reads as the decimal the float was written
// from (`WidenStoredFloat`); everything else by static_cast.
template <typename Type, typename Stored>
Type FromStored(Stored value) {
    if constexpr (std::same_as<Stored, float> && std::same_as<Type, double>)
        return WidenStoredFloat(value);
    else
        return static_cast<Type>(value);
}
}  // namespace record_layout_detail

// A number, a character or a bool, stored little-endian as `Stored` (by default the member's own
// type). The member is converted with static_cast both ways: an int32 kept in 16 bits keeps its low
// 16 bits, a bool is stored as 0 or 1 and any non-zero byte reads as true, a double kept as a float
// loses what a float cannot hold and reads back as the shortest decimal of the float.
template <auto Member, typename Stored = typename record_layout_detail::MemberOf<decltype(Member)>::Type>
struct Scalar {
    using Record = typename record_layout_detail::MemberOf<decltype(Member)>::Record;
    using Type = typename record_layout_detail::MemberOf<decltype(Member)>::Type;
    static constexpr auto member = Member;
    static constexpr size_t size = sizeof(Stored);
    size_t offset;
    std::string_view name;

    template <RecordByte B>
    void Encode(const Record& r, B* b) const {
        PutLittleEndian<Stored>(b + offset, static_cast<Stored>(r.*Member));
    }
    template <RecordByte B>
    void Decode(const B* b, Record& r) const {
        r.*Member = record_layout_detail::FromStored<Type>(GetLittleEndian<Stored>(b + offset));
    }
    constexpr FieldInfo Info() const { return {offset, size, name, false}; }
};

// A std::array member stored element after element, each as `Stored`.
template <auto Member, typename Stored = typename record_layout_detail::MemberOf<decltype(Member)>::Type::value_type>
struct Array {
    using Record = typename record_layout_detail::MemberOf<decltype(Member)>::Record;
    using Type = typename record_layout_detail::MemberOf<decltype(Member)>::Type;
    static constexpr auto member = Member;
    using Element = typename Type::value_type;
    static constexpr size_t count = std::tuple_size_v<Type>;
    static constexpr size_t size = sizeof(Stored) * count;
    size_t offset;
    std::string_view name;

    template <RecordByte B>
    void Encode(const Record& r, B* b) const {
        for (size_t i = 0; i < count; ++i)
            PutLittleEndian<Stored>(b + offset + i * sizeof(Stored), static_cast<Stored>((r.*Member)[i]));
    }
    template <RecordByte B>
    void Decode(const B* b, Record& r) const {
        for (size_t i = 0; i < count; ++i)
            (r.*Member)[i] =
                record_layout_detail::FromStored<Element>(GetLittleEndian<Stored>(b + offset + i * sizeof(Stored)));
    }
    constexpr FieldInfo Info() const { return {offset, size, name, false}; }
};

// A bool kept as one bit (Mask) of a byte that other flags share.
template <auto Member, uint8_t Mask>
struct Flag {
    using Record = typename record_layout_detail::MemberOf<decltype(Member)>::Record;
    static constexpr auto member = Member;
    static constexpr size_t size = 1;
    size_t offset;
    std::string_view name;

    template <RecordByte B>
    void Encode(const Record& r, B* b) const {
        if (r.*Member) b[offset] = static_cast<B>(static_cast<uint8_t>(b[offset]) | Mask);
    }
    template <RecordByte B>
    void Decode(const B* b, Record& r) const { r.*Member = (b[offset] & Mask) != 0; }
    constexpr FieldInfo Info() const { return {offset, size, name, true}; }
};

// A Pascal short string of Capacity characters: the length byte, then the characters (zeros past
// the length). A longer text is cut to the field; on reading the length byte is never trusted past it.
template <auto Member, size_t Capacity>
struct Counted {
    using Record = typename record_layout_detail::MemberOf<decltype(Member)>::Record;
    static constexpr auto member = Member;
    static constexpr size_t size = 1 + Capacity;
    size_t offset;
    std::string_view name;

    template <RecordByte B>
    void Encode(const Record& r, B* b) const { PutShortString(b + offset, Capacity, r.*Member); }
    template <RecordByte B>
    void Decode(const B* b, Record& r) const { r.*Member = GetShortString(b + offset, Capacity); }
    constexpr FieldInfo Info() const { return {offset, size, name, false}; }
};

// Bytes the table does not encode itself: reserved (always written as zeros) or handled by the
// record's own code at this offset (a text stream, a nested record written separately).
struct Region {
    size_t offset;
    size_t size;
    std::string_view name;

    template <typename Record, RecordByte B>
    void Encode(const Record&, B*) const {}
    template <typename Record, RecordByte B>
    void Decode(const B*, Record&) const {}
    constexpr FieldInfo Info() const { return {offset, size, name, false}; }
};

// A record held in a member and encoded by its own layout at this offset.
template <auto Member, const auto& Layout>
struct Nested {
    using Record = typename record_layout_detail::MemberOf<decltype(Member)>::Record;
    static constexpr auto member = Member;
    static constexpr size_t size = std::remove_cvref_t<decltype(Layout)>::size;
    size_t offset;
    std::string_view name;

    template <RecordByte B>
    void Encode(const Record& r, B* b) const { Layout.EncodeFields(r.*Member, b + offset); }
    template <RecordByte B>
    void Decode(const B* b, Record& r) const { Layout.Decode(b + offset, r.*Member); }
    constexpr FieldInfo Info() const { return {offset, size, name, false}; }
};

template <typename Record, size_t Size, typename... Fields>
class RecordLayout {
public:
    static constexpr size_t size = Size;

    constexpr explicit RecordLayout(Fields... fields) : m_fields(fields...) {}

    // Fills all Size bytes: zeros, then every field.
    template <RecordByte B>
    void Encode(const Record& r, B* out) const {
        ZeroFill(out, Size);
        EncodeFields(r, out);
    }
    // Every field over bytes already zeroed (a nested record inside a zeroed outer one).
    template <RecordByte B>
    void EncodeFields(const Record& r, B* out) const {
        std::apply([&](const auto&... f) { (f.Encode(r, out), ...); }, m_fields);
    }
    template <RecordByte B>
    void Decode(const B* in, Record& r) const {
        std::apply([&](const auto&... f) { (f.Decode(in, r), ...); }, m_fields);
    }

    // Only the fields that hold one of `Members`, each as Decode reads it; every other member is left
    // as it was. For readers that need a few fields of a large record, many times over.
    template <auto... Members, RecordByte B>
    void DecodeOnly(const B* in, Record& r) const {
        static_assert((HoldsMember<Members>() && ...), "a member the layout does not hold");
        std::apply([&](const auto&... f) { (DecodeIfOneOf<Members...>(f, in, r), ...); }, m_fields);
    }

    std::vector<FieldInfo> Describe() const {
        std::vector<FieldInfo> rows;
        std::apply([&](const auto&... f) { (rows.push_back(f.Info()), ...); }, m_fields);
        return rows;
    }

    // Every field inside the record and no two fields over the same byte (flags excepted), checked
    // by a static_assert where a layout is defined.
    constexpr bool WellFormed() const {
        std::array<FieldInfo, sizeof...(Fields)> rows{};
        size_t n = 0;
        std::apply([&](const auto&... f) { ((rows[n++] = f.Info()), ...); }, m_fields);
        for (size_t i = 0; i < n; ++i) {
            if (rows[i].offset + rows[i].size > Size) return false;
            for (size_t j = i + 1; j < n; ++j) {
                if (rows[i].sharesByte && rows[j].sharesByte && rows[i].offset == rows[j].offset) continue;
                if (rows[i].offset < rows[j].offset + rows[j].size && rows[j].offset < rows[i].offset + rows[i].size)
                    return false;
            }
        }
        return true;
    }

private:
    template <typename F, auto Member>
    static constexpr bool FieldHolds() {
        if constexpr (requires { F::member; }) {
            if constexpr (std::is_same_v<std::remove_cv_t<decltype(F::member)>, decltype(Member)>) return F::member == Member;
        }
        return false;
    }
    template <auto Member>
    static constexpr bool HoldsMember() {
        return (FieldHolds<Fields, Member>() || ...);
    }
    template <auto... Members, typename F, RecordByte B>
    static void DecodeIfOneOf(const F& f, const B* in, Record& r) {
        if constexpr ((FieldHolds<F, Members>() || ...)) f.Decode(in, r);
    }

    std::tuple<Fields...> m_fields;
};

template <typename Record, size_t Size, typename... Fields>
constexpr RecordLayout<Record, Size, Fields...> MakeRecordLayout(Fields... fields) {
    return RecordLayout<Record, Size, Fields...>(fields...);
}

}  // namespace platform
