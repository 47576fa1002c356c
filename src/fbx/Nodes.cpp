#include "fbx/Nodes.h"

namespace Tessarine::TessarineFBX
{

bool FBXBaseNode::Init(fbx::FbxNode* node, fbx::FbxNodeAttribute* attribute)
{
    m_sdkNode = node;
    m_attribute = attribute;
    return true;
}

void FBXBaseNode::SampleAnimation(const fbx::FbxTickTime&, fbx::FbxPose*, int32_t) {}

const TakeTrack* FBXBaseNode::FindTakeTrack(int32_t take) const
{
    for (const TakeTrack& track : m_takeTracks)
        if (track.take == take) return &track;
    return nullptr;
}

} // namespace Tessarine::TessarineFBX
