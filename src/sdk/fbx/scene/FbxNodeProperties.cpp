// The node's 71 properties, its pivot sets and the transform record that
// mirrors pivot set 0, and the typed attribute accessors.

#include <cstdint>
#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraStereo.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxMarker.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/scene/FbxLine.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxNurbsCurve.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxSubDiv.h"
#include "sdk/fbx/geometry/FbxTrimNurbsSurface.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"

namespace Tessarine::fbx {

namespace {

const FbxValueType& TypeOf(FbxDataTypeIndex index) { return FbxDataTypeHandle(index); }

void InitBool(FbxNode::FbxBoolMember& member, FbxNode* owner, const char* name, bool value, bool force)
{
    member.StaticInit(owner, name, TypeOf(FbxDataTypeIndex::Bool), &value, force);
}

void InitDouble(FbxNode::FbxDoubleMember& member, FbxNode* owner, const char* name, double value, bool force)
{
    member.StaticInit(owner, name, TypeOf(FbxDataTypeIndex::Number), &value, force);
}

// Spreads one value over three components, so a default made here is uniform, such as (1, 1, 1)
// for a scaling. The local transforms pass their own data type and flags; the other vectors take
// the defaults.
void InitVector(FbxDouble3Property& member, FbxNode* owner, const char* name, double value, bool force,
                FbxDataTypeIndex type = FbxDataTypeIndex::Vector, uint32_t flags = 0)
{
    const double values[3] = {value, value, value};
    member.StaticInit(owner, name, TypeOf(type), values, force, flags);
}

void InitEnum(FbxNode::FbxEnumMember& member, FbxNode* owner, const char* name, const char* const* words, int32_t count,
              bool force)
{
    // An enum property starts at 0, the value the pivot code below treats as "not set". The word
    // count is passed by hand and has to match the array: 5, 7 and 3 for the lists below.
    const int32_t zero = 0;
    member.StaticInit(owner, name, TypeOf(FbxDataTypeIndex::Enum), &zero, force);
    FbxAddEnumWords(member, words, count);
}

constexpr const char* kQuaternionWords[] = {"OFF", "Classic", "Auto", "Slerp", "Squad"};
constexpr const char* kRotationOrderWords[] = {"Euler XYZ", "Euler XZY", "Euler YZX",  "Euler YXZ",
                                               "Euler ZXY", "Euler ZYX", "Spheric XYZ"};
constexpr const char* kInheritWords[] = {"RrSs", "RSrs", "Rrs"};

// The property holds three doubles, so w is filled in as 1 to match the shared zero and one
// vectors. The array starts at zero, which is the answer if Get writes nothing.
FbxVec4d ReadNodeVector(const FbxDouble3Property& property)
{
    double values[3] = {0.0, 0.0, 0.0};
    property.Get(values);
    return {values[0], values[1], values[2], 1.0};
}

void WriteNodeVector(FbxDouble3Property& property, const FbxVec4d& v)
{
    // The w of the vector is dropped here; a caller that needs it has to keep it elsewhere, as the
    // limit loading does.
    const double values[3] = {v.x, v.y, v.z};
    property.Set(values);
}

bool ReadBool(const FbxNode::FbxBoolMember& property)
{
    bool value = false;
    property.Get(value);
    return value;
}

int32_t ReadInt(const FbxNode::FbxEnumMember& property)
{
    int32_t value = 0;
    property.Get(value);
    return value;
}

// Gathers three separate scalar properties into one vector. Here w is 0, unlike the 1 of
// ReadNodeVector, so the two kinds of result differ in w even when x, y and z agree.
FbxVec4d ReadTriple(const FbxNode::FbxDoubleMember& x, const FbxNode::FbxDoubleMember& y,
                    const FbxNode::FbxDoubleMember& z)
{
    FbxVec4d out;
    x.Get(out.x);
    y.Get(out.y);
    z.Get(out.z);
    out.w = 0.0;
    return out;
}

void WriteTriple(FbxNode::FbxDoubleMember& x, FbxNode::FbxDoubleMember& y, FbxNode::FbxDoubleMember& z,
                 const FbxVec4d& v)
{
    x.Set(v.x);
    y.Set(v.y);
    z.Set(v.z);
}

// An exact comparison that ignores w: (0, 0, 0, 0) equals the zero vector (0, 0, 0, 1), while an x
// of 1e-12 already counts as different. A NaN component never compares equal, so such a vector is
// treated as a change.
bool SameXyz(const FbxVec4d& a, const FbxVec4d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

} // namespace

void FbxNode::InitPropertyValues(bool force)
{
    // The base class sets up its own properties first; force is handed unchanged to every
    // initialisation.
    FbxObject::InitPropertyValues(force);
    InitEnum(QuaternionInterpolate, this, "QuaternionInterpolate", kQuaternionWords, 5, force);
    InitVector(RotationOffset, this, "RotationOffset", 0.0, force);
    InitVector(RotationPivot, this, "RotationPivot", 0.0, force);
    InitVector(ScalingOffset, this, "ScalingOffset", 0.0, force);
    InitVector(ScalingPivot, this, "ScalingPivot", 0.0, force);
    InitBool(TranslationActive, this, "TranslationActive", false, force);
    InitVector(TranslationMin, this, "TranslationMin", 0.0, force);
    InitVector(TranslationMax, this, "TranslationMax", 0.0, force);
    InitBool(TranslationMinX, this, "TranslationMinX", false, force);
    InitBool(TranslationMinY, this, "TranslationMinY", false, force);
    InitBool(TranslationMinZ, this, "TranslationMinZ", false, force);
    InitBool(TranslationMaxX, this, "TranslationMaxX", false, force);
    InitBool(TranslationMaxY, this, "TranslationMaxY", false, force);
    InitBool(TranslationMaxZ, this, "TranslationMaxZ", false, force);
    InitEnum(RotationOrder, this, "RotationOrder", kRotationOrderWords, 7, force);
    InitBool(RotationSpaceForLimitOnly, this, "RotationSpaceForLimitOnly", false, force);
    InitDouble(RotationStiffnessX, this, "RotationStiffnessX", 0.0, force);
    InitDouble(RotationStiffnessY, this, "RotationStiffnessY", 0.0, force);
    InitDouble(RotationStiffnessZ, this, "RotationStiffnessZ", 0.0, force);
    InitDouble(AxisLen, this, "AxisLen", 10.0, force);
    InitVector(PreRotation, this, "PreRotation", 0.0, force);
    InitVector(PostRotation, this, "PostRotation", 0.0, force);
    InitBool(RotationActive, this, "RotationActive", false, force);
    InitVector(RotationMin, this, "RotationMin", 0.0, force);
    InitVector(RotationMax, this, "RotationMax", 0.0, force);
    InitBool(RotationMinX, this, "RotationMinX", false, force);
    InitBool(RotationMinY, this, "RotationMinY", false, force);
    InitBool(RotationMinZ, this, "RotationMinZ", false, force);
    InitBool(RotationMaxX, this, "RotationMaxX", false, force);
    InitBool(RotationMaxY, this, "RotationMaxY", false, force);
    InitBool(RotationMaxZ, this, "RotationMaxZ", false, force);
    InitEnum(InheritType, this, "InheritType", kInheritWords, 3, force);
    InitBool(ScalingActive, this, "ScalingActive", false, force);
    InitVector(ScalingMin, this, "ScalingMin", 0.0, force);
    // The upper scaling limit starts at 1 while the lower one starts at 0.
    InitVector(ScalingMax, this, "ScalingMax", 1.0, force);
    InitBool(ScalingMinX, this, "ScalingMinX", false, force);
    InitBool(ScalingMinY, this, "ScalingMinY", false, force);
    InitBool(ScalingMinZ, this, "ScalingMinZ", false, force);
    InitBool(ScalingMaxX, this, "ScalingMaxX", false, force);
    InitBool(ScalingMaxY, this, "ScalingMaxY", false, force);
    InitBool(ScalingMaxZ, this, "ScalingMaxZ", false, force);
    InitVector(GeometricTranslation, this, "GeometricTranslation", 0.0, force);
    InitVector(GeometricRotation, this, "GeometricRotation", 0.0, force);
    // This default has to agree with FbxPivotOneVector. LoadPivotsAndLimitsFromProperties compares
    // the two, and with another value a fresh node would look as if its pivots had been changed.
    InitVector(GeometricScaling, this, "GeometricScaling", 1.0, force);
    InitDouble(MinDampRangeX, this, "MinDampRangeX", 0.0, force);
    InitDouble(MinDampRangeY, this, "MinDampRangeY", 0.0, force);
    InitDouble(MinDampRangeZ, this, "MinDampRangeZ", 0.0, force);
    InitDouble(MaxDampRangeX, this, "MaxDampRangeX", 0.0, force);
    InitDouble(MaxDampRangeY, this, "MaxDampRangeY", 0.0, force);
    InitDouble(MaxDampRangeZ, this, "MaxDampRangeZ", 0.0, force);
    InitDouble(MinDampStrengthX, this, "MinDampStrengthX", 0.0, force);
    InitDouble(MinDampStrengthY, this, "MinDampStrengthY", 0.0, force);
    InitDouble(MinDampStrengthZ, this, "MinDampStrengthZ", 0.0, force);
    InitDouble(MaxDampStrengthX, this, "MaxDampStrengthX", 0.0, force);
    InitDouble(MaxDampStrengthY, this, "MaxDampStrengthY", 0.0, force);
    InitDouble(MaxDampStrengthZ, this, "MaxDampStrengthZ", 0.0, force);
    InitDouble(PreferedAngleX, this, "PreferedAngleX", 0.0, force);
    InitDouble(PreferedAngleY, this, "PreferedAngleY", 0.0, force);
    InitDouble(PreferedAngleZ, this, "PreferedAngleZ", 0.0, force);
    LookAtProperty.StaticInit(this, "LookAtProperty", TypeOf(FbxDataTypeIndex::Object), nullptr, force);
    UpVectorProperty.StaticInit(this, "UpVectorProperty", TypeOf(FbxDataTypeIndex::Object), nullptr, force);
    InitBool(Show, this, "Show", true, force);
    InitBool(NegativePercentShapeSupport, this, "NegativePercentShapeSupport", true, force);
    // StaticInit takes the default by address, hence the named local. The value is -1 because 0
    // could be a real index.
    const int32_t noAttribute = -1;
    DefaultAttributeIndex.StaticInit(this, "DefaultAttributeIndex", TypeOf(FbxDataTypeIndex::Integer), &noAttribute,
                                     force);
    InitBool(Freeze, this, "Freeze", false, force);
    InitBool(LODBox, this, "LODBox", false, force);
    // The property names of the local transforms contain a space, unlike the member names, so a
    // lookup by name has to use "Lcl Translation" and not "LclTranslation".
    InitVector(LclTranslation, this, "Lcl Translation", 0.0, force, FbxDataTypeIndex::LclTranslation, 2);
    InitVector(LclRotation, this, "Lcl Rotation", 0.0, force, FbxDataTypeIndex::LclRotation, 2);
    InitVector(LclScaling, this, "Lcl Scaling", 1.0, force, FbxDataTypeIndex::LclScaling, 2);
    // Visibility takes a double as its default and VisibilityInheritance a bool; the type of the
    // local behind each address has to fit the property.
    const double visible = 1.0;
    Visibility.StaticInit(this, "Visibility", TypeOf(FbxDataTypeIndex::Visibility), &visible, force, 2);
    const bool inherit = true;
    VisibilityInheritance.StaticInit(this, "Visibility Inheritance", TypeOf(FbxDataTypeIndex::VisibilityInheritance),
                                     &inherit, force);
}

// ---- pivot sets ----------------------------------------------------------------------------------

void FbxNode::MirrorSlotIntoRecord(int slot, const FbxVec4d& v)
{
    // Six of the nine slots have a counterpart in the transform record. The three geometric slots
    // fall through to the default case, and because the writable record is fetched inside the
    // cases, it is not requested for them.
    switch (slot) {
    case FbxPivotSet::RotationOffset:
        WritableTransformRecord().SetRotationOffset(v);
        break;
    case FbxPivotSet::RotationPivot:
        WritableTransformRecord().SetRotationPivot(v);
        break;
    case FbxPivotSet::PreRotation:
        WritableTransformRecord().SetPreRotation(v);
        break;
    case FbxPivotSet::PostRotation:
        WritableTransformRecord().SetPostRotation(v);
        break;
    case FbxPivotSet::ScalingOffset:
        WritableTransformRecord().SetScalingOffset(v);
        break;
    case FbxPivotSet::ScalingPivot:
        WritableTransformRecord().SetScalingPivot(v);
        break;
    default:
        break;
    }
}

// Stores a vector unless it would merely repeat the default on an untouched set. On an untouched
// set, (0, 0, 0) for RotationPivot allocates nothing; (0, 5, 0) clears the flag and creates the
// record; a later (0, 0, 0) is then really stored, because it has to replace the 5.
void FbxNode::StorePivotVector(int set, int slot, const FbxVec4d& v, bool mirror)
{
    if (!FbxNodePivotSets::IsValidSet(set)) return;
    // Geometric scaling rests at one instead of zero, so for that slot (1, 1, 1) is the value that
    // can be skipped and (0, 0, 0) is a change.
    const FbxVec4d& slotDefault = slot == FbxPivotSet::GeometricScaling ? FbxPivotOneVector() : FbxPivotZeroVector();
    if (!(mPivotSets.IsUntouched(set) && SameXyz(v, slotDefault))) {
        mPivotSets.ClearUntouched(set);
        // If no record can be allocated, the value is not stored, but the mirroring below still
        // takes place.
        if (FbxPivotSet* record = mPivotSets.GetOrCreate(set)) record->SetSlot(slot, v);
    }
    // Mirroring does not depend on the store above. The transform record may hold other values,
    // for instance after LoadPivotSetIntoTransformRecord(1), so even a skipped default has to
    // reach it.
    if (mirror && set == 0) MirrorSlotIntoRecord(slot, v);
}

// One routine serves two fields: rotationOrder true selects the rotation order, false the
// quaternion interpolation. It follows the same rule as the vectors, with 0 as the default that
// leaves an untouched set alone. The transform record is left to the caller.
void FbxNode::StorePivotScalar(int set, bool rotationOrder, int32_t value)
{
    if (!FbxNodePivotSets::IsValidSet(set)) return;
    if (mPivotSets.IsUntouched(set) && value == 0) return;
    mPivotSets.ClearUntouched(set);
    FbxPivotSet* record = mPivotSets.GetOrCreate(set);
    if (record == nullptr) return;
    if (rotationOrder) record->rotationOrder = value;
    else record->quaternionInterpolation = value;
}

void FbxNode::SetPivotState(int set, int32_t state)
{
    // State 1 is the initial state and is ignored here, so this method cannot bring a set back
    // from another state; FbxNodePivotSets::Reset does that. Storing a state neither creates a
    // record nor clears the untouched flag.
    if (state == 1) return;
    mPivotSets.SetState(set, state);
}

void FbxNode::GetPivotState(int set, int32_t& state) const { state = mPivotSets.GetState(set); }

void FbxNode::SetPivotStateInSubtree(FbxNode* node, int set, int32_t state)
{
    // An explicit stack replaces recursion, so a very deep hierarchy does not use up the call
    // stack. A null node leaves the stack empty and nothing happens.
    std::vector<FbxNode*> pending;
    if (node) pending.push_back(node);
    while (!pending.empty()) {
        FbxNode* at = pending.back();
        pending.pop_back();
        at->SetPivotState(set, state);
        // Children are pushed last to first so that the first child is popped next. With children
        // 0, 1 and 2 the visiting order is the node, child 0 with its whole subtree, child 1, then
        // child 2.
        for (int32_t i = at->GetChildCount() - 1; i >= 0; --i) {
            if (FbxNode* child = at->GetChild(i)) pending.push_back(child);
        }
    }
}

void FbxNode::AssignPivotRotationOrder(int set, int32_t order)
{
    if (!FbxNodePivotSets::IsValidSet(set)) return;
    StorePivotScalar(set, true, order);
    // The record gets the order even when the store above skipped a 0 on an untouched set. The
    // RotationOrder property is not written here; StorePivotsAndLimitsInProperties carries the
    // value over.
    if (set == 0) WritableTransformRecord().SetRotationOrder(order);
}

void FbxNode::PivotRotationOrder(int set, int32_t& order) const
{
    // Getters use the read-only lookup, which cannot create a record; an invalid set or a missing
    // record answers with the shared default.
    order = mPivotSets.GetForReadOnly(set).rotationOrder;
}

void FbxNode::SetRotationSpaceForLimitOnly(int set, bool flag)
{
    if (!FbxNodePivotSets::IsValidSet(set)) return;
    // Unlike the other setters, this one has no shortcut for the default: passing false also
    // clears the untouched flag and creates the record.
    mPivotSets.ClearUntouched(set);
    if (FbxPivotSet* record = mPivotSets.GetOrCreate(set)) record->rotationSpaceForLimitOnly = flag;
    if (set == 0) WritableTransformRecord().SetRotationSpaceForLimitOnly(flag);
}

bool FbxNode::GetRotationSpaceForLimitOnly(int set) const
{
    return mPivotSets.GetForReadOnly(set).rotationSpaceForLimitOnly;
}

void FbxNode::SetQuaternionInterpolation(int set, int32_t mode)
{
    if (!FbxNodePivotSets::IsValidSet(set)) return;
    // The properties describe set 0, so a mode for set 1 stays in its record and leaves the
    // property alone.
    if (set == 0) QuaternionInterpolate.Set(mode);
    StorePivotScalar(set, false, mode);
}

int32_t FbxNode::GetQuaternionInterpolation(int set) const
{
    return mPivotSets.GetForReadOnly(set).quaternionInterpolation;
}

void FbxNode::AssignPivotRotationOffset(int set, const FbxVec4d& v)
{
    StorePivotVector(set, FbxPivotSet::RotationOffset, v, true);
}
// The reference points into the set's slot, or to a shared constant when the slot is empty. A
// later assignment to a filled slot shows through it, and resetting the set frees the vector
// behind it, so copy the value if it has to outlive such calls.
const FbxVec4d& FbxNode::PivotRotationOffset(int set) const
{
    return mPivotSets.GetForReadOnly(set).ReadSlot(FbxPivotSet::RotationOffset);
}
void FbxNode::AssignPivotRotationPivot(int set, const FbxVec4d& v)
{
    StorePivotVector(set, FbxPivotSet::RotationPivot, v, true);
}
const FbxVec4d& FbxNode::PivotRotationPivot(int set) const
{
    return mPivotSets.GetForReadOnly(set).ReadSlot(FbxPivotSet::RotationPivot);
}
void FbxNode::SetPreRotation(int set, const FbxVec4d& v) { StorePivotVector(set, FbxPivotSet::PreRotation, v, true); }
const FbxVec4d& FbxNode::PivotPreRotation(int set) const
{
    return mPivotSets.GetForReadOnly(set).ReadSlot(FbxPivotSet::PreRotation);
}
void FbxNode::AssignPivotPostRotation(int set, const FbxVec4d& v)
{
    StorePivotVector(set, FbxPivotSet::PostRotation, v, true);
}
const FbxVec4d& FbxNode::PivotPostRotation(int set) const
{
    return mPivotSets.GetForReadOnly(set).ReadSlot(FbxPivotSet::PostRotation);
}
void FbxNode::AssignPivotScalingOffset(int set, const FbxVec4d& v)
{
    StorePivotVector(set, FbxPivotSet::ScalingOffset, v, true);
}
const FbxVec4d& FbxNode::PivotScalingOffset(int set) const
{
    return mPivotSets.GetForReadOnly(set).ReadSlot(FbxPivotSet::ScalingOffset);
}
void FbxNode::AssignPivotScalingPivot(int set, const FbxVec4d& v)
{
    StorePivotVector(set, FbxPivotSet::ScalingPivot, v, true);
}
const FbxVec4d& FbxNode::PivotScalingPivot(int set) const
{
    return mPivotSets.GetForReadOnly(set).ReadSlot(FbxPivotSet::ScalingPivot);
}
void FbxNode::SetGeometricTranslation(int set, const FbxVec4d& v)
{
    // No mirroring: the transform record has no setter for geometric values in
    // MirrorSlotIntoRecord.
    StorePivotVector(set, FbxPivotSet::GeometricTranslation, v, false);
}
// The geometric getters return copies, so their results stay valid after the set is reset, unlike
// the references of the pivot getters.
FbxVec4d FbxNode::GetGeometricTranslation(int set) const
{
    return mPivotSets.GetForReadOnly(set).ReadSlot(FbxPivotSet::GeometricTranslation);
}
void FbxNode::SetGeometricRotation(int set, const FbxVec4d& v)
{
    StorePivotVector(set, FbxPivotSet::GeometricRotation, v, false);
}
FbxVec4d FbxNode::GetGeometricRotation(int set) const
{
    return mPivotSets.GetForReadOnly(set).ReadSlot(FbxPivotSet::GeometricRotation);
}
void FbxNode::SetGeometricScaling(int set, const FbxVec4d& v)
{
    StorePivotVector(set, FbxPivotSet::GeometricScaling, v, false);
}
FbxVec4d FbxNode::GetGeometricScaling(int set) const
{
    // An unset slot reads as (1, 1, 1, 1) here, so a caller can multiply by the result without
    // checking whether it was ever set.
    return mPivotSets.GetForReadOnly(set).ReadSlot(FbxPivotSet::GeometricScaling);
}

// ---- transform properties ------------------------------------------------------------------------

void FbxNode::SetTransformInheritType(int32_t type)
{
    // The getter reads the property alone, while the transform record keeps its own copy; writing
    // both here keeps them in step.
    InheritType.Set(type);
    WritableTransformRecord().SetInheritType(type);
}

void FbxNode::GetTransformInheritType(int32_t& type) const { type = ReadInt(InheritType); }

// Writes the limit record and the property together. SetRotationActiveProperty changes the
// property alone, and the limit record then keeps its old flag until
// LoadPivotsAndLimitsFromProperties runs.
void FbxNode::SetRotationActive(bool flag)
{
    WritableTransformRecord().GetRotationLimits().SetActive(flag);
    RotationActive.Set(flag);
}

void FbxNode::SetRotationActiveProperty(bool flag) { RotationActive.Set(flag); }
bool FbxNode::GetRotationActive() const { return ReadBool(RotationActive); }

void FbxNode::SetRotationStiffness(const FbxVec4d& v)
{
    // The w of v is not stored, so GetRotationStiffness returns w as 0 whatever was passed in. The
    // same holds for the damping and preferred angle pairs below.
    WriteTriple(RotationStiffnessX, RotationStiffnessY, RotationStiffnessZ, v);
}
FbxVec4d FbxNode::GetRotationStiffness() const
{
    return ReadTriple(RotationStiffnessX, RotationStiffnessY, RotationStiffnessZ);
}
void FbxNode::SetMinDampRange(const FbxVec4d& v) { WriteTriple(MinDampRangeX, MinDampRangeY, MinDampRangeZ, v); }
FbxVec4d FbxNode::GetMinDampRange() const { return ReadTriple(MinDampRangeX, MinDampRangeY, MinDampRangeZ); }
void FbxNode::SetMaxDampRange(const FbxVec4d& v) { WriteTriple(MaxDampRangeX, MaxDampRangeY, MaxDampRangeZ, v); }
FbxVec4d FbxNode::GetMaxDampRange() const { return ReadTriple(MaxDampRangeX, MaxDampRangeY, MaxDampRangeZ); }
void FbxNode::SetMinDampStrength(const FbxVec4d& v)
{
    WriteTriple(MinDampStrengthX, MinDampStrengthY, MinDampStrengthZ, v);
}
FbxVec4d FbxNode::GetMinDampStrength() const
{
    return ReadTriple(MinDampStrengthX, MinDampStrengthY, MinDampStrengthZ);
}
void FbxNode::SetMaxDampStrength(const FbxVec4d& v)
{
    WriteTriple(MaxDampStrengthX, MaxDampStrengthY, MaxDampStrengthZ, v);
}
FbxVec4d FbxNode::GetMaxDampStrength() const
{
    return ReadTriple(MaxDampStrengthX, MaxDampStrengthY, MaxDampStrengthZ);
}
void FbxNode::SetPreferedAngle(const FbxVec4d& v) { WriteTriple(PreferedAngleX, PreferedAngleY, PreferedAngleZ, v); }
FbxVec4d FbxNode::GetPreferedAngle() const { return ReadTriple(PreferedAngleX, PreferedAngleY, PreferedAngleZ); }

// ---- pivots and limits between properties, sets and the transform record ---------------------------

namespace {

// Borrowed pointers to the limit properties of one channel of a node, which let a single loop
// treat translation, rotation and scaling alike. They own nothing and are valid as long as the
// node lives.
struct LimitProperties {
    FbxNode::FbxBoolMember* active;
    FbxNode::FbxBoolMember* minEnabled[3];
    FbxNode::FbxBoolMember* maxEnabled[3];
    FbxDouble3Property* min;
    FbxDouble3Property* max;
};

LimitProperties LimitsOf(FbxNode& node, int channel)
{
    // Channel 0 is translation, 1 rotation and any other number scaling; RecordLimits and
    // ReadRecordLimits use the same numbering and have to change with it. The braces fill the
    // struct by position, with axes in X, Y, Z order, so they follow the order of its fields.
    switch (channel) {
    case 0:
        return {&node.TranslationActive,
                {&node.TranslationMinX, &node.TranslationMinY, &node.TranslationMinZ},
                {&node.TranslationMaxX, &node.TranslationMaxY, &node.TranslationMaxZ},
                &node.TranslationMin,
                &node.TranslationMax};
    case 1:
        return {&node.RotationActive,
                {&node.RotationMinX, &node.RotationMinY, &node.RotationMinZ},
                {&node.RotationMaxX, &node.RotationMaxY, &node.RotationMaxZ},
                &node.RotationMin,
                &node.RotationMax};
    default:
        return {&node.ScalingActive,
                {&node.ScalingMinX, &node.ScalingMinY, &node.ScalingMinZ},
                {&node.ScalingMaxX, &node.ScalingMaxY, &node.ScalingMaxZ},
                &node.ScalingMin,
                &node.ScalingMax};
    }
}

FbxTransformLimits& RecordLimits(FbxNode& node, int channel)
{
    return channel == 0 ? node.GetTranslationLimits()
                        : (channel == 1 ? node.GetRotationLimits() : node.GetScalingLimits());
}

const FbxTransformLimits& ReadRecordLimits(const FbxNode& node, int channel)
{
    // Goes through the const transform record, because storing into the properties needs to read
    // the limits but not to change them.
    const FbxNodeTransformRecord& record = node.GetTransformRecord();
    return channel == 0 ? record.GetTranslationLimits()
                        : (channel == 1 ? record.GetRotationLimits() : record.GetScalingLimits());
}

} // namespace

// Copies outward: pivots come from set 0, limits from the transform record, and both end up in the
// properties. LoadPivotsAndLimitsFromProperties goes the other way.
void FbxNode::StorePivotsAndLimitsInProperties()
{
    // Indexed by slot number, so the entries have to follow the order of the Slot enum: entry 2 is
    // PreRotation, entry 8 GeometricScaling. A swapped pair would exchange two values without any
    // error.
    FbxDouble3Property* slotProperties[FbxPivotSet::SlotCount] = {
            &RotationOffset, &RotationPivot,        &PreRotation,       &PostRotation,    &ScalingOffset,
            &ScalingPivot,   &GeometricTranslation, &GeometricRotation, &GeometricScaling};
    for (int slot = 0; slot < FbxPivotSet::SlotCount; ++slot) {
        // For an untouched set without a record this reads the shared default, so the properties
        // receive zeros, and ones for geometric scaling. If the flag is cleared but no record
        // exists, GetForRead creates one.
        WriteNodeVector(*slotProperties[slot], mPivotSets.GetForRead(0).ReadSlot(slot));
    }
    RotationOrder.Set(mPivotSets.GetForRead(0).rotationOrder);
    RotationSpaceForLimitOnly.Set(mPivotSets.GetForRead(0).rotationSpaceForLimitOnly);
    QuaternionInterpolate.Set(mPivotSets.GetForRead(0).quaternionInterpolation);

    for (int channel = 0; channel < 3; ++channel) {
        const LimitProperties properties = LimitsOf(*this, channel);
        const FbxTransformLimits& limits = ReadRecordLimits(*this, channel);
        // From here to the end of the loop, the enabled flags are written as well as the bounds,
        // so a bound that is switched off still keeps its value in the property.
        properties.active->Set(limits.IsActive());
        for (int axis = 0; axis < 3; ++axis) properties.minEnabled[axis]->Set(limits.GetMinEnabled(axis));
        WriteNodeVector(*properties.min, limits.MinVector());
        for (int axis = 0; axis < 3; ++axis) properties.maxEnabled[axis]->Set(limits.GetMaxEnabled(axis));
        WriteNodeVector(*properties.max, limits.MaxVector());
    }
}

// Copies the properties into set 0, the transform record and the limit records, then passes the
// interpolation mode on to existing rotation curves. The pivot part runs when a pivot property
// differs from its default; the limit part always runs.
void FbxNode::LoadPivotsAndLimitsFromProperties()
{
    const FbxVec4d zero(0.0, 0.0, 0.0, 1.0);
    const FbxVec4d one(1.0, 1.0, 1.0, 1.0);
    FbxDouble3Property* slotProperties[FbxPivotSet::SlotCount] = {
            &RotationOffset, &RotationPivot,        &PreRotation,       &PostRotation,    &ScalingOffset,
            &ScalingPivot,   &GeometricTranslation, &GeometricRotation, &GeometricScaling};
    // With all tested properties at their defaults the pivot block is skipped and set 0 keeps what
    // it holds. RotationSpaceForLimitOnly takes no part in this test.
    bool pivotsDiffer = ReadInt(RotationOrder) != 0 || ReadInt(QuaternionInterpolate) != 0;
    // Stops at the first difference. With RotationPivot at (0, 2, 0), slot 0 equals zero, slot 1
    // does not, and the remaining slots need no reading; the block below then loads all nine.
    for (int slot = 0; slot < FbxPivotSet::SlotCount && !pivotsDiffer; ++slot) {
        pivotsDiffer = !SameXyz(ReadNodeVector(*slotProperties[slot]), slot == FbxPivotSet::GeometricScaling ? one : zero);
    }
    if (pivotsDiffer) {
        const int32_t order = ReadInt(RotationOrder);
        // On an untouched set an order of 0 is not stored, but the transform record is set in
        // either case.
        StorePivotScalar(0, true, order);
        WritableTransformRecord().SetRotationOrder(order);
        for (int slot = 0; slot < FbxPivotSet::SlotCount; ++slot) {
            // The first non-default vector changes how the rest are treated. On an untouched set
            // with order 0 and RotationPivot (0, 2, 0), slot 0 is skipped, slot 1 creates the
            // record, and slots 2 to 8 are stored even at their defaults, since the set now counts
            // as touched.
            StorePivotVector(0, slot, ReadNodeVector(*slotProperties[slot]), true);
        }
        SetRotationSpaceForLimitOnly(0, ReadBool(RotationSpaceForLimitOnly));
        const int32_t mode = ReadInt(QuaternionInterpolate);
        QuaternionInterpolate.Set(mode);
        // The call for the limit flag has already cleared the untouched flag, so a mode of 0 is
        // stored here too and replaces an older mode in the record.
        StorePivotScalar(0, false, mode);
        // The destination set goes back to defaults, since its content belonged to the previous
        // pivots. An existing record is reset, an untouched set is answered by the shared default,
        // so that is reset, and a touched set without a record gets a new one. The untouched flag
        // and the state kept in mPivotSets do not change.
        if (FbxPivotSet* set1 = mPivotSets.GetRecord(1)) set1->Reset();
        else if (mPivotSets.IsUntouched(1)) FbxNodePivotSets::SharedDefault().Reset();
        else if (FbxPivotSet* created = mPivotSets.GetOrCreate(1)) created->Reset();
    }
    // Loading values the limit records already hold changes nothing, so the records are simply loaded.
    for (int channel = 0; channel < 3; ++channel) {
        const LimitProperties properties = LimitsOf(*this, channel);
        FbxTransformLimits& limits = RecordLimits(*this, channel);
        limits.SetActive(ReadBool(*properties.active));
        for (int axis = 0; axis < 3; ++axis) {
            limits.SetMinEnabled(axis, ReadBool(*properties.minEnabled[axis]));
            limits.SetMaxEnabled(axis, ReadBool(*properties.maxEnabled[axis]));
        }
        FbxVec4d minimum = ReadNodeVector(*properties.min);
        FbxVec4d maximum = ReadNodeVector(*properties.max);
        // The property has no w, and ReadNodeVector would supply 1. Taking it from the current
        // limits keeps the w of the record unchanged by the load.
        minimum.w = limits.MinVector().w;
        maximum.w = limits.MaxVector().w;
        limits.AssignMinVector(minimum);
        limits.AssignMaxVector(maximum);
    }
    // The rotation curves of the node in each of the scene's stacks take the interpolation mode; none is made.
    const int32_t quaternionMode = ReadInt(QuaternionInterpolate);
    const FbxObject* scene = GetScene();
    // Mode 0 leaves the curve nodes with the mode they have, and a node outside a scene has no
    // stacks to search.
    if (quaternionMode == 0 || scene == nullptr) return;
    FbxObjectQuery stacks;
    FbxObjectQuery::ObjectType(stacks, FbxRegisteredClassId(FbxClassRow::AnimStack));
    // Stacks are found as sources of the scene's root property, filtered by class, so other
    // connected objects are neither counted nor visited.
    const int32_t stackCount = scene->RootProperty().GetSrcObjectCountMatching(stacks);
    for (int32_t i = 0; i < stackCount; ++i) {
        // The false argument asks for an existing curve node, so a stack that does not animate
        // this node's rotation gives null and is passed over.
        FbxObject* curveNode = LclRotation.GetCurveNode(scene->RootProperty().GetSrcObjectMatching(stacks, i), false);
        // static_cast does no check at run time, so the class is confirmed first.
        if (curveNode != nullptr && curveNode->Is(FbxRegisteredClassId(FbxClassRow::AnimCurveNode))) {
            auto* rotation = static_cast<FbxAnimCurveNode*>(curveNode);
            // The curve node takes 16 bits; the five enum words give 0 to 4, which fit easily.
            rotation->SetQuaternionInterpolation(static_cast<uint16_t>(quaternionMode));
        }
    }
}

// Makes the transform record follow the given set. After a call with set 1 it no longer matches
// set 0 until set 0 is loaded or assigned again. The quaternion mode and the pivot state are not
// copied.
void FbxNode::LoadPivotSetIntoTransformRecord(int set)
{
    if (!FbxNodePivotSets::IsValidSet(set)) return;
    WritableTransformRecord().SetRotationOrder(mPivotSets.GetForRead(set).rotationOrder);
    WritableTransformRecord().SetRotationSpaceForLimitOnly(mPivotSets.GetForRead(set).rotationSpaceForLimitOnly);
    // Relies on the enum keeping the six mirrored slots together, RotationOffset (0) to
    // ScalingPivot (5). A new slot placed between them would also need a case in
    // MirrorSlotIntoRecord.
    for (int slot = FbxPivotSet::RotationOffset; slot <= FbxPivotSet::ScalingPivot; ++slot) {
        MirrorSlotIntoRecord(slot, mPivotSets.GetForRead(set).ReadSlot(slot));
    }
}

// Puts the limits of a node and its descendants back to neutral, using an explicit stack as
// SetPivotStateInSubtree does. The properties are changed first and the limit records are then
// filled from them.
void FbxNode::ResetLimitsRecursive(FbxNode* node)
{
    std::vector<FbxNode*> pending;
    if (node) pending.push_back(node);
    const FbxVec4d zero(0.0, 0.0, 0.0, 1.0);
    const FbxVec4d one(1.0, 1.0, 1.0, 1.0);
    while (!pending.empty()) {
        FbxNode* at = pending.back();
        pending.pop_back();
        for (int channel = 0; channel < 3; ++channel) {
            const LimitProperties properties = LimitsOf(*at, channel);
            properties.active->Set(false);
            for (int axis = 0; axis < 3; ++axis) properties.maxEnabled[axis]->Set(false);
            for (int axis = 0; axis < 3; ++axis) properties.minEnabled[axis]->Set(false);
            // Channel 2 is scaling, whose neutral value is one. Both bounds get it, so ScalingMin
            // ends at 1 here, while InitPropertyValues starts it at 0.
            WriteNodeVector(*properties.max, channel == 2 ? one : zero);
            WriteNodeVector(*properties.min, channel == 2 ? one : zero);
        }
        // Has to follow the channel loop, because it reads the properties just written. It loads
        // more than limits: if the node's pivot properties differ from their defaults, set 0 is
        // reloaded and set 1 reset as well.
        at->LoadPivotsAndLimitsFromProperties();
        // Pushed in reverse so that children are handled in their own order.
        for (int32_t i = at->GetChildCount() - 1; i >= 0; --i) {
            if (FbxNode* child = at->GetChild(i)) pending.push_back(child);
        }
    }
}

// ---- typed accessors -----------------------------------------------------------------------------

// Each getter answers the default attribute only when both its type code and its class are the getter's
// (FindTypedAttribute checks them), so the downcast is sound; any other attribute answers null.

FbxNull* FbxNode::GetNull()
{
    // The type code and the class row are a pair and have to name the same kind, because the cast
    // trusts what FindTypedAttribute returns. The final false keeps the search to the default
    // attribute.
    return static_cast<FbxNull*>(FindTypedAttribute(1, FbxRegisteredClassId(FbxClassRow::Null), false));
}
FbxMarker* FbxNode::GetMarker()
{
    return static_cast<FbxMarker*>(FindTypedAttribute(2, FbxRegisteredClassId(FbxClassRow::Marker), false));
}
FbxSkeleton* FbxNode::GetSkeleton()
{
    return static_cast<FbxSkeleton*>(FindTypedAttribute(3, FbxRegisteredClassId(FbxClassRow::Skeleton), false));
}
FbxCamera* FbxNode::GetCamera()
{
    return static_cast<FbxCamera*>(FindTypedAttribute(7, FbxRegisteredClassId(FbxClassRow::Camera), false));
}
const FbxCamera* FbxNode::GetCamera() const
{
    // The lookup yields a non-const pointer even from a const node; the return type adds the const
    // again.
    return static_cast<FbxCamera*>(FindTypedAttribute(7, FbxRegisteredClassId(FbxClassRow::Camera), false));
}
FbxCameraStereo* FbxNode::GetCameraStereo()
{
    // Stereo cameras and switchers have codes of their own, 8 and 9, so GetCamera, which asks for
    // 7, answers null for them. A caller that accepts any camera has to try all three getters.
    return static_cast<FbxCameraStereo*>(FindTypedAttribute(8, FbxRegisteredClassId(FbxClassRow::CameraStereo), false));
}
FbxCameraSwitcher* FbxNode::GetCameraSwitcher()
{
    return static_cast<FbxCameraSwitcher*>(
            FindTypedAttribute(9, FbxRegisteredClassId(FbxClassRow::CameraSwitcher), false));
}
FbxLight* FbxNode::GetLight()
{
    return static_cast<FbxLight*>(FindTypedAttribute(10, FbxRegisteredClassId(FbxClassRow::Light), false));
}
const FbxLight* FbxNode::GetLight() const
{
    return static_cast<FbxLight*>(FindTypedAttribute(10, FbxRegisteredClassId(FbxClassRow::Light), false));
}

// Geometry kinds: the default attribute when it is a geometry of the code, else the first attribute of the code.
FbxMesh* FbxNode::GetMesh()
{
    // The final true allows the fallback: if the default attribute is, say, a null and a mesh is
    // attached as well, the mesh is still found.
    return static_cast<FbxMesh*>(FindTypedAttribute(4, FbxRegisteredClassId(FbxClassRow::Mesh), true));
}
FbxNurbs* FbxNode::GetNurbs()
{
    return static_cast<FbxNurbs*>(FindTypedAttribute(5, FbxRegisteredClassId(FbxClassRow::Nurbs), true));
}
FbxPatch* FbxNode::GetPatch()
{
    return static_cast<FbxPatch*>(FindTypedAttribute(6, FbxRegisteredClassId(FbxClassRow::Patch), true));
}
FbxNurbsCurve* FbxNode::GetNurbsCurve()
{
    return static_cast<FbxNurbsCurve*>(FindTypedAttribute(13, FbxRegisteredClassId(FbxClassRow::NurbsCurve), true));
}
FbxTrimNurbsSurface* FbxNode::GetTrimNurbsSurface()
{
    // Trimmed surfaces use code 14 and plain NURBS surfaces 16, so neither getter answers for the
    // other kind, even when the fallback searches all attributes.
    return static_cast<FbxTrimNurbsSurface*>(
            FindTypedAttribute(14, FbxRegisteredClassId(FbxClassRow::TrimNurbsSurface), true));
}
FbxNurbsSurface* FbxNode::GetNurbsSurface()
{
    return static_cast<FbxNurbsSurface*>(
            FindTypedAttribute(16, FbxRegisteredClassId(FbxClassRow::NurbsSurface), true));
}
FbxSubDiv* FbxNode::GetSubdiv()
{
    return static_cast<FbxSubDiv*>(FindTypedAttribute(19, FbxRegisteredClassId(FbxClassRow::SubDiv), true));
}
FbxLine* FbxNode::GetLine()
{
    // Lines are looked up like the geometry kinds, with the fallback, so a line need not be the
    // default attribute to be found.
    return static_cast<FbxLine*>(FindTypedAttribute(21, FbxRegisteredClassId(FbxClassRow::Line), true));
}
FbxOpticalReference* FbxNode::GetOpticalReference()
{
    // Although it stands after the geometry getters, this one passes false, so an optical
    // reference that is not the default attribute gives null.
    return static_cast<FbxOpticalReference*>(
            FindTypedAttribute(11, FbxRegisteredClassId(FbxClassRow::OpticalReference), false));
}

// The LOD group getter is with FbxLODGroup, the cached-effect getter with FbxCachedEffect.

} // namespace Tessarine::fbx
