#pragma once
// The typed, growable element store behind every layer element: raw values of one base type code (FbxBasicType),
// grown in blocks of four elements, handed out under counted read locks and one write lock, optionally as a
// converted copy in another base type that is written back on release. Every operation records its outcome in a
// status code instead of failing loudly (FbxLayerArrayStatus).
//
// The locks are bookkeeping for one thread, not a mutex: they keep a reader and a writer of the same thread from
// tripping over each other. The storage's take-lock hook runs whenever a read or write lock is taken, its
// release-lock hook whenever the write lock is dropped; the material storage uses them to mirror a node's
// material connections.

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"

#include <cstddef>
#include <cstdint>

namespace Tessarine::fbx {

class FbxNode;
class FbxNodeAttribute;

// Outcome of the last operation of an array.
enum FbxLayerArrayStatus : int32_t {
    kFbxArraySuccess = 0,
    kFbxArrayWrongType = 1,         // a code other than 0 and the element type, not convertible
    kFbxArrayConvertBackFailed = 2, // a converted view could not be written back
    kFbxArrayBadArgument = 3,       // no storage, a null argument, or an index outside the array
    kFbxArrayLockConflict = 4,      // read asked while write-locked, write while read-locked
    kFbxArrayModifyRefused = 5,     // a modification refused because a read lock is held
    kFbxArrayReadRefused = 6,       // a read refused because the array is write-locked
    kFbxArrayUnknownPointer = 7,    // UnlockData given a pointer this array did not hand out
    kFbxArrayAccessConflict = 8,    // conflicts with the outstanding LockData access
};

// Modes of LockData: bit 0 read, bit 1 write.
enum FbxLayerLockMode : uint32_t {
    kFbxLockNone = 0,
    kFbxLockRead = 1,
    kFbxLockWrite = 2,
    kFbxLockReadWrite = 3,
};

// Module-wide switch read by the material storage hooks: while it is set they do nothing (used while a reader or
// a conversion fills material arrays itself).
bool& MaterialStorageHooksSuspended();

// The storage of one array: one heap block holding the element count, the capacity in blocks of four elements and
// then capacity x 4 elements of stride bytes. Space is zeroed when it is added to the block.
class FbxLayerChannelStorage {
public:
    explicit FbxLayerChannelStorage(uint32_t stride);
    virtual ~FbxLayerChannelStorage();
    FbxLayerChannelStorage(const FbxLayerChannelStorage&) = delete;
    FbxLayerChannelStorage& operator=(const FbxLayerChannelStorage&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    // Run when the array's write lock is dropped / when a read or write lock is taken. The base does nothing.
    virtual void ReleaseLockHook();
    virtual void TakeLockHook();

    uint32_t GetStride() const { return mStride; }
    bool HasBlock() const { return mBlock != nullptr; }
    int32_t GetCount() const;
    // Capacity in blocks of four elements (0 without a data block).
    int32_t GetCapacityBlocks() const;
    // The first element (null without a data block); element i of the block.
    uint8_t* Elements() const;
    uint8_t* ElementAt(int32_t index) const { return Elements() + static_cast<size_t>(index) * mStride; }

    // Grows the capacity to at least `blocks` blocks (zero-filling the new space unless the caller writes it
    // itself); false when memory runs out or the size cannot be represented, the block unchanged.
    bool ReserveBlocks(int32_t blocks, bool zeroNew = true);
    // Reallocates to exactly `blocks` blocks (at least one), zeroing new space unless the caller writes it
    // itself; the count is clipped.
    bool FitBlocks(int32_t blocks, bool zeroNew = true);
    // Sets the count without touching the bytes (the capacity must hold it).
    void SetCountRaw(int32_t count);
    // Appends n zeroed elements, growing to ceil((count + n) / 4) blocks; false when memory runs out.
    bool AppendZeroed(int32_t n);
    // Frees the data block.
    void FreeBlock();
    // The bytes of a data block's head, before its first element.
    static constexpr size_t kHeadBytes = 8;
    // Takes a block of the library's heap as the data block, its own freed: kHeadBytes for the head, then `blocks`
    // blocks of four elements (at least one), of which the first `count` hold what the caller wrote there.
    void AdoptBlock(uint8_t* block, int32_t blocks, int32_t count);

private:
    uint8_t* mBlock = nullptr;
    uint32_t mStride;
};

// Storage of the direct array of a material element: the array holds the material objects (type 20) connected to
// one node of the owning geometry. Taking a lock on an empty array loads the node's materials; dropping the write
// lock writes the array's order back into the node's connections.
class FbxMaterialChannelStorage : public FbxLayerChannelStorage {
public:
    // The owner is the geometry (layer container) whose node of index nodeIndex carries the materials.
    FbxMaterialChannelStorage(FbxNodeAttribute* owner, int32_t nodeIndex);
    ~FbxMaterialChannelStorage() override;

    void ReleaseLockHook() override;
    void TakeLockHook() override;

    FbxNodeAttribute* GetOwner() const { return mOwner; }
    void SetOwner(FbxNodeAttribute* owner) { mOwner = owner; }
    int32_t GetNodeIndex() const { return mNodeIndex; }
    void SetNodeIndex(int32_t index) { mNodeIndex = index; }

private:
    FbxNode* OwnerNode() const;

    FbxNodeAttribute* mOwner;
    int32_t mNodeIndex;
};

class FbxLayerChannelArray {
public:
    // An empty array of the base type code: a storage with the type's size as stride and no data block.
    explicit FbxLayerChannelArray(int32_t elementType);
    // Destroys the storage and frees every converted view still out.
    virtual ~FbxLayerChannelArray();
    FbxLayerChannelArray(const FbxLayerChannelArray&) = delete;
    FbxLayerChannelArray& operator=(const FbxLayerChannelArray&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    int32_t GetElementType() const { return mElementType; }
    // Outcome of the last operation (FbxLayerArrayStatus).
    int32_t GetStatus() const { return mStatus; }
    void ClearStatus() const { mStatus = kFbxArraySuccess; }
    int32_t GetReadLockCount() const { return mReadLocks; }
    bool IsWriteLocked() const { return mWriteLocked; }
    // The mode of the outstanding LockData access (FbxLayerLockMode).
    uint32_t GetLockAccess() const { return mLockAccess; }
    FbxLayerChannelStorage* GetStorage() const { return mStorage; }
    // Capacity in blocks of four (0 without storage or data block).
    int32_t GetCapacityBlocks() const { return mStorage ? mStorage->GetCapacityBlocks() : 0; }

    // ---- reading (each under a transient read lock) ----

    // The element count; 0 with status 3 without storage; -1 with status 6 while write-locked, with status 8 while
    // a write access is out.
    int32_t GetCount() const;
    // Element i into `destination`. Code 0 or the element type copies the stride bytes; any other code converts the
    // element into that type (the destination is a value of that type), or fails with status 1 when the pair does
    // not convert. An index outside the array zero-fills the destination (stride bytes, or the code's size) and
    // answers false with status 3; a refused read lock answers false with the destination untouched.
    bool GetAt(int32_t index, void* destination, int32_t code) const;
    bool FirstValue(void* destination, int32_t code) const { return GetAt(0, destination, code); }
    bool LastValue(void* destination, int32_t code) const;
    // The first index above `start` whose bytes equal the value's (the value given in the code's type, converted
    // to the element type first); -1 when none, when start + 1 < 0 or start >= count. Status 0 only when found.
    int32_t FindValue(const void* value, int32_t code) const { return FindValueAfter(-1, value, code); }
    int32_t FindValueAfter(int32_t start, const void* value, int32_t code) const;
    // The last index below `start` whose bytes equal the value; -1 when none or start outside the array.
    int32_t FindValueBefore(int32_t start, const void* value, int32_t code) const;
    // Equal counts and either both without a data block or identical count x stride bytes.
    bool SameContent(const FbxLayerChannelArray& other) const;
    // Bytes per element of the view last handed out (the element type's size unless a converted view is out).
    virtual uint32_t ElementStride() const;
    // The raw pointer was handed out, a lock is held or a LockData access is out.
    bool IsInUse() const;

    // Typed reads: GetAt with the matching code into a local value; the zero value (colours too: 0, 0, 0, 0) when
    // the index is outside the array or the element does not convert.
    FbxVec4d GetVec4dAt(int32_t index) const;
    FbxVec2d GetVec2dAt(int32_t index) const;
    FbxRgbaValue GetColorAt(int32_t index) const;
    float GetFloatAt(int32_t index) const;
    double GetDoubleAt(int32_t index) const;
    bool GetBoolAt(int32_t index) const;
    int32_t GetIntAt(int32_t index) const;
    // The pointer held by element i of a reference array (type 20); null otherwise.
    void* GetReferenceAt(int32_t index) const;

    // ---- modifying (status 5, write lock, work, unlock) ----

    // Count becomes max(n, 0): growing appends zeroed elements, shrinking keeps the capacity and the bytes behind.
    bool Resize(int32_t n);
    // Resize for a caller that writes every element it adds before reading it: the elements added are not zeroed
    // first (the space behind the new count is).
    bool ResizeForOverwrite(int32_t n);
    // Count becomes max(n, 0), capacity exactly ceil(n / 4) blocks (one for 0 to 4); space behind the count zeroed.
    bool SetCount(int32_t n);
    // Frees the data block; count 0.
    void Clear();
    // Appends n zeroed elements (nothing for n <= 0).
    bool AddZeroed(int32_t n);
    // Inserts the value before element i (i = count appends); returns i, or -1: status 3 for no storage, a null
    // value, i < 0 or i > count; status 1 for a code that does not convert; a refused lock; memory exhausted.
    // Code 0 or the element type copies stride bytes; another code converts the value into the element type.
    int32_t InsertValueAt(int32_t index, const void* value, int32_t code);
    int32_t Add(const void* value, int32_t code);
    // Overwrites element i (never appends); false with status 3 for no storage, a null value or i outside the
    // array, status 1 for a code that does not convert.
    bool SetAt(int32_t index, const void* value, int32_t code);
    bool SetLastValue(const void* value, int32_t code);
    // Copies element i into the destination (as GetAt: raw for code 0 or the element type, converted otherwise),
    // then removes it (later elements move down, capacity kept). Status 3 for i outside the array or a null
    // destination, 1 for a code that does not convert (nothing removed).
    bool RemoveValueAt(int32_t index, void* destination, int32_t code);
    bool RemoveLastValue(void* destination, int32_t code);
    // Finds the value and removes it, the removed element copied back into the value; false when not found.
    bool RemoveValue(void* value, int32_t code);
    // Element i for writing in place, taken and released under a transient write lock. Null with status 1 for a
    // code other than 0 and the element type, status 3 for an index outside the array or no data block, null while
    // read-locked, status 8 while a read access is out.
    void* WritableElementAt(int32_t index, int32_t code);
    // Only while write-locked: out = element i, status 0, true. Otherwise out = null and false: status 5 when not
    // write-locked, 1 for a code other than 0 and the element type, 3 for an index outside the array.
    bool LockedElementAt(int32_t index, void** out, int32_t code);
    // Marks the array as raw-accessed and answers the first element (null without a data block), without a lock.
    void* RawElements();
    // Destroys the current storage and adopts the given one (which may be null).
    void ReplaceStorage(FbxLayerChannelStorage* storage);
    // Exchanges the values (the storages) of two arrays of one element type holding plain values (not references),
    // neither locked nor with a converted view out; false, nothing changed, otherwise. A raw pointer handed out by
    // either goes on pointing at the same values, now the other array's.
    bool SwapValues(FbxLayerChannelArray& other);
    // Makes this array's elements those of the other, each read from the other as this array's element type.
    void CopyValuesFrom(const FbxLayerChannelArray& other);

    // ---- locked access ----

    // Mode 1 read, 2 write (content discarded: every element zeroed, count kept), 3 read-write, 0 no lock. Answers
    // the first element when the code is the element type (or 0 on a reference array), else a converted copy in
    // the code's type, written back on UnlockData when the mode included write. Null, with the lock undone, when
    // the lock is refused or the copy cannot be made.
    virtual void* LockData(uint32_t mode, int32_t code);
    // Releases the access of LockData and sets the caller's pointer to null (status 7, pointer left, when this
    // array did not hand it out).
    virtual void UnlockData(void** pointer, int32_t code);
    // The transient locks. ReadLock answers the new count, or 0 when refused: status 8 while a write access is out,
    // status unchanged while write-locked. ReadUnlock answers the new count, or -1. WriteLock (content kept, or
    // discarded: every element zeroed, count kept) answers false when refused: status unchanged while read-locked,
    // status 8 while a read access is out; nested write locks are allowed. WriteUnlock keeps the array
    // write-locked (status 8) while a LockData access is out.
    int32_t ReadLock() const;
    int32_t ReadUnlock() const;
    bool WriteLock(bool discardContent);
    void WriteUnlock();

protected:
    // A new buffer of count x ValueByteSize(code) bytes, each element converted from the element type; null (with
    // nothing recorded) when a conversion fails or memory runs out. The buffer's stride goes to `stride`.
    virtual void* ConvertedCopy(int32_t code, uint32_t& stride);

private:
    // CopyValuesFrom of an array of the same element type and stride holding at least count elements: one block
    // copy under the other's read lock (the write lock held). False, nothing changed, where the general way must go.
    bool CopySameLayout(const FbxLayerChannelArray& other, int32_t count, int32_t own);
    bool HasElement(int32_t index) const;
    // Copies element i into a destination of the code's type (raw or converted); false when it does not convert.
    bool ReadElement(int32_t index, void* destination, int32_t code) const;
    // Writes a value of the code's type into element i; false when it does not convert.
    bool WriteElement(int32_t index, const void* value, int32_t code);
    // Converts a value of the code's type into the element type's bytes (at most 128); false when it does not.
    bool ToElementBytes(const void* value, int32_t code, uint8_t* bytes) const;
    // Takes the write lock for a change; false, with the status set, without storage or a pointer the change needs
    // (`argumentsGiven` false: bad argument) or when the array cannot be locked for writing (modify refused).
    bool BeginModify(bool argumentsGiven);
    // Searches from the element after `start` (step 1) or before it (step -1) for the first one equal to the value.
    int32_t FindValueFrom(int32_t start, const void* value, int32_t code, int32_t step) const;
    void TakeHook() const;
    void ReleaseHook() const;
    void FreeViews();

    int32_t mElementType;
    mutable int32_t mStatus = kFbxArraySuccess;
    mutable int32_t mReadLocks = 0;
    bool mWriteLocked = false;
    FbxLayerChannelStorage* mStorage = nullptr;
    uint32_t mStride = 0;
    uint32_t mLockAccess = kFbxLockNone;
    bool mRawAccess = false;
    FbxDynArray<void*> mViews;
};

} // namespace Tessarine::fbx
