/*
 * Backs a node's pivot data with two lazily made records and answers reads of unset data from
 * shared statics. Writers go through GetOrCreate; readers get the record if there is one,
 * otherwise the single SharedDefault object that all nodes use. The state of a set lives in
 * mStates, outside the record, so it exists before any record does and is copied in on lookup.
 */
#include "sdk/fbx/scene/FbxNodePivotSets.h"

#include <new>

#include "sdk/fbx/core/FbxMemory.h"

namespace Tessarine::fbx {

const FbxVec4d& FbxPivotZeroVector()
{
    static const FbxVec4d zero(0.0, 0.0, 0.0, 1.0);
    return zero;
}

const FbxVec4d& FbxPivotOneVector()
{
    static const FbxVec4d one(1.0, 1.0, 1.0, 1.0);
    return one;
}

FbxPivotSet* FbxPivotSet::Create()
{
    void* block = MemAllocate(sizeof(FbxPivotSet));
    return block ? new (block) FbxPivotSet() : nullptr;
}

void FbxPivotSet::Destroy(FbxPivotSet* set)
{
    if (!set) return;
    // The block came from MemAllocate with placement new, so the destructor is run by hand and the
    // memory goes back to the same heap; delete would not match.
    set->~FbxPivotSet();
    MemRelease(set);
}

FbxPivotSet::FbxPivotSet() { Reset(); }

FbxPivotSet::~FbxPivotSet() { Reset(); }

void FbxPivotSet::Reset()
{
    for (FbxVec4d*& slot : mSlots) {
        MemRelease(slot);
        slot = nullptr;
    }
    rotationOrder = 0;
    rotationSpaceForLimitOnly = false;
    quaternionInterpolation = 0;
    pivotState = 1;
}

bool FbxPivotSet::SetSlot(int slot, const FbxVec4d& v)
{
    if (slot < 0 || slot >= SlotCount) return false;
    // A filled slot is overwritten in place, so a pointer from GetSlot stays valid until Reset.
    if (!mSlots[slot]) {
        void* block = MemAllocate(sizeof(FbxVec4d));
        if (!block) return false;
        mSlots[slot] = new (block) FbxVec4d();
    }
    *mSlots[slot] = v;
    return true;
}

const FbxVec4d* FbxPivotSet::GetSlot(int slot) const
{
    return (slot >= 0 && slot < SlotCount) ? mSlots[slot] : nullptr;
}

const FbxVec4d& FbxPivotSet::ReadSlot(int slot) const
{
    const FbxVec4d* stored = GetSlot(slot);
    if (stored) return *stored;
    return slot == GeometricScaling ? FbxPivotOneVector() : FbxPivotZeroVector();
}

FbxNodePivotSets::~FbxNodePivotSets() { Destruct(); }

FbxPivotSet& FbxNodePivotSets::SharedDefault()
{
    static FbxPivotSet shared;
    return shared;
}

FbxPivotSet* FbxNodePivotSets::GetRecord(int set) const
{
    if (!IsValidSet(set) || !mSets[set]) return nullptr;
    // mStates is the master copy: a record's own Reset puts its pivotState back to 1, and this
    // line restores the set's value.
    mSets[set]->pivotState = mStates[set];
    return mSets[set];
}

FbxPivotSet* FbxNodePivotSets::GetOrCreate(int set)
{
    if (!IsValidSet(set)) return nullptr;
    if (!mSets[set]) mSets[set] = FbxPivotSet::Create();
    return GetRecord(set);
}

const FbxPivotSet& FbxNodePivotSets::GetForRead(int set)
{
    if (!IsValidSet(set)) return SharedDefault();
    if (FbxPivotSet* record = GetRecord(set)) return *record;
    if (mUntouched[set]) {
        // The shared object takes on the state of the set last read this way.
        SharedDefault().pivotState = mStates[set];
        return SharedDefault();
    }
    FbxPivotSet* created = GetOrCreate(set);
    return created ? *created : SharedDefault();
}

const FbxPivotSet& FbxNodePivotSets::GetForReadOnly(int set) const
{
    FbxPivotSet* record = GetRecord(set);
    return record ? *record : SharedDefault();
}

void FbxNodePivotSets::SetState(int set, int32_t state)
{
    if (!IsValidSet(set)) return;
    mStates[set] = state;
    if (mSets[set]) mSets[set]->pivotState = state;
}

void FbxNodePivotSets::Reset()
{
    SharedDefault().Reset();
    for (int set = 0; set < 2; ++set) {
        mUntouched[set] = true;
        mStates[set] = 1;
        if (mSets[set]) mSets[set]->Reset();
    }
}

void FbxNodePivotSets::Destruct()
{
    for (FbxPivotSet*& record : mSets) {
        FbxPivotSet::Destroy(record);
        // Nulling the pointer makes a second Destruct harmless.
        record = nullptr;
    }
}

} // namespace Tessarine::fbx
