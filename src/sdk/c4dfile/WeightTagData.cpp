// The weight tag: joints with their weight maps, the tag's record at every
// level, copies and the importer's lookups.
#include "sdk/c4dfile/WeightTagData.h"

#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/JointObjectData.h"
#include "sdk/c4dfile/Rotation.h"
#include "sdk/c4dfile/Tags.h"

#include <cstring>

namespace Tessarine::c4dfile
{

namespace
{

constexpr const char* kWeightSource = "source\\c4d_weighttag";

// Holds a lock for reading until the end of the scope, so that early returns release it too.
// Copying is disabled because a second holder would unlock the same lock twice.
class SharedLock
{
public:
    explicit SharedLock(SpinRWLock& lock) : m_lock(lock) { m_lock.LockRead(); }
    ~SharedLock() { m_lock.UnlockRead(); }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

private:
    SpinRWLock& m_lock;
};

// The writing counterpart of SharedLock. Code that already holds it must call EmptyUnlocked rather
// than Empty, which would ask for the same lock again.
class ExclusiveLock
{
public:
    explicit ExclusiveLock(SpinRWLock& lock) : m_lock(lock) { m_lock.LockWrite(); }
    ~ExclusiveLock() { m_lock.UnlockWrite(); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    SpinRWLock& m_lock;
};

// A count of elements that can be in the bytes left of the file, each
// taking at least `minBytes` there.
bool CountFits(HyperFile& file, int64_t count, int64_t minBytes)
{
    // The product is formed in 64 bits, so a 32-bit count times a small size cannot overflow.
    // Checking before allocation keeps a damaged count from asking for far more memory than the
    // file could fill.
    return count >= 0 && count * minBytes <= file.GetBytesLeft();
}

// Returns false in each case, so a reader can record bad data and leave in one statement.
bool RefuseData(HyperFile& file)
{
    file.SetError(C4D_FILE_BAD_DATA);
    return false;
}

// Null stands for an empty source as well as for lack of memory, so callers must rule out an empty
// source first if they take null as a failure. The bytes are copied raw, which suits only plain
// data such as words, weights and ranges.
template <typename T> T* AllocCopy(const T* source, int32_t count)
{
    if (source == nullptr || count <= 0) return nullptr;
    auto* copy = static_cast<T*>(HostAlloc(int64_t(count) * int64_t(sizeof(T))));
    if (copy != nullptr) std::memcpy(static_cast<void*>(copy), source, size_t(count) * sizeof(T));
    return copy;
}

// A missing link is written as an empty record, because the reader expects a link record in this
// place whether or not there is a target.
bool WriteLink(HyperFile& file, const GeAliasLink* link)
{
    if (link != nullptr) return link->WriteRecord(file);
    const GeAliasLink empty;
    return empty.WriteRecord(file);
}

} // namespace

// ---------------------------------------------------------------- index set

IndexBitSet::IndexBitSet(IndexBitSet&& source) noexcept
    : m_first(source.m_first), m_second(source.m_second), m_wordCount(source.m_wordCount), m_words(source.m_words),
      m_third(source.m_third), m_highest(source.m_highest)
{
    // The word block now belongs to the new set; leaving the pointer here would give it two
    // owners. A highest index of -1 marks a set without members.
    source.m_words = nullptr;
    source.m_wordCount = 0;
    source.m_highest = -1;
}

void IndexBitSet::Reset()
{
    HostFree(m_words);
    m_wordCount = 0;
    m_second = 0;
    m_third = 0;
    m_highest = -1;
}

bool IndexBitSet::CopyTo(IndexBitSet& destination) const
{
    // Resetting a set onto itself would destroy the words before they are copied. For a different
    // destination, an empty source leaves it empty and counts as success, and lack of memory also
    // leaves it empty but returns false.
    if (&destination == this) return true;
    destination.Reset();
    if (m_words == nullptr || m_wordCount <= 0) return true;
    destination.m_words = AllocCopy(m_words, m_wordCount);
    if (destination.m_words == nullptr) return false;
    destination.m_first = m_first;
    destination.m_second = m_second;
    destination.m_wordCount = m_wordCount;
    destination.m_third = m_third;
    destination.m_highest = m_highest;
    return true;
}

bool IndexBitSet::IsSet(int32_t index) const
{
    // Index 37 is bit 5 of word 1. The word is compared with m_wordCount as well, since a highest
    // index taken from a file may lie beyond the stored words.
    if (index < 0 || index > m_highest || m_words == nullptr) return false;
    const int32_t word = index / 32;
    if (word >= m_wordCount) return false;
    return (m_words[word] >> (index % 32)) & 1u;
}

bool IndexBitSet::Set(int32_t index)
{
    if (index < 0) return false;
    const int32_t word = index / 32;
    // Grows just far enough for the index: 70 lies in word 2, so three words are allocated. The
    // new block starts cleared, which makes the added indices unset, and the old one is freed only
    // after its words are copied. If the allocation fails, the set is unchanged.
    if (word >= m_wordCount) {
        auto* words = static_cast<uint32_t*>(HostAllocClear(int64_t(word + 1) * 4));
        if (words == nullptr) return false;
        if (m_words != nullptr) std::memcpy(words, m_words, size_t(m_wordCount) * 4);
        HostFree(m_words);
        m_words = words;
        m_wordCount = word + 1;
    }
    m_words[word] |= 1u << (index % 32);
    if (index > m_highest) m_highest = index;
    return true;
}

bool IndexBitSet::IsEqual(const IndexBitSet& a, const IndexBitSet& b)
{
    // Word counts must agree too, so two sets with the same members differ if one of them carries
    // extra zero words. The values in m_first, m_second and m_third are not compared.
    if (a.m_highest != b.m_highest || a.m_wordCount != b.m_wordCount) return false;
    if (a.m_wordCount == 0) return true;
    return a.m_words != nullptr && b.m_words != nullptr &&
           std::memcmp(a.m_words, b.m_words, size_t(a.m_wordCount) * 4) == 0;
}

bool IndexBitSet::Read(HyperFile& file)
{
    // The counts stay at their reset values until the end of the read, so a set that failed
    // halfway has no members as far as IsSet can tell.
    Reset();
    uint32_t first = 0;
    uint32_t second = 0;
    uint32_t third = 0;
    uint32_t words = 0;
    int32_t highest = -1;
    if (!file.ReadUInt32(first) || !file.ReadUInt32(second) || !file.ReadUInt32(third) || !file.ReadUInt32(words) ||
        !file.ReadInt32(highest))
        return false;
    // The words must be in the file. A highest index beyond them is kept:
    // IsSet never reads past the words.
    if (words > 0x7FFFFFFFu / 4 || !CountFits(file, int64_t(words), 4)) return RefuseData(file);
    if (words != 0) {
        // Newer files repeat the word count in front of the array, and both counts must agree.
        // Older files hold a memory block, which may be longer than the words need but not
        // shorter.
        if (!file.IsBefore11600()) {
            int32_t n = 0;
            if (!file.ReadInt32(n)) return false;
            if (n != int32_t(words)) return RefuseData(file);
            m_words = static_cast<uint32_t*>(HostAllocClear(int64_t(n) * 4));
            if (m_words == nullptr) return false;
            if (!file.ReadArray(m_words, HF_ARRAY_INT32, 4, n)) {
                Reset();
                return false;
            }
        } else {
            void* block = nullptr;
            int32_t length = 0;
            if (!file.ReadMemory(block, length)) return false;
            if (int64_t(length) < int64_t(words) * 4) {
                HostFree(block);
                return RefuseData(file);
            }
            m_words = static_cast<uint32_t*>(HostAlloc(int64_t(words) * 4));
            if (m_words == nullptr) {
                HostFree(block);
                return false;
            }
            std::memcpy(m_words, block, size_t(words) * 4);
            // The words were copied into a block of their own size, so the one from the file is no
            // longer needed.
            HostFree(block);
        }
    }
    m_first = first;
    m_second = second;
    m_third = third;
    m_wordCount = int32_t(words);
    m_highest = highest;
    return true;
}

bool IndexBitSet::Write(HyperFile& file) const
{
    // An empty set writes a count of 0 and a highest index of -1, with nothing after them.
    // Otherwise the count is written a second time before the array, as the newer branch of Read
    // expects.
    const int32_t words = m_words != nullptr ? m_wordCount : 0;
    bool ok = file.WriteUInt32(m_first) && file.WriteUInt32(m_second) && file.WriteUInt32(m_third) &&
              file.WriteUInt32(uint32_t(words)) && file.WriteInt32(words != 0 ? m_highest : -1);
    if (ok && words != 0) ok = file.WriteInt32(words) && file.WriteArray(m_words, HF_ARRAY_INT32, 4, words);
    return ok;
}

// ---------------------------------------------------------------- weight map

WeightMap::WeightMap(WeightMap&& source) noexcept
    : m_usedPoints(std::move(source.m_usedPoints)), m_ranges(source.m_ranges), m_rangeCapacity(source.m_rangeCapacity),
      m_rangeCount(source.m_rangeCount), m_weightCount(source.m_weightCount), m_rangeHint(source.GetRangeHint()),
      m_values(source.m_values)
{
    // The ranges and values have changed owner, so the source must forget them. No lock is taken
    // during the move, so no other thread may be using the source.
    source.m_ranges = nullptr;
    source.m_rangeCapacity = 0;
    source.m_rangeCount = 0;
    source.m_weightCount = 0;
    source.m_values = nullptr;
}

WeightMap::~WeightMap()
{
    // No lock is needed, because nobody else may still use a map that is being destroyed.
    EmptyUnlocked();
}

// Frees the weights, ranges and used points. The caller must hold the lock for writing or be the
// only user of the map.
void WeightMap::EmptyUnlocked()
{
    HostFree(m_values);
    m_weightCount = 0;
    m_rangeCount = 0;
    HostFree(m_ranges);
    m_rangeCapacity = 0;
    m_rangeHint.store(0, std::memory_order_relaxed);
    m_usedPoints.Reset();
}

void WeightMap::Empty()
{
    ExclusiveLock lock(m_lock);
    EmptyUnlocked();
}

double WeightMap::GetWeight(int32_t point) const
{
    SharedLock lock(m_lock);
    // Points outside the used set are answered before any range is searched.
    if (!m_usedPoints.IsSet(point) || m_values == nullptr) return 0.0;
    // Several readers can hold the shared lock at once and store their hints, which is why the
    // hint is atomic. Each lookup works on a local copy.
    int32_t hint = m_rangeHint.load(std::memory_order_relaxed);
    WeightRange found;
    const bool inRange = FindRange(m_ranges, m_rangeCount, hint, point, found);
    m_rangeHint.store(hint, std::memory_order_relaxed);
    if (!inRange) return 0.0;
    // Read and SetWeights keep every range inside the stored weights.
    const int64_t index = int64_t(point) - found.first + found.valueIndex;
    if (index < 0 || index >= m_weightCount) return 0.0;
    // Weights are stored as 16-bit fractions: 65535 gives 1.0, and 13107 gives 0.2.
    return double(m_values[index]) / 65535.0;
}

// Replaces the whole map, turning neighbouring points into ranges. The points must be non-negative
// and strictly rising, with one value each. The old weights are gone even if the call returns
// false, and a count of zero or less just empties the map.
bool WeightMap::SetWeights(const int32_t* points, const uint16_t* values, int32_t count)
{
    ExclusiveLock lock(m_lock);
    EmptyUnlocked();
    if (count <= 0) return true;
    if (points == nullptr || values == nullptr) return false;
    // The first pass checks the points and counts the runs, so that the ranges can be allocated at
    // their exact number. Points 3, 4, 5, 9 make two runs.
    int32_t runs = 0;
    for (int32_t i = 0; i < count; ++i) {
        // This check comes before the addition below: a point larger than its predecessor
        // guarantees that the predecessor plus one does not overflow.
        if (points[i] < 0 || (i > 0 && points[i] <= points[i - 1])) return false;
        if (i == 0 || points[i] != points[i - 1] + 1) ++runs;
    }
    m_values = AllocCopy(values, count);
    m_ranges = static_cast<WeightRange*>(HostAllocClear(int64_t(runs) * int64_t(sizeof(WeightRange))));
    if (m_values == nullptr || m_ranges == nullptr) {
        EmptyUnlocked();
        return false;
    }
    m_weightCount = count;
    m_rangeCapacity = runs;
    // A gap opens a new range and a neighbour extends the last one. Points 3, 4, 5, 9 become {3,
    // 5, 0} and {9, 9, 3}, the last number being the position of the first weight.
    for (int32_t i = 0; i < count; ++i) {
        if (i == 0 || points[i] != points[i - 1] + 1) m_ranges[m_rangeCount++] = WeightRange{points[i], points[i], i};
        else m_ranges[m_rangeCount - 1].last = points[i];
        if (!m_usedPoints.Set(points[i])) {
            EmptyUnlocked();
            return false;
        }
    }
    return true;
}

bool WeightMap::CopyTo(WeightMap& destination) const
{
    // Without this test the same lock would be taken for reading and then for writing, and the
    // copy would wait for itself.
    if (&destination == this) return true;
    SharedLock source(m_lock);
    ExclusiveLock dest(destination.m_lock);
    destination.EmptyUnlocked();
    if (m_rangeCount > 0) {
        destination.m_ranges = AllocCopy(m_ranges, m_rangeCount);
        if (destination.m_ranges == nullptr) return false;
        // The copy has room for exactly the ranges in use, whatever capacity the source had.
        destination.m_rangeCapacity = m_rangeCount;
        destination.m_rangeCount = m_rangeCount;
    }
    if (m_values != nullptr && m_weightCount > 0) {
        destination.m_values = AllocCopy(m_values, m_weightCount);
        if (destination.m_values == nullptr) {
            destination.EmptyUnlocked();
            return false;
        }
    }
    destination.m_weightCount = m_weightCount;
    destination.m_rangeHint.store(GetRangeHint(), std::memory_order_relaxed);
    if (!m_usedPoints.CopyTo(destination.m_usedPoints)) {
        // A copy without its used points would answer 0.0 for its weights, so a partial result is
        // thrown away.
        destination.EmptyUnlocked();
        return false;
    }
    return true;
}

bool WeightMap::IsEqual(const WeightMap& a, const WeightMap& b)
{
    // Comparing a map with itself needs no locks and would otherwise take the same one twice.
    if (&a == &b) return true;
    SharedLock la(a.m_lock);
    SharedLock lb(b.m_lock);
    // Counts are compared first, because the memory comparisons below rely on equal lengths. The
    // range hint and the capacity are left out, as they say nothing about the weights.
    if (a.m_weightCount != b.m_weightCount || a.m_rangeCount != b.m_rangeCount) return false;
    if (a.m_rangeCount > 0 &&
        std::memcmp(a.m_ranges, b.m_ranges, size_t(a.m_rangeCount) * sizeof(WeightRange)) != 0)
        return false;
    if (a.m_weightCount > 0 && std::memcmp(a.m_values, b.m_values, size_t(a.m_weightCount) * 2) != 0) return false;
    return IndexBitSet::IsEqual(a.m_usedPoints, b.m_usedPoints);
}

// Checks that ranges rise without overlapping and that their weights exist. A range from 10 to 14
// with valueIndex 3 uses weights 3 to 7, so weightCount must be at least 8. The sum is formed in
// 64 bits so that large file values cannot wrap around.
bool WeightMap::RangesFitWeights(const WeightRange* ranges, int32_t count, int32_t weightCount)
{
    for (int32_t i = 0; i < count; ++i) {
        const WeightRange& r = ranges[i];
        if (r.first < 0 || r.last < r.first || r.valueIndex < 0) return false;
        if (i > 0 && r.first <= ranges[i - 1].last) return false;
        if (int64_t(r.valueIndex) + (int64_t(r.last) - r.first) >= int64_t(weightCount)) return false;
    }
    return true;
}

bool WeightMap::Read(HyperFile& file)
{
    ExclusiveLock lock(m_lock);
    // The old content goes before the first field is read, so a failed read does not bring it
    // back.
    EmptyUnlocked();
    int32_t weightCount = 0;
    int32_t hint = 0;
    int32_t rangeCount = 0;
    if (!file.ReadInt32(weightCount) || !file.ReadInt32(hint) || !file.ReadInt32(rangeCount)) return false;
    // A range takes three 4-byte numbers in the file and a weight takes two bytes. Both counts are
    // checked before anything is allocated from them.
    if (weightCount < 0 || rangeCount < 0 || !CountFits(file, int64_t(rangeCount) * 3, 4) ||
        !CountFits(file, weightCount, 2))
        return RefuseData(file);
    if (rangeCount > 0) {
        m_ranges = static_cast<WeightRange*>(HostAllocClear(int64_t(rangeCount) * int64_t(sizeof(WeightRange))));
        if (m_ranges == nullptr) return false;
        m_rangeCapacity = rangeCount;
        bool ok;
        // Newer files store the ranges as an array of numbers, older ones as a raw memory block of
        // 12 bytes per range. The block may be longer than needed, but not shorter.
        if (!file.IsBefore11600()) {
            ok = file.ReadArray(m_ranges, HF_ARRAY_INT32, 4, rangeCount * 3);
        } else {
            void* block = nullptr;
            int32_t length = 0;
            ok = file.ReadMemory(block, length);
            if (ok && int64_t(length) < int64_t(rangeCount) * 12) {
                ok = RefuseData(file);
            } else if (ok) {
                std::memcpy(m_ranges, block, size_t(rangeCount) * 12);
            }
            HostFree(block);
        }
        if (!ok) {
            EmptyUnlocked();
            return false;
        }
        // Set only after the ranges have arrived, so the count never covers ranges that were not
        // read.
        m_rangeCount = rangeCount;
    }
    m_rangeHint.store(hint, std::memory_order_relaxed);
    if (!m_usedPoints.Read(file)) {
        EmptyUnlocked();
        return false;
    }
    if (weightCount != 0) {
        if (!file.IsBefore11600()) {
            int16_t* values = nullptr;
            int32_t n = 0;
            if (!ReadCountedInt16Array(&file, values, &n)) {
                EmptyUnlocked();
                return false;
            }
            // The map takes over the array before its length is checked, so EmptyUnlocked can free
            // it on a mismatch.
            m_values = reinterpret_cast<uint16_t*>(values);
            if (n != weightCount) {
                EmptyUnlocked();
                return RefuseData(file);
            }
        } else {
            void* block = nullptr;
            int32_t length = 0;
            if (!file.ReadMemory(block, length)) {
                EmptyUnlocked();
                return false;
            }
            // The block from the file is kept as the weight array without a copy. Its length must
            // therefore match exactly: 100 weights need 200 bytes.
            m_values = static_cast<uint16_t*>(block);
            if (int64_t(length) != int64_t(weightCount) * 2) {
                EmptyUnlocked();
                return RefuseData(file);
            }
        }
    }
    m_weightCount = weightCount;
    // Every range must address stored weights: a lookup indexes the values
    // with it.
    if (!RangesFitWeights(m_ranges, m_rangeCount, m_weightCount)) {
        EmptyUnlocked();
        C4D_REPORT_FAILURE(kWeightSource);
        return RefuseData(file);
    }
    return true;
}

bool WeightMap::Write(HyperFile& file) const
{
    SharedLock lock(m_lock);
    // Without a value array the count is written as 0, and the weights at the end are left out.
    // The fields follow the newer branches of Read, in the same order.
    const int32_t weights = m_values != nullptr ? m_weightCount : 0;
    bool ok = file.WriteInt32(weights) && file.WriteInt32(GetRangeHint()) && file.WriteInt32(m_rangeCount);
    if (ok && m_rangeCount > 0) ok = file.WriteArray(m_ranges, HF_ARRAY_INT32, 4, m_rangeCount * 3);
    ok = ok && m_usedPoints.Write(file);
    if (ok && weights != 0)
        ok = WriteCountedInt16Array(&file, reinterpret_cast<const int16_t*>(m_values), weights);
    return ok;
}

// ---------------------------------------------------------------- joints

WeightLinkEntry::WeightLinkEntry(WeightLinkEntry&& source) noexcept
    : link(source.link), id(source.id), value(source.value)
{
    // The link is owned, so the source must give it up or both destructors would delete it.
    source.link = nullptr;
}

WeightLinkEntry::~WeightLinkEntry()
{
    delete link;
    link = nullptr;
}

WeightTagJoint::WeightTagJoint(WeightTagJoint&& source) noexcept
    : jointLink(source.jointLink), extraLink(source.extraLink), matrix(source.matrix),
      matrixInverse(source.matrixInverse), extraMatrix(source.extraMatrix),
      extraMatrixInverse(source.extraMatrixInverse), jointValue(source.jointValue), weights(std::move(source.weights)),
      flags(source.flags), pointSet(std::move(source.pointSet)), links(std::move(source.links))
{
    // Both links now belong to the new joint; the source may only be destroyed or filled again.
    source.jointLink = nullptr;
    source.extraLink = nullptr;
}

WeightTagJoint::~WeightTagJoint()
{
    delete jointLink;
    jointLink = nullptr;
    delete extraLink;
    extraLink = nullptr;
    links.Free();
}

bool WeightTagJoint::MakeLinks()
{
    // Makes only the links that are missing and keeps existing ones with their targets, so it can
    // be called repeatedly. A false return may still leave one of the two in place.
    if (jointLink == nullptr) jointLink = GeAliasLink::Alloc();
    if (extraLink == nullptr) extraLink = GeAliasLink::Alloc();
    return jointLink != nullptr && extraLink != nullptr;
}

bool WeightTagJoint::Read(HyperFile& file, int32_t level)
{
    // From level 1 on, the record starts with a number that is not used here; Write puts a 0 in
    // its place.
    if (level >= 1) {
        int32_t ignored = 0;
        if (!file.ReadInt32(ignored)) return false;
    }
    if (!MakeLinks() || !jointLink->ReadRecord(file)) return false;
    if (!file.ReadMatrix(matrix)) return false;
    // Inverses are not in the file and are worked out again after each matrix is read.
    matrixInverse = MatrixInvert(matrix);
    if (!file.ReadReal(jointValue) || !weights.Read(file) || !file.ReadInt32(flags) || !pointSet.Read(file))
        return false;
    int32_t m = 0;
    if (!file.ReadInt32(m)) return false;
    // Each entry takes at least its id, link record and value.
    if (!CountFits(file, m, 15)) return RefuseData(file);
    for (int32_t i = 0; i < m; ++i) {
        // The entry is appended before its fields are read, so a failure can leave an incomplete
        // one at the end of the list.
        if (!links.Append()) return false;
        WeightLinkEntry& entry = links[links.GetCount() - 1];
        entry.link = GeAliasLink::Alloc();
        if (entry.link == nullptr) return false;
        if (!file.ReadUInt32(entry.id) || !entry.link->ReadRecord(file) || !file.ReadInt32(entry.value)) return false;
    }
    // Only level 4 has the extra matrix inside the joint record. Lower levels use the joint's own
    // matrix for it, and from level 5 on WeightTagData::ReadData takes it from a separate chunk.
    if (level == 4) {
        if (!file.ReadMatrix(extraMatrix)) return false;
        extraMatrixInverse = MatrixInvert(extraMatrix);
    } else if (level < 4) {
        extraMatrix = matrix;
        extraMatrixInverse = matrixInverse;
    }
    return true;
}

bool WeightTagJoint::Write(HyperFile& file) const
{
    // The extra matrix and extra link are not part of this record; WeightTagData::Write adds them
    // afterwards. The leading 0 fills the number that Read skips.
    bool ok = file.WriteInt32(0) && WriteLink(file, jointLink) && file.WriteMatrix(matrix) &&
              file.WriteReal(jointValue) && weights.Write(file) && file.WriteInt32(flags) && pointSet.Write(file) &&
              file.WriteInt32(links.GetCount());
    for (int32_t i = 0; ok && i < links.GetCount(); ++i) {
        const WeightLinkEntry& entry = links[i];
        // A missing joint link can be written as empty, but an entry without its link makes the
        // whole write fail.
        ok = entry.link != nullptr && file.WriteUInt32(entry.id) && entry.link->WriteRecord(file) &&
             file.WriteInt32(entry.value);
    }
    return ok;
}

bool WeightTagJoint::CopyFrom(const WeightTagJoint& src, TransArray* table)
{
    if (&src == this) return true;
    bool ok = MakeLinks();
    // The extra link is copied before the joint link is looked at, so it carries over even from a
    // joint without one.
    if (src.extraLink != nullptr && extraLink != nullptr) src.extraLink->CopyTo(*extraLink, table);
    // Without a joint link in the source, the matrices, weights, flags and entries go back to
    // their empty state rather than being copied.
    if (src.jointLink == nullptr) {
        matrix = GeMatrix();
        matrixInverse = GeMatrix();
        extraMatrix = GeMatrix();
        extraMatrixInverse = GeMatrix();
        weights.Empty();
        flags = 0;
        jointValue = 0.0;
        pointSet.Reset();
        links.Free();
        return ok;
    }
    if (jointLink != nullptr) src.jointLink->CopyTo(*jointLink, table);
    // The copy stands to the left of && ok, so it runs even after an earlier failure. The
    // remaining fields are still filled, and the failure shows in the result.
    ok = src.weights.CopyTo(weights) && ok;
    matrix = src.matrix;
    matrixInverse = src.matrixInverse;
    extraMatrix = src.extraMatrix;
    extraMatrixInverse = src.extraMatrixInverse;
    flags = src.flags;
    jointValue = src.jointValue;
    ok = src.pointSet.CopyTo(pointSet) && ok;
    links.Free();
    for (int32_t i = 0; i < src.links.GetCount(); ++i) {
        if (!links.Append()) return false;
        WeightLinkEntry& entry = links[links.GetCount() - 1];
        ok = CopyLinkEntry(entry, src.links[i], table) && ok;
        entry.value = src.links[i].value;
    }
    return ok;
}

// ---------------------------------------------------------------- tag data

bool WeightTagData::Init()
{
    // Without a node there is no container to put the defaults in, which does not count as a
    // failure.
    if (m_node == nullptr) return true;
    GeContainer& data = m_node->GetDataContainer();
    data.SetFloat(kWeightTagStored2007, 1.0);
    data.SetValue(kWeightTagLinkTree, GeValue::OfType(kLinkTreeCustomId));
    return true;
}

// Changes the matrix and its inverse together, so that the two cannot drift apart.
void WeightTagData::SetTagMatrix(const GeMatrix& m)
{
    m_tagMatrix = m;
    m_tagMatrixInverse = MatrixInvert(m);
}

bool WeightTagData::ReadData(HyperFile* file, int32_t, int32_t level)
{
    if (file == nullptr) return false;
    m_diskLevel = level;
    int32_t n = 0;
    if (!file->ReadInt32(n)) return false;
    // A joint record takes well over 64 bytes.
    if (!CountFits(*file, n, 64)) return RefuseData(*file);
    if (level > 0) {
        GeMatrix m;
        if (!file->ReadMatrix(m)) return false;
        SetTagMatrix(m);
    }
    for (int32_t i = 0; i < n; ++i) {
        // Joints are added behind those already in the array, not in place of them. That is why
        // the extra chunks below start at the count minus n.
        if (!m_joints.Append()) return false;
        if (!m_joints[m_joints.GetCount() - 1].Read(*file, level)) return false;
    }
    if (level < 5 || n <= 0) return true;
    const int32_t first = m_joints.GetCount() - n;
    for (int32_t i = 0; i < n; ++i) {
        WeightTagJoint& joint = m_joints[first + i];
        int32_t tag = 0;
        // Extra chunks carry no joint number: the first belongs to the first joint read here, the
        // second to the next, and so on.
        if (!file->ReadValueTag(tag)) return false;
        // ReadValueTag has already consumed the end tag, hence the step back. The joints not yet
        // reached keep the extra matrix they have.
        if (tag == HF_TAG_CHUNK_END) {
            // The data chunk ends without extra chunks: leave its end for
            // the caller.
            return file->GetFile().Seek(-1, 2) || file->TakeFileError();
        }
        if (tag != HF_TAG_CHUNK_START) {
            // Not an extra chunk: this joint has none.
            if (!file->SkipValue(tag)) return false;
            continue;
        }
        int32_t id = 0;
        int32_t chunkLevel = 0;
        if (!file->ReadChunkHeader(id, chunkLevel)) return false;
        if (id != kChunkWeightJointExtra) return RefuseData(*file);
        if (!file->ReadMatrix(joint.extraMatrix)) return false;
        joint.extraMatrixInverse = MatrixInvert(joint.extraMatrix);
        // Level 5 chunks hold only the matrix; the extra link follows from level 6 on.
        if (level >= 6 && (!joint.MakeLinks() || !joint.extraLink->ReadRecord(*file))) return false;
        // Also passes anything that follows the known fields, so the next tag belongs to the next
        // joint.
        if (!file->SkipToChunkEnd()) return false;
    }
    return true;
}

void WeightTagData::Write(HyperFile* file)
{
    if (file == nullptr) return;
    // The result is the layout ReadData takes from level 6 on: count, tag matrix, the joint
    // records, then the extra chunks.
    bool ok = file->WriteInt32(m_joints.GetCount()) && file->WriteMatrix(m_tagMatrix);
    for (int32_t i = 0; ok && i < m_joints.GetCount(); ++i) {
        WeightTagJoint& joint = m_joints[i];
        ok = joint.MakeLinks() && joint.Write(*file);
    }
    // A second loop is needed because the extra chunks follow after the last joint record. Each
    // joint gets one, even without an extra link, since ReadData pairs them by position.
    for (int32_t i = 0; ok && i < m_joints.GetCount(); ++i) {
        const WeightTagJoint& joint = m_joints[i];
        ok = file->WriteChunkStart(kChunkWeightJointExtra, 1) && file->WriteMatrix(joint.extraMatrix) &&
             WriteLink(*file, joint.extraLink) && file->WriteChunkEnd();
    }
    // The method returns nothing, so a failed step can reach the caller only through the file's
    // error.
    if (!ok) file->SetError(C4D_FILE_SHORT_WRITE);
}

bool WeightTagData::CopyTo(PrivateChunk* destination, int32_t, TransArray* table)
{
    if (destination == this) return true;
    auto* dest = dynamic_cast<WeightTagData*>(destination);
    // The destination must already be attached to a weight tag; data without a node is refused.
    if (dest == nullptr || dest->m_node == nullptr || dest->m_node->GetType() != kTypeWeightTag) return false;
    dest->m_tagMatrix = m_tagMatrix;
    dest->m_tagMatrixInverse = m_tagMatrixInverse;
    if (m_joints.GetCount() == 0) {
        dest->m_joints.Free();
        return true;
    }
    // Joints already in the destination are reused, and CopyFrom overwrites their content. A
    // failure partway returns false with the earlier joints already replaced.
    if (!dest->m_joints.SetCount(m_joints.GetCount())) return false;
    for (int32_t i = 0; i < m_joints.GetCount(); ++i)
        if (!dest->m_joints[i].CopyFrom(m_joints[i], table)) return false;
    return dest->m_joints.GetCount() == m_joints.GetCount();
}

WeightTagJoint* WeightTagData::SelectedJoint() const
{
    WeightTagJoint* selected = nullptr;
    for (int32_t i = 0; i < m_joints.GetCount(); ++i) {
        // Bit 0 of the flags marks a selected joint. Flags 0, 3, 2 select the second joint, while
        // 1, 0, 3 select two and give null, the same answer as for none.
        if ((m_joints[i].flags & 1) == 0) continue;
        if (selected != nullptr) return nullptr;
        selected = &m_joints[i];
    }
    return selected;
}

bool WeightTagData::GetParameter(const ParameterId& id, GeValue& out)
{
    if (id.GetLevel(0).id != kWeightTagJointExtraLink || m_node == nullptr) return false;
    const GeAliasLink empty;
    // The answer starts as an empty link and is replaced only if exactly one joint is selected and
    // has an extra link, so this id is answered in either case.
    out = GeValue(empty);
    const WeightTagJoint* joint = SelectedJoint();
    if (joint != nullptr && joint->extraLink != nullptr) out = GeValue(*joint->extraLink);
    return true;
}

bool WeightTagData::SetParameter(const ParameterId& id, const GeValue& value)
{
    if (id.GetLevel(0).id != kWeightTagJointExtraLink || m_node == nullptr) return false;
    WeightTagJoint* joint = SelectedJoint();
    // Copies into the joint's existing link, so the pointer stays the same. With no single joint
    // selected, or a value that is not a link, nothing changes and the result is still true.
    if (joint != nullptr && joint->extraLink != nullptr && value.GetType() == ValueLink && value.GetLink() != nullptr)
        value.GetLink()->CopyTo(*joint->extraLink, nullptr);
    return true;
}

int32_t WeightTagData::FindJoint(const LinkEntryArray<WeightTagJoint>& joints, const BaseList2D* object)
{
    for (int32_t i = 0; i < joints.GetCount(); ++i) {
        const GeAliasLink* link = joints[i].jointLink;
        // The first matching joint wins. Testing the object for null keeps a link without a target
        // from matching a null argument.
        if (link != nullptr && link->GetLink() == object && object != nullptr) return i;
    }
    return -1;
}

BaseList2D* WeightTagData::GetJointObject(int32_t joint) const
{
    const WeightTagJoint* entry = m_joints.Get(joint);
    // Null can mean that there is no such joint, that it has no link, or that its link leads
    // nowhere.
    return entry != nullptr && entry->jointLink != nullptr ? entry->jointLink->GetLink() : nullptr;
}

double WeightTagData::GetWeight(int32_t joint, int32_t point) const
{
    const WeightTagJoint* entry = m_joints.Get(joint);
    // An unknown joint gives 0.0, the same as a point without a weight, so the result does not
    // tell the two apart.
    return entry != nullptr ? entry->weights.GetWeight(point) : 0.0;
}

} // namespace Tessarine::c4dfile
