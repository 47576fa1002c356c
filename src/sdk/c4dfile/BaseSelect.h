#pragma once

// A selection of point, polygon or edge indices stored as sorted, disjoint
// ranges, and the byte-level helpers of the sorted structures.

#include "sdk/c4dfile/PagedPairArray.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class HyperFile;

struct SelectRange
{
    int32_t first = 0;
    int32_t last = 0;
};

class BaseSelect : public PairSelection
{
public:
    static constexpr int32_t kChunkId = 110011;

    BaseSelect() = default;
    BaseSelect(const BaseSelect&) = delete;
    BaseSelect& operator=(const BaseSelect&) = delete;
    ~BaseSelect() override;

    virtual bool Write(HyperFile* file) const;
    // Chunk 110011 of any level; other ids answer false.
    virtual bool Read(HyperFile* file, int32_t id, int32_t level);

    static BaseSelect* Alloc();

    bool IsSelected(int32_t index);
    // The range at or before the index (-1 before every range); true when
    // the index is inside it.
    bool FindSegment(int32_t index, int32_t& segment);
    bool Select(int32_t index);
    bool DeselectAll();
    // n ranges (copied from source when given); n 0 empties the selection.
    bool SetSegments(const SelectRange* source, int32_t n);
    bool CopyTo(BaseSelect& destination) const;
    // The number of selected indices.
    int64_t GetCount() const;
    static bool IsEqual(const BaseSelect* a, const BaseSelect* b);
    bool InsertSegment(int32_t after, int32_t first, int32_t last);
    bool RemoveSegment(int32_t position);

    int32_t GetSegmentCount() const override { return m_segCount; }
    const SelectRange* GetRanges() const { return m_segments; }
    int32_t GetLastIndex() const { return m_lastIndex; }
    int32_t GetChangeCount() const { return m_changeCount; }

    // The range-list form written inside other records: format 0, the
    // count, the ranges. Reading takes whole ranges and refuses (-100)
    // ranges that are inverted, overlapping or out of order.
    bool WriteRangeList(HyperFile& file) const;
    bool ReadRangeList(HyperFile& file);
    // The int32-array form: 2 x count, then the bounds as an int32 array
    // (files before 11600: a memory block of 8 bytes per range).
    bool WriteInt32ArrayForm(HyperFile& file) const;
    bool ReadInt32ArrayForm(HyperFile& file);

    // PairSelection: the ranges as (first, last) pairs; the extra count is
    // the last index.
    const int32_t* GetSegments() const override;
    int32_t* GetSegmentsForWriting() override;
    int32_t GetExtraCount() const override { return m_lastIndex; }
    void SetExtraCount(int32_t count) override { m_lastIndex = count; }
    void ClearSegments() override { DeselectAll(); }
    bool ResizeSegments(int32_t n) override { return SetSegments(nullptr, n); }

private:
    // Ranges as read from a file: ascending, disjoint, first <= last.
    static bool RangesAreValid(const SelectRange* ranges, int32_t n);
    bool TakeValidatedRanges(const int32_t* bounds, int32_t n, HyperFile& file);

    SelectRange* m_segments = nullptr;
    int32_t m_segCount = 0;
    int32_t m_cursor = 0;
    int32_t m_changeCount = 0;
    int32_t m_lastIndex = 0;
};

// int32 arrays inside records: the count, then the values as an int32 array.
bool WriteInt32Array(HyperFile& file, const int32_t* values, int32_t count);
// The block comes from host memory; the caller frees it with HostFree.
bool ReadInt32Array(HyperFile& file, int32_t*& values, int32_t& count);

// -1, 0 or 1 comparing length bytes as unsigned values.
int32_t CompareBytes(const void* a, const void* b, int64_t length);
void CopyBytes(const void* source, void* destination, int64_t length);
// Two paged pair arrays hold the same pairs (and extra values).
bool PairArrayEqual(const PagedPairArray* a, const PagedPairArray* b);

// A range table of a joint's weight map: points first..last have their
// weights at valueIndex onward.
struct WeightRange
{
    int32_t first = 0;
    int32_t last = 0;
    int32_t valueIndex = 0;
};

// Finds the range holding a point, starting from and updating the hint.
bool FindRange(const WeightRange* ranges, int32_t count, int32_t& hint, int32_t point, WeightRange& found);

} // namespace Tessarine::c4dfile
