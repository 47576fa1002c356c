#pragma once

// A paged array of int32 pairs, so that very large selections never need
// one contiguous block: a page holds at most 512 pairs and grows in powers
// of two from 32. Entry i lives in page i / 512 at position i mod 512 once
// all earlier pages are full.

#include <cstdint>

namespace Tessarine::c4dfile
{

// The segment list of a selection as the paged array sees it: ranges as
// (first, last) pairs and one extra count carried along with them.
class PairSelection
{
public:
    virtual ~PairSelection() = default;
    virtual int32_t GetSegmentCount() const = 0;
    // The pairs, two int32 each (null without segments).
    virtual const int32_t* GetSegments() const = 0;
    virtual int32_t* GetSegmentsForWriting() = 0;
    virtual int32_t GetExtraCount() const = 0;
    virtual void SetExtraCount(int32_t count) = 0;
    virtual void ClearSegments() = 0;
    // Makes room for n segments (contents unspecified); false when memory
    // runs out.
    virtual bool ResizeSegments(int32_t n) = 0;
};

class PagedPairArray
{
public:
    static constexpr int32_t kPageSize = 512;

    struct Page
    {
        int32_t* pairs = nullptr; // two int32 per entry
        int32_t count = 0;
        int32_t capacity = 0;
        int32_t unusedBefore = 0;
    };

    PagedPairArray() = default;
    ~PagedPairArray() { Free(); }

    PagedPairArray(const PagedPairArray&) = delete;
    PagedPairArray& operator=(const PagedPairArray&) = delete;

    bool Resize(int32_t total);
    bool ImportFromSelection(const PairSelection& selection);
    bool ExportToSelection(PairSelection& selection) const;
    // The pages and pairs (not the extra value) into the destination.
    bool CopyTo(PagedPairArray& destination) const;
    // Frees every page and the table; the extra value stays.
    void Free();
    // cursor = page x 512 + position; false past the end.
    bool Next(int32_t& cursor, int32_t& first, int32_t& second) const;

    // The pair at an entry index (false outside [0, total)).
    bool GetPair(int32_t index, int32_t& first, int32_t& second) const;
    bool SetPair(int32_t index, int32_t first, int32_t second);

    int32_t GetTotal() const { return m_total; }
    int32_t GetPageCount() const { return m_pageCount; }
    const Page* GetPage(int32_t page) const { return (page >= 0 && page < m_pageCount) ? &m_pages[page] : nullptr; }
    int32_t GetExtra() const { return m_extra; }
    void SetExtra(int32_t extra) { m_extra = extra; }

private:
    bool EnsurePageTable(int32_t pages);
    int32_t* PairAt(int32_t index) const;

    int32_t m_total = 0;
    Page* m_pages = nullptr;
    int32_t m_pageCapacity = 0;
    int32_t m_pageCount = 0;
    int32_t m_extra = 0;
};

} // namespace Tessarine::c4dfile
