/*
 * Feeds the surface particle renderer from its document values and draws the thumbnail of its
 * scale curve. The scale coefficients are copied into the embedded m_node on every update, while
 * the texture and sprite-sheet settings are written only in the apply step.
 */
#include "fwdfx/particles/FwdParticleGPURenderToSurfacesNode.h"

#include "fwdfx/base/ThumbnailDrawing.h"
#include "fwdfx/particles/FwdParticleScreenRenderShared.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Tessarine::FwdFX {

void FwdParticleGPURenderToSurfacesNode::Update(FXBase::UpdateContext& context)
{
    FwdParticleGPURenderNodeBase::Update(context);
    std::copy(std::begin(m_scaleCoeffs), std::end(m_scaleCoeffs), m_node.m_scaleCoefficients);
}

bool FwdParticleGPURenderToSurfacesNode::DrawPropertyThumbnail(const char* name, const int32_t rect[4])
{
    // The null tests come first because strcmp needs a valid string.
    if (!name || !rect || std::strcmp(name, kParticleScaleCoeffs) != 0) return false;
    // The curve sampled at 33 points: B(t) = sum of the Bernstein weights
    // of degree 3 times the four values.
    constexpr uint32_t kSamples = 33;
    const float* c = m_scaleCoeffs;
    float curve[kSamples];
    for (uint32_t i = 0; i < kSamples; ++i) {
        const float t = float(i) / float(kSamples - 1), u = 1.0f - t;
        // The weights sum to 1, so four equal values give a flat line. At i = 16, t is 0.5 and the
        // weights are 0.125, 0.375, 0.375 and 0.125, so the values 0, 0, 1, 1 give 0.5.
        curve[i] = u * u * u * c[0] + 3.0f * u * u * t * c[1] + 3.0f * u * t * t * c[2] + t * t * t * c[3];
    }
    const float line[4] = {1.0f, 1.0f, 1.0f, 1.0f}, fill[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    return DrawThumbnailCurve(curve, kSamples, rect, line, fill);
}

void FwdParticleGPURenderToSurfacesNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    R& r = RendererTarget<R>(target, m_node);
    ApplyRendererBase(r);
    ApplyDepthSortShader(r.m_sorter);
    r.SetTexture(GetTextureValue());
    r.m_animation.m_enabled = m_useTextureAnimation;
    ReportFrameCounts("Particles\\FwdParticleGPURenderToSurfacesNode", GetName(), m_framesX, m_framesY,
                      m_reportedFrames);
    r.m_animation.m_framesX = m_framesX;
    r.m_animation.m_framesY = m_framesY;
    r.m_animation.m_randomiseStartFrame = m_randomiseStartFrame;
}

} // namespace Tessarine::FwdFX
