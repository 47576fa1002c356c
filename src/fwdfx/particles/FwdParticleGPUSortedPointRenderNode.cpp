/*
 * Answers the property panel's questions about the point renderer and transfers the settings that
 * the rows alone do not carry. ApplyProperties starts with the base, picks the target renderer,
 * and then sets shaders, texture, size curve and frame counts on that one object.
 */
#include "fwdfx/particles/FwdParticleGPUSortedPointRenderNode.h"

#include "fwdfx/particles/FwdParticleScreenRenderShared.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/CurvePoints.h"
#include "fxbase/property/Property.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using SortedPoint = FwdParticleGPUSortedPointRenderNode;

// These are compared as exact, case-sensitive strings, so a property takes part only while its
// name equals one of the constants.
bool PointFollowsTextureAnimation(const std::string& name)
{
    for (const char* n :
         {SortedPoint::kAnimationRate, SortedPoint::kAnimationLoopFrame, SortedPoint::kAnimationEndFrame,
          SortedPoint::kFramesX, SortedPoint::kFramesY, SortedPoint::kStartFrameMode, SortedPoint::kBestFit})
        if (name == n) return true;
    return false;
}

} // namespace

bool FwdParticleGPUSortedPointRenderNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    if (request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (request.m_code == Request::REQUEST_DRAG_STEP && name == kScreenSizeLimits) {
            request.m_dragStep = 0.001f;
            return true;
        }
        if (request.m_code == Request::REQUEST_ENABLED && PointFollowsTextureAnimation(name)) {
            // The animation properties are greyed out, not removed, while the switch is 0; any
            // other value enables them. Returning true ends the request here, so the base does not
            // answer it again.
            request.m_enabled = m_useTextureAnimation != 0;
            return true;
        }
    }
    return FwdParticleGPURenderNodeBase::DescribeProperty(request);
}

void FwdParticleGPUSortedPointRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    R& r = RendererTarget<R>(target, m_node);
    ApplyRendererBase(r);
    ApplyDepthSortShader(r.m_depthSorter);
    r.SetTexture(GetTextureValue());
    FXBase::CurvePoints points;
    BindCurvePoints(kAttributes, kSizeCurve, &points);
    r.m_sizeCurve.Reset(1.0f);
    // The count is limited to the range the key array can hold: a negative count becomes 0, and
    // keys beyond kMaxKeys are dropped. The loop below relies on this to stay within m_keys.
    r.m_sizeCurve.m_numKeys = uint32_t(std::clamp(points.m_count, 0, int32_t(Core::GradientCurve::kMaxKeys)));
    for (uint32_t k = 0; k < r.m_sizeCurve.m_numKeys; ++k) r.m_sizeCurve.m_keys[k] = {points.m_x[k], points.m_y[k]};
    // The assignment above has overwritten the key count that Reset left, so a curve without
    // points needs a second Reset to get back to its default of 1.
    if (r.m_sizeCurve.m_numKeys == 0) r.m_sizeCurve.Reset(1.0f);

    r.m_useTextureAnimation = m_useTextureAnimation;
    ReportFrameCounts("Particles\\FwdParticleGPUSortedPointRenderNode", GetName(), m_framesX, m_framesY,
                      m_loggedFrames);
    r.m_framesX = m_framesX;
    r.m_framesY = m_framesY;
}

} // namespace Tessarine::FwdFX
