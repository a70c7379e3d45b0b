#include "archives/record_text.h"

#include <cstring>
#include <stdexcept>

#include "archives/element_memory.h"

namespace archives {

void RecordText::Release() noexcept {
    ReleaseElementMemory(m_data);
    m_data = nullptr;
    m_size = m_capacity = 0;
}

void RecordText::Reserve(std::size_t n, std::size_t keep) {
    if (n <= m_capacity) return;
    if (n > UINT32_MAX) throw std::length_error("RecordText");
    auto* room = static_cast<char*>(AllocateElementMemory(n, 1));
    if (keep) std::memcpy(room, m_data, keep);
    ReleaseElementMemory(m_data);
    m_data = room;
    m_capacity = static_cast<std::uint32_t>(n);
}

char* RecordText::Overwrite(std::size_t n) {
    Reserve(n, 0);
    m_size = static_cast<std::uint32_t>(n);
    return data();
}

RecordText& RecordText::Assign(std::string_view text) {
    // The text given may be a part of this one (a substring assigned back): it is moved, not copied
    // into room that was released.
    if (text.size() <= m_capacity) {
        if (!text.empty()) std::memmove(m_data, text.data(), text.size());
        m_size = static_cast<std::uint32_t>(text.size());
        return *this;
    }
    RecordText copy;
    std::memcpy(copy.Overwrite(text.size()), text.data(), text.size());
    swap(copy);
    return *this;
}

RecordText& RecordText::append(std::string_view text) {
    const std::size_t n = m_size + text.size();
    if (n > m_capacity) {
        // Records are often built field by field: the room grows by half at least, so that is not
        // one move per field.
        RecordText grown;
        grown.Reserve(std::max(n, std::size_t(m_capacity) + m_capacity / 2), 0);
        if (m_size) std::memcpy(grown.m_data, m_data, m_size);
        std::memcpy(grown.m_data + m_size, text.data(), text.size());
        grown.m_size = static_cast<std::uint32_t>(n);
        swap(grown);
        return *this;
    }
    if (!text.empty()) std::memmove(m_data + m_size, text.data(), text.size());
    m_size = static_cast<std::uint32_t>(n);
    return *this;
}

std::string RecordText::substr(std::size_t pos, std::size_t count) const {
    if (pos > m_size) throw std::out_of_range("RecordText::substr");
    return std::string(view().substr(pos, count));
}

RecordText& RecordText::replace(std::size_t pos, std::size_t count, std::string_view text) {
    if (pos > m_size) throw std::out_of_range("RecordText::replace");
    count = std::min(count, m_size - pos);
    if (count == text.size()) {
        // A field written over at its own width, the usual case: in place.
        if (count) std::memmove(m_data + pos, text.data(), count);
        return *this;
    }
    // Built aside: the text given may lie inside this one.
    std::string joined;
    joined.reserve(m_size - count + text.size());
    joined.append(data(), pos).append(text).append(data() + pos + count, m_size - pos - count);
    return Assign(joined);
}

void RecordText::resize(std::size_t n, char fill) {
    if (n > m_size) {
        Reserve(n, m_size);
        std::memset(m_data + m_size, fill, n - m_size);
    }
    m_size = static_cast<std::uint32_t>(n);
}

}  // namespace archives
