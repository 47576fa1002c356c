#include "core/system/SharedText.h"

#include "core/system/SharedHolders.h"

#include <mutex>
#include <string_view>
#include <unordered_map>

namespace Tessarine::Core {

namespace {

// The copies by their characters. A holder count reaches zero only under
// the lock (see Drop), so a look-up never finds a copy being freed.
struct SharedTextTable {
    std::mutex m_lock;
    std::unordered_map<std::string_view, SharedText::Entry*> m_entries;
};

SharedTextTable& TheSharedTexts()
{
    // Never destroyed: holders in static objects may outlive any order of
    // static destruction.
    static SharedTextTable* table = new SharedTextTable();
    return *table;
}

} // namespace

SharedText::SharedText(const std::string& text)
{
    if (text.empty()) return;
    SharedTextTable& table = TheSharedTexts();
    const std::lock_guard<std::mutex> guard(table.m_lock);
    auto found = table.m_entries.find(std::string_view(text));
    if (found != table.m_entries.end()) {
        found->second->m_holders.fetch_add(1, std::memory_order_relaxed);
        m_entry = found->second;
        return;
    }
    auto* entry = new Entry{text};
    table.m_entries.emplace(std::string_view(entry->m_text), entry);
    m_entry = entry;
}

SharedText::SharedText(const SharedText& other) noexcept : m_entry(other.m_entry)
{
    // The other holder keeps the copy alive while this one joins it.
    if (m_entry) m_entry->m_holders.fetch_add(1, std::memory_order_relaxed);
}

SharedText& SharedText::operator=(const SharedText& other) noexcept
{
    if (m_entry == other.m_entry) return *this;
    if (other.m_entry) other.m_entry->m_holders.fetch_add(1, std::memory_order_relaxed);
    Drop();
    m_entry = other.m_entry;
    return *this;
}

SharedText& SharedText::operator=(SharedText&& other) noexcept
{
    if (this == &other) return *this;
    Drop();
    m_entry = other.m_entry;
    other.m_entry = nullptr;
    return *this;
}

void SharedText::Drop() noexcept
{
    Entry* entry = m_entry;
    m_entry = nullptr;
    if (!entry) return;
    SharedTextTable& table = TheSharedTexts();
    if (ReleaseSharedHolder(*entry, table.m_lock, [&] { table.m_entries.erase(std::string_view(entry->m_text)); }))
        delete entry;
}

const std::string& SharedText::Empty()
{
    static const std::string* empty = new std::string();
    return *empty;
}

size_t SharedText::GetNumShared()
{
    SharedTextTable& table = TheSharedTexts();
    const std::lock_guard<std::mutex> guard(table.m_lock);
    return table.m_entries.size();
}

} // namespace Tessarine::Core
