// Curve kernel: pools, key storage, brackets and notification, attributes, selection and copies.
#include "sdk/fbx/animation/KFCurve.h"

#include "sdk/fbx/core/FbxItemPool.h"
#include "sdk/fbx/core/FbxMemory.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

namespace Tessarine::fbx {

namespace {

constexpr size_t kBlockBytes = sizeof(KFCurveKey) * kKFCurveBlockKeys;
// Leaves room for ReserveFor to round a count up to a full table chunk without overflowing
// int32_t.
constexpr int32_t kMaxKeys = INT32_MAX - kKFCurveTableChunkKeys;

// Free 64-key blocks kept for reuse, linked through their first word. Locked: curves of two imports may take and
// give blocks at once.
struct BlockPool {
    // freeCount is the length of freeList. GiveBlock keeps a block only while freeCount is below
    // target, so by default one spare is held and further blocks go back to the allocator. The
    // other members are read and written under the lock.
    std::mutex lock;
    void* freeList = nullptr;
    int32_t freeCount = 0;
    int32_t target = 1;
};

// The default record lives in the pool object itself, not in the allocator's storage, so it must
// never reach allocator.Give; AttrRelease singles it out by address. The lock guards the
// allocator, while reference counts are changed atomically.
struct AttrPool {
    std::mutex lock;
    KFCurveAttrAllocator allocator{sizeof(KFCurveKeyAttr)};
    KFCurveKeyAttr defaultAttr;
};

// Bytes of the key blocks held by curves plus their block-pointer tables. Spare blocks in the pool
// are not counted: TakeBlock adds a block's size and GiveBlock subtracts it, whether or not the
// block is then pooled.
std::atomic<int64_t> gTotalMemory{0};
std::atomic<int64_t> gAttrCount{0};

// Never destroyed: curves may outlive static destruction order.
BlockPool& Blocks()
{
    static BlockPool* pool = new BlockPool;
    return *pool;
}

AttrPool& Attrs()
{
    // The initialiser of a function-local static runs once even when threads race for the first
    // call, so the default record is complete before anyone sees it. Its first reference belongs
    // to the pool, and the record is included in gAttrCount, which therefore starts at 1.
    static AttrPool* pool = [] {
        AttrPool* created = new AttrPool;
        created->defaultAttr.flags = kKFCurveDefaultFlags;
        created->defaultAttr.data[2] = kKFCurveDefaultWeights;
        created->defaultAttr.refCount = 1;
        gAttrCount.fetch_add(1);
        return created;
    }();
    return *pool;
}

KFCurveKey* TakeBlock()
{
    BlockPool& pool = Blocks();
    void* block = nullptr;
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        if (pool.freeList) {
            block = pool.freeList;
            // The address of the next free block sits in this block's first bytes.
            std::memcpy(&pool.freeList, block, sizeof(void*));
            --pool.freeCount;
        }
    }
    if (block) {
        // Pooled blocks are zero apart from the link, so clearing that one word makes the block as
        // blank as a freshly allocated one.
        std::memset(block, 0, sizeof(void*));
    } else {
        block = MemAllocateZeroed(1, kBlockBytes);
    }
    gTotalMemory.fetch_add(static_cast<int64_t>(kBlockBytes));
    return static_cast<KFCurveKey*>(block);
}

void GiveBlock(KFCurveKey* block)
{
    if (!block) return;
    gTotalMemory.fetch_sub(static_cast<int64_t>(kBlockBytes));
    BlockPool& pool = Blocks();
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        if (pool.freeCount < pool.target) {
            std::memset(block, 0, kBlockBytes);
            std::memcpy(block, &pool.freeList, sizeof(void*));
            pool.freeList = block;
            ++pool.freeCount;
            return;
        }
    }
    MemRelease(block);
}

// Returns the count after the change. atomic_ref lets refCount stay a plain integer, so attribute
// records can still be copied by value.
int32_t RefAdd(KFCurveKeyAttr* attr, int32_t amount)
{
    return std::atomic_ref<int32_t>(attr->refCount).fetch_add(amount) + amount;
}

// The values are copied whole, reference count included, so the count has to be set to 1
// afterwards; that reference belongs to the caller. Construction can happen outside the lock
// because the storage is already reserved for this call.
KFCurveKeyAttr* AttrTake(const KFCurveKeyAttr& values)
{
    AttrPool& pool = Attrs();
    void* record;
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        record = pool.allocator.Take();
    }
    gAttrCount.fetch_add(1);
    KFCurveKeyAttr* attr = ::new (record) KFCurveKeyAttr(values);
    attr->refCount = 1;
    return attr;
}

void AttrAddRef(KFCurveKeyAttr* attr)
{
    if (attr) RefAdd(attr, 1);
}

void AttrRelease(KFCurveKeyAttr* attr)
{
    if (!attr) return;
    AttrPool& pool = Attrs();
    if (attr == &pool.defaultAttr) {
        RefAdd(attr, -1);
        return;
    }
    // Only the release that brings the count to 0 goes on, so a record is given back once even
    // when two curves drop it at the same moment.
    if (RefAdd(attr, -1) > 0) return;
    gAttrCount.fetch_sub(1);
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.allocator.Give(attr);
}

bool IsDefault(const KFCurveKeyAttr* attr) { return attr == &Attrs().defaultAttr; }

} // namespace

// ---- Pools ----

KFCurveAttrAllocator::KFCurveAttrAllocator(size_t recordSize) : mPool(new FbxFixedItemPool(recordSize, 65536)) {}

KFCurveAttrAllocator::~KFCurveAttrAllocator() { delete static_cast<FbxFixedItemPool*>(mPool); }

void* KFCurveAttrAllocator::Take() { return static_cast<FbxFixedItemPool*>(mPool)->Allocate(); }

void KFCurveAttrAllocator::Give(void* record) { static_cast<FbxFixedItemPool*>(mPool)->Free(record); }

void KFCurveInitPools()
{
    Blocks();
    Attrs();
}

void KFCurveReleasePools()
{
    KFCurvePurgeBlockPool();
    // Attribute records stay while any curve holds one; the pool itself lives as long as the process.
}

int64_t KFCurveGetTotalMemory() { return gTotalMemory.load(); }

// The size in bytes of one block, not of the pool; it does not vary with the number of spare
// blocks.
size_t KFCurveGetBlockPoolSize() { return kBlockBytes; }

// Brings the spare list to the new length at once. With 1 spare block and a target of 4, three
// zeroed blocks are allocated; a later target of 0 releases all four. A negative target counts as
// 0.
void KFCurveSetBlockPoolTarget(int32_t target)
{
    BlockPool& pool = Blocks();
    if (target < 0) target = 0;
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.target = target;
    while (pool.freeCount < pool.target) {
        void* block = MemAllocateZeroed(1, kBlockBytes);
        std::memcpy(block, &pool.freeList, sizeof(void*));
        pool.freeList = block;
        ++pool.freeCount;
    }
    while (pool.freeCount > pool.target) {
        void* block = pool.freeList;
        std::memcpy(&pool.freeList, block, sizeof(void*));
        --pool.freeCount;
        MemRelease(block);
    }
}

int32_t KFCurveGetBlockPoolTarget()
{
    BlockPool& pool = Blocks();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.target;
}

int32_t KFCurveGetBlockPoolFreeCount()
{
    BlockPool& pool = Blocks();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.freeCount;
}

// Releases the spare blocks but keeps target, so blocks given back later are pooled again.
void KFCurvePurgeBlockPool()
{
    BlockPool& pool = Blocks();
    std::lock_guard<std::mutex> guard(pool.lock);
    while (pool.freeList) {
        void* block = pool.freeList;
        std::memcpy(&pool.freeList, block, sizeof(void*));
        MemRelease(block);
    }
    pool.freeCount = 0;
}

int64_t KFCurveGetAttrCount()
{
    Attrs();
    return gAttrCount.load();
}

KFCurveKeyAttr* KFCurveGetDefaultAttr() { return &Attrs().defaultAttr; }

// The object is built in place in memory from MemAllocate, so it must end through KFCurveDestroy
// and not through delete.
KFCurve* KFCurveCreate()
{
    void* memory = MemAllocate(sizeof(KFCurve));
    return memory ? ::new (memory) KFCurve() : nullptr;
}

void KFCurveDestroy(KFCurve* curve)
{
    if (!curve) return;
    curve->~KFCurve();
    MemRelease(curve);
}

void KFCurveSetFlagBits(uint32_t& flags, uint32_t mask, bool on) { flags = on ? (flags | mask) : (flags & ~mask); }

// True only when the whole mask is set, so a mask of 0 gives true.
bool KFCurveFlagsAreSet(uint32_t flags, uint32_t mask) { return (flags & mask) == mask; }

// Words 0 and 1 carry data[0] and data[1], word 2 the weights and word 3 the velocities. Bits are
// copied, not converted, so KFCurveWordsToData restores them exactly.
void KFCurveDataToWords(const KFCurveKeyData& data, uint32_t words[4])
{
    static_assert(sizeof(data.data) + sizeof(data.weight) + sizeof(data.velocity) == 16);
    std::memcpy(&words[0], &data.data[0], 4);
    std::memcpy(&words[1], &data.data[1], 4);
    std::memcpy(&words[2], data.weight, 4);
    std::memcpy(&words[3], data.velocity, 4);
}

void KFCurveWordsToData(const uint32_t words[4], KFCurveKeyData& data)
{
    std::memcpy(&data.data[0], &words[0], 4);
    std::memcpy(&data.data[1], &words[1], 4);
    std::memcpy(data.weight, &words[2], 4);
    std::memcpy(data.velocity, &words[3], 4);
}

// ---- Construction ----

KFCurve::KFCurve() { KFCurveInitPools(); }

// Keys are released first. Immediate delivery is then forced on, so the destroyed notice reaches
// the callbacks even if a bracket was left open. The callback arrays must outlive that notice.
KFCurve::~KFCurve()
{
    KeyClear();
    mState |= 1u;
    Notify(kKFCurveChangeDestroyed, -1);
    MemRelease(mCallbacks);
    MemRelease(mCallbackData);
}

// ---- Brackets and notification ----

void KFCurve::KeyModifyBegin()
{
    // The lowest bit of mState stands for immediate delivery; while it is clear, Notify only
    // collects changes in mPending. The depth lets brackets nest.
    ++mBracketDepth;
    mState &= ~1u;
}

// Only the outermost end acts. An end without a begin leaves the depth at 0 and still runs the
// closing steps. Afterwards immediate delivery is on, whatever it was before the bracket.
void KFCurve::KeyModifyEnd()
{
    if (mBracketDepth > 0) --mBracketDepth;
    if (mBracketDepth > 0) return;
    if (!IsLocked() && (mState & 2u) != 0 && mPending.count > 0 && mKeyCount > mSharingThreshold
        && (mPending.flags & 0x8800u) != 0) {
        // Starting one key early makes KeyAttrShare compare the first changed key with its
        // predecessor: changes at keys 5 to 7 give the call (4, 7), which covers keys 5 to 8 as
        // far as they exist.
        KeyAttrShare(mPending.firstIndex - 1, mPending.lastIndex);
    }
    ResetCache();
    // The bit is already set when SetNotifyImmediately turned it on inside the bracket; the
    // pending changes went out then.
    if ((mState & 1u) != 0) return;
    DeliverPending();
    mState |= 1u;
}

void KFCurve::DeliverPending()
{
    if (mPending.count <= 0) return;
    // A callback may unregister callbacks: walk by index against the live count.
    for (int32_t i = 0; i < mCallbackCount; ++i) mCallbacks[i](this, &mPending, mCallbackData[i]);
    ClearPendingChanges();
}

// Merges a change into the pending record: codes are or-ed and the index range widens, so changes
// at keys 9 and 3 are reported as the range 3 to 9. An index of -1 concerns the curve as a whole
// and leaves the range alone.
void KFCurve::Notify(uint32_t code, int index)
{
    mPending.flags |= code;
    ++mPending.count;
    if (index >= 0) {
        if (mPending.firstIndex < 0 || index < mPending.firstIndex) mPending.firstIndex = index;
        if (index > mPending.lastIndex) mPending.lastIndex = index;
    }
    // Display changes count in steps of 0x10000 and other changes in steps of 1: two display
    // changes and three value edits add 0x20003.
    mModificationCount += (code & kKFCurveChangeDisplay) != 0 ? 0x10000 : 1;
    // A display change leaves the curve's values alone, so the cached result is kept.
    if (code != kKFCurveChangeDisplay && code != kKFCurveChangeDestroyed) ResetCache();
    if ((mState & 1u) != 0) DeliverPending();
}

void KFCurve::SetNotifyImmediately(bool on)
{
    if (on) {
        // Flushed first, so that changes collected so far are not merged with later ones.
        DeliverPending();
        mState |= 1u;
    } else {
        mState &= ~1u;
    }
}

void KFCurve::ClearPendingChanges() { mPending = KFCurveChangeRecord(); }

// The arrays run in parallel: slot i of mCallbackData belongs to slot i of mCallbacks. They grow
// together, to 4 slots and then by doubling. Duplicates are not looked for, so a pair registered
// twice is called twice and has to be unregistered twice.
void KFCurve::CallbackRegister(KFCurveCallback callback, void* userData)
{
    if (mCallbackCount == mCallbackCapacity) {
        const int32_t capacity = mCallbackCapacity == 0 ? 4 : mCallbackCapacity * 2;
        mCallbacks = static_cast<KFCurveCallback*>(
                MemReallocate(mCallbacks, sizeof(KFCurveCallback) * static_cast<size_t>(capacity)));
        mCallbackData =
                static_cast<void**>(MemReallocate(mCallbackData, sizeof(void*) * static_cast<size_t>(capacity)));
        mCallbackCapacity = capacity;
    }
    mCallbacks[mCallbackCount] = callback;
    mCallbackData[mCallbackCount] = userData;
    ++mCallbackCount;
}

// Removes the latest registration of exactly this callback and data pair, then closes the gap so
// that the others keep their calling order. An unknown pair changes nothing.
void KFCurve::CallbackUnregister(KFCurveCallback callback, void* userData)
{
    for (int32_t i = mCallbackCount - 1; i >= 0; --i) {
        if (mCallbacks[i] != callback || mCallbackData[i] != userData) continue;
        for (int32_t k = i + 1; k < mCallbackCount; ++k) {
            mCallbacks[k - 1] = mCallbacks[k];
            mCallbackData[k - 1] = mCallbackData[k];
        }
        --mCallbackCount;
        return;
    }
}

// ---- Storage ----

bool KFCurve::ReserveFor(int count)
{
    if (count < 0 || count > kMaxKeys) return false;
    if (count > mCapacity) {
        // Capacity grows in whole chunks. Only the table of block pointers is replaced; the key
        // blocks stay where they are, so references to keys remain valid while a curve grows.
        const int32_t capacity = (count + kKFCurveTableChunkKeys - 1) / kKFCurveTableChunkKeys * kKFCurveTableChunkKeys;
        const size_t oldPointers = static_cast<size_t>(mCapacity / kKFCurveBlockKeys);
        const size_t pointers = static_cast<size_t>(capacity / kKFCurveBlockKeys);
        auto* table = static_cast<KFCurveKey**>(MemAllocateZeroed(pointers, sizeof(KFCurveKey*)));
        if (mBlocks) std::memcpy(table, mBlocks, oldPointers * sizeof(KFCurveKey*));
        MemRelease(mBlocks);
        gTotalMemory.fetch_add(static_cast<int64_t>((pointers - oldPointers) * sizeof(KFCurveKey*)));
        mBlocks = table;
        mCapacity = capacity;
    }
    // Index of the block holding the last key: 64 keys need block 0 alone, 65 need block 1 as
    // well, and 0 keys give -1, so no block is taken. Blocks are only added here; KeyShrink and
    // KeyClear give them back.
    const int32_t lastBlock = count > 0 ? (count - 1) / kKFCurveBlockKeys : -1;
    while (mLastBlock < lastBlock) {
        ++mLastBlock;
        if (!mBlocks[mLastBlock]) mBlocks[mLastBlock] = TakeBlock();
    }
    return true;
}

void KFCurve::KeyPrepare(int count, bool clearKeys)
{
    // Does nothing on a locked curve; KeyReserve itself does not look at the locks.
    if (!IsLocked()) KeyReserve(count, clearKeys);
}

// With clearKeys the keys go but their blocks stay for refilling, unlike in KeyClear, and no
// notice is sent. When the reservation fails, the keys are left as they were.
bool KFCurve::KeyReserve(int count, bool clearKeys)
{
    ResetCache();
    if (!ReserveFor(std::max(count, clearKeys ? 0 : mKeyCount))) return false;
    if (clearKeys) {
        for (int i = 0; i < mKeyCount; ++i) {
            AttrRelease(Key(i).attr);
            Key(i) = KFCurveKey{0, nullptr, 0.0f};
        }
        mKeyCount = 0;
    }
    return true;
}

// Gives back the blocks past the last key. With 70 keys block 1 is the last one kept, so 128 slots
// are needed. The pointer table is replaced only when it exceeds that by more than one chunk, so a
// small excess costs no reallocation.
void KFCurve::KeyShrink()
{
    const int32_t keep = mKeyCount > 0 ? (mKeyCount - 1) / kKFCurveBlockKeys : -1;
    for (int32_t b = mLastBlock; b > keep; --b) {
        GiveBlock(mBlocks[b]);
        mBlocks[b] = nullptr;
    }
    mLastBlock = keep;
    const int32_t needed = (keep + 1) * kKFCurveBlockKeys;
    if (mCapacity - needed > kKFCurveTableChunkKeys) {
        const int32_t capacity =
                std::max(kKFCurveTableChunkKeys,
                         (needed + kKFCurveTableChunkKeys - 1) / kKFCurveTableChunkKeys * kKFCurveTableChunkKeys);
        const size_t pointers = static_cast<size_t>(capacity / kKFCurveBlockKeys);
        auto* table = static_cast<KFCurveKey**>(MemAllocateZeroed(pointers, sizeof(KFCurveKey*)));
        std::memcpy(table, mBlocks, static_cast<size_t>(keep + 1) * sizeof(KFCurveKey*));
        gTotalMemory.fetch_sub(static_cast<int64_t>((static_cast<size_t>(mCapacity / kKFCurveBlockKeys) - pointers)
                                                    * sizeof(KFCurveKey*)));
        MemRelease(mBlocks);
        mBlocks = table;
        mCapacity = capacity;
    }
    KeyAttrShare(0, mKeyCount - 1);
}

void KFCurve::KeyClear()
{
    KeyModifyBegin();
    const int oldCount = mKeyCount;
    // Keys that share a record release it together: all but the last of a run at once, the last as one release.
    for (int i = 0; i < mKeyCount;) {
        KFCurveKeyAttr* attr = Key(i).attr;
        int run = 1;
        while (i + run < mKeyCount && Key(i + run).attr == attr) ++run;
        // A run of 5 keys on one record costs two count changes instead of five: -4 here, then the
        // release that may free it.
        if (attr && run > 1) RefAdd(attr, 1 - run);
        AttrRelease(attr);
        i += run;
    }
    // The blocks can go only now, since the loop above still reads the keys in them.
    for (int32_t b = 0; b <= mLastBlock; ++b) GiveBlock(mBlocks[b]);
    if (mBlocks) {
        gTotalMemory.fetch_sub(
                static_cast<int64_t>(static_cast<size_t>(mCapacity / kKFCurveBlockKeys) * sizeof(KFCurveKey*)));
        MemRelease(mBlocks);
    }
    mBlocks = nullptr;
    mKeyCount = 0;
    mCapacity = 0;
    mLastBlock = -1;
    ResetCache();
    // The two notices together span index 0 to the old count, and the bracket merges them into one
    // record. They are sent even when the curve was already empty.
    Notify(kKFCurveChangeKeyRemoved, 0);
    Notify(kKFCurveChangeKeyRemoved, oldCount);
    KeyModifyEnd();
}

// Stores the time without looking at the neighbours. Callers must keep times strictly rising,
// because InsertSlot and the append methods rely on that order; KeySet is the checked way to move
// a key.
void KFCurve::KeySetTime(int index, int64_t time)
{
    Key(index).time = time;
    Notify(kKFCurveChangeKeyTime, index);
}

void KFCurve::KeySetValue(int index, float value)
{
    Key(index).value = value;
    Notify(kKFCurveChangeKeyValue, index);
}

KFCurveKeyData KFCurve::KeyGet(int index) const
{
    KFCurveKeyData data;
    const KFCurveKey& key = Key(index);
    data.time = key.time;
    data.value = key.value;
    // A key without a record reads as having the default attributes.
    const KFCurveKeyAttr* attr = key.attr ? key.attr : KFCurveGetDefaultAttr();
    data.flags = attr->flags;
    KFCurveWordsToData(attr->data, data);
    return data;
}

// Refuses a time that equals or passes a neighbour's: between keys at 10 and 30, only 11 to 29 are
// accepted. The notice comes from KeyAttrSet, which sends one even when the attributes stay the
// same.
bool KFCurve::KeySet(int index, const KFCurveKeyData& data)
{
    if (index < 0 || index >= mKeyCount) return false;
    if (index > 0 && data.time <= Key(index - 1).time) return false;
    if (index + 1 < mKeyCount && data.time >= Key(index + 1).time) return false;
    Key(index).time = data.time;
    Key(index).value = data.value;
    KFCurveKeyAttr values;
    values.flags = data.flags;
    KFCurveDataToWords(data, values.data);
    KeyAttrSet(index, values);
    return true;
}

void KFCurve::KeySetParts(int index, int64_t time, float value, uint32_t interpolation, uint32_t tangentMode,
                          float data0, float data1, uint32_t weightFlags, float rightWeight, float nextLeftWeight,
                          float rightVelocity, float nextLeftVelocity)
{
    if (index < 0 || index >= mKeyCount) return;
    Key(index).time = time;
    Key(index).value = value;
    // Starts from the key's present attributes, whereas KeyAddParts starts from the default ones.
    KFCurveKeyAttr values = *(Key(index).attr ? Key(index).attr : KFCurveGetDefaultAttr());
    KeyAttrBuild(values, interpolation, tangentMode, data0, data1, weightFlags, rightWeight, nextLeftWeight,
                 rightVelocity, nextLeftVelocity);
    KeyAttrSet(index, values);
}

void KFCurve::KeySetTCB(int index, int64_t time, float value, float tension, float continuity, float bias)
{
    if (index < 0 || index >= mKeyCount) return;
    Key(index).time = time;
    Key(index).value = value;
    KFCurveKeyAttr values;
    values.flags = kKFCurveInterpolationCubic | kKFCurveTangentTcb;
    // The three parameters fill words 0 to 2 as floats. Word 2 otherwise holds the packed weights,
    // so it must not be read as weights for such a key.
    values.SetFloat(0, tension);
    values.SetFloat(1, continuity);
    values.SetFloat(2, bias);
    KeyAttrSet(index, values);
}

// Fills the slots up to index with keys at time 0 and value 0 that share the default record, one
// reference each. After a failed reservation the count is unchanged, which callers detect by
// comparing index with mKeyCount again. Notices are left to them.
void KFCurve::ExtendTo(int index)
{
    if (index < mKeyCount) return;
    if (!ReserveFor(index + 1)) return;
    KFCurveKeyAttr* defaultAttr = KFCurveGetDefaultAttr();
    for (int i = mKeyCount; i <= index; ++i) {
        AttrAddRef(defaultAttr);
        Key(i) = KFCurveKey{0, defaultAttr, 0.0f};
    }
    mKeyCount = index + 1;
    ResetCache();
}

bool KFCurve::KeySetFromCurve(int index, const KFCurve& other, int otherIndex)
{
    if (index < 0 || otherIndex < 0 || otherIndex >= other.mKeyCount || index > kMaxKeys - 1) return false;
    const KFCurveKey& source = other.Key(otherIndex);
    // When index lies past the end, the last existing key is the one the new time must exceed.
    const int previous = std::min(index, mKeyCount) - 1;
    if (previous >= 0 && source.time <= Key(previous).time) return false;
    if (index + 1 < mKeyCount && source.time >= Key(index + 1).time) return false;
    const bool extending = index >= mKeyCount;
    const int oldCount = mKeyCount;
    ExtendTo(index);
    if (index >= mKeyCount) return false;
    KFCurveKey& key = Key(index);
    KFCurveKeyAttr* attr = source.attr ? source.attr : KFCurveGetDefaultAttr();
    // Adding the new reference before dropping the old one lets a record held only by this key
    // survive being assigned to itself.
    AttrAddRef(attr);
    AttrRelease(key.attr);
    key = KFCurveKey{source.time, attr, source.value};
    if (extending) {
        KeyModifyBegin();
        for (int i = oldCount; i <= index; ++i) Notify(kKFCurveChangeKeyAdded, i);
        KeyModifyEnd();
    } else {
        Notify(kKFCurveChangeKeyReplaced, index);
    }
    return true;
}

void KFCurve::MoveKeysUp(int from)
{
    // Slot mKeyCount is free; keys from .. count - 1 move up one slot, the last key of each block into slot 0 of
    // the next.
    const int last = mKeyCount;
    // Blocks are handled from the top down, so slot 63 of a block is read before that block's own
    // move overwrites it. With 70 keys and from 10, block 1 moves slots 0 to 5 up and takes key 63
    // into slot 0, then block 0 moves slots 10 to 62 up.
    const int firstBlock = from >> 6;
    for (int b = last >> 6; b >= firstBlock; --b) {
        KFCurveKey* block = mBlocks[b];
        const int begin = b == firstBlock ? (from & 63) : 0;
        const int end = b == (last >> 6) ? (last & 63) : 63;
        if (end > begin) std::memmove(&block[begin + 1], &block[begin], sizeof(KFCurveKey) * (end - begin));
        if (b > firstBlock) block[0] = mBlocks[b - 1][63];
    }
}

void KFCurve::MoveKeysDown(int from)
{
    // Key from is overwritten; keys from + 1 .. count - 1 move down one slot.
    const int last = mKeyCount - 1;
    // The order here is upward: each block closes its gap, then takes slot 0 of the next block
    // before that one shifts. With 70 keys and from 10, block 0 moves slots 11 to 63 down, key 64
    // lands in slot 63, and block 1 moves slots 1 to 5 down.
    for (int b = from >> 6; b <= (last >> 6); ++b) {
        KFCurveKey* block = mBlocks[b];
        const int begin = b == (from >> 6) ? (from & 63) : 0;
        const int end = b == (last >> 6) ? (last & 63) : 63;
        if (end > begin) std::memmove(&block[begin], &block[begin + 1], sizeof(KFCurveKey) * (end - begin));
        if (b < (last >> 6)) block[63] = mBlocks[b + 1][0];
    }
    // The vacated slot is blanked without releasing a reference: its record moved down with its
    // key or, when from was the last key, is released by the caller, who must have saved the
    // pointer.
    Key(last) = KFCurveKey{0, nullptr, 0.0f};
}

// Finds where a key at this time belongs and makes room there. A new slot has no attribute record,
// so the caller must supply one. An existing key at that time is left untouched and reported
// through replaced, which keeps times unique. The result is -1 when no room could be reserved.
int KFCurve::InsertSlot(int64_t time, int* hint, bool& replaced)
{
    replaced = false;
    int& h = hint ? *hint : mKeyHint;
    int index = mKeyCount;
    if (mKeyCount > 0) {
        // First key at or after the time, searched from the hint.
        int k = std::clamp(h, 0, mKeyCount - 1);
        // The scan is linear in the distance from the hint, which is short when keys arrive in
        // order. For keys at 10, 20 and 30, time 25 ends at index 2 and time 20 at index 1, where
        // the existing key is reused.
        if (Key(k).time >= time) {
            while (k > 0 && Key(k - 1).time >= time) --k;
        } else {
            while (k < mKeyCount && Key(k).time < time) ++k;
        }
        index = k;
        if (index < mKeyCount && Key(index).time == time) {
            replaced = true;
            h = index;
            return index;
        }
    }
    if (!ReserveFor(mKeyCount + 1)) return -1;
    if (index < mKeyCount) MoveKeysUp(index);
    Key(index) = KFCurveKey{time, nullptr, 0.0f};
    ++mKeyCount;
    h = index;
    return index;
}

int KFCurve::KeyAdd(int64_t time, const KFCurveKeyData& data, int* hint)
{
    ResetCache();
    bool replaced = false;
    const int index = InsertSlot(time, hint, replaced);
    if (index < 0) return -1;
    if (replaced) {
        KFCurveKeyData copy = data;
        // KeySet takes the time from its data, which may differ from the time searched for;
        // without this line the key could move or be refused.
        copy.time = time;
        KeySet(index, copy);
        return index;
    }
    // The bracket joins the replaced notice from KeyAttrSet and the added notice into one record.
    KeyModifyBegin();
    Key(index).value = data.value;
    KFCurveKeyAttr values;
    values.flags = data.flags;
    KFCurveDataToWords(data, values.data);
    KeyAttrSet(index, values);
    Notify(kKFCurveChangeKeyAdded, index);
    KeyModifyEnd();
    return index;
}

int KFCurve::KeyAddFromCurve(int64_t time, const KFCurve& other, int otherIndex, int* hint)
{
    if (otherIndex < 0 || otherIndex >= other.mKeyCount) return -1;
    ResetCache();
    // Copied by value because other may be this very curve, and InsertSlot can shift the slot a
    // reference would name.
    const KFCurveKey source = other.Key(otherIndex);
    bool replaced = false;
    const int index = InsertSlot(time, hint, replaced);
    if (index < 0) return -1;
    KFCurveKeyAttr* attr = source.attr ? source.attr : KFCurveGetDefaultAttr();
    AttrAddRef(attr);
    AttrRelease(Key(index).attr);
    Key(index).attr = attr;
    Key(index).value = source.value;
    Notify(replaced ? kKFCurveChangeKeyReplaced : kKFCurveChangeKeyAdded, index);
    return index;
}

int KFCurve::KeyAddAtCurrentValue(int64_t time, int* hint)
{
    KFCurveKeyData data;
    // Evaluated before the key exists, so the new key takes the value the curve already has at
    // that time.
    data.value = Evaluate(time, hint);
    data.flags = kKFCurveDefaultFlags;
    const uint32_t words[4] = {0, 0, kKFCurveDefaultWeights, 0};
    KFCurveWordsToData(words, data);
    return KeyAdd(time, data, hint);
}

int KFCurve::KeyAddParts(int64_t time, float value, uint32_t interpolation, uint32_t tangentMode, float data0,
                         float data1, uint32_t weightFlags, float rightWeight, float nextLeftWeight,
                         float rightVelocity, float nextLeftVelocity, int* hint)
{
    ResetCache();
    bool replaced = false;
    const int index = InsertSlot(time, hint, replaced);
    if (index < 0) return -1;
    KeyModifyBegin();
    Key(index).value = value;
    KFCurveKeyAttr values = *KFCurveGetDefaultAttr();
    KeyAttrBuild(values, interpolation, tangentMode, data0, data1, weightFlags, rightWeight, nextLeftWeight,
                 rightVelocity, nextLeftVelocity);
    KeyAttrSet(index, values);
    if (!replaced) Notify(kKFCurveChangeKeyAdded, index);
    KeyModifyEnd();
    return index;
}

// Appends with default attributes and counts one modification, but sends no notice, so callbacks
// do not hear of the key. A time that does not exceed the last key's gives -1.
int KFCurve::KeyAppendFast(int64_t time, float value)
{
    if (mKeyCount > 0 && time <= Key(mKeyCount - 1).time) return -1;
    if (!ReserveFor(mKeyCount + 1)) return -1;
    KFCurveKeyAttr* attr = KFCurveGetDefaultAttr();
    AttrAddRef(attr);
    Key(mKeyCount) = KFCurveKey{time, attr, value};
    ++mKeyCount;
    ++mModificationCount;
    ResetCache();
    return mKeyCount - 1;
}

int KFCurve::KeyAppendParts(int64_t time, float value, const KFCurveKeyAttr& values)
{
    return KeyAppendRun(time, 0, &value, 1, values);
}

int KFCurve::KeyAppendRun(int64_t time, int64_t step, const float* values, int count, const KFCurveKeyAttr& attr)
{
    // The step matters only between keys, so a single key may come with step 0, as KeyAppendParts
    // passes it. Comparing count with the room left avoids overflowing the sum.
    if (count <= 0 || values == nullptr || (count > 1 && step <= 0) || count > kMaxKeys - mKeyCount) return -1;
    if (mKeyCount > 0 && time <= Key(mKeyCount - 1).time) return -1;
    int64_t span = 0, last = 0;
    // Establishes that the last time fits in 64 bits before anything is stored: time 100, step 10
    // and 4 keys give a span of 30 and a last time of 130. The times computed in the fill loop
    // then fit too.
    if (__builtin_mul_overflow(step, int64_t(count - 1), &span) || __builtin_add_overflow(time, span, &last))
        return -1;
    ResetCache();
    if (!ReserveFor(mKeyCount + count)) return -1;
    const int first = mKeyCount;
    // Each key of the run gets what KeyAttrSet gives a new key: the default record, or the record of the key
    // before it when the values are the same, or a record of its own (which the keys after it then share).
    KFCurveKeyAttr* previous = first > 0 ? Key(first - 1).attr : nullptr;
    KFCurveKeyAttr* shared = nullptr;
    if (KFCurveGetDefaultAttr()->SameValues(attr)) {
        shared = KFCurveGetDefaultAttr();
        RefAdd(shared, count);
    } else if (previous && previous->SameValues(attr)) {
        shared = previous;
        RefAdd(shared, count);
    } else {
        shared = AttrTake(attr);
        // AttrTake supplied the first reference, so a run of 4 keys adds 3 more.
        if (count > 1) RefAdd(shared, count - 1);
    }
    for (int i = 0; i < count; ++i) Key(first + i) = KFCurveKey{time + step * i, shared, values[i]};
    mKeyCount += count;
    // The notifications of the keys added one by one: a replaced and an added record for each.
    KeyModifyBegin();
    mPending.flags |= kKFCurveChangeKeyReplaced | kKFCurveChangeKeyAdded;
    mPending.count += 2 * count;
    if (mPending.firstIndex < 0 || first < mPending.firstIndex) mPending.firstIndex = first;
    if (first + count - 1 > mPending.lastIndex) mPending.lastIndex = first + count - 1;
    mModificationCount += 2 * count;
    ResetCache();
    KeyModifyEnd();
    return mKeyCount - 1;
}

// Has the effect of KeyAppendFast, then KeyAttrSet for keys with other than default attributes.
// With callbacks registered it does just that, so each change passes through Notify; otherwise
// references, counts and the pending record are settled in bulk. A key whose time does not exceed
// the last one's is skipped and the rest go on.
void KFCurve::KeyAppendKeys(const int64_t* times, const float* values, const KFCurveKeyAttr* attrs, int count)
{
    KFCurveKeyAttr* defaultAttr = KFCurveGetDefaultAttr();
    if (mCallbackCount > 0) {
        for (int n = 0; n < count; ++n) {
            const int index = KeyAppendFast(times[n], values[n]);
            if (index >= 0 && !attrs[n].SameValues(*defaultAttr)) KeyAttrSet(index, attrs[n]);
        }
        return;
    }
    // References owed to one record (the last one shared), added when another record comes up.
    KFCurveKeyAttr* owed = nullptr;
    int32_t owedCount = 0;
    // The record cannot vanish while references are owed, since a key already holds one. For
    // attributes A, A, A, B the first A is taken with a count of 1, two more are owed, and B
    // settles them to 3.
    const auto settle = [&]() {
        if (owed && owedCount != 0) RefAdd(owed, owedCount);
        owed = nullptr;
        owedCount = 0;
    };
    int32_t defaults = 0;
    int32_t replaced = 0;
    int32_t firstReplaced = -1;
    int32_t lastReplaced = -1;
    for (int n = 0; n < count; ++n) {
        if (mKeyCount > 0 && times[n] <= Key(mKeyCount - 1).time) continue;
        if (!ReserveFor(mKeyCount + 1)) continue;
        const int index = mKeyCount;
        KFCurveKeyAttr* attr = defaultAttr;
        if (attrs[n].SameValues(*defaultAttr)) {
            ++defaults;
        } else {
            // KeyAttrSet on a key holding the default record: the record of the key before when the values are
            // the same, else a new one.
            KFCurveKeyAttr* previous = index > 0 ? Key(index - 1).attr : nullptr;
            if (previous && previous->SameValues(attrs[n])) {
                attr = previous;
                if (owed != previous) {
                    settle();
                    owed = previous;
                }
                ++owedCount;
            } else {
                settle();
                attr = AttrTake(attrs[n]);
            }
            ++replaced;
            if (firstReplaced < 0) firstReplaced = index;
            lastReplaced = index;
        }
        Key(index) = KFCurveKey{times[n], attr, values[n]};
        ++mKeyCount;
    }
    settle();
    if (defaults != 0) RefAdd(defaultAttr, defaults);
    // One modification for each key appended and one for each record set.
    mModificationCount += defaults + 2 * replaced;
    ResetCache();
    // Keys with default attributes alone raise no notice, as with KeyAppendFast.
    if (replaced == 0) return;
    if ((mState & 1u) != 0) {
        // Each change was delivered (to no callback) as it came.
        ClearPendingChanges();
        return;
    }
    mPending.flags |= kKFCurveChangeKeyReplaced;
    mPending.count += replaced;
    if (mPending.firstIndex < 0 || firstReplaced < mPending.firstIndex) mPending.firstIndex = firstReplaced;
    if (lastReplaced > mPending.lastIndex) mPending.lastIndex = lastReplaced;
}

int KFCurve::KeyAppendFromCurve(int64_t time, const KFCurve& other, int otherIndex)
{
    if (otherIndex < 0 || otherIndex >= other.mKeyCount) return -1;
    if (mKeyCount > 0 && time <= Key(mKeyCount - 1).time) return -1;
    if (!ReserveFor(mKeyCount + 1)) return -1;
    const KFCurveKey& source = other.Key(otherIndex);
    KFCurveKeyAttr* attr = source.attr ? source.attr : KFCurveGetDefaultAttr();
    // The source key's record is shared rather than copied, so keys of two curves may point at one
    // record.
    AttrAddRef(attr);
    Key(mKeyCount) = KFCurveKey{time, attr, source.value};
    ++mKeyCount;
    Notify(kKFCurveChangeKeyAdded, mKeyCount - 1);
    return mKeyCount - 1;
}

bool KFCurve::KeyRemove(int index)
{
    if (index < 0 || index >= mKeyCount) return false;
    KeyModifyBegin();
    if (mKeyCount == 1) {
        // The last key's value becomes the default value, so the curve still carries it once
        // empty.
        mDefaultValue = Key(0).value;
        Notify(kKFCurveChangeDefault, -1);
    }
    // The key that takes this one's place keeps its left side.
    const bool keepLeft = index > 0 && index + 1 < mKeyCount;
    KFCurveTangentInfo left;
    // Read while the key to be removed is still in place, and written back at index, where the
    // following key sits after the move.
    if (keepLeft) left = KeyGetLeftDerivativeInfo(index + 1);
    KFCurveKeyAttr* attr = Key(index).attr;
    MoveKeysDown(index);
    --mKeyCount;
    AttrRelease(attr);
    ResetCache();
    if (keepLeft) KeySetLeftDerivativeInfo(index, left);
    Notify(kKFCurveChangeKeyRemoved, index);
    KeyModifyEnd();
    return true;
}

// Source keys are read in the 64-key block layout, and their attributes are copied by value rather
// than shared with the source. Times are stored as they come, so they must already rise strictly.
// A null table or a count of 0 or less leaves the curve empty.
void KFCurve::KeySetAll(const KFCurveKey* const* blocks, int count)
{
    KeyModifyBegin();
    KeyReserve(0, true);
    if (blocks && count > 0 && ReserveFor(count)) {
        for (int i = 0; i < count; ++i) {
            const KFCurveKey& source = blocks[i >> 6][i & 63];
            Key(i) = KFCurveKey{source.time, nullptr, source.value};
            // Raised before KeyAttrSet, which would otherwise take the index as past the end and
            // let ExtendTo overwrite the key just stored.
            mKeyCount = i + 1;
            KeyAttrSet(i, source.attr ? *source.attr : *KFCurveGetDefaultAttr());
        }
        Notify(kKFCurveChangeKeyAdded, 0);
        Notify(kKFCurveChangeKeyAdded, count - 1);
    }
    KeyModifyEnd();
}

// ---- Attributes ----

uint32_t KFCurve::KeyGetFlags(int index) const
{
    if (index < 0 || index >= mKeyCount) return 0;
    const KFCurveKeyAttr* attr = Key(index).attr;
    // A key without a record gives 0 here, whereas KeyGet reports the default flags for it.
    return attr ? attr->flags : 0;
}

uint32_t KFCurve::KeyGetTangentMode(int index, bool withFlags) const
{
    return KeyGetFlags(index) & (withFlags ? kKFCurveTangentMask : 0x0F00u);
}

// Records are shared between keys, so a write must not reach other holders. A record with a single
// holder is overwritten in place; otherwise the key moves to the default record or the previous
// key's if equal, or else to a new one. A notice goes out even when nothing differed. An index
// past the end extends the curve.
void KFCurve::KeyAttrSet(int index, const KFCurveKeyAttr& values)
{
    if (index < 0) return;
    const bool extending = index >= mKeyCount;
    if (extending) {
        ExtendTo(index);
        if (index >= mKeyCount) return;
    }
    KFCurveKey& key = Key(index);
    KFCurveKeyAttr* attr = key.attr;
    if (!attr || !attr->SameValues(values)) {
        if (attr && !IsDefault(attr) && attr->refCount == 1) {
            // Assigning the record also copies the reference count found in values, so the real
            // count is put back.
            const int32_t refs = attr->refCount;
            *attr = values;
            attr->refCount = refs;
        } else {
            // A new record; one equal to the default attribute or to the previous key's is shared instead.
            KFCurveKeyAttr* shared = nullptr;
            if (KFCurveGetDefaultAttr()->SameValues(values)) {
                shared = KFCurveGetDefaultAttr();
            } else if (index > 0 && Key(index - 1).attr && Key(index - 1).attr->SameValues(values)) {
                shared = Key(index - 1).attr;
            }
            if (shared) {
                AttrAddRef(shared);
            } else {
                shared = AttrTake(values);
            }
            AttrRelease(attr);
            key.attr = shared;
        }
    }
    Notify(extending ? kKFCurveChangeKeyAdded : kKFCurveChangeKeyReplaced, index);
}

// Afterwards the key is the sole holder of a record other than the default one, which the Write
// methods need before they change a field in place. No notice is sent; that is up to the callers.
void KFCurve::KeyAttrMakeUnique(int index)
{
    if (index < 0 || index >= mKeyCount) return;
    KFCurveKey& key = Key(index);
    if (!key.attr) {
        key.attr = AttrTake(KFCurveKeyAttr());
        return;
    }
    if (!IsDefault(key.attr) && key.attr->refCount == 1) return;
    // Copied before the release, which may give the old record back.
    KFCurveKeyAttr* copy = AttrTake(*key.attr);
    AttrRelease(key.attr);
    key.attr = copy;
}

// Lets neighbouring keys with equal attributes use one record. Going upwards makes the sharing
// spread: if keys 1 to 3 equal key 0, each finds its predecessor already on key 0's record. No
// attribute value changes, so there is no notice.
void KFCurve::KeyAttrShare(int first, int last)
{
    KFCurveKeyAttr* defaultAttr = KFCurveGetDefaultAttr();
    const int begin = std::max(first, 0) + 1;
    // Runs one key past last, so the key after a changed one is compared with it too, but stops at
    // the curve's final key.
    const int end = std::min(last, mKeyCount - 2) + 1;
    for (int i = begin; i <= end; ++i) {
        KFCurveKey& key = Key(i);
        KFCurveKeyAttr* previous = Key(i - 1).attr;
        if (!key.attr || key.attr == previous) continue;
        KFCurveKeyAttr* replacement = nullptr;
        if (previous && previous->SameValues(*key.attr)) {
            replacement = previous;
        } else if (key.attr != defaultAttr && defaultAttr->SameValues(*key.attr)) {
            replacement = defaultAttr;
        }
        if (!replacement) continue;
        AttrAddRef(replacement);
        AttrRelease(key.attr);
        key.attr = replacement;
    }
}

// Replaces only the bits under mask: old flags 0x0C, mask 0x06 and bits 0x02 give 0x0A. An
// unchanged result returns false without a notice, unless the key lacked a record; it is then
// given one.
bool KFCurve::WriteFlags(int index, uint32_t mask, uint32_t bits, uint32_t code)
{
    if (index < 0 || index >= mKeyCount) return false;
    const KFCurveKeyAttr* attr = Key(index).attr;
    const uint32_t old = attr ? attr->flags : 0;
    const uint32_t flags = (old & ~mask) | (bits & mask);
    if (attr && flags == old) return false;
    KeyAttrMakeUnique(index);
    Key(index).attr->flags = flags;
    Notify(code, index);
    return true;
}

// Compares raw bits, so a float word going from 0.0 to -0.0 counts as a change. The word number
// must be 0 to 3; it is not checked.
bool KFCurve::WriteWord(int index, int word, uint32_t value)
{
    if (index < 0 || index >= mKeyCount) return false;
    const KFCurveKeyAttr* attr = Key(index).attr;
    if (attr && attr->data[word] == value) return false;
    KeyAttrMakeUnique(index);
    Key(index).attr->data[word] = value;
    Notify(kKFCurveChangeKeyAttr, index);
    return true;
}

bool KFCurve::WriteHalf(int index, int half, int16_t value)
{
    if (index < 0 || index >= mKeyCount) return false;
    const KFCurveKeyAttr* attr = Key(index).attr;
    if (attr && attr->GetHalf(half) == value) return false;
    KeyAttrMakeUnique(index);
    Key(index).attr->SetHalf(half, value);
    Notify(kKFCurveChangeKeyAttr, index);
    return true;
}

// ---- Selection ----

void KFCurve::KeySelectAll()
{
    // Records are changed in place, except the process-wide default record: its users here share one selected
    // copy instead.
    KFCurveKeyAttr* selectedDefault = nullptr;
    for (int i = 0; i < mKeyCount; ++i) {
        KFCurveKey& key = Key(i);
        if (!key.attr) continue;
        if (IsDefault(key.attr)) {
            if (!selectedDefault) {
                KFCurveKeyAttr values = *key.attr;
                values.flags = (values.flags | kKFCurveSelected) & ~(kKFCurveSelectLeft | kKFCurveSelectRight);
                // The first reference serves this key and each later default key adds its own, so
                // three of them end with a count of 3.
                selectedDefault = AttrTake(values);
            } else {
                AttrAddRef(selectedDefault);
            }
            AttrRelease(key.attr);
            key.attr = selectedDefault;
            continue;
        }
        key.attr->flags = (key.attr->flags | kKFCurveSelected) & ~(kKFCurveSelectLeft | kKFCurveSelectRight);
    }
    Notify(kKFCurveChangeDisplay, -1);
}

// Selected keys go through WriteFlags, so a shared record is split off before its bits are
// cleared, and each key sends its own notice where KeySelectAll sends a single one.
void KFCurve::KeyUnselectAll()
{
    for (int i = 0; i < mKeyCount; ++i) {
        if ((KeyGetFlags(i) & kKFCurveSelected) == 0) continue;
        WriteFlags(i, kKFCurveSelected | kKFCurveSelectLeft | kKFCurveSelectRight, 0, kKFCurveChangeDisplay);
    }
}

int KFCurve::KeyGetSelectionCount() const
{
    int count = 0;
    for (int i = 0; i < mKeyCount; ++i) count += (KeyGetFlags(i) & kKFCurveSelected) != 0 ? 1 : 0;
    return count;
}

void KFCurve::KeyHideAllTangents()
{
    for (int i = 0; i < mKeyCount; ++i) {
        KFCurveKey& key = Key(i);
        if (!key.attr || (key.attr->flags & kKFCurveShowMask) == 0) continue;
        // key refers to the slot, so key.attr on the next line is already the private record.
        KeyAttrMakeUnique(i);
        key.attr->flags &= ~kKFCurveShowMask;
    }
    Notify(kKFCurveChangeDisplay, -1);
}

// ---- Curve members ----

void KFCurve::GetColor(float rgb[3]) const { std::memcpy(rgb, mColor, sizeof(mColor)); }

void KFCurve::SetColor(const float rgb[3]) { std::memcpy(mColor, rgb, sizeof(mColor)); }

void KFCurve::SetDefaultValue(float value)
{
    mDefaultValue = value;
    Notify(kKFCurveChangeDefault, -1);
}

// Takes over the default value, colour, user data and extrapolation, and the keys if asked, but
// not the callbacks, the locks or the modification count. Copying a curve onto itself is a no-op,
// since KeyClear would otherwise destroy the source.
void KFCurve::CopyFrom(const KFCurve& other, bool withKeys)
{
    if (&other == this) return;
    KeyModifyBegin();
    KeyClear();
    mDefaultValue = other.mDefaultValue;
    if (withKeys && other.mKeyCount > 0 && ReserveFor(other.mKeyCount)) {
        // Whole blocks are copied, so the record pointers arrive without references of their own;
        // the loop below adds one per key and puts the default record in place of a null.
        for (int32_t b = 0; b <= (other.mKeyCount - 1) / kKFCurveBlockKeys; ++b) {
            std::memcpy(mBlocks[b], other.mBlocks[b], kBlockBytes);
        }
        mKeyCount = other.mKeyCount;
        for (int i = 0; i < mKeyCount; ++i) {
            if (!Key(i).attr) Key(i).attr = KFCurveGetDefaultAttr();
            AttrAddRef(Key(i).attr);
        }
        Notify(kKFCurveChangeKeyRemoved, 0);
        Notify(kKFCurveChangeKeyAdded, 0);
        Notify(kKFCurveChangeKeyAttr, mKeyCount - 1);
    } else {
        Notify(kKFCurveChangeDefault, -1);
    }
    std::memcpy(mColor, other.mColor, sizeof(mColor));
    mUserData = other.mUserData;
    mPreExtrapolation = other.mPreExtrapolation;
    mPreCount = other.mPreCount;
    mPostExtrapolation = other.mPostExtrapolation;
    mPostCount = other.mPostCount;
    KeyModifyEnd();
    // Set after the bracket has closed, because KeyModifyEnd resets the cache.
    mCachedTime = other.mCachedTime;
    mCachedValue = other.mCachedValue;
}

KFCurve* KFCurve::Copy(int64_t start, int64_t stop) const
{
    // The caller owns the copy and ends it with KFCurveDestroy.
    KFCurve* copy = KFCurveCreate();
    if (!copy) return nullptr;
    if (start == INT64_MIN + 1 && stop == INT64_MAX) {
        copy->CopyFrom(*this, true);
        return copy;
    }
    copy->mDefaultValue = mDefaultValue;
    copy->mUserData = mUserData;
    copy->mCachedTime = mCachedTime;
    copy->mCachedValue = mCachedValue;
    copy->mModificationCount = mModificationCount;
    return copy;
}

// mState packs the switches: 1 for immediate delivery, 2 for attribute sharing at the end of a
// bracket, 4 and 8 for the two locks. These setters change one bit each and send no notice.
void KFCurve::SetLockA(bool on) { KFCurveSetFlagBits(mState, 4u, on); }

void KFCurve::SetLockB(bool on) { KFCurveSetFlagBits(mState, 8u, on); }

void KFCurve::SetAttrSharing(bool on) { KFCurveSetFlagBits(mState, 2u, on); }

// Checks storage only: the blocks up to the last key must exist and each key must have a record.
// An empty curve passes, and the order of times is not examined.
bool KFCurve::IsValid() const
{
    const int32_t used = mKeyCount > 0 ? (mKeyCount - 1) / kKFCurveBlockKeys : -1;
    if (used >= 0 && (!mBlocks || mLastBlock < used)) return false;
    for (int32_t b = 0; b <= used; ++b) {
        if (!mBlocks[b]) return false;
    }
    for (int i = 0; i < mKeyCount; ++i) {
        if (!Key(i).attr) return false;
    }
    return true;
}

// Extrapolation belongs to the curve and not to a key, so the notice carries index -1 and the
// pending range stays as it is.
void KFCurve::SetPreExtrapolation(int32_t mode)
{
    mPreExtrapolation = mode;
    Notify(kKFCurveChangeKeyAttr, -1);
}

void KFCurve::SetPreExtrapolationCount(int32_t count)
{
    mPreCount = count;
    Notify(kKFCurveChangeKeyAttr, -1);
}

void KFCurve::SetPostExtrapolation(int32_t mode)
{
    mPostExtrapolation = mode;
    Notify(kKFCurveChangeKeyAttr, -1);
}

void KFCurve::SetPostExtrapolationCount(int32_t count)
{
    mPostCount = count;
    Notify(kKFCurveChangeKeyAttr, -1);
}

} // namespace Tessarine::fbx
