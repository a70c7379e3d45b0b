#pragma once
// The record text of an archive element: the bytes of the fixed-width record, as a string that
// lives in the elements' large blocks (element_memory.h) instead of a heap allocation of its own.
// It reads like a std::string (size, data, substr, find, comparison, conversion to std::string and
// std::string_view) and is written by assignment, append, replace and resize; a text that grows
// past its room moves to a new piece, one that shrinks or keeps its length is written in place.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace archives {

class RecordText {
public:
    static constexpr std::size_t npos = std::string::npos;

    RecordText() noexcept = default;
    RecordText(std::string_view text) { Assign(text); }  // NOLINT: a text is given as any string
    RecordText(const std::string& text) { Assign(text); }  // NOLINT
    RecordText(const char* text) { Assign(text); }  // NOLINT
    RecordText(const RecordText& other) { Assign(other.view()); }
    RecordText(RecordText&& other) noexcept { swap(other); }
    ~RecordText() { Release(); }

    RecordText& operator=(const RecordText& other) {
        if (this != &other) Assign(other.view());
        return *this;
    }
    RecordText& operator=(RecordText&& other) noexcept {
        swap(other);
        return *this;
    }
    RecordText& operator=(std::string_view text) { return Assign(text); }
    RecordText& operator=(const std::string& text) { return Assign(text); }
    RecordText& operator=(const char* text) { return Assign(text); }

    std::size_t size() const noexcept { return m_size; }
    std::size_t length() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    const char* data() const noexcept { return m_size ? m_data : ""; }
    char* data() noexcept { return m_size ? m_data : Empty(); }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + m_size; }
    char operator[](std::size_t i) const noexcept { return m_data[i]; }
    char& operator[](std::size_t i) noexcept { return m_data[i]; }

    std::string_view view() const noexcept { return {data(), m_size}; }
    operator std::string_view() const noexcept { return view(); }  // NOLINT: read where a text is read
    operator std::string() const { return std::string(view()); }   // NOLINT
    std::string str() const { return std::string(view()); }

    // As std::string's: std::out_of_range for a position past the end.
    std::string substr(std::size_t pos = 0, std::size_t count = npos) const;
    std::size_t find(std::string_view what, std::size_t pos = 0) const noexcept { return view().find(what, pos); }
    std::size_t find(char c, std::size_t pos = 0) const noexcept { return view().find(c, pos); }
    int compare(std::string_view other) const noexcept { return view().compare(other); }

    RecordText& Assign(std::string_view text);
    RecordText& append(std::string_view text);
    RecordText& operator+=(std::string_view text) { return append(text); }
    RecordText& operator+=(char c) { return append(std::string_view(&c, 1)); }
    // As std::string's: std::out_of_range for a position past the end.
    RecordText& replace(std::size_t pos, std::size_t count, std::string_view text);
    void resize(std::size_t n, char fill = '\0');
    void clear() noexcept { m_size = 0; }
    // Makes the text n bytes long and returns them to be written: what they hold is not kept.
    char* Overwrite(std::size_t n);

    void swap(RecordText& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }
    friend void swap(RecordText& a, RecordText& b) noexcept { a.swap(b); }

    friend bool operator==(const RecordText& a, const RecordText& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const RecordText& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const RecordText& a, const std::string& b) noexcept { return a.view() == b; }
    friend bool operator==(const RecordText& a, const char* b) noexcept { return a.view() == b; }

private:
    static char* Empty() noexcept {
        static char none = '\0';
        return &none;
    }
    // Room for at least n bytes, the first `keep` of the present text kept.
    void Reserve(std::size_t n, std::size_t keep);
    void Release() noexcept;

    char* m_data = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;
};

}  // namespace archives
