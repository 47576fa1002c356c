/*
 * Hands the feature emitter its switches and image on apply, and its emission area on every
 * update.
 */
#include "fwdfx/particles/FwdParticleGPUVideoFeatureEmitterNode.h"

#include "fwdfx/video/VideoResource.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdParticleGPUVideoFeatureEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    E& node = ApplyEmitter(target);
    node.m_trackEdgeFeaturesOnly = m_trackEdgeFeaturesOnly != 0 ? 1 : 0;
    node.m_limitEmissionsPerPoint = m_limitEmissionsPerPoint != 0 ? 1 : 0;
    // The cast yields null for a null m_image too, so an unset image takes the SetImage branch.
    if (auto* movie = dynamic_cast<VideoResource*>(m_image))
        node.SetMovie(movie->GetPlayableVideo(), m_useThickness != 0);
    else node.SetImage(PostEffectImageTexture(m_image), m_useThickness != 0);
}

void FwdParticleGPUVideoFeatureEmitterNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    // Only two of the four kept floats are used: 1,1,0,0 arrives as 1,1.
    std::copy(m_emissionAreaMin, m_emissionAreaMin + 2, m_node.m_emissionAreaMin);
    std::copy(m_emissionAreaMax, m_emissionAreaMax + 2, m_node.m_emissionAreaMax);
}

} // namespace Tessarine::FwdFX
