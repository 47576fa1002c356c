#pragma once

// The class data of a weight tag, carried by a point object that a skin
// deforms. For every joint that influences the object the tag keeps links
// to the joint, matrices stored with it and a sparse map from point index
// to a 16-bit weight.
//
// A weight map stores its weights in runs of consecutive point indices
// (ranges) and a bit set of the points that have a weight. Lookups may run
// on several threads at once: each map has a reader-writer spin lock, taken
// shared by lookups, writing and the source side of a copy, exclusively by
// reading and the destination side of a copy. The range a lookup found last
// is kept as a search hint in an atomic, so that concurrent lookups under
// the shared lock may update it.

#include "sdk/c4dfile/BaseSelect.h"
#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/GeVector.h"
#include "sdk/c4dfile/SkinObjectData.h"
#include "sdk/c4dfile/Sync.h"

#include <atomic>
#include <cstdint>

namespace Tessarine::c4dfile
{

// The chunk of a joint's extra record (levels 5 and 6).
constexpr int32_t kChunkWeightJointExtra = 1021281;
// The level the tag writes its data chunk at.
constexpr int32_t kWeightTagLevel = 6;
constexpr int32_t kLinkTreeCustomId = 1024869;

// Weight tag parameter ids.
enum : int32_t {
    kWeightTagStored2007 = 2007,
    kWeightTagJointExtraLink = 2008, // the selected joint's extra link, not stored
    kWeightTagLinkTree = 2009,
};

// A set of point indices: bit i of word i / 32. Indices above the highest
// index are absent whatever the words hold.
class IndexBitSet
{
public:
    IndexBitSet() = default;
    IndexBitSet(IndexBitSet&& source) noexcept;
    IndexBitSet& operator=(IndexBitSet&&) = delete;
    IndexBitSet(const IndexBitSet&) = delete;
    IndexBitSet& operator=(const IndexBitSet&) = delete;
    ~IndexBitSet() { Reset(); }

    // Frees the words: empty, highest index -1.
    void Reset();
    // The destination is reset, then takes a copy of words and members when
    // this set has words; false when memory runs out.
    bool CopyTo(IndexBitSet& destination) const;
    bool IsSet(int32_t index) const;
    // Adds an index (growing the words); false for a negative index or when
    // memory runs out.
    bool Set(int32_t index);
    static bool IsEqual(const IndexBitSet& a, const IndexBitSet& b);

    // The record: three stored values, the word count, the highest index,
    // then the words (an int32 count and an int32 array; a memory block in
    // files before 11600). A failed read resets the set.
    bool Read(HyperFile& file);
    bool Write(HyperFile& file) const;

    int32_t GetHighestIndex() const { return m_highest; }
    int32_t GetWordCount() const { return m_wordCount; }
    const uint32_t* GetWords() const { return m_words; }

private:
    uint32_t m_first = 64;
    uint32_t m_second = 0;
    int32_t m_wordCount = 0;
    uint32_t* m_words = nullptr;
    uint32_t m_third = 0;
    int32_t m_highest = -1;
};

class WeightMap
{
public:
    WeightMap() = default;
    // Only for moving entries within their array (nobody else holds the
    // map meanwhile).
    WeightMap(WeightMap&& source) noexcept;
    WeightMap& operator=(WeightMap&&) = delete;
    WeightMap(const WeightMap&) = delete;
    WeightMap& operator=(const WeightMap&) = delete;
    ~WeightMap();

    // The weight of a point, values[p - first + valueIndex] / 65535 when the
    // point has a weight, else 0. Safe to call from several threads.
    double GetWeight(int32_t point) const;
    // Replaces the map with the given weights (points ascending, no
    // duplicates); consecutive points share a range. False for unordered or
    // negative points or when memory runs out (the map then empty).
    bool SetWeights(const int32_t* points, const uint16_t* values, int32_t count);
    // Weights, ranges and used points released.
    void Empty();
    // The destination under its exclusive lock, this map under its shared
    // one; false when memory runs out.
    bool CopyTo(WeightMap& destination) const;
    static bool IsEqual(const WeightMap& a, const WeightMap& b);

    // The record (read under the exclusive lock, written under the shared
    // one). A read refuses ranges that are inverted, out of order or
    // overlapping, or whose weights lie outside the stored ones.
    bool Read(HyperFile& file);
    bool Write(HyperFile& file) const;

    int32_t GetWeightCount() const { return m_weightCount; }
    const uint16_t* GetValues() const { return m_values; }
    int32_t GetRangeCount() const { return m_rangeCount; }
    const WeightRange* GetRanges() const { return m_ranges; }
    int32_t GetRangeHint() const { return m_rangeHint.load(std::memory_order_relaxed); }
    const IndexBitSet& GetUsedPoints() const { return m_usedPoints; }
    SpinRWLock& GetLock() const { return m_lock; }

private:
    void EmptyUnlocked();
    // Whether the ranges fit the weights (see Read).
    static bool RangesFitWeights(const WeightRange* ranges, int32_t count, int32_t weightCount);

    IndexBitSet m_usedPoints;
    WeightRange* m_ranges = nullptr;
    int32_t m_rangeCapacity = 0;
    int32_t m_rangeCount = 0;
    int32_t m_weightCount = 0;
    mutable std::atomic<int32_t> m_rangeHint{0};
    uint16_t* m_values = nullptr;
    mutable SpinRWLock m_lock;
};

// A further link stored with a joint.
struct WeightLinkEntry
{
    WeightLinkEntry() = default;
    WeightLinkEntry(WeightLinkEntry&& source) noexcept;
    WeightLinkEntry& operator=(WeightLinkEntry&&) = delete;
    ~WeightLinkEntry();

    GeAliasLink* link = nullptr; // owned
    uint32_t id = kLinkEntryNewId;
    int32_t value = 0;
};

// One joint that influences the tag's object.
struct WeightTagJoint
{
    WeightTagJoint() = default;
    WeightTagJoint(WeightTagJoint&& source) noexcept;
    WeightTagJoint& operator=(WeightTagJoint&&) = delete;
    ~WeightTagJoint();

    GeAliasLink* jointLink = nullptr; // owned
    GeAliasLink* extraLink = nullptr; // owned; the tag's parameter 2008
    GeMatrix matrix;
    GeMatrix matrixInverse;
    GeMatrix extraMatrix;
    GeMatrix extraMatrixInverse;
    double jointValue = 0.0;
    WeightMap weights;
    int32_t flags = 0; // bit 0: selected
    IndexBitSet pointSet;
    LinkEntryArray<WeightLinkEntry> links;

    // Both links made when missing; false when memory runs out.
    bool MakeLinks();
    // The joint record at a tag level (the extra chunk excluded).
    bool Read(HyperFile& file, int32_t level);
    bool Write(HyperFile& file) const;
    // Copies src's links, weights, matrices and settings (a src without a
    // joint link resets this joint); false when anything failed.
    bool CopyFrom(const WeightTagJoint& src, TransArray* table);
};

class WeightTagData : public NodeData
{
public:
    WeightTagData() = default;
    ~WeightTagData() override = default;
    WeightTagData(const WeightTagData&) = delete;
    WeightTagData& operator=(const WeightTagData&) = delete;

    void Write(HyperFile* file) override;
    bool CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table) override;
    bool GetParameter(const ParameterId& id, GeValue& out) override;
    bool SetParameter(const ParameterId& id, const GeValue& value) override;
    int32_t GetStoredLevel() const override { return kWeightTagLevel; }
    bool Init() override;
    bool ReadData(HyperFile* file, int32_t chunkId, int32_t level) override;
    bool Execute() override { return false; }
    // A slot of the tag's own that does nothing.
    virtual void Reserved14() {}

    // The index of the first joint whose joint link resolves to `object`;
    // -1 when none does.
    static int32_t FindJoint(const LinkEntryArray<WeightTagJoint>& joints, const BaseList2D* object);
    int32_t FindJoint(const BaseList2D* object) const { return FindJoint(m_joints, object); }

    // The importer's accessors; the joint index must be below the joint
    // count (null and 0 otherwise). The weight is safe to ask from several
    // threads at once.
    BaseList2D* GetJointObject(int32_t joint) const;
    double GetWeight(int32_t joint, int32_t point) const;

    int32_t GetJointCount() const { return m_joints.GetCount(); }
    LinkEntryArray<WeightTagJoint>& GetJoints() { return m_joints; }
    const LinkEntryArray<WeightTagJoint>& GetJoints() const { return m_joints; }
    const GeMatrix& GetTagMatrix() const { return m_tagMatrix; }
    const GeMatrix& GetTagMatrixInverse() const { return m_tagMatrixInverse; }
    void SetTagMatrix(const GeMatrix& m);
    int32_t GetDiskLevel() const { return m_diskLevel; }

private:
    // The one selected joint, null when none or several are.
    WeightTagJoint* SelectedJoint() const;

    GeMatrix m_tagMatrix;
    GeMatrix m_tagMatrixInverse;
    int32_t m_diskLevel = -1;
    mutable LinkEntryArray<WeightTagJoint> m_joints;
};

} // namespace Tessarine::c4dfile
