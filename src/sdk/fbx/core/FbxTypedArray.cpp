/*
 * Implements a growable array of raw bytes whose element handling is chosen at run time by a
 * descriptor. Inserting a value follows one path: copy the source aside if it lies inside the
 * array, make room, move the tail up as raw bytes, then fill the gap through a copy routine.
 * SetCapacity is the one place that obtains storage for the elements, and Destroy runs the
 * descriptor's routine before elements are dropped. Slots between the count and the capacity hold
 * no live elements. A descriptor must be set before anything can be stored, since it supplies the
 * element size.
 */
#include "sdk/fbx/core/FbxTypedArray.h"

#include "sdk/fbx/core/FbxMemory.h"

#include <cstring>
#include <functional>
#include <limits>
#include <utility>

namespace Tessarine::fbx {

// ---------------------------------------------------------------- routines

void FbxTypedCopyPointer(void* destination, const void* source) { std::memcpy(destination, source, sizeof(void*)); }

void FbxTypedCopyPointerRange(void* destination, const void* source, int32_t count)
{
    // The test also keeps a negative count from turning into a huge size_t. memmove, unlike
    // memcpy, allows the two ranges to overlap.
    if (count > 0) std::memmove(destination, source, size_t(count) * sizeof(void*));
}

int32_t FbxTypedPointerDistance(const void* first, const void* last)
{
    // The byte distance is divided by the pointer size, so the result is negative when last lies
    // before first; InsertRangeWith relies on that to refuse reversed ranges.
    return int32_t((static_cast<const char*>(last) - static_cast<const char*>(first)) / ptrdiff_t(sizeof(void*)));
}

void FbxTypedCopy32(void* destination, const void* source) { std::memcpy(destination, source, 4); }

void FbxTypedCopy32Range(void* destination, const void* source, int32_t count)
{
    if (count > 0) std::memmove(destination, source, size_t(count) * 4);
}

int32_t FbxTypedDistance32(const void* first, const void* last)
{
    return int32_t((static_cast<const char*>(last) - static_cast<const char*>(first)) / 4);
}

void FbxTypedCopy8(void* destination, const void* source) { std::memcpy(destination, source, 1); }

// Has the signature of FbxTypedFill, so it can be handed to Create or Resize to start new 32-bit
// elements at zero.
void FbxTypedZero32Range(void* first, int32_t count)
{
    if (count > 0) std::memset(first, 0, size_t(count) * 4);
}

void FbxTypedNoConstruct(void*) {}
void FbxTypedNoDestroy(void*, int32_t) {}

const FbxTypedArrayTraits* FbxTypedArrayPointerTraits()
{
    // A function-local static is built once on the first call, so every array of this kind shares
    // one descriptor that outlives them.
    static const FbxTypedArrayTraits traits = {FbxTypedCopyPointer, FbxTypedCopyPointerRange, FbxTypedNoConstruct,
                                               FbxTypedNoDestroy,   FbxTypedPointerDistance,  sizeof(void*)};
    return &traits;
}

const FbxTypedArrayTraits* FbxTypedArrayInt32Traits()
{
    static const FbxTypedArrayTraits traits = {FbxTypedCopy32,    FbxTypedCopy32Range, FbxTypedNoConstruct,
                                               FbxTypedNoDestroy, FbxTypedDistance32,  4};
    return &traits;
}

// ---------------------------------------------------------------- helpers

namespace {

// A raw snapshot of elements that lie inside the array being changed.
class TypedSnapshot {
public:
    // At least one byte is requested, so an element size of zero still asks for a real block.
    TypedSnapshot(const void* source, size_t bytes) : m_bytes(MemAllocate(bytes ? bytes : 1))
    {
        std::memcpy(m_bytes, source, bytes);
    }
    ~TypedSnapshot() { MemRelease(m_bytes); }
    // Copying is disabled because two snapshots holding the same block would both release it.
    TypedSnapshot(const TypedSnapshot&) = delete;
    TypedSnapshot& operator=(const TypedSnapshot&) = delete;
    const void* Get() const { return m_bytes; }

private:
    void* m_bytes;
};

} // namespace

bool FbxTypedArray::SetCapacity(int64_t capacity)
{
    // The 64-bit parameter lets callers pass a sum such as count plus added elements without
    // wrapping; anything beyond the 32-bit range is refused here. The descriptor is needed for the
    // element size.
    if (capacity < 0 || capacity > std::numeric_limits<int32_t>::max() || !m_traits) return false;
    if (capacity == m_capacity) return true;
    if (capacity == 0) {
        MemRelease(m_data);
        m_data = nullptr;
        m_capacity = 0;
        return true;
    }
    void* grown = MemReallocateArray(m_data, size_t(capacity), Size());
    // m_data is replaced only after the result is known to be non-null, so a failed request leaves
    // the pointer and the capacity as they were.
    if (!grown) return false;
    m_data = grown;
    m_capacity = int32_t(capacity);
    return true;
}

bool FbxTypedArray::GrowForOne()
{
    if (m_count < m_capacity) return true;
    if (m_count == std::numeric_limits<int32_t>::max()) return false;
    // The product is formed in 64 bits and then clamped: a capacity of 1500000000 doubles to
    // 3000000000 and is cut to 2147483647. A capacity set by Reserve need not be a multiple of 8,
    // so 30 grows to 38.
    int64_t capacity = m_capacity < 32 ? int64_t(m_capacity) + 8 : int64_t(m_capacity) * 2;
    if (capacity > std::numeric_limits<int32_t>::max()) capacity = std::numeric_limits<int32_t>::max();
    return SetCapacity(capacity);
}

bool FbxTypedArray::Inside(const void* p) const
{
    const char* c = static_cast<const char*>(p);
    const char* begin = static_cast<const char*>(m_data);
    // The function objects give a total order even for pointers into unrelated blocks, where the
    // built-in comparison promises none. The range tested is the whole capacity, not just the live
    // elements.
    return m_data && std::less_equal<const char*>()(begin, c)
           && std::less<const char*>()(c, begin + size_t(m_capacity) * Size());
}

void FbxTypedArray::Destroy(int32_t first, int32_t count)
{
    if (count > 0 && m_traits && m_traits->destroyRange) m_traits->destroyRange(At(first), count);
}

void FbxTypedArray::CopyOne(void* destination, const void* source, FbxTypedCopyOne copy) const
{
    // A routine passed by the caller wins over the descriptor's, and a plain byte copy is the last
    // resort. CopyRange below chooses in the same order.
    if (copy) copy(destination, source);
    else if (m_traits->copyOne) m_traits->copyOne(destination, source);
    else std::memcpy(destination, source, Size());
}

void FbxTypedArray::CopyRange(void* destination, const void* source, int32_t count, FbxTypedCopyRange copy) const
{
    if (count <= 0) return;
    if (copy) copy(destination, source, count);
    else if (m_traits->copyRange) m_traits->copyRange(destination, source, count);
    else std::memmove(destination, source, size_t(count) * Size());
}

void FbxTypedArray::ShiftUp(int32_t position, int32_t count)
{
    // The elements are moved as bytes without running any copy or destroy routine, so element
    // types must tolerate a change of address. The caller must have grown the storage already and
    // must raise m_count itself. With 5 elements, opening 2 slots at position 3 moves 2 elements
    // to index 5.
    if (position < m_count) std::memmove(At(position + count), At(position), size_t(m_count - position) * Size());
}

// ---------------------------------------------------------------- life

bool FbxTypedArray::Create(int32_t count, FbxTypedFill initialise, const FbxTypedArrayTraits* traits)
{
    if (count < 0 || !traits) return false;
    // The old elements must be destroyed while the old descriptor is still in place; the new one
    // may have another element size and destroy routine.
    Release();
    m_traits = traits;
    if (!SetCapacity(count)) return false;
    if (initialise && count > 0) initialise(m_data, count);
    // The count is set last, so a failed allocation above leaves an empty array that already
    // carries the new descriptor.
    m_count = count;
    return true;
}

bool FbxTypedArray::CreateFilled(int32_t count, const void* value, const FbxTypedArrayTraits* traits)
{
    if (count < 1 || !traits || !value) return false;
    Release();
    m_traits = traits;
    if (!SetCapacity(count)) return false;
    for (int32_t i = 0; i < count; ++i) CopyOne(At(i), value, nullptr);
    m_count = count;
    return true;
}

bool FbxTypedArray::ConstructCopy(const FbxTypedArray& other)
{
    // The members are overwritten without freeing anything, so the array must not own storage when
    // this is called, or that storage would leak.
    m_data = nullptr;
    m_count = m_capacity = 0;
    m_traits = other.m_traits;
    if (!m_traits || other.m_count == 0) return true;
    if (!SetCapacity(other.m_count)) return false;
    CopyRange(m_data, other.m_data, other.m_count, nullptr);
    m_count = other.m_count;
    return true;
}

void FbxTypedArray::Release()
{
    Destroy(0, m_count);
    MemRelease(m_data);
    m_data = nullptr;
    m_count = m_capacity = 0;
}

void FbxTypedArray::Clear()
{
    Destroy(0, m_count);
    m_count = 0;
}

bool FbxTypedArray::Resize(int32_t count, FbxTypedFill fill)
{
    if (count < 0 || !m_traits) return false;
    if (count < m_count) {
        // The tail is destroyed while m_count still covers it; the capacity stays, so growing
        // again later may need no allocation.
        Destroy(count, m_count - count);
    } else if (count > m_count) {
        if (count > m_capacity && !SetCapacity(count)) return false;
        // Without a fill routine the new slots count as elements although their bytes are
        // indeterminate; the caller must write them before they are read or destroyed.
        if (fill) fill(At(m_count), count - m_count);
    }
    m_count = count;
    return true;
}

bool FbxTypedArray::ResizeWithValue(int32_t count, const void* value)
{
    if (count < 0 || !m_traits || (count > m_count && !value)) return false;
    if (count <= m_count) return Resize(count, nullptr);
    if (Inside(value)) {
        // Growing may move the storage and leave value dangling, so the element is copied out
        // first. The inner call sees a pointer outside the array, so it recurses only once, and
        // the snapshot lives until that call returns.
        TypedSnapshot copy(value, Size());
        return ResizeWithValue(count, copy.Get());
    }
    if (count > m_capacity && !SetCapacity(count)) return false;
    for (int32_t i = m_count; i < count; ++i) CopyOne(At(i), value, nullptr);
    m_count = count;
    return true;
}

bool FbxTypedArray::Reserve(int32_t capacity)
{
    if (!m_traits) return false;
    // Never shrinks: a request at or below the present capacity, including a negative one,
    // succeeds without doing anything.
    return capacity <= m_capacity || SetCapacity(capacity);
}

// ---------------------------------------------------------------- appends

void* FbxTypedArray::OpenSlot(int32_t position)
{
    // A position equal to m_count is allowed and makes this an append, where ShiftUp has nothing
    // to move. The new slot is counted at once, so the caller must fill it before any operation
    // that copies or destroys elements.
    if (!m_traits || position < 0 || position > m_count || !GrowForOne()) return nullptr;
    ShiftUp(position, 1);
    ++m_count;
    return At(position);
}

bool FbxTypedArray::PushBack(const void* value)
{
    // Short path for the common case: room is left and the value lies outside the array, so
    // nothing moves. Every other case, including a missing descriptor or value, goes through the
    // checks in InsertValueWith.
    if (m_traits && value && m_count < m_capacity && !Inside(value)) {
        CopyOne(At(m_count), value, nullptr);
        ++m_count;
        return true;
    }
    return InsertValueWith(m_count, value, nullptr);
}

bool FbxTypedArray::PushBackWith(const void* value, FbxTypedCopyOne copy)
{
    return InsertValueWith(m_count, value, copy);
}

bool FbxTypedArray::PushBackRaw(uint32_t value) { return InsertRaw(m_count, value); }

void* FbxTypedArray::EmplaceBack() { return OpenSlot(m_count); }

void* FbxTypedArray::EmplaceBackWith(FbxTypedConstruct construct)
{
    void* slot = OpenSlot(m_count);
    if (slot && construct) construct(slot);
    return slot;
}

bool FbxTypedArray::InsertAt(int32_t position, const void* value) { return InsertValueWith(position, value, nullptr); }

bool FbxTypedArray::InsertWith(int32_t position, FbxTypedConstruct construct)
{
    void* slot = OpenSlot(position);
    if (slot && construct) construct(slot);
    return slot != nullptr;
}

bool FbxTypedArray::InsertValueWith(int32_t position, const void* value, FbxTypedCopyOne copy)
{
    if (!value || !m_traits) return false;
    // Both growing and shifting can move or overwrite the source. Inserting element 2 at position
    // 0, for instance, would otherwise read a slot that ShiftUp has already filled with its
    // neighbour.
    if (Inside(value)) {
        TypedSnapshot snapshot(value, Size());
        return InsertValueWith(position, snapshot.Get(), copy);
    }
    void* slot = OpenSlot(position);
    if (!slot) return false;
    CopyOne(slot, value, copy);
    return true;
}

bool FbxTypedArray::InsertRaw(int32_t position, uint32_t value)
{
    // Without a descriptor Size() is 0, so this test refuses that case as well.
    if (Size() != sizeof(uint32_t)) return false;
    void* slot = OpenSlot(position);
    if (!slot) return false;
    std::memcpy(slot, &value, sizeof value);
    return true;
}

void* FbxTypedArray::InsertSlot(int32_t position) { return OpenSlot(position); }

bool FbxTypedArray::InsertCount(int32_t position, int32_t count, const void* value)
{
    if (!m_traits || !value || count < 0 || position < 0 || position > m_count) return false;
    if (count == 0) return true;
    if (Inside(value)) {
        TypedSnapshot snapshot(value, Size());
        return InsertCount(position, count, snapshot.Get());
    }
    // Added in 64 bits, so a total beyond the 32-bit range reaches SetCapacity intact and is
    // refused there.
    const int64_t total = int64_t(m_count) + count;
    if (total > m_capacity && !SetCapacity(total)) return false;
    ShiftUp(position, count);
    for (int32_t i = 0; i < count; ++i) CopyOne(At(position + i), value, nullptr);
    m_count = int32_t(total);
    return true;
}

bool FbxTypedArray::InsertRangeWith(int32_t position, const void* first, const void* last, FbxTypedDistance distance,
                                    FbxTypedCopyRange copy)
{
    if (!m_traits || position < 0 || position > m_count) return false;
    // Equal ends mean an empty range and succeed even when both are null, which is why this comes
    // before the null test.
    if (first == last) return true;
    if (!first || !last) return false;
    FbxTypedDistance measure = distance ? distance : m_traits->distance;
    const int32_t count =
            measure ? measure(first, last)
                    : int32_t((static_cast<const char*>(last) - static_cast<const char*>(first)) / ptrdiff_t(Size()));
    if (count < 0) return false;
    if (count == 0) return true;
    if (Inside(first)) {
        TypedSnapshot snapshot(first, size_t(count) * Size());
        // The copy is laid out with this array's element size, so the caller's distance routine is
        // no longer needed; the caller's copy routine still is.
        return InsertRangeWith(position, snapshot.Get(),
                               static_cast<const char*>(snapshot.Get()) + size_t(count) * Size(), nullptr, copy);
    }
    const int64_t total = int64_t(m_count) + count;
    if (total > m_capacity && !SetCapacity(total)) return false;
    ShiftUp(position, count);
    CopyRange(At(position), first, count, copy);
    m_count = int32_t(total);
    return true;
}

bool FbxTypedArray::InsertRange(int32_t position, const void* first, const void* last)
{
    return InsertRangeWith(position, first, last, nullptr, nullptr);
}

bool FbxTypedArray::AppendRange(const void* first, int32_t count)
{
    if (count < 0 || !m_traits) return false;
    if (count == 0) return true;
    if (!first) return false;
    return InsertRangeWith(m_count, first, static_cast<const char*>(first) + size_t(count) * Size(), nullptr, nullptr);
}

bool FbxTypedArray::AssignWith(const void* first, const void* last, FbxTypedDistance distance, FbxTypedCopyRange copy)
{
    if (!m_traits) return false;
    if (first && Inside(first)) {
        // Clear would destroy the source elements, so they are read from a full copy of the array
        // instead. The offset carries the range over: a range starting 8 bytes into the storage
        // starts 8 bytes into the copy.
        FbxTypedArray copyOfThis(*this);
        const ptrdiff_t offset = static_cast<const char*>(first) - static_cast<const char*>(m_data);
        const ptrdiff_t length = static_cast<const char*>(last) - static_cast<const char*>(first);
        const char* base = static_cast<const char*>(copyOfThis.m_data) + offset;
        return AssignWith(base, base + length, distance, copy);
    }
    Clear();
    return InsertRangeWith(0, first, last, distance, copy);
}

bool FbxTypedArray::Assign(const void* first, const void* last) { return AssignWith(first, last, nullptr, nullptr); }

bool FbxTypedArray::CopyAssign(const FbxTypedArray& source)
{
    // Without this test, Clear would destroy the very elements about to be copied.
    if (&source == this) return true;
    if (m_traits && source.m_traits && m_traits->elementSize != source.m_traits->elementSize) return false;
    Clear();
    // An array that already has a descriptor keeps it, and the source's elements are then copied
    // with this array's routines; only the element sizes have to agree.
    m_traits = m_traits ? m_traits : source.m_traits;
    if (!m_traits || source.m_count == 0) return true;
    // The array is empty by now, so setting the exact size may also shrink the storage without
    // losing elements.
    if (!SetCapacity(source.m_count)) return false;
    CopyRange(m_data, source.m_data, source.m_count, nullptr);
    m_count = source.m_count;
    return true;
}

// ---------------------------------------------------------------- removal

bool FbxTypedArray::PopBack()
{
    if (m_count == 0) return false;
    Destroy(m_count - 1, 1);
    --m_count;
    return true;
}

bool FbxTypedArray::Erase(int32_t position) { return EraseRange(position, position + 1); }

bool FbxTypedArray::EraseRange(int32_t first, int32_t last)
{
    // The three comparisons together also rule out a negative last and a first beyond the count.
    if (first < 0 || last > m_count || first > last) return false;
    if (first == last) return true;
    Destroy(first, last - first);
    // Closes the gap by moving the tail down as bytes. Erasing [1, 3) from 6 elements destroys
    // two, moves three from index 3 to index 1 and leaves a count of 4.
    if (last < m_count) std::memmove(At(first), At(last), size_t(m_count - last) * Size());
    m_count -= last - first;
    return true;
}

void FbxTypedArray::Swap(FbxTypedArray& other)
{
    // The capacity counts elements, not bytes, so exchanging storage between different element
    // sizes would misstate its extent. Such a call changes nothing and reports nothing.
    if (&other == this || Size() != other.Size()) return;
    std::swap(m_data, other.m_data);
    std::swap(m_count, other.m_count);
    std::swap(m_capacity, other.m_capacity);
}

} // namespace Tessarine::fbx
