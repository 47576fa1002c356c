// The HTR write: one skeleton as an HTR file in millimetres and degrees. The base position of a segment is its
// rest pose entry (the pose an HTR import records) or else its rotation offset and pre-rotation; each frame holds
// the evaluated local transform relative to that base. Values are taken from evaluated transforms, so the
// caller's scene is never converted, baked or given curves: it reads exactly as it was before the write.
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxFileReaderMotion.h"
#include "sdk/fbx/motion/FbxMotionOptions.h"
#include "sdk/fbx/motion/FbxHtrFile.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Tessarine::fbx {

namespace {

// Millimetres per centimetre: HTR lengths are written in millimetres.
constexpr double kHtrLengthScale = 10.0;

// One written segment. The node and parentName pointers are borrowed from the scene, so the nodes
// and their names must stay unchanged until the write ends.
struct HtrWriteSegment {
    FbxNode* node = nullptr;
    const char* parentName = nullptr; // null for the skeleton root
    FbxVec4d baseTranslation;         // centimetres
    FbxVec4d baseRotation;            // XYZ Euler degrees
};

// Both conditions are needed: a node named "Toe_End" that still has children counts as a normal
// segment.
bool HtrIsEndSegment(const FbxNode* node)
{
    return node->GetChildCount() == 0 && std::strstr(node->GetName(), "_End") != nullptr;
}

// Appends the segments parents first, and this order then sets the hierarchy lines, the base
// positions and the frame sections. False means only that the depth limit was passed: the root is
// depth 0, and a node at kMaxDepth itself is still accepted.
bool HtrCollect(FbxNode* node, const char* parentName, int depth, std::vector<HtrWriteSegment>& out)
{
    if (depth > FbxHtrFile::kMaxDepth) return false;
    // An end segment is left out of the file altogether, and the walk still counts as successful.
    if (HtrIsEndSegment(node)) return true;
    HtrWriteSegment segment;
    segment.node = node;
    segment.parentName = parentName;
    // Provisional base from the node's pivots; WriteHtrScene replaces it when the rest pose holds
    // a local matrix for this node.
    segment.baseTranslation = node->PivotRotationOffset(0);
    segment.baseRotation = node->PivotPreRotation(0);
    out.push_back(segment);
    for (int32_t i = 0; i < node->GetChildCount(); ++i) {
        if (!HtrCollect(node->GetChild(i), node->GetName(), depth + 1, out)) return false;
    }
    return true;
}

// Strips translation and scale by bringing the first three rows to unit length, so that Euler
// angles can be read from the result. For example, a row (0, 2, 0) becomes (0, 1, 0).
FbxAffineMatrix HtrRotationOnly(const FbxAffineMatrix& m)
{
    FbxAffineMatrix rotation;
    for (int row = 0; row < 3; ++row) {
        const FbxVec4d r = m.RowAt(row);
        const double length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
        // A row of zero length stays zero instead of causing a division by zero.
        const double k = length > 0.0 ? 1.0 / length : 0.0;
        rotation.AssignRow(row, FbxVec4d(r.x * k, r.y * k, r.z * k, 0.0));
    }
    return rotation;
}

} // namespace

// Every check that can refuse the scene runs before the first write call, so a refused skeleton
// puts no text in the file.
bool WriteHtrScene(FbxFileWriterHtr& writer, FbxMotionTextFile& htrFile, FbxScene& scene)
{
    FbxHtrFile& file = static_cast<FbxHtrFile&>(htrFile);
    FbxNode* root = FbxNode::Cast(writer.FindSkeletonRoot(&scene));
    if (root == nullptr) {
        writer.GetStatus().SetError(1, "%s", "Can not find root node");
        return false;
    }
    FbxText names("Spaces are not allowed in HTR node names:");
    if (!writer.CheckNodeNames(root, names)) {
        writer.GetStatus().SetError(1, "%s", names.GetChars());
        return false;
    }
    // Set only while the write runs. The exits above come before it is set, and both exits below
    // clear it again.
    writer.mSkeletonRoot = root;
    FbxIOSettings& settings = writer.Settings();
    const bool fromGlobal = settings.GetBoolOption(MotionOption::kExportFromGlobalPosition, true);
    std::vector<HtrWriteSegment> segments;
    if (!HtrCollect(root, nullptr, 0, segments)) {
        writer.mSkeletonRoot = nullptr;
        writer.GetStatus().SetError(1, "%s", "Skeleton is nested too deeply");
        return false;
    }
    // The rest pose an HTR import recorded gives the base positions of the nodes it holds as local matrices.
    FbxNode* nameNode = fromGlobal ? root->GetParent() : scene.GetRootNode();
    // The pose is looked up by a node name: the skeleton root's parent when writing from global
    // position, otherwise the scene root. Without such a node or pose, all segments keep their
    // pivot-based values.
    FbxPose* pose = nameNode != nullptr ? FbxHtrFile::FindRestPose(&scene, nameNode->GetName()) : nullptr;
    if (pose != nullptr && pose->IsRestPose()) {
        for (HtrWriteSegment& segment : segments) {
            const int32_t index = pose->Find(segment.node);
            // Nodes that the pose lacks, or holds as a non-local matrix, keep the base from
            // HtrCollect.
            if (index < 0 || !pose->IsLocalMatrix(index)) continue;
            const FbxMatrix4x4& matrix = pose->GetMatrix(index);
            FbxAffineMatrix affine;
            // Rows 0 to 2 are the axes and row 3 is the translation, hence 1 in the last column of
            // row 3 only.
            for (int row = 0; row < 4; ++row) {
                affine.AssignRow(row, FbxVec4d(matrix.ElementAt(row, 0), matrix.ElementAt(row, 1),
                                               matrix.ElementAt(row, 2), row == 3 ? 1.0 : 0.0));
            }
            segment.baseTranslation = affine.GetTranslation();
            segment.baseRotation = HtrRotationOnly(affine).GetRotationEuler();
        }
    }

    // A negative frame count is treated as zero; the segment sections then have titles but no
    // frame lines.
    const int32_t n = std::max(0, settings.GetIntOption(MotionOption::kExportFrameCount, 0));
    const FbxTickTime start = settings.GetTimeOption(MotionOption::kExportStart, FbxTickTime());
    const FbxTickTime period = settings.GetExportFramePeriod();
    const double seconds = period.GetSecondsDouble();
    // The header takes a whole rate, rounded down. The small addend keeps a period a hair over
    // 1/30 s, which gives 29.9999999, at 30 instead of 29; a true 29.97 still becomes 29. A zero
    // period gives rate 0.
    const int32_t rate = seconds > 0.0 ? int32_t(std::floor(1.0 / seconds + 1e-6)) : 0;

    file.WriteHeader(int32_t(segments.size()), n, rate);
    file.WriteHierarchyTitle();
    for (const HtrWriteSegment& segment : segments)
        file.WriteHierarchyLine(segment.node->GetName(), segment.parentName);
    file.WriteBasePositionTitle();
    for (const HtrWriteSegment& segment : segments) {
        const FbxVec4d& t = segment.baseTranslation;
        const FbxVec4d& r = segment.baseRotation;
        file.WriteBasePositionLine(segment.node->GetName(), t.x * kHtrLengthScale, t.y * kHtrLengthScale,
                                   t.z * kHtrLengthScale, r.x, r.y, r.z, 1.0);
    }
    // HTR groups frames by segment, so the whole time range is walked again from the start for
    // each one.
    for (const HtrWriteSegment& segment : segments) {
        file.WriteSectionTitle(segment.node->GetName());
        FbxAffineMatrix base;
        base.SetRotationEuler(segment.baseRotation);
        const FbxAffineMatrix inverseBase = base.Inverse();
        // Only the skeleton root can be sampled in global space, which folds the transforms of the
        // nodes above it into its values. All other segments stay relative to their parents.
        const bool global = segment.node == root && fromGlobal;
        FbxTickTime time = start;
        for (int32_t i = 0; i < n; ++i) {
            const FbxAffineMatrix m = global ? FbxAffineMatrix(segment.node->EvaluateGlobalTransform(time))
                                             : FbxAffineMatrix(segment.node->EvaluateLocalTransform(time));
            const FbxVec4d t = m.GetTranslation();
            // Removes the base turn from the sampled turn: with a base of 30 degrees about X and a
            // pose of 45 degrees about X, the line holds 15.
            const FbxVec4d r = inverseBase.Multiply(HtrRotationOnly(m)).GetRotationEuler();
            // Frame numbers start at 1. Translations are differences from the base, scaled to
            // millimetres: a base x of 2 cm and a sampled x of 5 cm give 30.
            file.WriteFrameLine(i + 1, (t.x - segment.baseTranslation.x) * kHtrLengthScale,
                                (t.y - segment.baseTranslation.y) * kHtrLengthScale,
                                (t.z - segment.baseTranslation.z) * kHtrLengthScale, r.x, r.y, r.z);
            time = FbxTickTime(time.Get() + period.Get());
        }
    }
    file.WriteEndOfFile();
    writer.mSkeletonRoot = nullptr;
    return true;
}

} // namespace Tessarine::fbx
