#pragma once
// The two pivot sets of a node: set 0 (the source set the node's properties
// describe) and set 1 (the destination set of pivot conversion). A set's
// record is allocated on the first store the untouched rule lets through.

#include <cstdint>

#include "sdk/fbx/core/FbxVector.h"

namespace Tessarine::fbx {

class FbxNode;

// One pivot set: nine lazily allocated vector slots and four scalars.
class FbxPivotSet {
public:
    enum Slot : int {
        RotationOffset = 0,
        RotationPivot,
        PreRotation,
        PostRotation,
        ScalingOffset,
        ScalingPivot,
        GeometricTranslation,
        GeometricRotation,
        GeometricScaling,
        SlotCount
    };

    // A reset record on the SDK heap, or null.
    static FbxPivotSet* Create();
    // Resets and frees a record made by Create.
    static void Destroy(FbxPivotSet* set);

    FbxPivotSet();
    ~FbxPivotSet();
    FbxPivotSet(const FbxPivotSet&) = delete;
    FbxPivotSet& operator=(const FbxPivotSet&) = delete;

    // Frees the nine vectors; order 0, limit flag false, quaternion mode 0, state 1.
    void Reset();
    // Stores the vector (allocated on first use); false when the slot cannot be allocated or is out of range.
    bool SetSlot(int slot, const FbxVec4d& v);
    // The stored vector or null.
    const FbxVec4d* GetSlot(int slot) const;
    // The stored vector, or the zero vector (0, 0, 0, 1) / one vector (1, 1, 1, 1) for unset geometric scaling.
    const FbxVec4d& ReadSlot(int slot) const;

    int32_t rotationOrder = 0;
    bool rotationSpaceForLimitOnly = false;
    int32_t quaternionInterpolation = 0;
    int32_t pivotState = 1;

private:
    FbxVec4d* mSlots[SlotCount] = {};
};

// The shared read-only answers for unset data.
const FbxVec4d& FbxPivotZeroVector();
const FbxVec4d& FbxPivotOneVector();

class FbxNodePivotSets {
public:
    FbxNodePivotSets() = default;
    ~FbxNodePivotSets();
    FbxNodePivotSets(const FbxNodePivotSets&) = delete;
    FbxNodePivotSets& operator=(const FbxNodePivotSets&) = delete;

    static bool IsValidSet(int set) { return set == 0 || set == 1; }

    // The record of a set (state copied in) or null; null for a set other than 0 and 1.
    FbxPivotSet* GetRecord(int set) const;
    // The record, created when missing (state copied in); null for an invalid set or no memory.
    FbxPivotSet* GetOrCreate(int set);
    // The record when it exists; the shared default set while the set is untouched; else a created record.
    // The shared default for an invalid set.
    const FbxPivotSet& GetForRead(int set);
    // The record when it exists, else the shared default set; never creates.
    const FbxPivotSet& GetForReadOnly(int set) const;
    // The shared default set (reset, no vectors).
    static FbxPivotSet& SharedDefault();

    bool IsUntouched(int set) const { return IsValidSet(set) ? mUntouched[set] : true; }
    void ClearUntouched(int set)
    {
        if (IsValidSet(set)) mUntouched[set] = false;
    }
    int32_t GetState(int set) const { return IsValidSet(set) ? mStates[set] : 1; }
    void SetState(int set, int32_t state);

    // Resets the shared default; both sets untouched with state 1; existing records reset, kept allocated.
    void Reset();
    // Resets and frees both records.
    void Destruct();

    void SetOwner(FbxNode* owner) { mOwner = owner; }
    FbxNode* GetOwner() const { return mOwner; }

private:
    FbxPivotSet* mSets[2] = {nullptr, nullptr};
    int32_t mStates[2] = {1, 1};
    bool mUntouched[2] = {true, true};
    FbxNode* mOwner = nullptr;
};

} // namespace Tessarine::fbx
