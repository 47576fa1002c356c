// Inheritance fixes the file readers run after loading: skeletons relaxed from "Rrs" to "RSrs" where asked, and
// segment-scale compensation ("Rrs": the parent's scaling does not reach the child) baked into the child's own
// scaling and scaling curves, so that every node can be evaluated with "RSrs".

#include "sdk/fbx/scene/FbxScene.h"

#include <cmath>
#include <utility>
#include <vector>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimFilter.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

namespace Tessarine::fbx {

namespace {

// Walks whole subtrees children first: one pass relaxes joints whose parent is no joint, the other
// divides the scaling of a "Rrs" node by its parent's and then marks the node "RSrs". The bake
// depends on that order, because a node has to read its parent's scaling, curves and inherit type
// before the parent's own turn rewrites them. Static values are baked first, then layer 0 of each
// animation stack, with curve filters where there are keys. The inherit type on the nodes links
// the passes: a joint already relaxed is no longer "Rrs", so a later bake passes over it.
constexpr int32_t kSegInheritRSrs = 1;
constexpr int32_t kSegInheritRrs = 2;
constexpr double kSegTiny = 1e-6;

int32_t SegInherit(const FbxNode& node)
{
    // 0 matches neither constant above, so a node whose type is not written here counts as not
    // "Rrs" and is left alone.
    int32_t type = 0;
    node.GetTransformInheritType(type);
    return type;
}

bool SegIsSkeleton(const FbxNode& node)
{
    const FbxNodeAttribute* attribute = node.GetNodeAttribute();
    return attribute != nullptr && attribute->GetAttributeType() == static_cast<int32_t>(FbxAttributeType::Skeleton);
}

// The node's subtree with every child before its parent; iterative, so deep hierarchies cannot exhaust the stack.
std::vector<FbxNode*> SegChildrenFirst(FbxNode* top)
{
    std::vector<FbxNode*> order;
    std::vector<std::pair<FbxNode*, int32_t>> pending{{top, 0}};
    while (!pending.empty()) {
        // The reference binds to the entry on the stack, so next++ below is remembered for the
        // next visit. emplace_back may move the entries, which is why node and next are not
        // touched after it.
        auto& [node, next] = pending.back();
        if (next < node->GetChildCount()) {
            FbxNode* child = node->GetChild(next++);
            if (child != nullptr) pending.emplace_back(child, 0);
            continue;
        }
        // Reached once the children are used up: A with children B and C comes out as B, C, A.
        order.push_back(node);
        pending.pop_back();
    }
    return order;
}

FbxVec4d SegLocalScaling(const FbxNode& node)
{
    // An axis that Get leaves unwritten counts as unscaled.
    double value[3] = {1.0, 1.0, 1.0};
    node.LclScaling.Get(value);
    return FbxVec4d(value[0], value[1], value[2], 0.0);
}

// A value kept away from 0: nearer than 1e-6 it becomes +-1e-6.
double SegAwayFromZero(double v)
{
    if (std::fabs(v) >= kSegTiny) return v;
    return v < 0.0 ? -kSegTiny : kSegTiny;
}

bool SegNear(double a, double b) { return std::fabs(a - b) <= kSegTiny; }

void SegScaleCurve(FbxAnimCurve* curve, double factor)
{
    FbxCurveFilterScale scale;
    scale.SetScaleFactor(factor);
    scale.ApplyToObjects(&curve, 1);
}

FbxAnimCurve* SegCurve(const FbxAnimCurveNode* curveNode, int32_t axis)
{
    return curveNode != nullptr ? curveNode->GetCurve(axis) : nullptr;
}

bool SegHasKeys(const FbxAnimCurve* curve) { return curve != nullptr && curve->KeyGetCount() > 0; }

} // namespace

void FbxScene::RelaxSkeletonInheritance(FbxObject* nodeObject)
{
    if (nodeObject == nullptr || !nodeObject->Is(FbxNode::StaticClassId())) return;
    auto* top = static_cast<FbxNode*>(nodeObject);
    for (FbxNode* node : SegChildrenFirst(top)) {
        const FbxNode* parent = node->GetParent();
        // Joints below another joint keep their type, and so does the node passed in; the change
        // is for a joint that hangs below a node of another kind.
        if (node == top || parent == nullptr || SegIsSkeleton(*parent)) continue;
        if (SegInherit(*node) == kSegInheritRrs && SegIsSkeleton(*node) && node->GetCorrectInheritType()) {
            node->SetTransformInheritType(kSegInheritRSrs);
        }
    }
}

void FbxScene::BakeSegmentScaleCompensation(FbxObject* nodeObject, const FbxObject* ioSettings)
{
    if (nodeObject == nullptr || !nodeObject->Is(FbxNode::StaticClassId())) return;
    const FbxIOSettings* settings = ioSettings != nullptr && ioSettings->Is(FbxIOSettings::StaticClassId())
                                            ? static_cast<const FbxIOSettings*>(ioSettings)
                                            : nullptr;
    double units = settings != nullptr ? settings->GetDoubleOption("Import|AdvOptGrp|UnitsGrp|UnitsScale", 1.0) : 1.0;
    // The factor is used as a divisor further down, so one within 1e-6 of 0 is replaced by 1.
    if (std::fabs(units) <= kSegTiny) units = 1.0;
    const double precision =
            settings != nullptr ? settings->GetDoubleOption(
                    "Import|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedRPrec",
                    0.0001)
                                : 0.0001;
    FbxObjectQuery stacks;
    FbxObjectQuery::ObjectType(stacks, FbxRegisteredClassId(FbxClassRow::AnimStack));

    // Take A directly under the root, then B, then C, with scales 2, 4 and 8, B and C being "Rrs".
    // C becomes 8 / 4 = 2, then B becomes 4 / 2 = 2, and the product along the chain is 8, C's own
    // scale. Parent first, B would already be 2 and C would wrongly get 8 / 2 = 4.
    for (FbxNode* node : SegChildrenFirst(static_cast<FbxNode*>(nodeObject))) {
        FbxNode* parent = node->GetParent();
        // Nodes skipped here, among them those directly under the root, keep both their inherit
        // type and their scaling.
        if (SegInherit(*node) != kSegInheritRrs || parent == nullptr || parent == GetRootNode()) continue;
        const FbxNode* grandparent = parent->GetParent();
        const bool parentUnderRoot = grandparent == GetRootNode();
        const bool parentIsSkeleton = SegIsSkeleton(*parent);
        const FbxVec4d childScale = SegLocalScaling(*node);
        FbxVec4d parentScale = SegLocalScaling(*parent);
        // The unit factor counts for a parent that is neither "Rrs" nor directly under the root:
        // with scale 2 and units 10 the child is divided by 20.
        if (SegInherit(*parent) != kSegInheritRrs && !parentUnderRoot) {
            parentScale = FbxVec4d(parentScale.x * units, parentScale.y * units, parentScale.z * units, 0.0);
        }
        // These are divisors: a parent scale of 0 becomes 1e-6, so a child scale of 1 bakes to
        // 1000000 and not to infinity.
        const double p[3] = {SegAwayFromZero(parentScale.x), SegAwayFromZero(parentScale.y),
                             SegAwayFromZero(parentScale.z)};
        const double baked[3] = {childScale.x / p[0], childScale.y / p[1], childScale.z / p[2]};
        node->LclScaling.Set(baked);

        const int32_t stackCount = RootProperty().GetSrcObjectCountMatching(stacks);
        for (int32_t s = 0; s < stackCount; ++s) {
            auto* stack = static_cast<FbxAnimStack*>(RootProperty().GetSrcObjectMatching(stacks, s));
            FbxAnimLayer* layer = stack != nullptr ? stack->GetLayer(0) : nullptr;
            if (layer == nullptr) continue;
            auto* childNode = static_cast<FbxAnimCurveNode*>(node->LclScaling.GetCurveNodeInLayer(layer, false));
            const auto* parentNode =
                    static_cast<const FbxAnimCurveNode*>(parent->LclScaling.GetCurveNodeInLayer(layer, false));
            FbxAnimCurve* childCurves[3] = {};
            const FbxAnimCurve* parentCurves[3] = {};
            bool anyCurve = false;
            for (int32_t axis = 0; axis < 3; ++axis) {
                childCurves[axis] = SegCurve(childNode, axis);
                parentCurves[axis] = SegCurve(parentNode, axis);
                anyCurve = anyCurve || childCurves[axis] != nullptr || parentCurves[axis] != nullptr;
            }
            // Without a curve on either side the layer holds constant channel values. They need
            // the baked scaling as well, or the layer would go on giving the old one.
            if (!anyCurve) {
                if (childNode != nullptr) {
                    for (int32_t axis = 0; axis < 3; ++axis) childNode->SetChannelValue(axis, baked[axis]);
                }
                continue;
            }
            // Some curve exists and the child has no curve node, so the curve is the parent's: the
            // child needs curves of its own to counter a scaling that changes over time.
            if (childNode == nullptr) {
                childNode = static_cast<FbxAnimCurveNode*>(node->LclScaling.GetCurveNodeInLayer(layer, true));
                if (childNode == nullptr) continue;
                for (int32_t axis = 0; axis < 3; ++axis) childNode->SetChannelValue(axis, 1.0 / units);
            }
            for (int32_t axis = 0; axis < 3; ++axis) {
                if (childCurves[axis] == nullptr)
                    childCurves[axis] = childNode->CreateCurve(childNode->GetName(), axis);
            }
            for (int32_t axis = 0; axis < 3; ++axis) {
                FbxAnimCurve* child = childCurves[axis];
                const FbxAnimCurve* parentCurve = parentCurves[axis];
                if (child == nullptr || (!SegHasKeys(child) && !SegHasKeys(parentCurve))) continue;
                // A parent with keys has no single factor to divide by, so the filter gets both
                // curves, the child's first. Without parent keys the divisor is constant: child
                // keys of 2 over a parent scale of 4 become 0.5, as in the static bake.
                if (SegHasKeys(parentCurve)) {
                    FbxAnimCurve* pair[2] = {child, const_cast<FbxAnimCurve*>(parentCurve)};
                    FbxCurveFilterScaleCompensate compensate;
                    compensate.ApplyToObjects(pair, 2);
                    // The child's curve alone is reduced. The parent's must keep its keys, since
                    // siblings of this node and the parent's own turn still read them.
                    FbxCurveFilterConstantKeyReducer reducer;
                    reducer.SetValuePrecision(precision);
                    reducer.ApplyToObjects(&child, 1);
                } else {
                    const bool unitsCancel = !parentIsSkeleton && parentUnderRoot && SegNear(units, 1.0 / p[axis]);
                    if (!SegNear(p[axis], 1.0) && !unitsCancel) SegScaleCurve(child, 1.0 / p[axis]);
                }
                if (!parentIsSkeleton && parentUnderRoot && !SegNear(units, 0.0) && !SegNear(units, 1.0)) {
                    SegScaleCurve(child, 1.0 / units);
                }
            }
        }
        // Comes last and guards against repetition: a second bake finds the node no longer "Rrs"
        // and does not divide its scaling again.
        node->SetTransformInheritType(kSegInheritRSrs);
    }
}

} // namespace Tessarine::fbx
