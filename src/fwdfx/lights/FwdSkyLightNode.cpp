/*
 * Applies the sky light's shader and its limited counts to the run-time node, and restarts the
 * embedded node's shadow maps on out-of-range and reset events.
 */
#include "fwdfx/lights/FwdSkyLightNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdSkyLightNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::SkyLightNode& node = FXBase::ApplyTargetOf<Fwd::SkyLightNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    // The clamp comes before the cast: -1 becomes 16, where a bare cast would give 4294967295.
    // 5000 becomes 1024.
    node.SetNumDirections(uint32_t(std::clamp(m_numSampleDirections, 16, 1024)));
    node.m_shadowMapSize = uint32_t(std::clamp(m_shadowMapSize, 128, 1024));
    // Only negative values are raised, to 0; a large count passes through unchanged.
    node.m_rendersPerFrame = uint32_t(std::max(m_rendersPerFrame, 0));
}

void FwdSkyLightNode::OnEvent(FXBase::Event& event)
{
    // Leaving the time bar or a reset starts the shadow maps over.
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
