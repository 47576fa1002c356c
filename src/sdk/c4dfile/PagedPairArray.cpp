/*
 * Stores pairs in separately allocated pages reached through a page table, so growing the array
 * never moves more than one page's pairs at a time. Resize fixes the layout, filling each page
 * before the last, and the index arithmetic in PairAt relies on that. Import sizes the array and
 * then writes through SetPair, while export and copying work page by page. The array owns the
 * table and the pair blocks, and Free returns both to the host allocator.
 */
#include "sdk/c4dfile/PagedPairArray.h"

#include "sdk/c4dfile/Host.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::c4dfile
{

namespace
{

int32_t* AllocPairs(int32_t capacity)
{
    // The capacity is widened to 64 bits before multiplying, so the byte count is not computed in
    // int32. A full page of 512 pairs takes 4096 bytes.
    return static_cast<int32_t*>(HostAllocClear(int64_t(capacity) * 2 * sizeof(int32_t)));
}

// Gives a page at least the capacity, keeping its pairs; new pairs zero.
bool GrowPage(PagedPairArray::Page& page, int32_t capacity)
{
    if (page.capacity >= capacity && page.pairs != nullptr) return true;
    // The new block is obtained before the old one is released, so a failed allocation leaves the
    // page and its pairs as they were.
    int32_t* pairs = AllocPairs(capacity);
    if (pairs == nullptr) return false;
    if (page.pairs != nullptr && page.count > 0)
        std::memcpy(pairs, page.pairs, size_t(page.count) * 2 * sizeof(int32_t));
    HostFree(page.pairs);
    page.pairs = pairs;
    page.capacity = capacity;
    return true;
}

} // namespace

bool PagedPairArray::EnsurePageTable(int32_t pages)
{
    if (pages <= m_pageCapacity) return true;
    // Doubles from 128, so 200 pages give a table of 256. The table does not shrink here; only
    // Free gives it up.
    int32_t capacity = m_pageCapacity == 0 ? 128 : m_pageCapacity;
    while (capacity < pages) capacity *= 2;
    auto* table = static_cast<Page*>(HostAllocClear(int64_t(capacity) * sizeof(Page)));
    if (table == nullptr) return false;
    // Only the Page records are copied. Their pair blocks now belong to the new table, so just the
    // old table itself is freed, not the blocks.
    if (m_pageCount > 0) std::memcpy(table, m_pages, size_t(m_pageCount) * sizeof(Page));
    HostFree(m_pages);
    m_pages = table;
    m_pageCapacity = capacity;
    return true;
}

// Rounds up to whole pages: 1100 pairs need three, holding 512, 512 and 76. The last one gets a
// capacity of 128, reached by doubling from 32.
bool PagedPairArray::Resize(int32_t total)
{
    if (total < 0) return false;
    const int32_t pagesNeeded = total == 0 ? 0 : (total + kPageSize - 1) / kPageSize;
    if (!EnsurePageTable(pagesNeeded)) return false;

    int32_t remaining = total;
    for (int32_t index = 0; index < pagesNeeded; ++index) {
        const bool existing = index < m_pageCount;
        Page& page = m_pages[index];
        if (!existing) page = Page{};
        const int32_t count = std::min(remaining, kPageSize);
        int32_t capacity;
        if (count == kPageSize) capacity = kPageSize;
        else if (existing && page.capacity > 0) {
            capacity = page.capacity;
            while (capacity < count) capacity *= 2;
        } else {
            capacity = 32;
            while (capacity < count) capacity *= 2;
        }
        capacity = std::min(capacity, kPageSize);
        if (!GrowPage(page, capacity)) {
            if (!existing) page = Page{};
            // Pages already appended are kept, empty, so the table stays
            // consistent.
            m_pageCount = std::max(m_pageCount, index);
            return false;
        }
        // A page that shrank keeps its block, so old pairs can lie beyond its count. Going from
        // 100 pairs to 40 and then to 60 would bring entries 40 to 59 back if they were not
        // cleared.
        if (count > page.count)
            std::memset(page.pairs + size_t(page.count) * 2, 0, size_t(count - page.count) * 2 * sizeof(int32_t));
        page.count = count;
        remaining -= count;
        if (!existing) m_pageCount = index + 1;
    }
    // Pages after the last one needed are released.
    for (int32_t index = pagesNeeded; index < m_pageCount; ++index) {
        HostFree(m_pages[index].pairs);
        m_pages[index] = Page{};
    }
    m_pageCount = pagesNeeded;
    int32_t unused = 0;
    for (int32_t index = 0; index < m_pageCount; ++index) {
        // Sums the free entries of the earlier pages. Since this function fills each page before
        // the last, the sum is 0 on every page.
        m_pages[index].unusedBefore = unused;
        unused += kPageSize - m_pages[index].count;
    }
    m_total = total;
    return true;
}

// The pointer goes straight into a page's block, so it holds only until that page is regrown or
// released.
int32_t* PagedPairArray::PairAt(int32_t index) const
{
    if (index < 0 || index >= m_total) return nullptr;
    const int32_t page = index / kPageSize;
    const int32_t position = index % kPageSize;
    if (page >= m_pageCount || position >= m_pages[page].count) return nullptr;
    return m_pages[page].pairs + size_t(position) * 2;
}

bool PagedPairArray::GetPair(int32_t index, int32_t& first, int32_t& second) const
{
    const int32_t* pair = PairAt(index);
    if (pair == nullptr) return false;
    first = pair[0];
    second = pair[1];
    return true;
}

bool PagedPairArray::SetPair(int32_t index, int32_t first, int32_t second)
{
    int32_t* pair = PairAt(index);
    if (pair == nullptr) return false;
    pair[0] = first;
    pair[1] = second;
    return true;
}

bool PagedPairArray::ImportFromSelection(const PairSelection& selection)
{
    const int32_t segments = selection.GetSegmentCount();
    const int32_t* pairs = selection.GetSegments();
    if (segments <= 0 || pairs == nullptr) {
        Free();
        // Free leaves the extra value alone, so it is cleared separately for an empty selection.
        m_extra = 0;
        return true;
    }
    if (!Resize(segments)) return false;
    for (int32_t index = 0; index < segments; ++index)
        SetPair(index, pairs[size_t(index) * 2], pairs[size_t(index) * 2 + 1]);
    m_extra = selection.GetExtraCount();
    return true;
}

bool PagedPairArray::ExportToSelection(PairSelection& selection) const
{
    if (m_total == 0) {
        selection.ClearSegments();
        return true;
    }
    // Room has to be made before the write pointer is fetched, as resizing may replace the buffer.
    // The pages are then laid end to end to form one contiguous list.
    if (!selection.ResizeSegments(m_total)) return false;
    int32_t* out = selection.GetSegmentsForWriting();
    if (out == nullptr) return false;
    size_t written = 0;
    for (int32_t page = 0; page < m_pageCount; ++page) {
        const size_t values = size_t(m_pages[page].count) * 2;
        std::memcpy(out + written, m_pages[page].pairs, values * sizeof(int32_t));
        written += values;
    }
    return true;
}

bool PagedPairArray::CopyTo(PagedPairArray& destination) const
{
    // Copying onto itself must stop here, because the Free below would destroy the source.
    if (&destination == this) return true;
    destination.Free();
    if (m_pageCount == 0) return true;
    if (!destination.EnsurePageTable(m_pageCapacity)) return false;
    for (int32_t page = 0; page < m_pageCount; ++page) {
        const Page& source = m_pages[page];
        Page& copy = destination.m_pages[page];
        copy = Page{};
        if (source.capacity > 0) {
            copy.pairs = AllocPairs(source.capacity);
            if (copy.pairs == nullptr) {
                // Counts only the pages completed so far, so Free releases exactly the blocks that
                // were allocated for the copy.
                destination.m_pageCount = page;
                destination.Free();
                return false;
            }
            std::memcpy(copy.pairs, source.pairs, size_t(source.count) * 2 * sizeof(int32_t));
        }
        copy.count = source.count;
        copy.capacity = source.capacity;
        copy.unusedBefore = source.unusedBefore;
        // Advanced page by page, so the destination's count never covers a record that has not
        // been filled in.
        destination.m_pageCount = page + 1;
    }
    destination.m_total = m_total;
    return true;
}

void PagedPairArray::Free()
{
    // The blocks go first, since their addresses are stored in the table. With the counts back at
    // zero the array can be filled again.
    for (int32_t page = 0; page < m_pageCount; ++page) HostFree(m_pages[page].pairs);
    HostFree(m_pages);
    m_pages = nullptr;
    m_pageCapacity = 0;
    m_pageCount = 0;
    m_total = 0;
}

// Start with a cursor of 0 and pass it back unchanged between calls. After a page's last pair it
// jumps to the start of the next page: with 40 pairs, reading at 39 sets it to 512, where the page
// test ends the walk.
bool PagedPairArray::Next(int32_t& cursor, int32_t& first, int32_t& second) const
{
    if (cursor < 0) return false;
    const int32_t page = cursor / kPageSize;
    const int32_t position = cursor % kPageSize;
    if (page >= m_pageCount || position >= m_pages[page].count) return false;
    const int32_t* pair = m_pages[page].pairs + size_t(position) * 2;
    first = pair[0];
    second = pair[1];
    if (position + 1 < m_pages[page].count) cursor += 1;
    else cursor = (page + 1) * kPageSize;
    return true;
}

} // namespace Tessarine::c4dfile
