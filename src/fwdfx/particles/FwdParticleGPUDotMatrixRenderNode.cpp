/*
 * Pushes the dot matrix renderer's kept settings into its run-time node, after the base step:
 * first the shared renderer state and sort shader, then the texture and its sprite-sheet
 * animation.
 */
#include "fwdfx/particles/FwdParticleGPUDotMatrixRenderNode.h"

namespace Tessarine::FwdFX {

void FwdParticleGPUDotMatrixRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    R& r = RendererTarget<R>(target, m_node);
    ApplyRendererBase(r);
    ApplyDepthSortShader(r.m_sorter);
    r.SetTexture(GetTextureValue());
    r.m_animation.m_enabled = m_useTextureAnimation;
    // m_reportedFrames lives on this object, so what was reported survives from one apply to the
    // next.
    ReportFrameCounts("Particles\\FwdParticleGPUDotMatrixRenderNode", GetName(), m_framesX, m_framesY,
                      m_reportedFrames);
    r.m_animation.m_framesX = m_framesX;
    r.m_animation.m_framesY = m_framesY;
    r.m_animation.m_randomiseStartFrame = m_randomiseStartFrame;
}

} // namespace Tessarine::FwdFX
