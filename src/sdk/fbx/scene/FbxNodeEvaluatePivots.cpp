// The pivot tools: they bake a subtree's pivot data into plain transforms (rotation pivots centred into offsets,
// a pivot set reset, animation converted from one set to the other). Meant to run once after import.

#include <algorithm>
#include <cmath>
#include <vector>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimFilter.h"
#include "sdk/fbx/animation/FbxAnimEvalClassicTransform.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxPivotConversionRecord.h"
#include "sdk/fbx/core/FbxAnimKeyRecord.h"
#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

namespace {

// Tolerance per component, applied alike to offset differences and to Euler angles. A difference
// with all three components at or below it counts as none, so rounding noise does not trigger a
// conversion.
constexpr double kPivotEpsilon = 1e-6;

// Ignores w, since the vectors compared here carry either 0 or 1 in it.
bool NonZeroXYZ(const FbxVec4d& v)
{
    return std::fabs(v.x) > kPivotEpsilon || std::fabs(v.y) > kPivotEpsilon || std::fabs(v.z) > kPivotEpsilon;
}

// Resets w after arithmetic: differences are given 0 and stored positions 1, whatever the operands
// carried.
FbxVec4d Xyz(const FbxVec4d& v, double w) { return FbxVec4d(v.x, v.y, v.z, w); }

FbxAffineMatrix TranslationMatrix(const FbxVec4d& t)
{
    FbxAffineMatrix m;
    m.SetTranslationRow(t);
    return m;
}

// Takes no rotation order, so pre- and post-rotations are built the same way whatever order the
// node's own rotation uses.
FbxAffineMatrix RotationOf(const FbxVec4d& euler)
{
    FbxAffineMatrix m;
    m.SetRotationPartFromEuler(Xyz(euler, 0.0));
    return m;
}

// The array starts at zero, so a property that delivers nothing reads as the origin. WriteVector
// is the counterpart and drops w.
FbxVec4d ReadVector(const FbxDouble3Property& property)
{
    double xyz[3] = {0.0, 0.0, 0.0};
    property.Get(xyz);
    return FbxVec4d(xyz[0], xyz[1], xyz[2], 1.0);
}

void WriteVector(FbxDouble3Property& property, const FbxVec4d& v)
{
    const double xyz[3] = {v.x, v.y, v.z};
    property.Set(xyz);
}

// The children as they are now (the tools may reconnect while they run).
std::vector<FbxNode*> ChildrenOf(FbxNode* node)
{
    std::vector<FbxNode*> children;
    const int32_t count = node->GetChildCount();
    for (int32_t i = 0; i < count; ++i) {
        if (FbxNode* child = node->GetChild(i)) children.push_back(child);
    }
    return children;
}

// Returns null when the property has no curve node in this stack or when the object found is of
// another class. With create set, a curve node is requested for a property that has none yet.
FbxAnimCurveNode* CurveNodeOf(const FbxObjectProperty& property, FbxAnimStack* stack, bool create)
{
    FbxObject* object = property.GetCurveNode(stack, create);
    return (object != nullptr && object->Is(FbxAnimCurveNode::StaticClassId())) ? static_cast<FbxAnimCurveNode*>(object)
                                                                                : nullptr;
}

// Every key of the first curve of channels 0 to 2 shifted by the shift's component; a channel without a curve has
// its value shifted.
void ShiftTranslationKeys(FbxAnimCurveNode* node, const FbxVec4d& shift)
{
    if (node == nullptr) return;
    const int32_t channels = std::min<int32_t>(3, static_cast<int32_t>(node->GetChannelsCount()));
    for (int32_t c = 0; c < channels; ++c) {
        FbxAnimCurve* curve = node->GetCurve(c);
        if (curve == nullptr) {
            node->SetChannelValue(c, node->GetChannelValue(c, 0.0f) + shift[c]);
            continue;
        }
        // Adding one constant to the values needs no resampling: the key count and key times stay
        // as they are. With a shift of 3 on this channel, a key of 10 becomes 13.
        const int32_t keys = curve->KeyGetCount();
        curve->KeyModifyBegin();
        for (int32_t k = 0; k < keys; ++k) {
            curve->KeySetValue(k, static_cast<float>(curve->KeyGetValue(k) + shift[c]));
        }
        curve->KeyModifyEnd();
    }
}

// translation . rotation . scaling of a set's geometric transform; the identity for an inactive set.
FbxAffineMatrix GeometricOf(const FbxPivotSet& set, bool active)
{
    if (!active) return FbxAffineMatrix();
    return FbxAffineMatrix(set.ReadSlot(FbxPivotSet::GeometricTranslation),
                           set.ReadSlot(FbxPivotSet::GeometricRotation), set.ReadSlot(FbxPivotSet::GeometricScaling));
}

} // namespace

// Depth first, the root included and each parent ahead of its children. Children are pushed in
// reverse so that the first one is popped first: a root with children A and B, where A has child
// A1, gives root, A, A1, B. An explicit stack is used, so a deep hierarchy does not consume call
// stack.
std::vector<FbxNode*> FbxNode::CollectSubtree(FbxNode* root)
{
    std::vector<FbxNode*> order;
    std::vector<FbxNode*> pending{root};
    while (!pending.empty()) {
        FbxNode* node = pending.back();
        pending.pop_back();
        order.push_back(node);
        std::vector<FbxNode*> children = ChildrenOf(node);
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
    }
    return order;
}

// Puts one pivot set back to neutral values on this node and everything below it. An invalid set
// index leaves the subtree untouched. Whatever the set held is lost, so a bake that reads from it
// has to run first.
void FbxNode::ResetPivotSet(int32_t set)
{
    if (!FbxNodePivotSets::IsValidSet(set)) return;
    const FbxVec4d zero(0.0, 0.0, 0.0, 0.0);
    for (FbxNode* node : CollectSubtree(this)) {
        node->AssignPivotRotationOrder(set, 0);
        node->AssignPivotRotationPivot(set, zero);
        node->AssignPivotScalingPivot(set, zero);
        node->AssignPivotRotationOffset(set, zero);
        node->AssignPivotScalingOffset(set, zero);
        node->SetGeometricTranslation(set, zero);
        node->SetGeometricRotation(set, zero);
        // Scaling is neutral at one; a zero here would collapse the geometry and leave GeometricOf
        // with a matrix that cannot be inverted.
        node->SetGeometricScaling(set, FbxVec4d(1.0, 1.0, 1.0, 1.0));
        // The property is cleared along with set 0 alone; resetting set 1 must leave it as it is.
        if (set == 0) node->QuaternionInterpolate.Set(0);
        node->StorePivotScalar(set, false, 0);
        // When the rotation space serves limits only, the pre- and post-rotation stay, because
        // they then describe the frame of the limits.
        if (!node->GetRotationSpaceForLimitOnly(set)) {
            node->SetPreRotation(set, zero);
            node->AssignPivotPostRotation(set, zero);
        }
        // The geometry has one pivot rather than one per set, so resetting either set clears it.
        if (FbxGeometry* geometry = node->GetGeometry()) geometry->SetPivot(FbxAffineMatrix());
    }
}

// Moves each rotation pivot into the rotation offset without moving anything in the scene. With u
// = rotation pivot - scaling offset, the old transform equals the new one followed by a
// translation of -u. That remainder is passed to the geometry and to the children. For a pivot of
// (5,0,0) and a scaling offset of (1,0,0), u is (4,0,0): the rotation offset grows by 5, the
// scaling pivot and geometric translation drop by 4, and the children receive -4.
void FbxNode::CenterRotationPivotsInSubtree(const FbxVec4d& parentOffset)
{
    struct Pending {
        FbxNode* node;
        FbxVec4d offset;
    };
    std::vector<Pending> pending{{this, parentOffset}};
    while (!pending.empty()) {
        const Pending at = pending.back();
        pending.pop_back();
        FbxNode* node = at.node;
        FbxVec4d childOffset(0.0, 0.0, 0.0, 1.0);
        // A node without a parent is left unchanged and hands a zero offset down, so parentOffset
        // has no effect when the walk starts there.
        if (node->GetParent() != nullptr) {
            const FbxVec4d rp = node->PivotRotationPivot(0);
            const FbxVec4d so = node->PivotScalingOffset(0);
            // All old values have to be read before the first assignment below, because the pivot
            // and scaling offset that make up u are zeroed.
            const FbxVec4d u = Xyz(rp - so, 0.0);
            // A node with zero pivots still enters when its parent passed an offset. It absorbs
            // that offset in its rotation offset; its own u is then zero, so its children receive
            // nothing further.
            if (NonZeroXYZ(at.offset) || NonZeroXYZ(rp) || NonZeroXYZ(so)) {
                node->AssignPivotRotationOffset(0, Xyz(node->PivotRotationOffset(0) + rp + at.offset, 1.0));
                node->AssignPivotRotationPivot(0, FbxVec4d(0.0, 0.0, 0.0, 1.0));
                node->AssignPivotScalingPivot(0, Xyz(node->PivotScalingPivot(0) - u, 1.0));
                node->AssignPivotScalingOffset(0, FbxVec4d(0.0, 0.0, 0.0, 1.0));
                node->SetGeometricTranslation(0, Xyz(node->GetGeometricTranslation(0) - u, 1.0));
                childOffset = FbxVec4d(-u.x, -u.y, -u.z, 1.0);
                // The node's new global matrix is the old one times a translation by u, so
                // matrices that recorded the old global position are multiplied by the same
                // translation on the right.
                const FbxAffineMatrix compensation = TranslationMatrix(u);
                // Clusters linked to this node bind to where its geometry now sits.
                if (node->GetSkeleton() == nullptr) {
                    const int32_t destinations = node->RootProperty().GetDstObjectCount();
                    for (int32_t i = 0; i < destinations; ++i) {
                        FbxObject* object = node->RootProperty().GetDstObject(i);
                        if (object == nullptr || !object->Is(FbxCluster::StaticClassId())) continue;
                        auto* cluster = static_cast<FbxCluster*>(object);
                        FbxAffineMatrix link;
                        cluster->StoreLinkBindMatrix(cluster->GetTransformLinkMatrix(link).Multiply(compensation));
                    }
                }
                // A skinned geometry: the node's entries in the scene's bind poses and the mesh bind matrices of
                // its skins' clusters follow.
                if (FbxGeometry* geometry = node->GetGeometry()) {
                    const int32_t skins = geometry->GetDeformerCount(FbxGeometry::eSkin);
                    FbxObject* scene = node->GetScene();
                    FbxDynArray<FbxPose*> poses;
                    FbxDynArray<int32_t> indices;
                    if (skins > 0 && scene != nullptr && scene->Is(FbxScene::StaticClassId())
                        && FbxPose::FindBindPosesOfNodeInScene(static_cast<FbxScene*>(scene), node, poses, indices)) {
                        const FbxMatrix4x4 c(compensation);
                        for (int32_t p = 0; p < poses.GetCount() && p < indices.GetCount(); ++p) {
                            FbxPose* pose = poses[p];
                            const int32_t index = indices[p];
                            if (pose == nullptr || index < 0 || index >= pose->GetCount()) continue;
                            // The moved matrix is computed before Remove, since the index no
                            // longer refers to this entry afterwards. The entry is replaced
                            // through a remove and an add instead of being edited in place.
                            const FbxMatrix4x4 moved = pose->GetMatrix(index).Multiply(c);
                            pose->Remove(index);
                            pose->Add(node, moved, false, true);
                        }
                    }
                    for (int32_t s = 0; s < skins; ++s) {
                        FbxDeformer* deformer = geometry->GetDeformer(s, FbxGeometry::eSkin);
                        if (deformer == nullptr || !deformer->Is(FbxSkin::StaticClassId())) continue;
                        auto* skin = static_cast<FbxSkin*>(deformer);
                        for (int32_t c = 0; c < skin->GetClusterCount(); ++c) {
                            FbxCluster* cluster = skin->GetCluster(c);
                            if (cluster == nullptr) continue;
                            FbxAffineMatrix mesh;
                            cluster->StoreMeshBindMatrix(cluster->GetTransformMatrix(mesh).Multiply(compensation));
                        }
                    }
                }
            }
        }
        std::vector<FbxNode*> children = ChildrenOf(node);
        // Each entry carries its own parent's offset, so siblings and separate branches do not
        // influence one another.
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back({*it, childOffset});
    }
}

// Bakes set 0 into plain transforms by using set 1 as an empty target. The order matters: set 1
// must be neutral before the bake, and set 0 may be cleared only afterwards, because the bake
// reads it as its source. Clearing it earlier would make the differences vanish and lose the
// pivots.
void FbxNode::ResetPivotsAndBakeAnimation(double frameRate, bool keyReduce, bool keepPivot, bool resetLimits)
{
    // Once centred, rotation pivots survive only as rotation offsets, which the bake can add to
    // the translation as a constant. With keepPivot they stay in place, and the bake converts them
    // as a rotation pivot difference.
    if (!keepPivot) CenterRotationPivotsInSubtree(FbxVec4d(0.0, 0.0, 0.0, 0.0));
    ResetPivotSet(1);
    // The bake treats a set as active when its state is 0; otherwise its slots would read as zero.
    SetPivotStateInSubtree(this, 0, 0);
    BakePivotAnimation(nullptr, 1, frameRate, keyReduce);
    ResetPivotSet(0);
    // Comes last because the bake hands the current limits to the conversion record.
    if (resetLimits) ResetLimitsRecursive(this);
}

// The list of converted geometries lives for exactly one run, so a geometry shared by several
// nodes of the subtree is recognised on the second visit. A null stack means all animation stacks
// of the scene.
void FbxNode::BakePivotAnimation(FbxAnimStack* stack, int32_t targetSet, double frameRate, bool keyReduce)
{
    ConvertedGeometrySet converted;
    BakePivotAnimationInSubtree(stack, targetSet, frameRate, keyReduce, converted);
}

void FbxNode::BakePivotAnimationInSubtree(FbxAnimStack* stack, int32_t targetSet, double frameRate, bool keyReduce,
                                          ConvertedGeometrySet& converted)
{
    for (FbxNode* node : CollectSubtree(this))
        node->BakeNodePivotAnimation(stack, targetSet, frameRate, keyReduce, converted);
}

// Rewrites one node's animation so that it gives the same motion under the target set as it did
// under the other set. Differences between the sets are first collected in a record, then applied
// to the curves of each stack, or to the property values when there is no stack. The rotation
// offset takes a separate path as a constant shift.
void FbxNode::BakeNodePivotAnimation(FbxAnimStack* stack, int32_t targetSet, double frameRate, bool keyReduce,
                                     ConvertedGeometrySet& converted)
{
    if (!FbxNodePivotSets::IsValidSet(targetSet)) return;
    const int32_t fromSet = targetSet == 0 ? 1 : 0;
    const int32_t toSet = targetSet;
    StorePivotsAndLimitsInProperties();

    const FbxPivotSet& from = mPivotSets.GetForRead(fromSet);
    const FbxPivotSet& to = mPivotSets.GetForRead(toSet);
    const bool fromActive = mPivotSets.GetState(fromSet) == 0;
    const bool toActive = mPivotSets.GetState(toSet) == 0;
    const FbxVec4d zero(0.0, 0.0, 0.0, 0.0);
    // An inactive set contributes zero, so against an active one the full value of the active set
    // counts as the difference.
    const auto slotOf = [&](const FbxPivotSet& set, bool active, int slot) {
        return active ? Xyz(set.ReadSlot(slot), 0.0) : zero;
    };

    FbxPivotConversionRecord record;
    bool changed = false;
    const auto registerDifference = [&](int32_t kind, int slot) {
        const FbxVec4d d = slotOf(from, fromActive, slot) - slotOf(to, toActive, slot);
        if (NonZeroXYZ(d)) {
            record.RegisterChange(kind, TranslationMatrix(d));
            changed = true;
        }
    };
    registerDifference(FbxPivotConversionRecord::eRotationPivotDifference, FbxPivotSet::RotationPivot);

    // The geometry follows the change of geometric transform, once per run for a shared geometry.
    if (FbxGeometry* geometry = GetGeometry()) {
        const bool shared = geometry->RootProperty().GetDstObjectCount() > 1;
        const bool seen = std::find(converted.begin(), converted.end(), geometry) != converted.end();
        if (!(shared && seen)) {
            if (!seen) converted.push_back(geometry);
            // With a geometric translation of (0,2,0) in the source and a neutral target, change
            // is a translation by (0,2,0), and the points themselves move up by 2 when the pivot
            // is applied.
            const FbxAffineMatrix change = GeometricOf(from, fromActive).Multiply(GeometricOf(to, toActive).Inverse());
            // Without a change of geometric transform the points stay (applying the old pivot again would move
            // them twice).
            if (change != FbxAffineMatrix()) {
                FbxAffineMatrix pivot;
                geometry->PivotMatrix(pivot);
                geometry->SetPivot(pivot.Multiply(change));
                geometry->ApplyPivot();
            }
        }
    }

    registerDifference(FbxPivotConversionRecord::eScalingPivotDifference, FbxPivotSet::ScalingPivot);
    registerDifference(FbxPivotConversionRecord::eScalingOffsetDifference, FbxPivotSet::ScalingOffset);

    // Pre- and post-rotations are baked whatever "RotationActive" says: the
    // node evaluates with them either way, so leaving them out would move
    // the node.
    const auto hasRotation = [&](const FbxPivotSet& set, bool active, int slot) {
        return active && !set.rotationSpaceForLimitOnly && NonZeroXYZ(set.ReadSlot(slot));
    };
    const FbxAffineMatrix pf = RotationOf(slotOf(from, fromActive, FbxPivotSet::PreRotation));
    const FbxAffineMatrix pt = RotationOf(slotOf(to, toActive, FbxPivotSet::PreRotation));
    const FbxAffineMatrix qf = RotationOf(slotOf(from, fromActive, FbxPivotSet::PostRotation));
    const FbxAffineMatrix qt = RotationOf(slotOf(to, toActive, FbxPivotSet::PostRotation));
    record.SetSourceRotations(pf, qf);
    if (hasRotation(from, fromActive, FbxPivotSet::PreRotation)
        || hasRotation(to, toActive, FbxPivotSet::PreRotation)) {
        // Equating Pf.R.Qf^-1 with Pt.R'.Qt^-1 gives R' = (Pt^-1.Pf).R.(Qf^-1.Qt). The left factor
        // is computed here and the right one below. With no target pre-rotation, the left factor
        // is the source pre-rotation itself.
        const FbxAffineMatrix r = pt.Inverse().Multiply(pf);
        if (NonZeroXYZ(r.GetRotationPartEuler())) {
            record.RegisterChange(FbxPivotConversionRecord::ePreRotationChange, r);
            changed = true;
        } else {
            // Equal pre-rotations cancel in R', but the record is still told about them, without
            // marking the node as changed.
            record.RegisterChange(FbxPivotConversionRecord::ePreRotationKept, pf);
        }
    }
    if (hasRotation(from, fromActive, FbxPivotSet::PostRotation)
        || hasRotation(to, toActive, FbxPivotSet::PostRotation)) {
        const FbxAffineMatrix b = qf.Inverse().Multiply(qt);
        if (NonZeroXYZ(b.GetRotationPartEuler())) {
            record.RegisterChange(FbxPivotConversionRecord::ePostRotationChange, b);
            changed = true;
        } else {
            record.RegisterChange(FbxPivotConversionRecord::ePostRotationKept, qt.Inverse());
        }
    }
    // An order that belongs to the limits alone does not affect evaluation, so it counts as order
    // 0 and cannot force a conversion by itself.
    const int32_t fromOrder = from.rotationSpaceForLimitOnly ? 0 : from.rotationOrder;
    const int32_t toOrder = to.rotationSpaceForLimitOnly ? 0 : to.rotationOrder;
    record.SetRotationOrders(fromOrder, toOrder);
    if (fromOrder != toOrder || from.quaternionInterpolation != to.quaternionInterpolation) {
        record.SetConvertRotation(true);
        changed = true;
    }
    // A rate that is zero, negative or not a number falls back to 30 samples per second. The
    // period is rounded to whole ticks; a rate of 24 gives one twenty-fourth of a second.
    const double rate = frameRate > 0.0 ? frameRate : 30.0;
    record.SetSamplingPeriod(FbxTickTime(static_cast<int64_t>(std::llround(FbxTickTime::kTicksPerSecond / rate))));
    record.SetKeyReduce(keyReduce);
    record.SetOption(FbxPivotConversionRecord::eOptionFirst, true);
    record.SetOption(FbxPivotConversionRecord::eOptionSecond, true);
    record.SetTranslationLimitFlag(false);
    const FbxNodeTransformRecord& transform = GetTransformRecord();
    record.SetLimits(transform.GetTranslationLimits(), transform.GetRotationLimits(), transform.GetScalingLimits());

    // The rotation offset sits directly beside the translation, ahead of any rotation, so its
    // difference can be added exactly. It does not set changed: a node that differs in this slot
    // alone keeps its keys and merely has them shifted.
    const FbxVec4d shift = Xyz(slotOf(from, fromActive, FbxPivotSet::RotationOffset)
                                       - slotOf(to, toActive, FbxPivotSet::RotationOffset),
                               0.0);
    const int32_t quaternionMode = from.quaternionInterpolation;

    std::vector<FbxAnimStack*> stacks;
    if (stack != nullptr) {
        stacks.push_back(stack);
    } else if (FbxObject* scene = GetScene(); scene != nullptr && scene->Is(FbxScene::StaticClassId())) {
        auto* asScene = static_cast<FbxScene*>(scene);
        for (int32_t i = 0; i < asScene->GetAnimStackCount(); ++i) {
            FbxObject* object = asScene->GetAnimStack(i);
            if (object != nullptr && object->Is(FbxAnimStack::StaticClassId())) {
                stacks.push_back(static_cast<FbxAnimStack*>(object));
            }
        }
    }
    // Reached with a null stack when the node has no scene or the scene has no animation stacks.
    if (stacks.empty()) {
        // One pass over the property values themselves.
        if (changed) {
            FbxVec4d t;
            FbxVec4d r;
            FbxVec4d s;
            const FbxVec4d inT = ReadVector(LclTranslation);
            record.ConvertSample(inT, ReadVector(LclRotation), ReadVector(LclScaling), t, r, s);
            // Active translation limits could clamp the compensated translation, so the flag makes
            // the end of this method switch them off.
            if (!t.SameXYZ(inT) && transform.GetTranslationLimits().IsActive()) record.SetTranslationLimitFlag(true);
            WriteVector(LclTranslation, t);
            WriteVector(LclRotation, r);
            WriteVector(LclScaling, s);
        }
    }
    for (FbxAnimStack* pass : stacks) {
        if (quaternionMode != 0) {
            // Unrolling has to precede the conversion below, which works on these same rotation
            // curves.
            if (FbxAnimCurveNode* rotation = CurveNodeOf(LclRotation, pass, false)) {
                rotation->SetQuaternionInterpolation(static_cast<uint16_t>(quaternionMode));
                // The curves were keyed for quaternion interpolation: unrolled here, they keep turning the short
                // way once the baked node interpolates them as Euler angles. A node without keys is refused by
                // the filter and left as it is.
                FbxRotationCurveFilter::Apply(rotation);
            }
        }
        if (changed) {
            // Curve nodes are requested with create set, so a channel without animation in this
            // stack can still receive converted values.
            record.ConvertCurveNodes(CurveNodeOf(LclTranslation, pass, true), CurveNodeOf(LclRotation, pass, true),
                                     CurveNodeOf(LclScaling, pass, true));
        }
        // Follows the conversion, so the shift is added to the converted keys; before it, the
        // offset would be treated as part of the source translation.
        ShiftTranslationKeys(CurveNodeOf(LclTranslation, pass, false), shift);
    }

    if (changed) {
        if (record.GetTranslationLimitFlag()) TranslationActive.Set(false);
        if (NonZeroXYZ(slotOf(from, fromActive, FbxPivotSet::PreRotation)
                       - slotOf(to, toActive, FbxPivotSet::PreRotation))
            || NonZeroXYZ(slotOf(from, fromActive, FbxPivotSet::PostRotation)
                          - slotOf(to, toActive, FbxPivotSet::PostRotation))) {
            // Rotation limits are measured relative to the pre- and post-rotation; once those are
            // folded into the curves, the same numbers would restrict different angles.
            GetTransformRecord().GetRotationLimits().SetActive(false);
        }
        RotationActive.Set(false);
        ScalingActive.Set(false);
    }
    // Runs even when nothing else changed, so the static translation receives the same constant as
    // the keys. In the pass without stacks it adds the shift to the value just converted.
    WriteVector(LclTranslation, ReadVector(LclTranslation) + shift);
}

} // namespace Tessarine::fbx
