#pragma once
// The most memory a piece of a test's work held at once, measured by the system: the process's peak of
// resident memory set back to what it holds now when the measure begins, read when it ends. It sees
// every allocation, OpenSSL's and libxml2's included, whatever allocator they use.
#include <fstream>
#include <string>

namespace testing_support {

// Under the address checker, memory given back is held in quarantine and every allocation carries its
// shadow, so the resident peak says nothing of what the code held: the ordinary build measures it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kResidentPeakIsTheCodes = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kResidentPeakIsTheCodes = false;
#else
inline constexpr bool kResidentPeakIsTheCodes = true;
#endif
#else
inline constexpr bool kResidentPeakIsTheCodes = true;
#endif

// A value of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when it cannot be read.
inline size_t ProcessStatusBytes(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string word;
    while (in >> word) {
        if (word == std::string(key) + ":") {
            size_t kb = 0;
            in >> kb;
            return kb * 1024;
        }
    }
    return 0;
}

class PeakMemory {
public:
    PeakMemory() {
        // "5" sets the peak back to the present resident size.
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        reset.flush();
        m_measured = kResidentPeakIsTheCodes && bool(reset);
        m_start = ProcessStatusBytes("VmRSS");
    }
    // The growth of the resident memory at its peak since the measure began; 0 where the system does not
    // let the peak be set back, or where the address checker holds what was given back (Measured() false).
    size_t Growth() const {
        const size_t peak = ProcessStatusBytes("VmHWM");
        return m_measured && peak > m_start ? peak - m_start : 0;
    }
    bool Measured() const { return m_measured; }

private:
    bool m_measured = false;
    size_t m_start = 0;
};

}  // namespace testing_support
