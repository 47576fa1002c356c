/*
 * Applies the volume renderer's resolution and colours, which this node keeps itself.
 */
#include "fwdfx/particles/FwdParticleGPUVolumeRenderNode.h"

#include "fwdfx/base/DocumentSizeLimits.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdParticleGPUVolumeRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    R& r = RendererTarget<R>(target, m_node);
    ApplyRendererBase(r);
    // With 600 stored, the nearest listed size is 512, and RecordListedSize receives both numbers.
    RecordListedSize(*this, kResolution, m_resolution, int32_t(R::ClampResolution(m_resolution)), "256, 512 or 1024");
    r.SetResolution(m_resolution);
    // The colour rows only fill this node's members, so without these copies a changed colour
    // would not reach the renderer.
    std::copy(m_particleColour, m_particleColour + 4, r.m_particleColour);
    std::copy(m_fogColour, m_fogColour + 4, r.m_fogColour);
    std::copy(m_absorptionColour, m_absorptionColour + 4, r.m_absorptionColour);
}

} // namespace Tessarine::FwdFX
