/*
 * Keeps a set of indices as inclusive first/last ranges in ascending order, held in one host block
 * sized to the number of ranges. Lookups, and through them Select, go through FindSegment, which
 * starts at a remembered cursor and falls back to a binary search. Edits that add or drop a range
 * build a new block and swap it in, while edits at a range's edge change the bound in place. The
 * readers pass file data through TakeValidatedRanges, so the order that the search depends on also
 * holds for loaded selections. Free helpers for integer arrays, byte blocks, pair arrays and
 * weight ranges follow at the end.
 */
#include "sdk/c4dfile/BaseSelect.h"

#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/Host.h"

#include <cstring>
#include <new>

namespace Tessarine::c4dfile
{

namespace
{

// A range as written: first and last, each a tagged int32.
constexpr int64_t kRangeBytesInFile = 10;

// The count is widened to 64 bits before the multiplication so that a large n cannot overflow. The
// block comes from the host allocator and has to go back through HostFree.
SelectRange* AllocRanges(int32_t n)
{
    return static_cast<SelectRange*>(HostAllocClear(int64_t(n) * sizeof(SelectRange)));
}

bool ContainsIndex(const SelectRange& range, int32_t index)
{
    return index >= range.first && index <= range.last;
}

} // namespace

BaseSelect::~BaseSelect()
{
    HostFree(m_segments);
}

BaseSelect* BaseSelect::Alloc()
{
    return new (std::nothrow) BaseSelect;
}

// Returns whether the index is selected, and sets segment to the last range starting at or before
// it, or to -1 when there is none. With ranges 0-2 and 5-9, index 3 gives false and segment 0,
// which tells Select where a new range belongs. The cursor is updated along the way, so even a
// pure query changes the object.
bool BaseSelect::FindSegment(int32_t index, int32_t& segment)
{
    segment = -1;
    if (m_segCount <= 0 || m_segments == nullptr) return false;
    const int32_t lastSegment = m_segCount - 1;

    if (m_cursor >= 0 && m_cursor < m_segCount && index >= m_segments[m_cursor].first &&
        (m_cursor == lastSegment || index < m_segments[m_cursor + 1].first)) {
        segment = m_cursor;
        const bool inside = index <= m_segments[m_cursor].last;
        // For ascending queries the cursor moves on as soon as the next index would reach the
        // following range. With 0-2 and 5-9, asking for 4 moves it to the second range, and the
        // query for 5 then hits at once. The sum is made in 64 bits because index may be the
        // largest int32.
        if (m_cursor < lastSegment && int64_t(index) + 1 >= m_segments[m_cursor + 1].first) ++m_cursor;
        return inside;
    }
    if (index < m_segments[0].first) return false;

    int32_t low = 0;
    int32_t high = lastSegment;
    while (low < high) {
        if (ContainsIndex(m_segments[low], index)) break;
        // The middle is rounded up because low may be set to it. With low 0 and high 1, rounding
        // down would give 0 again and the loop would not end.
        const int32_t middle = (low + 1 + high) / 2;
        if (index < m_segments[middle].first) high = middle - 1;
        else low = middle;
    }
    if (index >= m_segments[low].first && (low == lastSegment || index < m_segments[low + 1].first)) segment = low;
    m_cursor = segment == -1 ? 0 : segment;
    return ContainsIndex(m_segments[low], index);
}

bool BaseSelect::IsSelected(int32_t index)
{
    int32_t segment = -1;
    return FindSegment(index, segment);
}

// Adds one index and keeps the ranges as few as possible: an index next to a range extends it, one
// that fills a single gap joins two ranges, and any other becomes a range of its own. An index
// already selected returns true without counting a change.
bool BaseSelect::Select(int32_t index)
{
    if (m_segCount == 0) return InsertSegment(-1, index, index);
    int32_t s = -1;
    if (FindSegment(index, s)) return true;
    if (s == -1) {
        // Neighbour tests are done in 64 bits, since subtracting 1 from the smallest int32 or
        // adding 1 to the largest would overflow.
        if (int64_t(index) == int64_t(m_segments[0].first) - 1) {
            m_segments[0].first = index;
            ++m_changeCount;
            m_lastIndex = index;
            return true;
        }
        return InsertSegment(-1, index, index);
    }
    const bool hasNext = s + 1 < m_segCount;
    const int64_t afterLast = int64_t(m_segments[s].last) + 1;
    // The index is the only one missing between two ranges. With 0-4 and 6-9, selecting 5
    // stretches the first range to 0-9 and removes the second.
    if (hasNext && afterLast == index && int64_t(m_segments[s + 1].first) - 1 == index) {
        m_segments[s].last = m_segments[s + 1].last;
        const bool removed = RemoveSegment(s + 1);
        if (removed) ++m_changeCount;
        // This has to follow RemoveSegment, which resets m_lastIndex to 0.
        m_lastIndex = index;
        return removed;
    }
    if (afterLast == index) {
        m_segments[s].last = index;
    } else if (hasNext && int64_t(m_segments[s + 1].first) - 1 == index) {
        m_segments[s + 1].first = index;
    } else {
        return InsertSegment(s, index, index);
    }
    ++m_changeCount;
    m_lastIndex = index;
    return true;
}

bool BaseSelect::DeselectAll()
{
    HostFree(m_segments);
    m_segments = nullptr;
    m_segCount = 0;
    m_cursor = 0;
    m_lastIndex = 0;
    ++m_changeCount;
    return true;
}

// Replaces all ranges with n given ones, or with n cleared ones for a null source, which a caller
// can then fill in. The order is not checked here, so the caller must pass ascending ranges
// without overlap. The source must not lie in this object's own block, which may be freed before
// the copy.
bool BaseSelect::SetSegments(const SelectRange* source, int32_t n)
{
    if (n <= 0) return DeselectAll();
    if (n != m_segCount || m_segments == nullptr) {
        HostFree(m_segments);
        m_segments = nullptr;
        m_segCount = 0;
        m_cursor = 0;
        m_segments = AllocRanges(n);
        if (m_segments == nullptr) return false;
    } else if (source == nullptr) {
        // A reused block still holds the old ranges, whereas a newly allocated one is already
        // cleared, so only this path has to reset them.
        for (int32_t s = 0; s < n; ++s) m_segments[s] = SelectRange{};
    }
    if (source != nullptr) {
        std::memcpy(m_segments, source, size_t(n) * sizeof(SelectRange));
        m_lastIndex = source[n - 1].last;
    } else {
        m_lastIndex = 0;
    }
    m_segCount = n;
    m_cursor = 0;
    ++m_changeCount;
    return true;
}

bool BaseSelect::CopyTo(BaseSelect& destination) const
{
    if (&destination == this) return true;
    // The destination is emptied before the allocation, so when memory runs out it is left without
    // ranges and not with its former ones.
    HostFree(destination.m_segments);
    destination.m_segments = nullptr;
    destination.m_segCount = 0;
    destination.m_cursor = 0;
    ++destination.m_changeCount;
    if (m_segCount > 0) {
        destination.m_segments = AllocRanges(m_segCount);
        if (destination.m_segments == nullptr) return false;
        std::memcpy(destination.m_segments, m_segments, size_t(m_segCount) * sizeof(SelectRange));
    }
    destination.m_segCount = m_segCount;
    destination.m_lastIndex = m_lastIndex;
    return true;
}

int64_t BaseSelect::GetCount() const
{
    int64_t count = 0;
    // Both ends are inclusive, hence the + 1: ranges 0-4 and 10-10 count 5 + 1 = 6. The 64-bit sum
    // holds even a range spanning all int32 values.
    for (int32_t s = 0; s < m_segCount; ++s) count += int64_t(m_segments[s].last) - m_segments[s].first + 1;
    return count;
}

bool BaseSelect::IsEqual(const BaseSelect* a, const BaseSelect* b)
{
    // Two null selections are not equal. The comparison goes range by range, so 0-9 and the split
    // form 0-4, 5-9 differ although they cover the same indices; the last index and the change
    // count play no part.
    if (a == nullptr || b == nullptr || a->m_segCount != b->m_segCount) return false;
    for (int32_t s = 0; s < a->m_segCount; ++s) {
        if (a->m_segments[s].first != b->m_segments[s].first || a->m_segments[s].last != b->m_segments[s].last)
            return false;
    }
    return true;
}

bool BaseSelect::InsertSegment(int32_t after, int32_t first, int32_t last)
{
    // An out-of-range position means append. The position -1 is valid and puts the new range in
    // front of all others.
    if (after < -1 || after >= m_segCount) after = m_segCount - 1;
    SelectRange* ranges = AllocRanges(m_segCount + 1);
    if (ranges == nullptr) return false;
    const int32_t before = after + 1;
    // With ranges 0-2 and 10-12, inserting 5-5 after position 0 copies one range, writes the new
    // one to slot 1 and copies the remaining one to slot 2. The old block is freed only once the
    // new one is complete, so a failed allocation changes nothing.
    if (before > 0) std::memcpy(ranges, m_segments, size_t(before) * sizeof(SelectRange));
    ranges[before] = SelectRange{first, last};
    if (m_segCount > before)
        std::memcpy(ranges + before + 1, m_segments + before, size_t(m_segCount - before) * sizeof(SelectRange));
    HostFree(m_segments);
    m_segments = ranges;
    ++m_segCount;
    ++m_changeCount;
    return true;
}

bool BaseSelect::RemoveSegment(int32_t position)
{
    if (m_segCount < 2) {
        HostFree(m_segments);
        m_segments = nullptr;
        m_segCount = 0;
    } else {
        if (position < 0 || position >= m_segCount) return false;
        SelectRange* ranges = AllocRanges(m_segCount - 1);
        if (ranges == nullptr) return false;
        if (position > 0) std::memcpy(ranges, m_segments, size_t(position) * sizeof(SelectRange));
        if (position + 1 < m_segCount)
            std::memcpy(ranges + position, m_segments + position + 1,
                        size_t(m_segCount - position - 1) * sizeof(SelectRange));
        HostFree(m_segments);
        m_segments = ranges;
        --m_segCount;
    }
    // Positions have shifted and the old cursor may lie past the end, so the next lookup starts
    // from the first range.
    m_cursor = 0;
    ++m_changeCount;
    m_lastIndex = 0;
    return true;
}

// Exposes the ranges as a flat list of first, last, first, last, which relies on SelectRange being
// exactly two adjacent int32 values. The pointer is good until the next edit that replaces the
// block.
const int32_t* BaseSelect::GetSegments() const
{
    return reinterpret_cast<const int32_t*>(m_segments);
}

// Writes through this pointer bypass the change count and every check, so the caller has to keep
// the ranges ascending and free of overlap for FindSegment to work.
int32_t* BaseSelect::GetSegmentsForWriting()
{
    return reinterpret_cast<int32_t*>(m_segments);
}

bool BaseSelect::RangesAreValid(const SelectRange* ranges, int32_t n)
{
    for (int32_t s = 0; s < n; ++s) {
        if (ranges[s].first > ranges[s].last) return false;
        // Touching ranges pass and overlapping ones fail: 0-4, 5-9 is accepted, 0-4, 4-9 is not.
        if (s > 0 && ranges[s].first <= ranges[s - 1].last) return false;
    }
    return true;
}

// Whole ranges from bounds read from a file: refused (-100) unless they
// ascend without overlap; ranges that touch are joined, as selecting their
// indices one by one would.
bool BaseSelect::TakeValidatedRanges(const int32_t* bounds, int32_t n, HyperFile& file)
{
    if (n == 0) return DeselectAll();
    auto* ranges = AllocRanges(n);
    if (ranges == nullptr) {
        file.SetError(C4D_FILE_OUT_OF_MEMORY);
        return false;
    }
    int32_t kept = 0;
    bool valid = true;
    // Each range is checked against the last one kept, so joined ranges count as one. The bounds
    // 0,4, 5,9, 12,12 yield two ranges, 0-9 and 12-12.
    for (int32_t s = 0; s < n && valid; ++s) {
        const SelectRange range{bounds[size_t(s) * 2], bounds[size_t(s) * 2 + 1]};
        if (range.first > range.last) valid = false;
        else if (kept > 0 && range.first <= ranges[kept - 1].last) valid = false;
        else if (kept > 0 && int64_t(range.first) == int64_t(ranges[kept - 1].last) + 1) ranges[kept - 1].last = range.last;
        else ranges[kept++] = range;
    }
    bool taken = false;
    if (!valid) file.SetError(C4D_FILE_BAD_DATA);
    else taken = SetSegments(ranges, kept);
    HostFree(ranges);
    // Valid input with n above 0 keeps at least one range, so SetSegments can fail here only for
    // lack of memory.
    if (valid && !taken) file.SetError(C4D_FILE_OUT_OF_MEMORY);
    return taken;
}

bool BaseSelect::Write(HyperFile* file) const
{
    if (file == nullptr || !file->WriteChunkStart(kChunkId, 1) || !file->WriteInt32(m_segCount)) return false;
    for (int32_t s = 0; s < m_segCount; ++s) {
        if (!file->WriteInt32(m_segments[s].first) || !file->WriteInt32(m_segments[s].last)) return false;
    }
    return file->WriteInt32(m_lastIndex) && file->WriteChunkEnd();
}

bool BaseSelect::Read(HyperFile* file, int32_t id, int32_t level)
{
    if (file == nullptr || id != kChunkId || level < 0) return false;
    // The old ranges are dropped before anything is read, so a chunk that fails on its count or
    // ranges leaves an empty selection and not the previous one.
    HostFree(m_segments);
    m_segments = nullptr;
    m_segCount = 0;
    m_cursor = 0;
    ++m_changeCount;
    int32_t count = 0;
    if (!file->ReadInt32(count)) return false;
    // A damaged count is caught before it can cause a huge allocation: the ranges it promises must
    // fit into what is left. The constant is 64-bit, so the product cannot overflow.
    if (count < 0 || count * kRangeBytesInFile > file->GetBytesLeft()) {
        file->SetError(C4D_FILE_BAD_DATA);
        return false;
    }
    if (count > 0) {
        auto* bounds = static_cast<int32_t*>(HostAllocClear(int64_t(count) * 2 * sizeof(int32_t)));
        if (bounds == nullptr) {
            file->SetError(C4D_FILE_OUT_OF_MEMORY);
            return false;
        }
        bool read = true;
        for (int64_t i = 0; i < int64_t(count) * 2 && read; ++i) read = file->ReadInt32(bounds[i]);
        const bool taken = read && TakeValidatedRanges(bounds, count, *file);
        HostFree(bounds);
        if (!taken) return false;
    }
    // Level 0 carries no last index. This comes after the ranges because SetSegments has already
    // put the end of the last range there, and the stored value has to replace it.
    if (level > 0) {
        int32_t lastIndex = 0;
        if (!file->ReadInt32(lastIndex)) return false;
        m_lastIndex = lastIndex;
    }
    file->SkipToChunkEnd();
    return true;
}

bool BaseSelect::WriteRangeList(HyperFile& file) const
{
    // The leading 0 is the format value that ReadRangeList expects; it treats a negative one as no
    // list. The last index is not part of this form, so after reading it is the end of the last
    // range.
    if (!file.WriteInt32(0) || !file.WriteInt32(m_segCount)) return false;
    for (int32_t s = 0; s < m_segCount; ++s) {
        if (!file.WriteInt32(m_segments[s].first) || !file.WriteInt32(m_segments[s].last)) return false;
    }
    return true;
}

bool BaseSelect::ReadRangeList(HyperFile& file)
{
    int32_t format = 0;
    if (!file.ReadInt32(format)) return false;
    // A negative format ends the record: no count follows, and the present selection stays as it
    // was.
    if (format < 0) return true;
    DeselectAll();
    int32_t count = 0;
    if (!file.ReadInt32(count)) return false;
    if (count < 0 || count * kRangeBytesInFile > file.GetBytesLeft()) {
        file.SetError(C4D_FILE_BAD_DATA);
        return false;
    }
    if (count == 0) return true;
    auto* bounds = static_cast<int32_t*>(HostAllocClear(int64_t(count) * 2 * sizeof(int32_t)));
    if (bounds == nullptr) {
        file.SetError(C4D_FILE_OUT_OF_MEMORY);
        return false;
    }
    bool read = true;
    for (int64_t i = 0; i < int64_t(count) * 2 && read; ++i) read = file.ReadInt32(bounds[i]);
    const bool taken = read && TakeValidatedRanges(bounds, count, file);
    HostFree(bounds);
    return taken;
}

bool BaseSelect::WriteInt32ArrayForm(HyperFile& file) const
{
    if (m_segCount == 0) return file.WriteInt32(0);
    return WriteInt32Array(file, GetSegments(), m_segCount * 2);
}

bool BaseSelect::ReadInt32ArrayForm(HyperFile& file)
{
    int32_t* bounds = nullptr;
    int32_t values = 0;
    // Files from version 11600 on hold a counted integer array; older ones hold a raw memory
    // block. Both branches end with the same flat bounds, which are then validated together.
    if (file.GetFileVersion() >= 11600) {
        if (!ReadInt32Array(file, bounds, values)) return false;
    } else {
        void* block = nullptr;
        int32_t size = 0;
        if (!file.ReadMemory(block, size)) return false;
        // One range takes two four-byte values, so a block that is not a multiple of 8 bytes would
        // end in half a range.
        if (size % 8 != 0) {
            HostFree(block);
            file.SetError(C4D_FILE_BAD_DATA);
            return false;
        }
        // The pairs as they lay in memory: little-endian int32 values.
        values = size / 4;
        auto* bytes = static_cast<const uint8_t*>(block);
        bounds = values > 0 ? static_cast<int32_t*>(HostAllocClear(int64_t(values) * sizeof(int32_t))) : nullptr;
        if (values > 0 && bounds == nullptr) {
            HostFree(block);
            file.SetError(C4D_FILE_OUT_OF_MEMORY);
            return false;
        }
        for (int32_t i = 0; i < values; ++i) {
            const uint8_t* b = bytes + size_t(i) * 4;
            // Assembling the value byte by byte gives the same result on any host byte order: the
            // bytes 5, 1, 0, 0 become 5 + 256 = 261.
            bounds[i] = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
        }
        HostFree(block);
    }
    if (values % 2 != 0) {
        HostFree(bounds);
        file.SetError(C4D_FILE_BAD_DATA);
        return false;
    }
    const bool taken = TakeValidatedRanges(bounds, values / 2, file);
    HostFree(bounds);
    return taken;
}

bool WriteInt32Array(HyperFile& file, const int32_t* values, int32_t count)
{
    // An empty array is written as the count 0 alone, with no array behind it, and ReadInt32Array
    // stops after a count of 0 to match.
    if (count <= 0 || values == nullptr) return file.WriteInt32(0);
    return file.WriteInt32(count) && file.WriteArray(values, HF_ARRAY_INT32, 4, count);
}

// On success the caller owns the block and releases it with HostFree. An empty array also
// succeeds, with a null pointer and count 0; on failure the outputs stay null and 0.
bool ReadInt32Array(HyperFile& file, int32_t*& values, int32_t& count)
{
    values = nullptr;
    count = 0;
    int32_t n = 0;
    if (!file.ReadInt32(n)) return false;
    if (n == 0) return true;
    if (n < 0 || int64_t(n) * 4 > file.GetBytesLeft()) {
        file.SetError(C4D_FILE_BAD_DATA);
        return false;
    }
    auto* block = static_cast<int32_t*>(HostAllocClear(int64_t(n) * sizeof(int32_t)));
    if (block == nullptr) {
        file.SetError(C4D_FILE_OUT_OF_MEMORY);
        return false;
    }
    if (!file.ReadArray(block, HF_ARRAY_INT32, 4, n)) {
        HostFree(block);
        return false;
    }
    values = block;
    count = n;
    return true;
}

int32_t CompareBytes(const void* a, const void* b, int64_t length)
{
    if (length <= 0) return 0;
    const int result = std::memcmp(a, b, size_t(length));
    // memcmp promises only the sign of its result, so it is reduced to -1, 0 or 1 for callers that
    // compare against exact values.
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

void CopyBytes(const void* source, void* destination, int64_t length)
{
    if (source == nullptr || destination == nullptr || length <= 0) return;
    // memmove keeps the copy correct when the two blocks overlap. The source comes first in this
    // function's parameters, the reverse of the library call.
    std::memmove(destination, source, size_t(length));
}

bool PairArrayEqual(const PagedPairArray* a, const PagedPairArray* b)
{
    if (a == nullptr || b == nullptr) return false;
    if (a->GetTotal() != b->GetTotal() || a->GetExtra() != b->GetExtra()) return false;
    int32_t cursorA = 0;
    int32_t cursorB = 0;
    // Both arrays are walked in step, each with its own cursor. They are equal only if all pairs
    // match in order and both run out in the same round.
    for (;;) {
        int32_t a1 = 0, a2 = 0, b1 = 0, b2 = 0;
        const bool moreA = a->Next(cursorA, a1, a2);
        const bool moreB = b->Next(cursorB, b1, b2);
        if (moreA != moreB) return false;
        if (!moreA) return true;
        if (a1 != b1 || a2 != b2) return false;
    }
}

// Finds the range holding a point in ascending ranges, trying the hint from the previous call
// first. On false, found is left untouched, though the hint may have moved.
bool FindRange(const WeightRange* ranges, int32_t count, int32_t& hint, int32_t point, WeightRange& found)
{
    if (ranges == nullptr || count <= 0) return false;
    auto contains = [&](int32_t i) { return point >= ranges[i].first && point <= ranges[i].last; };
    int32_t index;
    if (hint >= 0 && hint < count && contains(hint)) {
        index = hint;
    } else {
        if (point <= ranges[0].last) {
            index = 0;
        } else if (point > ranges[count - 1].last) {
            index = count;
        } else if (contains(count - 1)) {
            index = count - 1;
        } else {
            int32_t low = 1;
            int32_t high = count - 2;
            // Both branches step past the middle, so the search can end one place after the match.
            // For ranges 0-9, 10-19, 20-29, 30-39, 40-49 and point 25, the middle is 2 and low
            // becomes 3; the look at low - 1 below then finds range 2.
            while (low < high) {
                const int32_t middle = (low + high) / 2;
                if (point < ranges[middle].first) high = middle - 1;
                else low = middle + 1;
            }
            if (low < 0) low = 0;
            if (low > count - 1) low = count - 1;
            if (low > 0 && contains(low - 1)) index = low - 1;
            else index = low + (point > ranges[low].last ? 1 : 0);
        }
        hint = index == count ? 0 : index;
    }
    // The index may be count for a point beyond the last range, or name a range beside a gap that
    // holds the point, so containment is tested once more before anything is returned.
    if (index >= count || !contains(index)) return false;
    found = ranges[index];
    return true;
}

} // namespace Tessarine::c4dfile
