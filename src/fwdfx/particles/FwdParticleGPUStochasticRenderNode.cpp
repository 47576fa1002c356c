/*
 * Applies the stochastic renderer's properties, clamping the kept grid sides before they are
 * handed over together.
 */
#include "fwdfx/particles/FwdParticleGPUStochasticRenderNode.h"

#include "fwdfx/base/DocumentSizeLimits.h"

namespace Tessarine::FwdFX {

void FwdParticleGPUStochasticRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    R& r = RendererTarget<R>(target, m_node);
    ApplyRendererBase(r);
    int32_t* const sizes[3] = {&m_gridWidth, &m_gridHeight, &m_gridDepth};
    // The result goes back through the pointer, so a width of 300 becomes 256 in the member as
    // well as in the renderer.
    for (int i = 0; i < 3; ++i)
        *sizes[i] = ClampDocumentSize(*this, kGridNames[i], *sizes[i], R::kMinGridSize, R::kMaxGridSize);
    r.SetGridSize(m_gridWidth, m_gridHeight, m_gridDepth);
}

} // namespace Tessarine::FwdFX
