/*
 * Keeps object/number pairs in one contiguous block that this class alone owns. Both the insert
 * and the append forms end in the pointer InsertAt, which is where growth, overlap and the count
 * limit are handled. An operation that needs a larger block obtains it first and changes the
 * members only afterwards, so a failed allocation leaves the array as it was. Items are moved as
 * raw bytes, which relies on the pair staying trivially copyable.
 */
#include "sdk/fbx/core/FbxPairArray.h"

#include "sdk/fbx/core/FbxMemory.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

namespace Tessarine::fbx {

namespace {

// Held in 64 bits so that sums of two 32-bit counts are compared with the limit before they are
// narrowed.
constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();

// Uses memmove because shifting a tail by less than its own length overlaps. A count of zero
// returns early, so null pointers of an empty array never reach memmove.
void CopyItems(FbxPairArrayItem* to, const FbxPairArrayItem* from, int32_t n)
{
    if (n > 0) std::memmove(static_cast<void*>(to), static_cast<const void*>(from), sizeof(FbxPairArrayItem) * static_cast<size_t>(n));
}

} // namespace

FbxPairArray::FbxPairArray(FbxPairArray&& other) noexcept
    : m_items(other.m_items), m_capacity(other.m_capacity), m_count(other.m_count)
{
    // The source must forget the block, or both destructors would release it.
    other.m_items = nullptr;
    other.m_capacity = other.m_count = 0;
}

FbxPairArray& FbxPairArray::operator=(FbxPairArray&& other) noexcept
{
    // Without this test a self-move would release the very items it is about to take.
    if (this != &other) {
        FreeStorage();
        m_items = other.m_items;
        m_capacity = other.m_capacity;
        m_count = other.m_count;
        other.m_items = nullptr;
        other.m_capacity = other.m_count = 0;
    }
    return *this;
}

FbxPairArrayItem* FbxPairArray::NewStorage(int64_t capacity)
{
    // Checked before the cast to size_t, where a negative capacity would turn into a huge size.
    if (capacity < 1 || capacity > kMaxCount) return nullptr;
    return static_cast<FbxPairArrayItem*>(
            MemReallocate(nullptr, sizeof(FbxPairArrayItem) * static_cast<size_t>(capacity)));
}

bool FbxPairArray::InsertAt(int32_t index, const FbxPairArrayItem* items, int32_t n)
{
    if (index < 0 || n < 0) return false;
    if (n == 0) return true;
    if (!items) return false;
    if (index > m_count) index = m_count;
    const int64_t needed = int64_t{m_count} + n;
    if (needed > kMaxCount) return false;
    // Items that lie in this array's storage are copied from it before it is released (never from a moved tail).
    const std::less<const FbxPairArrayItem*> before;
    // The test spans the capacity rather than the count, and std::less gives a defined order even
    // for pointers into unrelated blocks.
    const bool inside = m_items && !before(items, m_items) && before(items, m_items + m_capacity);
    if (needed > m_capacity || inside) {
        // With capacity 10, count 10 and one new item this gives max(11, 15) = 15. An empty array
        // gets exactly what is needed.
        const int64_t capacity = std::min(std::max(needed, int64_t{m_capacity} + m_capacity / 2), kMaxCount);
        FbxPairArrayItem* fresh = NewStorage(capacity);
        if (!fresh) return false;
        CopyItems(fresh, m_items, index);
        CopyItems(fresh + index, items, n);
        CopyItems(fresh + index + n, m_items + index, m_count - index);
        MemRelease(m_items);
        m_items = fresh;
        m_capacity = static_cast<int32_t>(capacity);
    } else {
        // The tail must move before the new items land on it. With count 5, index 2 and n 1, items
        // 2 to 4 go to 3 to 5, then slot 2 is overwritten.
        CopyItems(m_items + index + n, m_items + index, m_count - index);
        CopyItems(m_items + index, items, n);
    }
    m_count = static_cast<int32_t>(needed);
    return true;
}

bool FbxPairArray::InsertAt(int32_t index, FbxObject* object, int32_t value)
{
    const FbxPairArrayItem item{object, value};
    return InsertAt(index, &item, 1);
}

bool FbxPairArray::Append(const FbxPairArrayItem* items, int32_t n) { return InsertAt(m_count, items, n); }

bool FbxPairArray::Append(FbxObject* object, int32_t value) { return InsertAt(m_count, object, value); }

bool FbxPairArray::Reserve(int32_t n)
{
    // A negative n also ends here with true. Past this point the block gets exactly n slots,
    // without the extra half that InsertAt adds.
    if (n <= m_capacity) return true;
    FbxPairArrayItem* fresh = NewStorage(n);
    if (!fresh) return false;
    CopyItems(fresh, m_items, m_count);
    MemRelease(m_items);
    m_items = fresh;
    m_capacity = n;
    return true;
}

void FbxPairArray::FreeStorage()
{
    MemRelease(m_items);
    m_items = nullptr;
    m_capacity = m_count = 0;
}

void FbxPairArray::StableSortByValue()
{
    if (m_count < 2) return;
    // Only the value is compared, so object addresses do not influence the order: {A,2}, {B,1},
    // {C,2} becomes B, A, C.
    std::stable_sort(m_items, m_items + m_count,
                     [](const FbxPairArrayItem& a, const FbxPairArrayItem& b) { return a.value < b.value; });
}

} // namespace Tessarine::fbx
