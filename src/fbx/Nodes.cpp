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
    Core::Matrix44 out;
    const double* data = matrix.GetDataConst();
    for (int i = 0; i < 16; ++i) out.Element(i) = float(data[i]);
    return out;
}

// The node's global matrix at the time: the pose's when the pose holds the
// node (after the parent's when the pose stores it local), else the
// evaluated one (the caller's when it has it).
fbx::FbxAffineMatrix GlobalAt(fbx::FbxNode* node, const fbx::FbxTickTime& time, fbx::FbxPose* pose,
                              const fbx::FbxAffineMatrix& parentGlobal, const fbx::FbxAffineMatrix* evaluated = nullptr)
{
    if (pose && node) {
        const int32_t index = pose->Find(node);
        if (index >= 0) {
            fbx::FbxAffineMatrix matrix;
            const double* source = pose->GetMatrix(index).GetDataConst();
            double* target = matrix.GetData();
            for (int i = 0; i < 16; ++i) target[i] = source[i];
            return pose->IsLocalMatrix(index) ? parentGlobal.Multiply(matrix) : matrix;
        }
    }
    if (!node) return fbx::FbxAffineMatrix();
    if (evaluated) return *evaluated;
    return node->EvaluateGlobalTransform(time);
}
} // namespace

bool FBXBaseNode::Init(fbx::FbxNode* node, fbx::FbxNodeAttribute* attribute)
{
    m_sdkNode = node;
    m_attribute = attribute;
    m_name = (node && node->GetName()) ? node->GetName() : "";
    return true;
}

void FBXBaseNode::SampleAnimation(const fbx::FbxTickTime& time, fbx::FbxPose* pose, int32_t take,
                                  const fbx::FbxAffineMatrix* evaluated)
{
    // The reader's root keeps the identity.
    static const fbx::FbxAffineMatrix identity;
    const fbx::FbxAffineMatrix& parentGlobal = m_parent ? m_parent->m_globalTransform : identity;
    m_globalTransform = GlobalAt(m_sdkNode, time, pose, parentGlobal, evaluated);
    const fbx::FbxAffineMatrix local =
        m_parent ? parentGlobal.Inverse().Multiply(m_globalTransform) : m_globalTransform;
    m_localTransform = ToMatrix44(local);

    TakeTrack* track = m_takeTracks.empty() || m_takeTracks.back().take != take ? nullptr : &m_takeTracks.back();
    if (!track) {
        for (TakeTrack& existing : m_takeTracks)
            if (existing.take == take) track = &existing;
    }
    if (!track) {
        m_takeTracks.emplace_back();
        track = &m_takeTracks.back();
        track->take = take;
        track->frames.reserve(16);
    }
    track->frames.push_back(m_localTransform);
}

void FBXBaseNode::SampleRest(fbx::FbxPose* pose)
{
    static const fbx::FbxAffineMatrix identity;
    const fbx::FbxAffineMatrix& parentGlobal = m_parent ? m_parent->m_globalTransform : identity;
    m_globalTransform = GlobalAt(m_sdkNode, fbx::FbxTickTime(fbx::FbxTickTime::kInfinite), pose, parentGlobal);
    const fbx::FbxAffineMatrix local =
        m_parent ? parentGlobal.Inverse().Multiply(m_globalTransform) : m_globalTransform;
    m_localTransform = ToMatrix44(local);
    m_restTransform = m_localTransform;
}

const TakeTrack* FBXBaseNode::FindTakeTrack(int32_t take) const
{
    for (const TakeTrack& track : m_takeTracks)
        if (track.take == take) return &track;
    return nullptr;
}

} // namespace Tessarine::TessarineFBX
