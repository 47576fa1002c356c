// The BVH write: the skeleton below the scene's skeleton root as a BVH hierarchy, then one line of channel values
// per frame. Offsets and frame values are taken from the evaluated transforms (pivots, pre- and post-rotations
// included), so nothing is baked or reset in the caller's scene: it reads exactly as it was before the write.
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxBvhFile.h"
#include "sdk/fbx/motion/FbxFileReaderMotion.h"
#include "sdk/fbx/motion/FbxMotionOptions.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSkeleton.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace Tessarine::fbx {

namespace {

// Rotation order whose Euler angles match the channel list "Zrotation Xrotation Yrotation" (Y turned first).
constexpr int kBvhWriteOrder = 3;

struct BvhWriteState {
    FbxBvhFile* file = nullptr;
    FbxNode* root = nullptr;
    FbxAnimLayer* layer = nullptr;
    bool translations = true;
    bool fromGlobal = true;
    std::vector<FbxNode*> joints; // the joints written, parents first, in the order of their CHANNELS lines
};

bool BvhAnimatedIn(FbxDouble3Property& property, FbxAnimLayer* layer)
{
    if (layer == nullptr) return false;
    FbxObject* object = property.GetCurveNodeInLayer(layer, false);
    return object != nullptr && object->Is(FbxAnimCurveNode::StaticClassId())
           && static_cast<FbxAnimCurveNode*>(object)->IsAnimated(true);
}

// A childless node that is its parent's only child ends the chain as an "End Site" unless it is an animated limb
// joint without "_End" in its name.
bool BvhIsEndSite(FbxNode* node, FbxAnimLayer* layer)
{
    if (node->GetChildCount() != 0) return false;
    FbxNode* parent = node->GetParent();
    if (parent != nullptr && parent->GetChildCount() != 1) return false;
    FbxSkeleton* skeleton = node->GetSkeleton();
    if (skeleton == nullptr || skeleton->Kind() != FbxSkeleton::eLimbNode) return true;
    if (!BvhAnimatedIn(node->LclTranslation, layer) && !BvhAnimatedIn(node->LclRotation, layer)) return true;
    return std::strstr(node->GetName(), "_End") != nullptr;
}

FbxAffineMatrix BvhNodeMatrix(FbxNode* node, bool global, FbxTickTime time)
{
    return global ? FbxAffineMatrix(node->EvaluateGlobalTransform(time))
                  : FbxAffineMatrix(node->EvaluateLocalTransform(time));
}

// The three rotation values in channel order Zrotation, Xrotation, Yrotation.
void BvhRotationValues(const FbxAffineMatrix& m, double (&values)[3])
{
    FbxAffineMatrix rotation;
    for (int row = 0; row < 3; ++row) {
        FbxVec4d r = m.RowAt(row);
        const double length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
        if (length > 0.0) r = FbxVec4d(r.x / length, r.y / length, r.z / length, 0.0);
        rotation.AssignRow(row, FbxVec4d(r.x, r.y, r.z, 0.0));
    }
    const FbxVec4d ordered = rotation.GetRotationOrdered(kBvhWriteOrder); // (about Y, about X, about Z)
    values[0] = ordered.z;
    values[1] = ordered.y;
    values[2] = ordered.x;
}

bool BvhWriteHierarchy(BvhWriteState& state, FbxNode* node, int depth)
{
    if (depth > FbxBvhFile::kMaxDepth) return false;
    const bool isRoot = node == state.root;
    const FbxAffineMatrix m = BvhNodeMatrix(node, isRoot && state.fromGlobal, FbxTickTime(FbxTickTime::kInfinite));
    const FbxVec4d t = m.GetTranslation();
    if (!isRoot && BvhIsEndSite(node, state.layer)) {
        state.file->WriteEndSite(t, depth);
        return true;
    }
    state.file->WriteJointHeader(node->GetName(), isRoot, t, depth, !state.translations, true);
    state.joints.push_back(node);
    if (node->GetChildCount() == 0) {
        // A leaf joint gets an end site one unit along its post-rotation's first axis.
        FbxAffineMatrix post;
        post.SetRotationEuler(node->PivotPostRotation(0));
        const FbxVec4d s = m.GetScaling();
        const FbxVec4d axis = post.RowAt(0);
        state.file->WriteEndSite(FbxVec4d(axis.x * std::fabs(s.x), axis.y * std::fabs(s.y), axis.z * std::fabs(s.z)),
                                 depth + 1);
    }
    for (int32_t i = 0; i < node->GetChildCount(); ++i) {
        if (!BvhWriteHierarchy(state, node->GetChild(i), depth + 1)) return false;
    }
    state.file->WriteJointEnd(depth);
    return true;
}

} // namespace

bool WriteBvhScene(FbxFileWriterBvh& writer, FbxMotionTextFile& bvhFile, FbxScene& scene)
{
    FbxNode* root = FbxNode::Cast(writer.FindSkeletonRoot(&scene));
    if (root == nullptr) {
        writer.GetStatus().SetError(1, "%s", "Can not find root node");
        return false;
    }
    FbxText names("Spaces are not allowed in BVH node names:");
    if (!writer.CheckNodeNames(root, names)) {
        writer.GetStatus().SetError(1, "%s", names.GetChars());
        return false;
    }
    FbxIOSettings& settings = writer.Settings();
    BvhWriteState state;
    state.file = static_cast<FbxBvhFile*>(&bvhFile);
    state.root = root;
    state.translations = settings.GetBoolOption(MotionOption::kExportBvhTranslation, true);
    state.fromGlobal = settings.GetBoolOption(MotionOption::kExportFromGlobalPosition, true);
    writer.mSkeletonRoot = root;
    writer.mRootFromGlobalPosition = state.fromGlobal;
    FbxObject* stack = scene.GetCurrentAnimStack();
    if (stack != nullptr && stack->Is(FbxAnimStack::StaticClassId())
        && static_cast<FbxAnimStack*>(stack)->GetLayerCount() > 0) {
        state.layer = static_cast<FbxAnimStack*>(stack)->GetLayer(0);
    }
    if (!BvhWriteHierarchy(state, root, 0)) {
        writer.mSkeletonRoot = nullptr;
        writer.GetStatus().SetError(1, "%s", "Skeleton is nested too deeply");
        return false;
    }
    const int32_t n = std::max(0, settings.GetIntOption(MotionOption::kExportFrameCount, 0));
    FbxTickTime time = settings.GetTimeOption(MotionOption::kExportStart, FbxTickTime());
    const FbxTickTime period = settings.GetExportFramePeriod();
    state.file->WriteMotionHeader(n, period.GetSecondsDouble());
    for (int32_t f = 0; f < n; ++f) {
        for (FbxNode* node : state.joints) {
            const bool isRoot = node == root;
            const FbxAffineMatrix m = BvhNodeMatrix(node, isRoot && state.fromGlobal, time);
            double rotation[3];
            BvhRotationValues(m, rotation);
            state.file->WriteJointValues(isRoot, m.GetTranslation(), rotation, !state.translations);
        }
        state.file->WriteFrameEnd();
        time = FbxTickTime(time.Get() + period.Get());
    }
    writer.mSkeletonRoot = nullptr;
    return true;
}

} // namespace Tessarine::fbx
