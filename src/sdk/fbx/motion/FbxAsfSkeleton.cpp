/*
 * Works out where each bone of a parsed tree rests relative to its parent and turns the tree into
 * scene nodes with skeleton attributes, motion curves and limits. The base transforms come first,
 * from axis matrices that must be current; collapsing then folds bones without channels into their
 * children; building or merging reads the results last. The steps share state through the bones:
 * parentOffset and the parent matrices are copies, so a change to a parent does not reach its
 * children until they are recomputed. Curves wait in the bone until a node takes them over.
 */
#include "sdk/fbx/motion/FbxAsfSkeleton.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeTransformRecord.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/writer/records/FbxWriteAnimShared.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Tessarine::fbx {

namespace {

// Axes of each Euler order, the one turned about first first.
constexpr int kOrderAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

// The rotation channel codes run rz, ry, rx (3, 4, 5), so the axis cannot be had by subtracting 3.
// Translation channels and unknown codes give -1, which callers use to skip them.
int RotationAxisOfChannel(int32_t channel)
{
    switch (channel) {
    case eAsfRx: return 0;
    case eAsfRy: return 1;
    case eAsfRz: return 2;
    default: return -1;
    }
}

FbxVec4d SkeletonVec(double x, double y, double z) { return FbxVec4d(x, y, z, 0.0); }

// Rotation part only (translation dropped) of a matrix.
FbxAffineMatrix RotationOnly(const FbxAffineMatrix& m)
{
    FbxAffineMatrix r = m;
    r.SetTranslationRow(FbxVec4d(0, 0, 0, 1));
    return r;
}

// Turns a direction or offset by the matrix without moving it: the vector passes through as a
// point with w 1, and w is set back to 0 so that the results can be added up as plain offsets.
FbxVec4d Rotate(const FbxAffineMatrix& m, const FbxVec4d& v)
{
    FbxVec4d p = RotationOnly(m).TransformPoint(FbxVec4d(v.x, v.y, v.z, 1.0));
    p.w = 0.0;
    return p;
}

// Works from the parent down, since a child copies its parent's offset and axis matrices. A bone
// starts at the tip of its parent, so its local translation is the parent's offset seen in the
// parent's own frame, and its local rotation is the parent's inverse axis matrix times its own. A
// flag that is set leaves the matching local value alone; with both set, the two are zeroed.
void ComputeBone(FbxAsfBone& bone, bool baseT, bool baseR, int depth)
{
    if (depth > kMaxAsfBoneDepth) return;
    const FbxAsfBone* parent = bone.parent;
    if (baseT && baseR) {
        bone.localTranslation = SkeletonVec(0, 0, 0);
        bone.localRotation = SkeletonVec(0, 0, 0);
        bone.offset = bone.direction * bone.length;
        bone.parentOffset = parent ? parent->offset : SkeletonVec(0, 0, 0);
    } else if (parent) {
        bone.offset = bone.direction * bone.length;
        bone.parentOffset = parent->offset;
        bone.parentAxisMatrix = parent->axisMatrix;
        bone.parentInverseAxisMatrix = parent->inverseAxisMatrix;
        if (!baseT) bone.localTranslation = Rotate(bone.parentInverseAxisMatrix, bone.parentOffset);
        if (!baseR)
            bone.localRotation = AsfAnglesFromRotation(bone.parentInverseAxisMatrix.Multiply(bone.axisMatrix),
                                                       bone.RotationOrderFromDofs());
    } else {
        if (!baseT) bone.localTranslation = bone.offset;
        if (!baseR) bone.localRotation = AsfAnglesFromRotation(bone.axisMatrix, bone.RotationOrderFromDofs());
    }
    // Has to happen before the recursion, because the children copy this offset as their
    // parentOffset.
    bone.offset.w = 0.0;
    for (int i = 0; i < bone.GetChildCount(); ++i) ComputeBone(*bone.GetChild(i), baseT, baseR, depth + 1);
}

// Works from the parent matrix and offset stored in the bone, not from bone.parent, so
// CollapseBone updates those copies before it calls this.
void RecomputeLocal(FbxAsfBone& bone, bool baseT, bool baseR)
{
    if (!baseT) bone.localTranslation = Rotate(bone.parentInverseAxisMatrix, bone.parentOffset);
    if (!baseR)
        bone.localRotation = AsfAnglesFromRotation(bone.parentInverseAxisMatrix.Multiply(bone.axisMatrix),
                                                   bone.RotationOrderFromDofs());
}

// Takes out descendants without channels, deepest first, so that a chain of such bones folds up in
// one pass. Each surviving child inherits the removed bone's parent frame and adds its offset: if
// the removed bone starts at (0,3,0) and is (0,2,0) long, its child now starts at (0,5,0). The
// bone passed in is itself kept, even without channels.
void CollapseBone(FbxAsfBone& bone, bool baseT, bool baseR, int depth)
{
    if (depth > kMaxAsfBoneDepth) return;
    // Counting down keeps the index valid while children are removed. Adopted grandchildren are
    // appended behind the positions still to be visited; they have been through the collapse
    // already and need no second look.
    for (int i = bone.GetChildCount() - 1; i >= 0; --i) {
        FbxAsfBone* child = bone.GetChild(i);
        CollapseBone(*child, baseT, baseR, depth + 1);
        if (child->dofCount != 0) continue;
        std::unique_ptr<FbxAsfBone> removed = bone.RemoveChild(child);
        // Taking the grandchildren last to first means they join the new parent in reverse order.
        // What is left of the removed bone is freed at the end of the loop pass.
        for (int g = removed->GetChildCount() - 1; g >= 0; --g) {
            std::unique_ptr<FbxAsfBone> grand = removed->RemoveChild(removed->GetChild(g));
            grand->parentAxisMatrix = removed->parentAxisMatrix;
            grand->parentInverseAxisMatrix = removed->parentInverseAxisMatrix;
            grand->parentOffset = removed->parentOffset + grand->parentOffset;
            grand->parentOffset.w = 0.0;
            RecomputeLocal(*grand, baseT, baseR);
            bone.AddChild(std::move(grand));
        }
    }
}

int SubtreeDepth(const FbxAsfBone& bone)
{
    // Iterative, so that measuring a hostile tree never recurses.
    int deepest = 0;
    // Each entry pairs a bone with its level, the start bone being level 0; a bone with one child
    // and one grandchild measures 2.
    std::vector<std::pair<const FbxAsfBone*, int>> pending{{&bone, 0}};
    while (!pending.empty()) {
        auto [current, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (int i = 0; i < current->GetChildCount(); ++i) pending.emplace_back(current->GetChild(i), depth + 1);
    }
    return deepest;
}

// Looks up the stack's first layer. Null is a normal answer, for an empty name or a stack without
// layers, and makes AttachPropertyCurves set plain values without curves.
FbxAnimLayer* StackLayer(FbxScene* scene, const char* stackName)
{
    if (!scene || !stackName || !*stackName) return nullptr;
    FbxAnimStack* stack = FindDocumentAnimStack(scene, stackName);
    return stack && stack->GetLayerCount() > 0 ? stack->GetLayer(0) : nullptr;
}

// The bone's curves go onto the property's curve node in the layer (made when missing), replacing what was
// connected; the property and the curve node's channels take the base values.
void AttachPropertyCurves(FbxObjectProperty& property, FbxAnimLayer* layer, FbxAnimCurve** curves,
                          const FbxVec4d& base)
{
    const double value[3] = {base.x, base.y, base.z};
    static_cast<FbxDouble3Property&>(property).Set(value);
    // The first curve stands for the set of three: when it is missing, the other two are not
    // looked at and the property keeps just its static value.
    if (!layer || !curves[0]) return;
    FbxObject* object = property.GetCurveNodeInLayer(reinterpret_cast<FbxObject*>(layer), true);
    if (!object || !object->Is(FbxAnimCurveNode::StaticClassId())) return;
    auto* curveNode = static_cast<FbxAnimCurveNode*>(object);
    for (int i = 0; i < 3; ++i) {
        curveNode->SetChannelValue(i, value[i]);
        // The loop ends when the channel has no curve left, so each pass must disconnect one. An
        // old curve that is also the new one is disconnected but not destroyed, as it is connected
        // again below.
        while (FbxAnimCurve* old = curveNode->GetCurve(i)) {
            curveNode->DisconnectFromChannel(old, i);
            if (old != curves[i]) old->Destroy();
        }
        if (curves[i]) curveNode->ConnectToChannel(curves[i], i, true);
        // The pointer is dropped once the curve has been handed over, so a second build from the
        // same bone does not attach it again.
        curves[i] = nullptr;
    }
}

// The bone's scene must be set beforehand, because the layer is looked up through it. The curve
// slots are x, y, z of translation, then x, y, z of rotation, which differs from the channel
// codes, where rz comes before rx.
void AttachCurves(FbxAsfBone& bone, FbxNode* node, const char* stackName)
{
    FbxAnimLayer* layer = StackLayer(bone.scene, stackName);
    AttachPropertyCurves(node->LclTranslation, layer, &bone.curves[0], bone.localTranslation);
    AttachPropertyCurves(node->LclRotation, layer, &bone.curves[3], bone.localRotation);
}

void ApplyTransforms(FbxAsfBone& bone, FbxNode* node, bool baseT, bool baseR)
{
    const FbxAffineMatrix inverseParent = bone.parent ? bone.parent->inverseAxisMatrix : FbxAffineMatrix();
    // A root has no parent tip to start from, so its place in the skeleton takes that role.
    if (!bone.parent && baseT) bone.parentOffset = bone.rootPosition;
    const FbxVec4d start = Rotate(inverseParent, bone.parentOffset);
    // The rest angles are taken in order 0 (XYZ), because an FBX pre-rotation is read as XYZ
    // whatever rotation order the node itself has.
    const FbxVec4d rest = AsfAnglesFromRotation(inverseParent.Multiply(bone.axisMatrix), 0);
    // FBX nodes ignore their rotation order and pre-rotation unless rotation is marked active.
    node->SetRotationActiveProperty(true);
    node->AssignPivotRotationOrder(0, bone.RotationOrderFromDofs());
    if (baseT) node->AssignPivotRotationOffset(0, start);
    if (baseR) node->SetPreRotation(0, rest);
}

void ApplyLimitSet(FbxTransformLimits& limits, const FbxAsfBone& bone, const int32_t (&channels)[3])
{
    FbxVec4d minimum = SkeletonVec(0, 0, 0);
    FbxVec4d maximum = SkeletonVec(0, 0, 0);
    limits.SetActive(true);
    for (int axis = 0; axis < 3; ++axis) {
        // The table maps a node axis to the channel code that indexes the bone's limits: for
        // rotation, axis 0 (X) reads entry 5 (rx). A side that is not enabled keeps the value 0
        // with its flag off.
        const int32_t c = channels[axis];
        limits.SetMinEnabled(axis, bone.limitEnabled[c][0] != 0);
        limits.SetMaxEnabled(axis, bone.limitEnabled[c][1] != 0);
        if (bone.limitEnabled[c][0]) minimum[axis] = bone.limits[c][0];
        if (bone.limitEnabled[c][1]) maximum[axis] = bone.limits[c][1];
    }
    limits.AssignMinVector(minimum);
    limits.AssignMaxVector(maximum);
}

bool AnyLimit(const FbxAsfBone& bone, const int32_t (&channels)[3])
{
    for (int32_t c : channels)
        if (bone.limitEnabled[c][0] || bone.limitEnabled[c][1]) return true;
    return false;
}

// BuildNode passes baseT and baseR as the two flags. A limit is thus set where the rest transform
// sits in the offset or pre-rotation and the local value holds the motion alone.
void ApplyLimits(const FbxAsfBone& bone, FbxNode* node, bool translationFlag, bool rotationFlag)
{
    static const int32_t kTranslation[3] = {eAsfTx, eAsfTy, eAsfTz};
    static const int32_t kRotation[3] = {eAsfRx, eAsfRy, eAsfRz};
    if (translationFlag && AnyLimit(bone, kTranslation))
        ApplyLimitSet(node->GetTranslationLimits(), bone, kTranslation);
    if (rotationFlag && AnyLimit(bone, kRotation)) ApplyLimitSet(node->GetRotationLimits(), bone, kRotation);
}

FbxNode* NewLimbNode(FbxScene* scene, const char* name)
{
    FbxNode* node = FbxNode::CreateIn(scene, name);
    FbxSkeleton* skeleton = FbxSkeleton::CreateIn(scene, "");
    skeleton->SetKind(FbxSkeleton::eLimbNode);
    node->SetNodeAttribute(skeleton);
    return node;
}

// Carries the settings unchanged through the recursion; the stack name is borrowed and must
// outlive the build call.
struct BuildOptions {
    const char* stackName;
    bool limits;
    bool baseT;
    bool baseR;
};

// Makes the node for one bone and then its subtree. The scene is stored in the bone first because
// AttachCurves needs it. Null comes back past the depth bound, and the callers then add nothing.
FbxNode* BuildNode(FbxAsfBone& bone, FbxScene* scene, const BuildOptions& options, int depth)
{
    if (depth > kMaxAsfBoneDepth) return nullptr;
    bone.scene = scene;
    FbxNode* node = NewLimbNode(scene, bone.name.c_str());
    AttachCurves(bone, node, options.stackName);
    ApplyTransforms(bone, node, options.baseT, options.baseR);
    if (options.limits) ApplyLimits(bone, node, options.baseT, options.baseR);
    // A bone's length otherwise shows as the start of its child, so a leaf gets an extra "_End"
    // node at its tip. With an unturned axis, direction (0,1,0) and length 4 put it at (0,4,0).
    if (bone.GetChildCount() == 0 && bone.length > 0.0) {
        FbxNode* end = NewLimbNode(scene, (bone.name + "_End").c_str());
        const FbxVec4d tip = Rotate(bone.inverseAxisMatrix, bone.offset);
        if (options.baseT) {
            end->AssignPivotRotationOffset(0, tip);
        } else {
            const double value[3] = {tip.x, tip.y, tip.z};
            end->LclTranslation.Set(value);
        }
        node->AddChild(end);
        return node;
    }
    for (int i = 0; i < bone.GetChildCount(); ++i)
        if (FbxNode* child = BuildNode(*bone.GetChild(i), scene, options, depth + 1)) node->AddChild(child);
    return node;
}

// Searches depth first, each child's subtree before the next sibling. The start node is not
// compared, and the name alone decides, whereas MergeNode also asks for a skeleton attribute.
FbxNode* FindNodeBelow(FbxNode* node, const std::string& name, int depth)
{
    if (!node || depth > kMaxAsfBoneDepth) return nullptr;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        FbxNode* child = node->GetChild(i);
        if (name == child->GetName()) return child;
        if (FbxNode* found = FindNodeBelow(child, name, depth + 1)) return found;
    }
    return nullptr;
}

// Looks for the bone among the direct children of parentNode. If it is not there, the whole
// subtree is built new; if it is, the node takes the curves and base values but keeps its own
// rotation order, pre-rotation and limits, and the bone's children are matched below it.
void MergeNode(FbxAsfBone& bone, FbxScene* scene, FbxNode* parentNode, const BuildOptions& options, int depth)
{
    if (depth > kMaxAsfBoneDepth) return;
    FbxNode* existing = nullptr;
    for (int i = 0; i < parentNode->GetChildCount(); ++i) {
        FbxNode* child = parentNode->GetChild(i);
        if (bone.name == child->GetName() && child->GetSkeleton()) {
            existing = child;
            break;
        }
    }
    if (!existing) {
        if (FbxNode* built = BuildNode(bone, scene, options, depth)) parentNode->AddChild(built);
        return;
    }
    bone.scene = scene;
    AttachCurves(bone, existing, options.stackName);
    for (int i = 0; i < bone.GetChildCount(); ++i) MergeNode(*bone.GetChild(i), scene, existing, options, depth + 1);
}

} // namespace

FbxAffineMatrix AsfRotationFromAngles(const FbxVec4d& byAxis, int order)
{
    if (order < 0 || order > 5) order = 0;
    const int* axes = kOrderAxes[order];
    FbxAffineMatrix m;
    // The matrix call expects the angles in turning order, so they are rearranged: order 5 (ZYX)
    // makes (10, 20, 30) by axis into (30, 20, 10). AsfAnglesFromRotation undoes the same
    // rearrangement.
    m.SetRotationOrdered(FbxVec4d(byAxis[axes[0]], byAxis[axes[1]], byAxis[axes[2]], 0.0), order);
    return m;
}

FbxVec4d AsfAnglesFromRotation(const FbxAffineMatrix& matrix, int order)
{
    if (order < 0 || order > 5) order = 0;
    const int* axes = kOrderAxes[order];
    const FbxVec4d ordered = RotationOnly(matrix).GetRotationOrdered(order);
    FbxVec4d byAxis = SkeletonVec(0, 0, 0);
    for (int k = 0; k < 3; ++k) byAxis[axes[k]] = ordered[k];
    return byAxis;
}

FbxAsfBone::FbxAsfBone() = default;
FbxAsfBone::~FbxAsfBone()
{
    // Children are released level by level so that a deep chain never recurses in the destructors.
    std::vector<std::unique_ptr<FbxAsfBone>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<FbxAsfBone> bone = std::move(pending.back());
        pending.pop_back();
        for (auto& child : bone->children) pending.push_back(std::move(child));
        // The moved-from entries are null by now; clearing them leaves the bone's own destructor
        // nothing to walk.
        bone->children.clear();
    }
}

FbxAsfBone* FbxAsfBone::FindByName(const char* boneName)
{
    if (!boneName) return nullptr;
    std::vector<FbxAsfBone*> pending{this};
    while (!pending.empty()) {
        FbxAsfBone* bone = pending.back();
        pending.pop_back();
        if (bone->name == boneName) return bone;
        // The stack hands out the last entry first, so children go on in reverse to be visited in
        // file order. That decides which bone wins when a name occurs twice.
        for (auto it = bone->children.rbegin(); it != bone->children.rend(); ++it) pending.push_back(it->get());
    }
    return nullptr;
}

void FbxAsfBone::AddChild(std::unique_ptr<FbxAsfBone> bone)
{
    if (!bone) return;
    bone->parent = this;
    children.push_back(std::move(bone));
}

std::unique_ptr<FbxAsfBone> FbxAsfBone::RemoveChild(FbxAsfBone* bone)
{
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->get() != bone) continue;
        std::unique_ptr<FbxAsfBone> removed = std::move(*it);
        // The later siblings move up by one, so a caller looping by index has to count down or
        // adjust.
        children.erase(it);
        removed->parent = nullptr;
        return removed;
    }
    return nullptr;
}

// The last two rotation channels settle the order, so the scan runs backwards and stops after two.
// For rz ry rx the last axis is 0 and the one before it 1, index 0 * 3 + 1, which gives 5 (ZYX).
// With a single rotation channel the preset 1 stands in for the missing axis: rx alone also gives
// 5, rz alone gives index 7 and order 0.
int FbxAsfBone::RotationOrderFromDofs(const int32_t* channels, int count)
{
    static const int kOrders[9] = {5, 5, 2, 4, 4, 1, 3, 0, 0};
    int found[2] = {2, 1};
    int seen = 0;
    for (int i = std::min(count, 6) - 1; i >= 0 && seen < 2; --i) {
        const int axis = RotationAxisOfChannel(channels[i]);
        if (axis >= 0) found[seen++] = axis;
    }
    if (seen == 0) return 0;
    return kOrders[found[0] * 3 + found[1]];
}

bool FbxAsfBone::HasChannel(int32_t channel) const
{
    // Stops at dofCount because the unused slots hold 0, which is the code of eAsfTx.
    for (int i = 0; i < dofCount; ++i)
        if (dofs[i] == channel) return true;
    return false;
}

bool FbxAsfBone::HasTranslationChannel() const
{
    return HasChannel(eAsfTx) || HasChannel(eAsfTy) || HasChannel(eAsfTz);
}

bool FbxAsfBone::HasRotationChannel() const
{
    return HasChannel(eAsfRx) || HasChannel(eAsfRy) || HasChannel(eAsfRz);
}

bool FbxAsfBone::AddDof(int32_t channel)
{
    // Codes outside 0 to 5 are refused because a channel code also serves as an index into the
    // limit arrays. A repeated channel is accepted and takes another slot.
    if (dofCount >= 6 || channel < 0 || channel > 5) return false;
    dofs[dofCount++] = channel;
    return true;
}

// Must be called after axis or rotationOrder changes, since nothing else refreshes the matrices
// that the base transforms and the nodes are computed from. The order here is the one of the axis
// angles, separate from the one the channels give.
void FbxAsfBone::UpdateAxisMatrices()
{
    axisMatrix = AsfRotationFromAngles(axis, rotationOrder);
    inverseAxisMatrix = axisMatrix.Inverse();
}

FbxAsfSkeleton::~FbxAsfSkeleton() = default;

int FbxAsfSkeleton::Depth() const { return root ? SubtreeDepth(*root) : 0; }

void FbxAsfSkeleton::ComputeBaseTransforms(bool baseTInOffset, bool baseRInPrerotation)
{
    if (root) ComputeBone(*root, baseTInOffset, baseRInPrerotation, 0);
}

// Needs the results of ComputeBaseTransforms, because it adds up the parent offsets stored there.
// The root stays in any case.
void FbxAsfSkeleton::CollapseDummies(bool baseTInOffset, bool baseRInPrerotation)
{
    if (root) CollapseBone(*root, baseTInOffset, baseRInPrerotation, 0);
}

FbxNode* FbxAsfSkeleton::BuildNodes(FbxScene* scene, const char* stackName, bool limits, bool baseTInOffset,
                                    bool baseRInPrerotation)
{
    if (!root || !scene) return nullptr;
    const BuildOptions options{stackName, limits, baseTInOffset, baseRInPrerotation};
    return BuildNode(*root, scene, options, 0);
}

void FbxAsfSkeleton::MergeNodes(FbxScene* scene, FbxNode* parentNode, const char* stackName, bool limits,
                                bool baseTInOffset, bool baseRInPrerotation)
{
    if (!root || !scene || !parentNode) return;
    const BuildOptions options{stackName, limits, baseTInOffset, baseRInPrerotation};
    // The merge starts from the parent of the node found, which may lie deep below parentNode,
    // because MergeNode looks for the root among that node's children.
    FbxNode* found = FindNodeBelow(parentNode, root->name, 0);
    if (found && found->GetParent()) {
        MergeNode(*root, scene, found->GetParent(), options, 0);
        return;
    }
    if (FbxNode* built = BuildNode(*root, scene, options, 0)) parentNode->AddChild(built);
}

} // namespace Tessarine::fbx
