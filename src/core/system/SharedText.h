#pragma once
// A text that every holder of the same characters shares one copy of. The
// names and default texts of node settings repeat across every node of a
// type (twenty settings a "Null", tens of thousands of nodes a document):
// each holder keeps a pointer rather than a string of its own. A copy is
// counted and freed with its last holder, so texts that a document sets
// and drops again do not pile up. Holders on any thread.

#include <atomic>
#include <cstdint>
#include <string>

namespace Tessarine::Core {

class SharedText {
public:
    SharedText() = default;
    explicit SharedText(const std::string& text);
    SharedText(const SharedText& other) noexcept;
    SharedText(SharedText&& other) noexcept : m_entry(other.m_entry) { other.m_entry = nullptr; }
    SharedText& operator=(const SharedText& other) noexcept;
    SharedText& operator=(SharedText&& other) noexcept;
    ~SharedText() { Drop(); }

    // The empty text when none was set.
    const std::string& Get() const { return m_entry ? m_entry->m_text : Empty(); }
    bool IsSameCopy(const SharedText& other) const { return m_entry == other.m_entry; }

    // The distinct texts alive now (for the tests).
    static size_t GetNumShared();

    struct Entry {
        std::string m_text;
        std::atomic<uint32_t> m_holders{1};
    };

private:
    static const std::string& Empty();
    void Drop() noexcept;

    Entry* m_entry = nullptr; // null for the empty text
};

} // namespace Tessarine::Core
