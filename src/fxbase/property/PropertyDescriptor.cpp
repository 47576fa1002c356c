/*
 * Interns property descriptions, so that handles with equal content share one counted entry. Set
 * looks the content up in one process-wide table under its lock, joins the entry it finds or
 * inserts a new one, and then gives up the handle's old entry through Drop. Drop takes an entry
 * out of the table and frees it when its last holder goes. The table hashes entries by their
 * content, so the content must not change while an entry is in it.
 */
#include "fxbase/property/PropertyDescriptor.h"

#include "core/system/SharedHolders.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_set>

namespace Tessarine::FXBase {

namespace {

// Bits rather than values, in the hash as in operator==: 0.0 and -0.0 compare equal as floats but
// count here as two contents.
uint32_t BitsOfDescriptorFloat(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

struct DescriptorEntryHash {
    size_t operator()(const PropertyDescriptor::Entry* entry) const
    {
        const PropertyDescription& c = entry->m_content;
        size_t h = std::hash<std::string_view>()(c.m_name.Get());
        h = h * 31 + std::hash<std::string_view>()(c.m_defaultText.Get());
        h = h * 31 + BitsOfDescriptorFloat(c.m_minimum);
        h = h * 31 + BitsOfDescriptorFloat(c.m_maximum);
        // The flag takes the lowest bit beside the doubled channel count: 3 integer channels add
        // 7, 3 float channels add 6.
        h = h * 31 + size_t(uint32_t(c.m_memberChannels)) * 2 + size_t(c.m_isInt);
        return h;
    }
};

struct DescriptorEntryEqual {
    bool operator()(const PropertyDescriptor::Entry* a, const PropertyDescriptor::Entry* b) const
    {
        return a->m_content == b->m_content;
    }
};

// The descriptors by their content. A holder count reaches zero only under the
// lock (see Drop), so a look-up never finds a descriptor being freed.
struct PropertyDescriptorTable {
    std::mutex m_lock;
    std::unordered_set<PropertyDescriptor::Entry*, DescriptorEntryHash, DescriptorEntryEqual> m_descriptors;
};

PropertyDescriptorTable& ThePropertyDescriptors()
{
    // Never destroyed: properties in static objects may outlive any order
    // of static destruction.
    static PropertyDescriptorTable* table = new PropertyDescriptorTable();
    return *table;
}

} // namespace

bool PropertyDescription::operator==(const PropertyDescription& other) const
{
    // Ranges compare by their bits, so that a nan range finds its own descriptor.
    return m_name.IsSameCopy(other.m_name) && m_defaultText.IsSameCopy(other.m_defaultText) &&
           BitsOfDescriptorFloat(m_minimum) == BitsOfDescriptorFloat(other.m_minimum) &&
           BitsOfDescriptorFloat(m_maximum) == BitsOfDescriptorFloat(other.m_maximum) &&
           m_memberChannels == other.m_memberChannels && m_isInt == other.m_isInt;
}

const PropertyDescription& PropertyDescriptor::Empty()
{
    static const PropertyDescription* const empty = new PropertyDescription();
    return *empty;
}

void PropertyDescriptor::Set(const PropertyDescription& content)
{
    if (content == Get()) return;
    Entry* entry = nullptr;
    // Default content gets no table entry: the handle stays null and Get returns Empty.
    if (!(content == Empty())) {
        PropertyDescriptorTable& table = ThePropertyDescriptors();
        // The set is keyed by pointers, so a look-up needs an entry to point at; this one lives on
        // the stack and is not inserted.
        Entry probe{content, {}};
        const std::lock_guard<std::mutex> guard(table.m_lock);
        auto found = table.m_descriptors.find(&probe);
        if (found != table.m_descriptors.end()) {
            entry = *found;
            entry->m_holders.fetch_add(1, std::memory_order_relaxed);
        } else {
            entry = new Entry{content, {}};
            entry->m_holders.store(1, std::memory_order_relaxed);
            table.m_descriptors.insert(entry);
        }
    }
    // Runs after the guard's scope has ended, because Drop works with the same lock and a
    // std::mutex cannot be locked twice by one thread.
    Drop();
    m_entry = entry;
}

void PropertyDescriptor::Drop() noexcept
{
    Entry* entry = m_entry;
    m_entry = nullptr;
    if (!entry) return;
    PropertyDescriptorTable& table = ThePropertyDescriptors();
    // The erase hashes the entry's content to find it, so the entry may be deleted only
    // afterwards.
    if (Core::ReleaseSharedHolder(*entry, table.m_lock, [&] { table.m_descriptors.erase(entry); })) delete entry;
}

} // namespace Tessarine::FXBase
