// Acclaim export: the skeleton description built from an FBX node tree (bones from the skeleton children, dummy
// bones where siblings start at different places, end bones without motion pruned), the ASF and AMC writes, and
// the per-frame bone values of the AMC motion.
//
// Both writes only read the caller's scene. The AMC write evaluates the motion on a copy of the scene whose nodes
// it binds to the description by name, after folding the copy's pivots and post-rotations into its animation, so
// nothing it does reaches the caller's nodes or curves.

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxCloneManager.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxAmcFile.h"
#include "sdk/fbx/motion/FbxAsfExport.h"
#include "sdk/fbx/motion/FbxAsfFile.h"
#include "sdk/fbx/motion/FbxFileReaderMotion.h"
#include "sdk/fbx/motion/FbxMotionOptions.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeTransformRecord.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace Tessarine::fbx {

namespace {

FbxVec4d Vec(double x, double y, double z) { return FbxVec4d(x, y, z, 0.0); }

FbxVec4d Property3(const FbxDouble3Property& property)
{
    double v[3] = {0, 0, 0};
    property.Get(v);
    return Vec(v[0], v[1], v[2]);
}

FbxVec4d RotatePoint(const FbxAffineMatrix& m, const FbxVec4d& v)
{
    FbxAffineMatrix r = m;
    r.SetTranslationRow(FbxVec4d(0, 0, 0, 1));
    FbxVec4d p = r.TransformPoint(FbxVec4d(v.x, v.y, v.z, 1.0));
    p.w = 0.0;
    return p;
}

double Norm(const FbxVec4d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

int NodeRotationOrder(const FbxNode* node)
{
    int32_t order = 0;
    node->PivotRotationOrder(0, order);
    return order >= 0 && order <= 5 ? order : 0;
}

// The three rotation channels in the order the Euler order turns about them.
void AddRotationDofs(FbxAsfBone& bone, int order)
{
    static const int32_t kChannels[6][3] = {{eAsfRx, eAsfRy, eAsfRz}, {eAsfRx, eAsfRz, eAsfRy},
                                            {eAsfRy, eAsfRz, eAsfRx}, {eAsfRy, eAsfRx, eAsfRz},
                                            {eAsfRz, eAsfRx, eAsfRy}, {eAsfRz, eAsfRy, eAsfRx}};
    for (int32_t channel : kChannels[order]) bone.AddDof(channel);
}

FbxAnimLayer* CurrentLayer(FbxNode* node)
{
    FbxObject* owner = node ? node->GetScene() : nullptr;
    FbxScene* scene = owner && owner->Is(FbxScene::StaticClassId()) ? static_cast<FbxScene*>(owner) : nullptr;
    FbxObject* object = scene ? scene->GetCurrentAnimStack() : nullptr;
    if (!object || !object->Is(FbxAnimStack::StaticClassId())) return nullptr;
    auto* stack = static_cast<FbxAnimStack*>(object);
    return stack->GetLayerCount() > 0 ? stack->GetLayer(0) : nullptr;
}

FbxAnimCurveNode* CurveNodeOf(FbxObjectProperty& property, FbxAnimLayer* layer)
{
    if (!layer) return nullptr;
    FbxObject* object = property.GetCurveNodeInLayer(reinterpret_cast<FbxObject*>(layer), false);
    return object && object->Is(FbxAnimCurveNode::StaticClassId()) ? static_cast<FbxAnimCurveNode*>(object) : nullptr;
}

void RecordNode(FbxAsfBone& bone, FbxNode* node)
{
    FbxAnimLayer* layer = CurrentLayer(node);
    bone.node = node;
    bone.nodeTranslation = node->PivotRotationOffset(0);
    bone.nodePreRotation = node->PivotPreRotation(0);
    bone.nodePostRotation = node->PivotPostRotation(0);
    bone.translationCurveNode = CurveNodeOf(node->LclTranslation, layer);
    bone.rotationCurveNode = CurveNodeOf(node->LclRotation, layer);
    bone.scalingCurveNode = CurveNodeOf(node->LclScaling, layer);
}

struct ExportOptions {
    bool translationChannels;
    bool writeDefaultAsBase;
};

FbxVec4d BaseTranslation(FbxNode* node, const ExportOptions& options)
{
    FbxVec4d base = node->PivotRotationOffset(0);
    if (options.writeDefaultAsBase) base = base + Property3(node->LclTranslation);
    base.w = 0.0;
    return base;
}

FbxVec4d BaseRotation(FbxNode* node, const ExportOptions& options)
{
    if (!options.writeDefaultAsBase) return node->PivotPreRotation(0);
    const FbxAffineMatrix pre = AsfRotationFromAngles(node->PivotPreRotation(0), 0);
    const FbxAffineMatrix local = AsfRotationFromAngles(Property3(node->LclRotation), NodeRotationOrder(node));
    const FbxAffineMatrix post = AsfRotationFromAngles(node->PivotPostRotation(0), 0);
    return AsfAnglesFromRotation(pre.Multiply(local).Multiply(post.Inverse()), 0);
}

// The bone's frame from a translation (in the parent's frame), a rotation (XYZ degrees) and a scale.
void SetBoneFrame(FbxAsfBone& bone, const FbxVec4d& translation, const FbxVec4d& rotation, const FbxVec4d& scale)
{
    bone.axisMatrix = bone.parentAxisMatrix.Multiply(AsfRotationFromAngles(rotation, 0));
    bone.inverseAxisMatrix = bone.axisMatrix.Inverse();
    bone.axis = AsfAnglesFromRotation(bone.axisMatrix, 0);
    bone.rotationOrder = 0;
    bone.offset = RotatePoint(bone.axisMatrix, Vec(translation.x * scale.x, translation.y * scale.y,
                                                   translation.z * scale.z));
    const double length = Norm(bone.offset);
    bone.direction = length > 0.0 ? bone.offset / length : Vec(0, 0, 0);
    bone.direction.w = 0.0;
    // Lengths are held in centimetres, as the reader keeps them; the ASF text converts.
    bone.length = length;
}

void TakeParentFrame(FbxAsfBone& bone, const FbxAsfBone& parent)
{
    bone.parentOffset = parent.offset;
    bone.parentAxisMatrix = parent.axisMatrix;
    bone.parentInverseAxisMatrix = parent.inverseAxisMatrix;
}

void CopyLimits(FbxAsfBone& bone, FbxTransformLimits& limits, const int32_t (&channels)[3])
{
    if (!limits.IsActive()) return;
    for (int axis = 0; axis < 3; ++axis) {
        const int32_t c = channels[axis];
        bone.limitEnabled[c][0] = limits.GetMinEnabled(axis);
        bone.limitEnabled[c][1] = limits.GetMaxEnabled(axis);
        bone.limits[c][0] = limits.MinVector()[axis];
        bone.limits[c][1] = limits.MaxVector()[axis];
    }
}

void ConvertChildren(FbxNode* node, FbxAsfBone& bone, const FbxVec4d& scale, const ExportOptions& options, int depth)
{
    if (depth > kMaxAsfBoneDepth) return;
    std::vector<FbxNode*> skeletonChildren;
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (node->GetChild(i)->GetSkeleton()) skeletonChildren.push_back(node->GetChild(i));
    const FbxVec4d localScale = Property3(node->LclScaling);
    const FbxVec4d accumulated = Vec(localScale.x * scale.x, localScale.y * scale.y, localScale.z * scale.z);

    bool dummy = false;
    if (skeletonChildren.size() == 1) {
        dummy = !bone.parent && Norm(BaseTranslation(skeletonChildren[0], options)) > 0.0;
    } else if (skeletonChildren.size() > 1) {
        const FbxVec4d first = BaseTranslation(skeletonChildren[0], options);
        for (size_t i = 1; i < skeletonChildren.size() && !dummy; ++i)
            dummy = Norm(BaseTranslation(skeletonChildren[i], options) - first) > 0.0;
    }
    const FbxVec4d rotation = BaseRotation(node, options);
    if (!skeletonChildren.empty()) {
        const FbxVec4d start = dummy ? Vec(0, 0, 0) : BaseTranslation(skeletonChildren[0], options);
        SetBoneFrame(bone, start, rotation, accumulated);
    }
    if (!bone.parent) {
        bone.offset = node->PivotRotationOffset(0);
        bone.offset.w = 0.0;
        bone.axis = node->PivotPreRotation(0);
        bone.axis.w = 0.0;
    }
    static const int32_t kTranslation[3] = {eAsfTx, eAsfTy, eAsfTz};
    static const int32_t kRotation[3] = {eAsfRx, eAsfRy, eAsfRz};
    for (FbxNode* child : skeletonChildren) {
        FbxAsfBone* holder = &bone;
        if (dummy) {
            auto made = std::make_unique<FbxAsfBone>();
            made->name = std::string(child->GetName()) + "Dummy";
            TakeParentFrame(*made, bone);
            SetBoneFrame(*made, BaseTranslation(child, options), Vec(0, 0, 0), accumulated);
            holder = made.get();
            bone.AddChild(std::move(made));
        }
        auto childBone = std::make_unique<FbxAsfBone>();
        childBone->name = child->GetName();
        TakeParentFrame(*childBone, *holder);
        childBone->axisMatrix = holder->axisMatrix;
        childBone->inverseAxisMatrix = holder->inverseAxisMatrix;
        childBone->axis = holder->axis;
        RecordNode(*childBone, child);
        if (options.translationChannels) {
            for (int32_t channel : kTranslation) childBone->AddDof(channel);
            CopyLimits(*childBone, child->GetTranslationLimits(), kTranslation);
        }
        AddRotationDofs(*childBone, NodeRotationOrder(child));
        CopyLimits(*childBone, child->GetRotationLimits(), kRotation);
        FbxAsfBone* placed = childBone.get();
        holder->AddChild(std::move(childBone));
        ConvertChildren(child, *placed, accumulated, options, depth + 1);
    }
}

bool Animated(const FbxAnimCurveNode* node) { return node && node->IsAnimated(true); }

void PruneEndBones(FbxAsfBone& bone, int depth)
{
    if (depth > kMaxAsfBoneDepth) return;
    for (int i = bone.GetChildCount() - 1; i >= 0; --i) {
        FbxAsfBone* child = bone.GetChild(i);
        if (child->GetChildCount() == 0 && child->length == 0.0 && !Animated(child->translationCurveNode) &&
            !Animated(child->rotationCurveNode))
            bone.RemoveChild(child);
    }
    for (int i = 0; i < bone.GetChildCount(); ++i) PruneEndBones(*bone.GetChild(i), depth + 1);
}

void MarkPostRotations(FbxAsfBone& bone, FbxNode* node, int depth)
{
    if (depth > kMaxAsfBoneDepth || !node) return;
    const FbxVec4d& post = node->PivotPostRotation(0);
    if (post.x != 0.0 || post.y != 0.0 || post.z != 0.0) bone.suppressLimits = true;
    const int count = std::min(bone.GetChildCount(), node->GetChildCount());
    for (int i = 0; i < count; ++i) MarkPostRotations(*bone.GetChild(i), node->GetChild(i), depth + 1);
}

FbxVec4d EvaluateCurveNode(FbxAnimCurveNode* node, FbxTickTime time, double fallback)
{
    if (!node) return Vec(fallback, fallback, fallback);
    FbxVec4d value = Vec(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        FbxAnimCurve* curve = node->GetCurve(i);
        value[i] = curve ? curve->Evaluate(time) : node->GetChannelValue(i, 0.0f);
    }
    return value;
}

FbxAffineMatrix ScalingMatrix(const FbxVec4d& s)
{
    FbxAffineMatrix m;
    m.GetData()[0] = s.x;
    m.GetData()[5] = s.y;
    m.GetData()[10] = s.z;
    return m;
}

// Scaling part of a matrix: the lengths of its three rows.
FbxAffineMatrix ScalingPart(const FbxAffineMatrix* m)
{
    if (!m) return FbxAffineMatrix();
    FbxVec4d s = Vec(0, 0, 0);
    for (int r = 0; r < 3; ++r) s[r] = Norm(m->RowAt(r));
    return ScalingMatrix(s);
}

void WriteBoneValues(std::string& out, const FbxAsfSkeleton& skeleton, const FbxAsfBone& bone, FbxTickTime time,
                     const FbxAffineMatrix* scale, int depth)
{
    if (depth > kMaxAsfBoneDepth) return;
    FbxVec4d t = EvaluateCurveNode(bone.translationCurveNode, time, 0.0);
    const FbxVec4d v = EvaluateCurveNode(bone.rotationCurveNode, time, 0.0);
    const FbxVec4d g = EvaluateCurveNode(bone.scalingCurveNode, time, 1.0);
    const FbxAffineMatrix childScale =
            bone.dofCount > 0 && bone.scalingCurveNode ? ScalingMatrix(g) : ScalingPart(scale);
    const int order = bone.RotationOrderFromDofs();
    FbxAffineMatrix r = AsfRotationFromAngles(v, order);
    if (!bone.parent) {
        t = bone.offset + t;
        r = AsfRotationFromAngles(bone.axis, 0).Multiply(r);
    }
    if (scale) {
        t = RotatePoint(*scale, t);
        FbxAffineMatrix n = *scale;
        for (int row = 0; row < 3; ++row) {
            const double length = Norm(n.RowAt(row));
            if (length > 0.0)
                for (int c = 0; c < 3; ++c) n.GetData()[row * 4 + c] /= length;
        }
        n.SetTranslationRow(FbxVec4d(0, 0, 0, 1));
        r = n.Multiply(r);
    }
    if (bone.parent) {
        t = t + bone.nodeTranslation;
        const FbxAffineMatrix rest = bone.parentInverseAxisMatrix.Multiply(bone.axisMatrix);
        r = rest.Inverse()
                    .Multiply(AsfRotationFromAngles(bone.nodePreRotation, 0))
                    .Multiply(r)
                    .Multiply(AsfRotationFromAngles(bone.nodePostRotation, 0).Inverse());
        t = t - RotatePoint(bone.parentInverseAxisMatrix, bone.parentOffset);
    }
    t = t * (skeleton.length / 2.54);
    if (bone.parent) t = RotatePoint(bone.parentAxisMatrix, t);
    t = RotatePoint(bone.inverseAxisMatrix, t);
    const FbxVec4d angles = AsfAnglesFromRotation(r, order);
    if (bone.dofCount > 0) {
        out += bone.name + " ";
        for (int i = 0; i < bone.dofCount; ++i) {
            double value = 0.0;
            switch (bone.dofs[i]) {
            case eAsfTx: value = t.x; break;
            case eAsfTy: value = t.y; break;
            case eAsfTz: value = t.z; break;
            case eAsfRx: value = angles.x; break;
            case eAsfRy: value = angles.y; break;
            case eAsfRz: value = angles.z; break;
            default: break;
            }
            out += std::string(" ") + FbxMotionFormat("%.10g", value).GetChars();
        }
        out += "\n";
    }
    for (int i = 0; i < bone.GetChildCount(); ++i)
        WriteBoneValues(out, skeleton, *bone.GetChild(i), time, &childScale, depth + 1);
}

void BindBone(FbxAsfBone& bone, FbxNode* searchNode, int depth)
{
    if (depth > kMaxAsfBoneDepth) return;
    FbxNode* found = searchNode ? searchNode->FindChildByName(bone.name.c_str(), true) : nullptr;
    if (found) RecordNode(bone, found);
    else bone.node = nullptr, bone.translationCurveNode = bone.rotationCurveNode = bone.scalingCurveNode = nullptr;
    for (int i = 0; i < bone.GetChildCount(); ++i) BindBone(*bone.GetChild(i), found ? found : searchNode, depth + 1);
}

// Folds rotation and scaling pivots, scaling offsets and post-rotations of the subtree into its animation, so that
// each node's local transform is its translation, rotation offset, pre-rotation and rotation alone, which is all an
// AMC frame carries. Set 1 gets set 0's rotation order, rotation offset and pre-rotation and nothing else, the
// animation is converted onto it (sampled at the frame rate), and set 1 then becomes set 0.
void FoldPivotsIntoAnimation(FbxNode* root, double frameRate)
{
    const std::vector<FbxNode*> nodes = FbxNode::CollectSubtree(root);
    const auto keepOnly = [&](int from, int to) {
        root->ResetPivotSet(to);
        for (FbxNode* node : nodes) {
            int32_t order = 0;
            node->PivotRotationOrder(from, order);
            node->AssignPivotRotationOrder(to, order);
            node->SetRotationActiveProperty(true);
            node->SetPivotState(to, 0);
            node->AssignPivotRotationOffset(to, node->PivotRotationOffset(from));
            node->SetPreRotation(to, node->PivotPreRotation(from));
        }
    };
    // Set 0 is what the scene evaluates: the conversion must read it as the active set, not as zeros.
    FbxNode::SetPivotStateInSubtree(root, 0, 0);
    keepOnly(0, 1);
    root->BakePivotAnimation(nullptr, 1, frameRate, false);
    keepOnly(1, 0);
}

FbxNode* AsNode(FbxObject* object)
{
    return object && object->Is(FbxNode::StaticClassId()) ? static_cast<FbxNode*>(object) : nullptr;
}

} // namespace

bool AsfBuildFromNodes(FbxAsfSkeleton& skeleton, FbxNode* node, bool translationChannels, const FbxVec4d& scale,
                       bool writeDefaultAsBase)
{
    if (!node) return false;
    skeleton.name = "ASF";
    skeleton.length = 1.0;
    skeleton.root = std::make_unique<FbxAsfBone>();
    FbxAsfBone& root = *skeleton.root;
    root.name = "root";
    for (int32_t channel : {eAsfTx, eAsfTy, eAsfTz}) root.AddDof(channel);
    AddRotationDofs(root, NodeRotationOrder(node));
    RecordNode(root, node);
    const ExportOptions options{translationChannels, writeDefaultAsBase};
    ConvertChildren(node, root, scale, options, 0);
    PruneEndBones(root, 0);
    return true;
}

void AsfBindNodes(FbxAsfSkeleton& skeleton, FbxNode* node)
{
    if (!skeleton.root || !node) return;
    RecordNode(*skeleton.root, node);
    for (int i = 0; i < skeleton.root->GetChildCount(); ++i) BindBone(*skeleton.root->GetChild(i), node, 1);
}

void AsfWriteFrameValues(std::string& out, const FbxAsfSkeleton& skeleton, FbxTickTime time, long long frame,
                         const FbxAffineMatrix* scale)
{
    out += std::to_string(frame) + "\n";
    if (skeleton.root) WriteBoneValues(out, skeleton, *skeleton.root, time, scale, 0);
}

bool WriteAsfScene(FbxFileWriterAsf& writer, FbxMotionTextFile& asfFile, FbxScene& scene)
{
    auto* file = dynamic_cast<FbxAsfFile*>(&asfFile);
    FbxNode* root = AsNode(writer.FindSkeletonRoot(&scene));
    if (!file || !root) {
        writer.GetStatus().SetError(1, "Scene must have a single root node");
        return false;
    }
    FbxText offending;
    if (!writer.CheckNodeNames(root, offending)) {
        writer.GetStatus().SetError(1, "Spaces are not allowed in ASF node names");
        return false;
    }
    if (root->FindChildByName("root", true)) {
        writer.GetStatus().SetError(1, "Model name \"root\" is only allowed for the ASF root node");
        return false;
    }
    FbxIOSettings& settings = writer.Settings();
    const bool translation = settings.GetBoolOption(MotionOption::kExportAsfTranslation, true);
    FbxVec4d scale(1, 1, 1, 1);
    if (settings.GetBoolOption(MotionOption::kExportFromGlobalPosition, true) && root->GetParent())
        scale = root->GetParent()->EvaluateLocalScaling(FbxTickTime(FbxTickTime::kInfinite));
    const bool base = settings.GetBoolOption(MotionOption::kExportAsfWriteDefaultAsBaseTR, true);
    auto* skeleton = new FbxAsfSkeleton();
    if (!AsfBuildFromNodes(*skeleton, root, translation, scale, base)) {
        delete skeleton;
        writer.GetStatus().SetError(1, "Cannot build the ASF skeleton from the scene");
        return false;
    }
    MarkPostRotations(*skeleton->root, root, 0);
    if (!file->WriteSkeleton(*skeleton)) {
        delete skeleton;
        writer.GetStatus().SetError(1, "Cannot write the ASF file");
        return false;
    }
    settings.ExportMotionState().SetAsfSkeleton(skeleton, true, DestroyAsfSkeleton);
    return true;
}

bool WriteAmcScene(FbxFileWriterAmc& writer, FbxMotionTextFile& amcFile, FbxScene& scene)
{
    FbxNode* callerRoot = AsNode(writer.FindSkeletonRoot(&scene));
    if (!callerRoot) {
        writer.GetStatus().SetError(1, "Scene must have a single root node");
        return false;
    }
    FbxIOSettings& settings = writer.Settings();
    FbxAsfSkeleton* skeleton = settings.ExportMotionState().GetAsfSkeleton();
    if (!skeleton || !skeleton->root) {
        writer.GetStatus().SetError(1, "Cannot write the motion: no ASF skeleton loaded (export the ASF file first)");
        return false;
    }
    // The motion is evaluated on a copy: binding and evaluation never touch the caller's scene.
    FbxCloneManager::CloneSet cloneSet;
    FbxObject* cloned = scene.Clone(0, nullptr, &cloneSet);
    if (!cloned || !cloned->Is(FbxScene::StaticClassId())) {
        if (cloned) cloned->Destroy(true);
        writer.GetStatus().SetError(1, "Could not prepare the scene for writing");
        return false;
    }
    auto* copy = static_cast<FbxScene*>(cloned);
    const auto entry = cloneSet.find(callerRoot);
    FbxNode* root = entry != cloneSet.end() ? AsNode(entry->second.clone) : nullptr;
    if (!root) {
        copy->Destroy(true);
        writer.GetStatus().SetError(1, "Scene must have a single root node");
        return false;
    }
    const int frames = settings.GetIntOption(MotionOption::kExportFrameCount, 0);
    int64_t time = settings.GetTimeOption(MotionOption::kExportStart, FbxTickTime(0)).Get();
    const double rate = settings.GetDoubleOption(MotionOption::kExportFrameRate, 0.0);
    int64_t period = settings.GetExportFramePeriod().Get();
    if (period <= 0 && rate > 0.0) period = static_cast<int64_t>(std::llround(FbxTickTime::kTicksPerSecond / rate));
    // The folded animation is sampled at the written frames' rate: a coarser rate would lose the motion between
    // its samples.
    FoldPivotsIntoAnimation(root, period > 0 ? static_cast<double>(FbxTickTime::kTicksPerSecond) / period : 30.0);
    copy->GetCurrentAnimStack();
    AsfBindNodes(*skeleton, root);
    const double firstExact = static_cast<double>(time) / static_cast<double>(FbxTickTime::kTicksPerSecond) * rate;
    const double floorFirst = std::floor(firstExact);
    const long long first = static_cast<long long>(firstExact - floorFirst < 0.5 ? floorFirst : floorFirst + 1.0);
    const long long last = first + frames - 1;
    FbxNode* reference =
            settings.GetBoolOption(MotionOption::kExportFromGlobalPosition, true) ? root->GetParent() : nullptr;
    std::string text;
    FbxAmcFile::WriteHeader(text, settings.GetBoolOption(MotionOption::kExportAmcFrameRateUsed, true), rate,
                            settings.GetBoolOption(MotionOption::kExportAmcFrameRange, true), first, last);
    for (int i = 1; i <= frames; ++i) {
        FbxAffineMatrix global;
        const FbxAffineMatrix* scale = nullptr;
        if (reference) {
            global = reference->EvaluateGlobalTransform(FbxTickTime(time));
            scale = &global;
        }
        AsfWriteFrameValues(text, *skeleton, FbxTickTime(time), i, scale);
        time += period;
    }
    // The description must not keep pointers into the copy once it is gone.
    AsfBindNodes(*skeleton, callerRoot);
    copy->Destroy(true);
    if (!amcFile.WriteBytes(text.data(), text.size()) || amcFile.HasWriteError()) {
        writer.GetStatus().SetError(1, "Cannot write the AMC file");
        return false;
    }
    return true;
}

} // namespace Tessarine::fbx
