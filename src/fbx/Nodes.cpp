/*
 * Bakes node transforms into local matrices, for the rest state and for the frames of each take. A
 * sample takes the node's global matrix from the pose or the library's evaluator, keeps it in
 * m_globalTransform for the children, and derives the local one from the parent's. SampleAnimation
 * appends that result to the take's track, while SampleRest keeps it as the rest transform.
 */
#include "fbx/Nodes.h"

#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxPose.h"

namespace Tessarine::TessarineFBX
{

namespace
{
Core::Matrix44 ToMatrix44(const fbx::FbxAffineMatrix& matrix)
{
    // The matrix arithmetic stays in double precision; values are narrowed to float only here,
    // element by element in storage order.
    Core::Matrix44 out;
    const double* data = matrix.GetDataConst();
    for (int i = 0; i < 16; ++i) out.Element(i) = float(data[i]);
    return out;
}

} // namespace

bool FBXBaseNode::Init(fbx::FbxNode* node, fbx::FbxNodeAttribute* attribute)
{
    m_sdkNode = node;
    m_attribute = attribute;
    m_name = (node && node->GetName()) ? node->GetName() : "";
    return true;
}

PoseMatrix FBXBaseNode::FindPoseMatrix(fbx::FbxPose* pose) const
{
    PoseMatrix found;
    if (!pose || !m_sdkNode) return found;
    const int32_t index = pose->Find(m_sdkNode);
    if (index < 0) return found;
    found.held = true;
    found.local = pose->IsLocalMatrix(index);
    const double* source = pose->GetMatrix(index).GetDataConst();
    double* target = found.matrix.GetData();
    for (int i = 0; i < 16; ++i) target[i] = source[i];
    return found;
}

Core::Matrix44 FBXBaseNode::BakeFrame(const PoseMatrix& pose, const fbx::FbxAffineMatrix* parentGlobal,
                                      const fbx::FbxAffineMatrix& evaluated, fbx::FbxAffineMatrix& global)
{
    // The pose's matrix when the pose holds the node (after the parent's when
    // the pose stores it local), else the evaluated one.
    static const fbx::FbxAffineMatrix identity;
    // With a parent at x = 10, a local pose matrix at x = 2 gives a global x of 12, and the return
    // below takes the parent off again, giving 2. Without a parent, a local pose matrix is already
    // global.
    if (pose.held)
        global = pose.local ? (parentGlobal ? *parentGlobal : identity).Multiply(pose.matrix) : pose.matrix;
    else
        global = evaluated;
    return ToMatrix44(parentGlobal ? parentGlobal->Inverse().Multiply(global) : global);
}

namespace
{
// The node's matrices at the time into it, through the library's evaluator
// where the pose does not hold the node.
void SampleAt(FBXBaseNode& node, const fbx::FbxTickTime& time, fbx::FbxPose* pose)
{
    const PoseMatrix posed = node.FindPoseMatrix(pose);
    static const fbx::FbxAffineMatrix identity;
    // BakeFrame ignores the evaluated matrix when the pose holds the node, so the evaluation is
    // skipped; a missing library node counts as identity.
    const fbx::FbxAffineMatrix& evaluated =
        posed.held || !node.m_sdkNode ? identity : node.m_sdkNode->EvaluateGlobalTransform(time);
    // Reads whatever global matrix the parent's last sample left, so a parent sampled at another
    // time would mix two times in one local matrix.
    node.m_localTransform = FBXBaseNode::BakeFrame(posed, node.m_parent ? &node.m_parent->m_globalTransform : nullptr,
                                                   evaluated, node.m_globalTransform);
}
} // namespace

void FBXBaseNode::SampleAnimation(const fbx::FbxTickTime& time, fbx::FbxPose* pose, int32_t take)
{
    SampleAt(*this, time, pose);

    // Successive frames of one take find their track at the back; the search runs only when the
    // take changes.
    TakeTrack* track = m_takeTracks.empty() || m_takeTracks.back().take != take ? nullptr : &m_takeTracks.back();
    if (!track) {
        for (TakeTrack& existing : m_takeTracks)
            if (existing.take == take) track = &existing;
    }
    if (!track) {
        // Growing the vector can move the tracks, so pointers from FindTakeTrack do not outlast
        // the first frame of a new take.
        m_takeTracks.emplace_back();
        track = &m_takeTracks.back();
        track->take = take;
        track->frames.reserve(16);
    }
    // No time is stored: a frame's position is its call order within the take.
    track->frames.push_back(m_localTransform);
}

void FBXBaseNode::SampleRest(fbx::FbxPose* pose)
{
    SampleAt(*this, fbx::FbxTickTime(fbx::FbxTickTime::kInfinite), pose);
    m_restTransform = m_localTransform;
}

const TakeTrack* FBXBaseNode::FindTakeTrack(int32_t take) const
{
    for (const TakeTrack& track : m_takeTracks)
        if (track.take == take) return &track;
    return nullptr;
}

} // namespace Tessarine::TessarineFBX
