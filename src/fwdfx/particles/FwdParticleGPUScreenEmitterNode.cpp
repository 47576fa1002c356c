/*
 * Copies the emitter's switches and modes on apply and its emission area on each update.
 */
#include "fwdfx/particles/FwdParticleGPUScreenEmitterNode.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdParticleGPUScreenEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    E& node = ApplyEmitter(target);
    // Negative modes become 0 before the cast; -1 would otherwise turn into 4294967295.
    node.m_colourSelectionMode = uint32_t(std::max(m_colourSelectionMode, 0));
    node.m_pixelCullMode = uint32_t(std::max(m_pixelCullMode, 0));
    node.m_limitEmissionsPerPixel = m_limitEmissionsPerPixel != 0 ? 1 : 0;
    node.m_useImageAlpha = m_useImageAlpha != 0 ? 1 : 0;
}

void FwdParticleGPUScreenEmitterNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    // Only the first two of the four kept floats are used.
    std::copy(m_emissionAreaMin, m_emissionAreaMin + 2, m_node.m_emissionAreaMin);
    std::copy(m_emissionAreaMax, m_emissionAreaMax + 2, m_node.m_emissionAreaMax);
}

} // namespace Tessarine::FwdFX
