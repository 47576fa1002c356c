/*
 * Holds a layer element's values as raw bytes of one fixed stride, in a block that starts with its
 * own count and capacity, and guards them with read and write locks. The array works through a
 * storage object: reads and edits take a lock, run the storage's take hook, touch the bytes, then
 * unlock, and write unlocks run the release hook. In the material storage these hooks pull
 * materials from the owner's node and push the array's order back to it. Callers can also lock the
 * data for direct access, in the element type or as a converted copy that unlocking writes back.
 * Results are reported through a status field beside the return values.
 */
#include "sdk/fbx/geometry/FbxLayerElementArray.h"

#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

#include <cstring>
#include <limits>
#include <utility>

namespace Tessarine::fbx {

namespace {

// Head of the data block: element count and capacity in blocks of four; the elements follow.
struct FbxLayerBlockHead {
    // Elements in use. Slots from here to the end of the capacity exist but hold no values.
    int32_t count;
    // Counted in blocks, so a capacity of 2 means room for 8 elements.
    int32_t capacity;
};
constexpr size_t kFbxLayerBlockHeadSize = FbxLayerChannelStorage::kHeadBytes;
static_assert(sizeof(FbxLayerBlockHead) == kFbxLayerBlockHeadSize);

// Head of a converted view handed out by LockData: the element count and the code it was made in; the values
// follow, 16 bytes in so that doubles stay aligned.
struct FbxLayerViewHead {
    int32_t count;
    int32_t code;
};
constexpr size_t kFbxLayerViewHeadSize = 16;

// Expects an address made by ConvertedCopy, which points at the values and not at the start of the
// allocation. Any other pointer would make this read memory in front of unrelated data.
FbxLayerViewHead* ViewHead(void* view)
{
    return reinterpret_cast<FbxLayerViewHead*>(static_cast<uint8_t*>(view) - kFbxLayerViewHeadSize);
}

// Types whose values own resources (texts, blobs, lengths) are only ever copied raw, never converted in the
// array's storage: a zeroed slot of such a type is not a constructed value.
bool PlainCode(int32_t code) { return code != kFbxTextType && code != kFbxBlobType && code != kFbxDistanceType; }

// Size of the stack buffers in which a value is converted before it reaches the storage.
constexpr size_t kFbxMaxElementBytes = 128;

} // namespace

// One flag shared by all material storages, returned by reference so that callers can set and
// restore it. While it is true, neither hook moves materials between a node and an array.
bool& MaterialStorageHooksSuspended()
{
    static bool suspended = false;
    return suspended;
}

// ---- storage ---------------------------------------------------------------------------------------------------

FbxLayerChannelStorage::FbxLayerChannelStorage(uint32_t stride) : mStride(stride) {}

// Elements are plain bytes here, so freeing the block runs no destructors and leaves objects that
// stored pointers refer to alone.
FbxLayerChannelStorage::~FbxLayerChannelStorage() { FreeBlock(); }

void* FbxLayerChannelStorage::operator new(std::size_t size) { return MemAllocate(size); }
void FbxLayerChannelStorage::operator delete(void* block) { MemRelease(block); }

// Plain storage has nothing to exchange with a node; the material storage below supplies its own
// pair.
void FbxLayerChannelStorage::ReleaseLockHook() {}
void FbxLayerChannelStorage::TakeLockHook() {}

// Without a block the count reads as 0, so new and freed storage both behave as empty.
int32_t FbxLayerChannelStorage::GetCount() const
{
    return mBlock ? reinterpret_cast<const FbxLayerBlockHead*>(mBlock)->count : 0;
}

int32_t FbxLayerChannelStorage::GetCapacityBlocks() const
{
    return mBlock ? reinterpret_cast<const FbxLayerBlockHead*>(mBlock)->capacity : 0;
}

// The address changes whenever the block is reallocated, so it must be fetched again after a
// reserve or a fit.
uint8_t* FbxLayerChannelStorage::Elements() const { return mBlock ? mBlock + kFbxLayerBlockHeadSize : nullptr; }

// Makes the capacity exactly the given number of blocks, growing or shrinking, with one block as
// the minimum. With zeroNew false the added space is uninitialised and the caller has to clear or
// fill it.
bool FbxLayerChannelStorage::FitBlocks(int32_t blocks, bool zeroNew)
{
    if (blocks < 1) blocks = 1;
    // The element count must stay a 32-bit int.
    if (blocks > std::numeric_limits<int32_t>::max() / 4) return false;
    // For 2 blocks of 8-byte elements this is 8 + 2 * 4 * 8 = 72 bytes.
    const size_t bytes = kFbxLayerBlockHeadSize + static_cast<size_t>(blocks) * 4 * mStride;
    // Both values are read before the reallocation: for a first block they must come out as 0,
    // while the new head is still uninitialised.
    const int32_t oldCapacity = GetCapacityBlocks();
    const int32_t oldCount = GetCount();
    auto* block = static_cast<uint8_t*>(MemReallocate(mBlock, bytes));
    if (!block) return false;
    // Assigned after the null check, so a failed request does not lose the pointer to the existing
    // block.
    mBlock = block;
    auto* head = reinterpret_cast<FbxLayerBlockHead*>(mBlock);
    if (zeroNew && blocks > oldCapacity) {
        const size_t from = static_cast<size_t>(oldCapacity) * 4 * mStride;
        std::memset(Elements() + from, 0, static_cast<size_t>(blocks - oldCapacity) * 4 * mStride);
    }
    head->capacity = blocks;
    // Shrinking cuts off elements: 10 elements fitted into 2 blocks leave a count of 8.
    head->count = oldCount < blocks * 4 ? oldCount : blocks * 4;
    return true;
}

// Grows when needed and does not shrink. The block test matters for a request of 0 blocks on empty
// storage, which still has to produce a block.
bool FbxLayerChannelStorage::ReserveBlocks(int32_t blocks, bool zeroNew)
{
    if (mBlock && GetCapacityBlocks() >= blocks) return true;
    return FitBlocks(blocks, zeroNew);
}

// Neither checks the capacity nor clears anything. The caller must have reserved the space and
// must take care of what the newly counted slots contain.
void FbxLayerChannelStorage::SetCountRaw(int32_t count)
{
    if (mBlock) reinterpret_cast<FbxLayerBlockHead*>(mBlock)->count = count;
}

// Grows to the smallest fitting capacity, without doubling: 3 elements plus 4 give 7, which needs
// (7 + 3) / 4 = 2 blocks. Appending 0 elements to empty storage still creates one block.
bool FbxLayerChannelStorage::AppendZeroed(int32_t n)
{
    if (n < 0) return false;
    const int32_t count = GetCount();
    // The margin of 3 keeps the rounding up to whole blocks below from overflowing.
    if (n > std::numeric_limits<int32_t>::max() - 3 - count) return false;
    const int32_t total = count + n;
    const int32_t blocks = total == 0 ? 1 : (total + 3) / 4;
    // The new space is cleared below with the rest.
    if (!ReserveBlocks(blocks, false)) return false;
    // From the old end to the end of the capacity: bytes left behind by a shrink are cleared too.
    const size_t end = static_cast<size_t>(GetCapacityBlocks()) * 4 * mStride;
    const size_t from = static_cast<size_t>(count) * mStride;
    std::memset(Elements() + from, 0, end - from);
    SetCountRaw(total);
    return true;
}

// Count and capacity live inside the block, so they drop to 0 with it.
void FbxLayerChannelStorage::FreeBlock()
{
    MemRelease(mBlock);
    mBlock = nullptr;
}

// Takes ownership of a block that must already have room for the head in front of its elements and
// must suit MemRelease. The head is written here, and the count is taken as given. A null block
// just empties the storage; passing the current block changes nothing, its head included.
void FbxLayerChannelStorage::AdoptBlock(uint8_t* block, int32_t blocks, int32_t count)
{
    if (block == mBlock) return;
    FreeBlock();
    mBlock = block;
    if (mBlock == nullptr) return;
    auto* head = reinterpret_cast<FbxLayerBlockHead*>(mBlock);
    head->capacity = blocks < 1 ? 1 : blocks;
    head->count = count;
}

// ---- material storage ------------------------------------------------------------------------------------------

FbxMaterialChannelStorage::FbxMaterialChannelStorage(FbxNodeAttribute* owner, int32_t nodeIndex)
    : FbxLayerChannelStorage(static_cast<uint32_t>(ValueByteSize(kFbxReferenceType)))
    , mOwner(owner)
    , mNodeIndex(nodeIndex)
{
}

// The base class frees the pointer slots; the materials themselves are not destroyed.
FbxMaterialChannelStorage::~FbxMaterialChannelStorage()
{
    mOwner = nullptr;
    mNodeIndex = -1;
}

FbxNode* FbxMaterialChannelStorage::OwnerNode() const
{
    if (!mOwner || mNodeIndex < 0) return nullptr;
    return mOwner->GetNode(mNodeIndex);
}

// Fills an empty array from the node's materials the first time a lock is taken. Existing elements
// win: once the count is above 0, the node is no longer consulted here.
void FbxMaterialChannelStorage::TakeLockHook()
{
    if (MaterialStorageHooksSuspended() || GetCount() > 0 || !mOwner) return;
    FbxNode* node = OwnerNode();
    if (!node) return;
    const int32_t count = node->GetMaterialCount();
    if (count <= 0 || !AppendZeroed(count)) return;
    for (int32_t i = 0; i < count; ++i) {
        // Slot i gets the node's material i, and a null material keeps its slot, so array indices
        // match the node's at this point.
        FbxObject* material = node->GetMaterial(i);
        std::memcpy(ElementAt(i), &material, sizeof material);
    }
}

// Runs at the end of a write. With A, B, C on the node and C, A in the array, the node ends up
// with C, A, B: a material taken out of the array moves to the back but stays connected.
void FbxMaterialChannelStorage::ReleaseLockHook()
{
    if (MaterialStorageHooksSuspended() || !mOwner) return;
    FbxNode* node = OwnerNode();
    if (!node) return;
    // The node's material order becomes the array's; materials the array does not hold follow in their order.
    FbxDynArray<FbxObject*> previous;
    const int32_t before = node->GetMaterialCount();
    for (int32_t i = 0; i < before; ++i)
        if (FbxObject* material = node->GetMaterial(i)) previous.Add(material);
    // The list must be complete before this call, because afterwards the node can no longer tell
    // which materials it had.
    node->RemoveAllMaterials();
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* material = nullptr;
        std::memcpy(&material, ElementAt(i), sizeof material);
        // Null slots are skipped, so behind a null slot the node's material index is lower than
        // the array's.
        if (material) node->AttachMaterial(material);
    }
    for (FbxObject* material : previous) {
        // Compares pointers against the whole array, so a material attached in the loop above is
        // not attached a second time.
        bool held = false;
        for (int32_t i = 0; i < count && !held; ++i) {
            FbxObject* element = nullptr;
            std::memcpy(&element, ElementAt(i), sizeof element);
            held = element == material;
        }
        if (!held) node->AttachMaterial(material);
    }
}

// ---- array: construction and locks ------------------------------------------------------------------------------

FbxLayerChannelArray::FbxLayerChannelArray(int32_t elementType)
    : mElementType(elementType)
    , mStorage(new FbxLayerChannelStorage(static_cast<uint32_t>(ValueByteSize(elementType))))
    , mStride(static_cast<uint32_t>(ValueByteSize(elementType)))
{
}

// Also frees converted views that were not unlocked, so pointers from LockData end with the array.
FbxLayerChannelArray::~FbxLayerChannelArray()
{
    delete mStorage;
    mStorage = nullptr;
    FreeViews();
}

void* FbxLayerChannelArray::operator new(std::size_t size) { return MemAllocate(size); }
void FbxLayerChannelArray::operator delete(void* block) { MemRelease(block); }

void FbxLayerChannelArray::FreeViews()
{
    // The list holds the address of the values; the allocation starts one view head earlier, and
    // that is the address to release.
    for (void* view : mViews) MemRelease(static_cast<uint8_t*>(view) - kFbxLayerViewHeadSize);
    mViews.Free();
}

// Although const, this may add elements to an empty material storage, so counts have to be read
// after the lock is taken.
void FbxLayerChannelArray::TakeHook() const
{
    if (mStorage) mStorage->TakeLockHook();
}

void FbxLayerChannelArray::ReleaseHook() const
{
    if (mStorage) mStorage->ReleaseLockHook();
}

// Returns the new number of read locks, or 0 when refused. Read locks nest and exclude writers. A
// refusal because of a plain write lock leaves the status alone, which is why callers set a
// refusal status beforehand.
int32_t FbxLayerChannelArray::ReadLock() const
{
    if (mLockAccess & kFbxLockWrite) {
        mStatus = kFbxArrayAccessConflict;
        return 0;
    }
    if (mWriteLocked || mReadLocks < 0) return 0;
    TakeHook();
    return ++mReadLocks;
}

// Returns the read locks still held, or -1 when there was none to give back or a writer is active.
// The release hook does not run, since a read has nothing to push to the node.
int32_t FbxLayerChannelArray::ReadUnlock() const
{
    if (mLockAccess & kFbxLockWrite) {
        mStatus = kFbxArrayAccessConflict;
        return -1;
    }
    if (mWriteLocked || mReadLocks <= 0) return -1;
    return --mReadLocks;
}

// Refused while readers exist. The write lock is a flag and not a count, so one successful
// WriteUnlock ends it however often it was taken.
bool FbxLayerChannelArray::WriteLock(bool discardContent)
{
    if (mReadLocks > 0) return false;
    if (mLockAccess & kFbxLockRead) {
        mStatus = kFbxArrayAccessConflict;
        return false;
    }
    TakeHook();
    mWriteLocked = true;
    // Discarding keeps the count and drops the values: 5 elements become 5 zeroed ones in a new
    // block. An empty array is left without a block.
    if (discardContent && mStorage) {
        const int32_t count = mStorage->GetCount();
        mStorage->FreeBlock();
        if (count > 0) mStorage->AppendZeroed(count);
    }
    return true;
}

void FbxLayerChannelArray::WriteUnlock()
{
    // A lock taken through LockData has to end through UnlockData; until then this refuses and the
    // write flag stays set.
    if (mLockAccess != kFbxLockNone) {
        mStatus = kFbxArrayAccessConflict;
        return;
    }
    // Runs while the write flag is still set, so the node is updated before others can lock the
    // array.
    ReleaseHook();
    mWriteLocked = false;
}

// ---- element helpers -----------------------------------------------------------------------------------------

bool FbxLayerChannelArray::HasElement(int32_t index) const
{
    return mStorage && mStorage->HasBlock() && index >= 0 && index < mStorage->GetCount();
}

// The index must be valid. An undefined code asks for the raw bytes, so the destination then needs
// room for a full stride.
bool FbxLayerChannelArray::ReadElement(int32_t index, void* destination, int32_t code) const
{
    const uint8_t* element = mStorage->ElementAt(index);
    if (code == kFbxUndefinedType || code == mElementType) {
        std::memcpy(destination, element, mStorage->GetStride());
        return true;
    }
    if (!PlainCode(code) || !PlainCode(mElementType)) return false;
    return FbxValueConvert(destination, code, element, mElementType);
}

// Brings a value into the element's layout in a buffer of kFbxMaxElementBytes. A conversion may
// fill just part of the element, so callers prepare the buffer first: with zeros for a new element
// or a search, with the old bytes for an overwrite.
bool FbxLayerChannelArray::ToElementBytes(const void* value, int32_t code, uint8_t* bytes) const
{
    const uint32_t stride = mStorage->GetStride();
    if (stride > kFbxMaxElementBytes) return false;
    if (code == kFbxUndefinedType || code == mElementType) {
        std::memcpy(bytes, value, stride);
        return true;
    }
    if (!PlainCode(code) || !PlainCode(mElementType)) return false;
    return FbxValueConvert(bytes, mElementType, value, code);
}

bool FbxLayerChannelArray::WriteElement(int32_t index, const void* value, int32_t code)
{
    alignas(8) uint8_t bytes[kFbxMaxElementBytes];
    uint8_t* element = mStorage->ElementAt(index);
    // Start from the element itself: a narrower value (three doubles into four) keeps the rest.
    std::memcpy(bytes, element, mStorage->GetStride());
    // Converting in the buffer means a failed conversion leaves the stored element as it was.
    if (!ToElementBytes(value, code, bytes)) return false;
    std::memcpy(element, bytes, mStorage->GetStride());
    return true;
}

// ---- reading -------------------------------------------------------------------------------------------------

int32_t FbxLayerChannelArray::GetCount() const
{
    if (!mStorage) {
        mStatus = kFbxArrayBadArgument;
        return 0;
    }
    // Set before locking because ReadLock can refuse without touching the status. A refused read
    // then answers -1, which differs from the 0 of an empty array.
    mStatus = kFbxArrayReadRefused;
    if (!ReadLock()) return -1;
    const int32_t count = mStorage->GetCount();
    mStatus = kFbxArraySuccess;
    ReadUnlock();
    return count;
}

bool FbxLayerChannelArray::GetAt(int32_t index, void* destination, int32_t code) const
{
    if (!mStorage || !destination) {
        mStatus = kFbxArrayBadArgument;
        return false;
    }
    mStatus = kFbxArrayReadRefused;
    if (!ReadLock()) return false;
    bool read = false;
    // The result is false even though the destination is cleared, so a caller that ignores it
    // still sees a zero and not old memory.
    if (!HasElement(index)) {
        // Out of range reads as the zero value of the destination's type.
        const bool raw = code == kFbxUndefinedType || code == mElementType;
        if (raw) std::memset(destination, 0, mStorage->GetStride());
        else if (PlainCode(code)) std::memset(destination, 0, ValueByteSize(code));
        mStatus = kFbxArrayBadArgument;
    } else if (ReadElement(index, destination, code)) {
        mStatus = kFbxArraySuccess;
        read = true;
    } else {
        mStatus = kFbxArrayWrongType;
    }
    ReadUnlock();
    return read;
}

// On an empty array the index becomes -1, which GetAt treats as out of range: the destination is
// zeroed and the result is false. Count and value are read under two separate locks.
bool FbxLayerChannelArray::LastValue(void* destination, int32_t code) const
{
    const int32_t count = GetCount();
    if (count < 0) return false;
    return GetAt(count - 1, destination, code);
}

int32_t FbxLayerChannelArray::FindValueAfter(int32_t start, const void* value, int32_t code) const
{
    return FindValueFrom(start, value, code, 1);
}

int32_t FbxLayerChannelArray::FindValueBefore(int32_t start, const void* value, int32_t code) const
{
    return FindValueFrom(start, value, code, -1);
}

// The start itself is not examined. In 7, 9, 7 a forward search for 7 from 0 begins at 1 and finds
// 2; a backward one from 2 finds 0. Elements are compared as bytes, so for doubles 0.0 does not
// match -0.0.
int32_t FbxLayerChannelArray::FindValueFrom(int32_t start, const void* value, int32_t code, int32_t step) const
{
    if (!mStorage || !value) {
        mStatus = kFbxArrayBadArgument;
        return -1;
    }
    alignas(8) uint8_t bytes[kFbxMaxElementBytes] = {};
    if (!ToElementBytes(value, code, bytes)) {
        mStatus = kFbxArrayWrongType;
        return -1;
    }
    mStatus = kFbxArrayReadRefused;
    if (!ReadLock()) return -1;
    // Remains in place when nothing matches, so a value not found and a start out of range report
    // the same status.
    mStatus = kFbxArrayBadArgument;
    int32_t found = -1;
    const int32_t count = mStorage->GetCount();
    const uint32_t stride = mStorage->GetStride();
    // A forward search may start before the first element (-1); a backward one starts at an element.
    const int32_t lowest = step > 0 ? -1 : 0;
    if (start >= lowest && start < count) {
        for (int32_t i = start + step; i >= 0 && i < count; i += step) {
            if (std::memcmp(mStorage->ElementAt(i), bytes, stride) == 0) {
                found = i;
                mStatus = kFbxArraySuccess;
                break;
            }
        }
    }
    ReadUnlock();
    return found;
}

// Takes no locks and runs no hooks, so a material array is compared as stored, without first being
// filled from its node. Strides are compared but not element types, so equal bytes of two types of
// the same size count as the same content.
bool FbxLayerChannelArray::SameContent(const FbxLayerChannelArray& other) const
{
    const int32_t count = mStorage ? mStorage->GetCount() : 0;
    const int32_t otherCount = other.mStorage ? other.mStorage->GetCount() : 0;
    if (count != otherCount) return false;
    const bool hasBlock = mStorage && mStorage->HasBlock();
    const bool otherHasBlock = other.mStorage && other.mStorage->HasBlock();
    if (!hasBlock && !otherHasBlock) return true;
    // An array that has a block but no elements equals one that has no block.
    if (hasBlock != otherHasBlock) return count == 0;
    if (mStorage->GetStride() != other.mStorage->GetStride()) return count == 0;
    return std::memcmp(mStorage->Elements(), other.mStorage->Elements(),
                       static_cast<size_t>(count) * mStorage->GetStride())
           == 0;
}

// While a converted view is locked this is the stride of the view: a double array locked as float
// answers 4 until UnlockData restores 8.
uint32_t FbxLayerChannelArray::ElementStride() const { return mStride; }

bool FbxLayerChannelArray::IsInUse() const
{
    // RawElements sets the raw flag, and none of the unlock functions here clears it.
    return mRawAccess || mWriteLocked || mReadLocks > 0 || mLockAccess != kFbxLockNone;
}

// The typed getters return a zero or default value when the read fails. That cannot be told from a
// stored zero, so the status has to be checked where it matters.
FbxVec4d FbxLayerChannelArray::GetVec4dAt(int32_t index) const
{
    FbxVec4d value;
    if (!GetAt(index, &value, kFbxDouble4Type)) return FbxVec4d();
    return value;
}

FbxVec2d FbxLayerChannelArray::GetVec2dAt(int32_t index) const
{
    FbxVec2d value;
    if (!GetAt(index, &value, kFbxDouble2Type)) return FbxVec2d();
    return value;
}

FbxRgbaValue FbxLayerChannelArray::GetColorAt(int32_t index) const
{
    double value[4] = {};
    // The fallback has alpha 0 as well, so a missing colour is fully zero and not opaque black.
    if (!GetAt(index, value, kFbxDouble4Type)) return FbxRgbaValue(0.0, 0.0, 0.0, 0.0);
    return FbxRgbaValue(value[0], value[1], value[2], value[3]);
}

float FbxLayerChannelArray::GetFloatAt(int32_t index) const
{
    float value = 0.0f;
    return GetAt(index, &value, kFbxFloatType) ? value : 0.0f;
}

double FbxLayerChannelArray::GetDoubleAt(int32_t index) const
{
    double value = 0.0;
    return GetAt(index, &value, kFbxDoubleType) ? value : 0.0;
}

bool FbxLayerChannelArray::GetBoolAt(int32_t index) const
{
    uint8_t value = 0;
    // Read as a byte first, so any non-zero byte counts as true.
    return GetAt(index, &value, kFbxBoolType) && value != 0;
}

int32_t FbxLayerChannelArray::GetIntAt(int32_t index) const
{
    int32_t value = 0;
    return GetAt(index, &value, kFbxInt32Type) ? value : 0;
}

// Other element types are turned away before the read, so a number is not converted into a
// pointer.
void* FbxLayerChannelArray::GetReferenceAt(int32_t index) const
{
    if (mElementType != kFbxReferenceType) return nullptr;
    void* value = nullptr;
    return GetAt(index, &value, kFbxReferenceType) ? value : nullptr;
}

// ---- modifying -----------------------------------------------------------------------------------------------

bool FbxLayerChannelArray::BeginModify(bool argumentsGiven)
{
    if (!mStorage || !argumentsGiven) {
        mStatus = kFbxArrayBadArgument;
        return false;
    }
    // Stays as the result if the lock is refused for read locks. After a true return the caller
    // owes a WriteUnlock on each path.
    mStatus = kFbxArrayModifyRefused;
    return WriteLock(false);
}

// Shrinking just lowers the count and keeps the block, so growing again within the capacity needs
// no allocation; AppendZeroed clears the leftovers then. A negative size counts as 0.
bool FbxLayerChannelArray::Resize(int32_t n)
{
    if (!BeginModify(true)) return false;
    mStatus = kFbxArraySuccess;
    if (n < 0) n = 0;
    const int32_t count = mStorage->GetCount();
    bool done = true;
    if (n > count) done = mStorage->AppendZeroed(n - count);
    else mStorage->SetCountRaw(n);
    WriteUnlock();
    return done;
}

// For callers that write all elements right away: slots between the old count and n may hold
// leftover or uninitialised bytes. Going from 2 to 5 elements reserves 2 blocks and clears just
// slots 5 to 7.
bool FbxLayerChannelArray::ResizeForOverwrite(int32_t n)
{
    if (!BeginModify(true)) return false;
    mStatus = kFbxArraySuccess;
    if (n < 0) n = 0;
    bool done = true;
    if (n > mStorage->GetCount()) {
        const size_t stride = mStorage->GetStride();
        done = n <= std::numeric_limits<int32_t>::max() - 3 && mStorage->ReserveBlocks((n + 3) / 4, false);
        if (done) {
            const size_t end = static_cast<size_t>(mStorage->GetCapacityBlocks()) * 4 * stride;
            const size_t from = static_cast<size_t>(n) * stride;
            if (end > from) std::memset(mStorage->Elements() + from, 0, end - from);
        }
    }
    if (done) mStorage->SetCountRaw(n);
    WriteUnlock();
    return done;
}

// Unlike Resize, this fits the capacity to the count and so can give memory back. A count of 0
// keeps one block.
bool FbxLayerChannelArray::SetCount(int32_t n)
{
    if (!BeginModify(true)) return false;
    mStatus = kFbxArraySuccess;
    if (n < 0) n = 0;
    // Read before fitting, since FitBlocks may lower the stored count.
    const int32_t oldCount = mStorage->GetCount();
    // Rounds up without adding first, so a large n cannot overflow: 9 gives 2 + 1 = 3 blocks.
    const bool done = mStorage->FitBlocks(n == 0 ? 1 : n / 4 + (n % 4 != 0), false);
    if (done) {
        // Everything from the smaller of the two counts on is zero: new elements and the space behind the count.
        const size_t stride = mStorage->GetStride();
        const size_t from = static_cast<size_t>(oldCount < n ? oldCount : n) * stride;
        const size_t end = static_cast<size_t>(mStorage->GetCapacityBlocks()) * 4 * stride;
        if (end > from) std::memset(mStorage->Elements() + from, 0, end - from);
        mStorage->SetCountRaw(n);
    }
    WriteUnlock();
    return done;
}

// For a material array with a node, the materials stay on the node, because the release hook
// attaches again what the array lacks. The next lock then fills the array from the node.
void FbxLayerChannelArray::Clear()
{
    if (!BeginModify(true)) return;
    mStatus = kFbxArraySuccess;
    mStorage->FreeBlock();
    WriteUnlock();
}

bool FbxLayerChannelArray::AddZeroed(int32_t n)
{
    if (!BeginModify(true)) return false;
    mStatus = kFbxArraySuccess;
    // A count of 0 or less succeeds without appending anything.
    const bool done = n <= 0 || mStorage->AppendZeroed(n);
    WriteUnlock();
    return done;
}

// An index equal to the count appends. The value is copied into the local buffer before the block
// can move, so it may point into this array's own elements.
int32_t FbxLayerChannelArray::InsertValueAt(int32_t index, const void* value, int32_t code)
{
    if (!BeginModify(value != nullptr)) return -1;
    const int32_t count = mStorage->GetCount();
    const uint32_t stride = mStorage->GetStride();
    alignas(8) uint8_t bytes[kFbxMaxElementBytes] = {};
    int32_t result = -1;
    if (index < 0 || index > count) {
        mStatus = kFbxArrayBadArgument;
    } else if (!ToElementBytes(value, code, bytes)) {
        mStatus = kFbxArrayWrongType;
    } else {
        bool room = true;
        const int32_t capacity = mStorage->GetCapacityBlocks();
        // Doubling keeps repeated appends cheap: the 5th element takes the capacity from 1 to 2
        // blocks, the 9th from 2 to 4. The limit checked below keeps the doubled element count
        // within 32 bits.
        if (!mStorage->HasBlock() || count >= capacity * 4) {
            // Double the capacity in blocks; the first block comes alone.
            room = capacity <= std::numeric_limits<int32_t>::max() / 8
                   && mStorage->ReserveBlocks(capacity == 0 ? 1 : capacity * 2);
        }
        if (room) {
            // Fetched after the reserve, because growing may have moved the block.
            uint8_t* at = mStorage->ElementAt(index);
            std::memmove(at + stride, at, static_cast<size_t>(count - index) * stride);
            std::memcpy(at, bytes, stride);
            mStorage->SetCountRaw(count + 1);
            mStatus = kFbxArraySuccess;
            result = index;
        }
    }
    WriteUnlock();
    return result;
}

int32_t FbxLayerChannelArray::Add(const void* value, int32_t code)
{
    return InsertValueAt(mStorage ? mStorage->GetCount() : 0, value, code);
}

bool FbxLayerChannelArray::SetAt(int32_t index, const void* value, int32_t code)
{
    if (!BeginModify(value != nullptr)) return false;
    bool written = false;
    if (!HasElement(index)) mStatus = kFbxArrayBadArgument;
    else if (!WriteElement(index, value, code)) mStatus = kFbxArrayWrongType;
    else {
        mStatus = kFbxArraySuccess;
        written = true;
    }
    WriteUnlock();
    return written;
}

bool FbxLayerChannelArray::SetLastValue(const void* value, int32_t code)
{
    // An empty array gives index -1, which SetAt rejects as out of range.
    return SetAt(mStorage ? mStorage->GetCount() - 1 : -1, value, code);
}

// Hands the element over before closing the gap, so a failed conversion removes nothing. Removing
// index 1 of 4 moves 2 elements down; the capacity stays.
bool FbxLayerChannelArray::RemoveValueAt(int32_t index, void* destination, int32_t code)
{
    if (!BeginModify(destination != nullptr)) return false;
    bool removed = false;
    if (!HasElement(index)) {
        mStatus = kFbxArrayBadArgument;
    } else if (!ReadElement(index, destination, code)) {
        mStatus = kFbxArrayWrongType;
    } else {
        const int32_t count = mStorage->GetCount();
        const uint32_t stride = mStorage->GetStride();
        uint8_t* at = mStorage->ElementAt(index);
        std::memmove(at, at + stride, static_cast<size_t>(count - index - 1) * stride);
        mStorage->SetCountRaw(count - 1);
        mStatus = kFbxArraySuccess;
        removed = true;
    }
    WriteUnlock();
    return removed;
}

bool FbxLayerChannelArray::RemoveLastValue(void* destination, int32_t code)
{
    return RemoveValueAt(mStorage ? mStorage->GetCount() - 1 : -1, destination, code);
}

// The value serves as search key and as destination: on success it is overwritten with the removed
// element. At most one occurrence goes.
bool FbxLayerChannelArray::RemoveValue(void* value, int32_t code)
{
    const int32_t index = FindValue(value, code);
    if (index < 0) return false;
    RemoveValueAt(index, value, code);
    return mStatus == kFbxArraySuccess;
}

// The lock ends before the pointer is returned. The pointer holds until the block is reallocated,
// freed or replaced, and for a material array a write through it reaches the node with a later
// release hook.
void* FbxLayerChannelArray::WritableElementAt(int32_t index, int32_t code)
{
    // A pointer into the storage can only be one of the element type.
    if (mStorage && code != kFbxUndefinedType && code != mElementType) {
        mStatus = kFbxArrayWrongType;
        return nullptr;
    }
    if (!BeginModify(true)) return nullptr;
    void* element = nullptr;
    if (!HasElement(index)) {
        mStatus = kFbxArrayBadArgument;
    } else {
        element = mStorage->ElementAt(index);
        mStatus = kFbxArraySuccess;
    }
    WriteUnlock();
    return element;
}

bool FbxLayerChannelArray::LockedElementAt(int32_t index, void** out, int32_t code)
{
    if (!out) {
        mStatus = kFbxArrayBadArgument;
        return false;
    }
    *out = nullptr;
    // Takes no lock of its own: the caller must already hold the write lock and release it after
    // using the pointer.
    if (!mWriteLocked) {
        mStatus = kFbxArrayModifyRefused;
        return false;
    }
    if (code != kFbxUndefinedType && code != mElementType) {
        mStatus = kFbxArrayWrongType;
        return false;
    }
    if (!HasElement(index)) {
        mStatus = kFbxArrayBadArgument;
        return false;
    }
    *out = mStorage->ElementAt(index);
    mStatus = kFbxArraySuccess;
    return true;
}

void* FbxLayerChannelArray::RawElements()
{
    // Records that a pointer left the array without a lock, which IsInUse then reports. No hook
    // runs, so an empty material array is not filled here.
    mRawAccess = true;
    return mStorage ? mStorage->Elements() : nullptr;
}

// The array owns the new storage from here on. Pointers into the old one become invalid, and
// without the identity test the array would delete the storage it is about to keep.
void FbxLayerChannelArray::ReplaceStorage(FbxLayerChannelStorage* storage)
{
    if (storage == mStorage) return;
    delete mStorage;
    mStorage = storage;
}

// Exchanges the storages without copying an element. A pointer obtained earlier therefore belongs
// to the other array afterwards. False means nothing was changed and the caller has to copy.
bool FbxLayerChannelArray::SwapValues(FbxLayerChannelArray& other)
{
    if (&other == this) return true;
    // A reference array's storage may be bound to its owner (the material elements'), and a converted view or a
    // lock describes the values it was taken on. A raw pointer handed out goes on pointing at the same values.
    const auto busy = [](const FbxLayerChannelArray& array) {
        return array.mWriteLocked || array.mReadLocks > 0 || array.mLockAccess != kFbxLockNone
               || !array.mViews.IsEmpty();
    };
    if (mElementType != other.mElementType || mElementType == kFbxReferenceType || !mStorage || !other.mStorage
        || mStorage->GetStride() != other.mStorage->GetStride() || busy(*this) || busy(other))
        return false;
    std::swap(mStorage, other.mStorage);
    return true;
}

// Fast path of CopyValuesFrom, called with this array write locked. True means the copy ends here,
// false that the caller goes on with the slower way. The read lock is the last condition, so no
// early exit leaves the source locked.
bool FbxLayerChannelArray::CopySameLayout(const FbxLayerChannelArray& other, int32_t count, int32_t own)
{
    const uint32_t stride = mStorage->GetStride();
    if (count <= 0 || other.mElementType != mElementType || !other.mStorage || other.mStorage->GetStride() != stride
        || other.mStorage->GetCount() < count || !other.ReadLock())
        return false;
    const uint8_t* source = other.mStorage->Elements();
    bool done = source != nullptr;
    if (done && count > own) {
        // As AppendZeroed, but the elements about to be copied over are not zeroed first: of the new space only
        // what lies behind the count is. Space that cannot be had leaves the array as it was, as there.
        if (count > std::numeric_limits<int32_t>::max() - 3 || !mStorage->ReserveBlocks((count + 3) / 4, false)) {
            other.ReadUnlock();
            return true;
        }
        const size_t end = static_cast<size_t>(mStorage->GetCapacityBlocks()) * 4 * stride;
        const size_t from = static_cast<size_t>(count) * stride;
        if (end > from) std::memset(mStorage->Elements() + from, 0, end - from);
    }
    if (done) {
        mStorage->SetCountRaw(count);
        std::memcpy(mStorage->Elements(), source, static_cast<size_t>(count) * stride);
    }
    other.ReadUnlock();
    return done;
}

void FbxLayerChannelArray::CopyValuesFrom(const FbxLayerChannelArray& other)
{
    if (&other == this) return;
    if (!mStorage) {
        mStatus = kFbxArrayBadArgument;
        return;
    }
    mStatus = kFbxArrayModifyRefused;
    // Discarding zeroes the present elements, which is what the conversion loop relies on when a
    // value does not convert.
    if (!WriteLock(true)) return;
    // Locking the source also fills an empty material array from its node. A source that refuses
    // the read counts as empty, so this array ends with no elements.
    int32_t count = other.GetCount();
    if (count < 0) count = 0;
    const int32_t own = mStorage->GetCount();
    if (CopySameLayout(other, count, own)) {
        WriteUnlock();
        mStatus = kFbxArraySuccess;
        return;
    }
    bool sized = true;
    if (count > own) sized = mStorage->AppendZeroed(count - own);
    else mStorage->SetCountRaw(count);
    const uint32_t stride = mStorage->GetStride();
    // Same element type: one read lock and one block copy give what the element-by-element reads below would.
    if (sized && count > 0 && other.mElementType == mElementType && other.mStorage
        && other.mStorage->GetStride() == stride && other.mStorage->GetCount() >= count && other.ReadLock()) {
        if (const uint8_t* source = other.mStorage->Elements()) {
            std::memcpy(mStorage->Elements(), source, static_cast<size_t>(count) * stride);
            // Cleared to skip the element loop, since the values are already in place; it does not
            // mean that sizing failed.
            sized = false;
        }
        other.ReadUnlock();
    }
    if (sized) {
        alignas(8) uint8_t bytes[kFbxMaxElementBytes];
        for (int32_t i = 0; i < count && stride <= kFbxMaxElementBytes; ++i) {
            std::memset(bytes, 0, stride);
            // A value that does not convert leaves its element zero.
            if (other.GetAt(i, bytes, mElementType)) std::memcpy(mStorage->ElementAt(i), bytes, stride);
        }
    }
    WriteUnlock();
    mStatus = kFbxArraySuccess;
}

// ---- locked access ---------------------------------------------------------------------------------------------

void* FbxLayerChannelArray::ConvertedCopy(int32_t code, uint32_t& stride)
{
    // Builds a separate block of converted values, and the element storage stays unchanged. The
    // stride argument is set on success alone.
    if (!mStorage || !PlainCode(code) || !PlainCode(mElementType)) return nullptr;
    const size_t size = ValueByteSize(code);
    if (size == 0) return nullptr;
    const int32_t count = mStorage->GetCount();
    auto* block = static_cast<uint8_t*>(
            MemReallocate(nullptr, kFbxLayerViewHeadSize + static_cast<size_t>(count) * size + 1));
    if (!block) return nullptr;
    std::memset(block, 0, kFbxLayerViewHeadSize + static_cast<size_t>(count) * size);
    uint8_t* view = block + kFbxLayerViewHeadSize;
    for (int32_t i = 0; i < count; ++i) {
        // One value that does not convert drops the whole view, so callers do not get a partly
        // filled one.
        if (!FbxValueConvert(view + static_cast<size_t>(i) * size, code, mStorage->ElementAt(i), mElementType)) {
            MemRelease(block);
            return nullptr;
        }
    }
    // The list is how UnlockData recognises a view and how the destructor finds those still open.
    if (mViews.Add(view) < 0) {
        MemRelease(block);
        return nullptr;
    }
    // The count and the code are kept with the view because unlocking rebuilds the elements from
    // them.
    ViewHead(view)->count = count;
    ViewHead(view)->code = code;
    stride = static_cast<uint32_t>(size);
    return view;
}

// Returns a pointer to the elements themselves when the code is undefined or the element type,
// otherwise to a converted copy. The pointer goes back through UnlockData. On failure the result
// is null and no lock from this call remains.
void* FbxLayerChannelArray::LockData(uint32_t mode, int32_t code)
{
    if (!mStorage || mode > kFbxLockReadWrite) {
        mStatus = kFbxArrayBadArgument;
        return nullptr;
    }
    switch (mode) {
    case kFbxLockRead:
        if (mWriteLocked) {
            mStatus = kFbxArrayLockConflict;
            return nullptr;
        }
        if (mLockAccess & kFbxLockWrite) {
            mStatus = kFbxArrayAccessConflict;
            return nullptr;
        }
        TakeHook();
        // Readers add up, so several read locks can be open at once, each needing its own unlock.
        ++mReadLocks;
        break;
    case kFbxLockWrite:
        if (mReadLocks > 0) {
            mStatus = kFbxArrayLockConflict;
            return nullptr;
        }
        // Write access alone starts from zeroed elements, so the caller sees none of the old
        // values; read and write access together keeps them.
        if (!WriteLock(true)) return nullptr;
        break;
    case kFbxLockReadWrite:
        if (mReadLocks > 0) return nullptr;
        if (mLockAccess & kFbxLockRead) {
            mStatus = kFbxArrayAccessConflict;
            return nullptr;
        }
        TakeHook();
        mWriteLocked = true;
        break;
    default:
        break;
    }
    mLockAccess = mode;
    void* data = nullptr;
    mStatus = kFbxArraySuccess;
    if (code == kFbxUndefinedType || code == mElementType) {
        // Without a block there is nothing to point at, so locking an empty array this way fails
        // and the lock is undone below.
        data = mStorage->Elements();
        if (!data) mStatus = kFbxArrayBadArgument;
    } else {
        uint32_t stride = 0;
        data = ConvertedCopy(code, stride);
        // Callers step through the data with ElementStride, so it has to describe the view while
        // that is locked.
        if (data) mStride = stride;
        else mStatus = kFbxArrayWrongType;
    }
    if (!data) {
        // Undo the lock just taken; the content of a discarding write lock stays cleared.
        mLockAccess = kFbxLockNone;
        // Read and write access together sets the write flag and adds no reader, so the count goes
        // back for pure read access alone.
        if (mode == kFbxLockRead && mReadLocks > 0) --mReadLocks;
        if (mode & kFbxLockWrite) mWriteLocked = false;
    }
    return data;
}

// Ends the lock first and then deals with the pointer. The code argument is ignored, because a
// view carries its own code in its head.
void FbxLayerChannelArray::UnlockData(void** pointer, int32_t code)
{
    (void)code;
    mStatus = kFbxArraySuccess;
    // Kept aside because the recorded access must be gone before the rebuild below, whose
    // WriteLock and WriteUnlock would refuse otherwise, yet the rebuild still depends on it.
    const uint32_t access = mLockAccess;
    if (access & kFbxLockWrite) {
        mLockAccess = kFbxLockNone;
        // Through a direct pointer the edits are already in the storage, so this passes them on.
        // For a view the rebuild's WriteUnlock runs the hook again with the new elements.
        ReleaseHook();
        mWriteLocked = false;
    }
    if ((access & kFbxLockRead) && !mWriteLocked) {
        if (mReadLocks > 0) --mReadLocks;
        // The read access stays recorded until the last reader has left.
        if (mReadLocks == 0) mLockAccess &= ~static_cast<uint32_t>(kFbxLockRead);
    }
    // A null pointer is enough to end the lock when there is no data to hand back.
    if (!pointer || !*pointer) return;
    void* data = *pointer;
    const int32_t viewIndex = mViews.Find(data);
    if (viewIndex < 0) {
        // The start of the elements is the one direct pointer accepted. For an unknown pointer the
        // lock is already released and the caller's pointer is left as it is.
        if (!mStorage || data != mStorage->Elements()) {
            mStatus = kFbxArrayUnknownPointer;
            return;
        }
    } else {
        mViews.RemoveAt(viewIndex);
        // A view locked for reading skips the rebuild, so changes made in it are dropped when it
        // is freed.
        const FbxLayerViewHead head = *ViewHead(data);
        if ((access & kFbxLockWrite) && mStorage) {
            // Rebuild the elements from the view.
            if (WriteLock(true)) {
                // Sized from the count at the time of locking: 9 values take 9 / 4 + 1 = 3 blocks,
                // and 0 values keep one.
                const int32_t blocks = head.count == 0 ? 1 : head.count / 4 + (head.count % 4 != 0);
                if (mStorage->FitBlocks(blocks, false)) {
                    const size_t stride = mStorage->GetStride();
                    std::memset(mStorage->Elements(), 0, static_cast<size_t>(blocks) * 4 * stride);
                    mStorage->SetCountRaw(head.count);
                    const size_t size = ValueByteSize(head.code);
                    const auto* values = static_cast<const uint8_t*>(data);
                    for (int32_t i = 0; i < head.count; ++i) {
                        // The first value that does not convert back ends the loop. Elements
                        // before it have their new values, those behind it stay zero.
                        if (!FbxValueConvert(mStorage->ElementAt(i), mElementType,
                                             values + static_cast<size_t>(i) * size, head.code)) {
                            mStatus = kFbxArrayConvertBackFailed;
                            break;
                        }
                    }
                }
                WriteUnlock();
            }
        }
        MemRelease(static_cast<uint8_t*>(data) - kFbxLayerViewHeadSize);
    }
    *pointer = nullptr;
    // Ends the view's stride, so ElementStride describes the stored elements again.
    mStride = mStorage ? mStorage->GetStride() : 0;
}

} // namespace Tessarine::fbx
