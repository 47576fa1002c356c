/*
 * Keeps an array of heap-allocated identity entries that is searched by application id. New
 * entries go at the end and mark the array unsorted, and a lookup goes through the base class's
 * search, which calls the comparison methods here. The array owns both the entries and their byte
 * blocks, which are released separately.
 */
#include "sdk/c4dfile/UniqueIds.h"

#include "sdk/c4dfile/Host.h"

#include <cstring>
#include <new>

namespace Tessarine::c4dfile
{

UniqueIDArray::UniqueIDArray()
    : GeTempDynSortSearchArray(1, 1)
{
    // An empty array counts as sorted; NewEntry withdraws this.
    m_sorted = 1;
}

UniqueIDArray::~UniqueIDArray()
{
    Clear();
    m_sorted = 0;
}

int32_t UniqueIDArray::CompareEntries(const void* a, const void* b)
{
    // Comparing instead of subtracting avoids overflow: -2147483648 against 1 gives -1, while the
    // difference would not fit in an int32.
    const int32_t x = static_cast<const UniqueIDEntry*>(a)->appId;
    const int32_t y = static_cast<const UniqueIDEntry*>(b)->appId;
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The key is a pointer to a bare application id, as Find passes it, not to an entry. The order
// must match CompareEntries, or the search would miss entries.
int32_t UniqueIDArray::CompareKey(const void* key, const void* entry)
{
    const int32_t x = *static_cast<const int32_t*>(key);
    const int32_t y = static_cast<const UniqueIDEntry*>(entry)->appId;
    return x < y ? -1 : (x > y ? 1 : 0);
}

UniqueIDEntry* UniqueIDArray::NewEntry()
{
    auto* entry = new (std::nothrow) UniqueIDEntry;
    if (entry == nullptr) return nullptr;
    if (!Append(entry)) {
        delete entry;
        return nullptr;
    }
    // The caller still has to set appId, and should do so before the next Find: changing it after
    // a sort would leave the order stale with the flag still set.
    m_sorted = 0;
    return entry;
}

void UniqueIDArray::Clear()
{
    for (int32_t index = 0; index < m_count; ++index) {
        auto* entry = static_cast<UniqueIDEntry*>(m_items[index]);
        if (entry == nullptr) continue;
        HostFree(entry->bytes);
        delete entry;
    }
    Free();
}

UniqueIDEntry* UniqueIDArray::Find(int32_t appId)
{
    return static_cast<UniqueIDEntry*>(SearchEntry(&appId));
}

bool UniqueIDArray::SetBytes(UniqueIDEntry& entry, const void* bytes, int32_t size)
{
    uint8_t* copy = nullptr;
    if (size < 0) return false;
    if (size > 0) {
        copy = static_cast<uint8_t*>(HostAllocClear(size_t(size)));
        if (copy == nullptr) return false;
        if (bytes != nullptr) std::memcpy(copy, bytes, size_t(size));
    }
    // The old block goes only once the copy exists, so a failed allocation or negative size leaves
    // the entry unchanged, and bytes may point into the entry's own block. Size 0 ends with a null
    // pointer.
    HostFree(entry.bytes);
    entry.bytes = copy;
    entry.size = size;
    return true;
}

} // namespace Tessarine::c4dfile
