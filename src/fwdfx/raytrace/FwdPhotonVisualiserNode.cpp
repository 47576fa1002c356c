/*
 * Hands the document's shader and photon capacities to the run-time node and frees that node's
 * frame resources on out-of-range and reset events. Both overrides reach the node through
 * ApplyTargetOf and also call the base class.
 */
#include "fwdfx/raytrace/FwdPhotonVisualiserNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

uint32_t FwdPhotonVisualiserNode::ClampCount(int32_t value, uint32_t low, uint32_t high)
{
    // The cast comes before the clamp: -1 becomes 4294967295 and ends at high, while 0 ends at
    // low. low must not exceed high, or std::clamp is undefined.
    return std::clamp(uint32_t(value), low, high);
}

void FwdPhotonVisualiserNode::OnEvent(FXBase::Event& event)
{
    const int32_t type = event.GetType();
    if (type == FXBase::EVENT_OUTOFRANGE || type == FXBase::EVENT_RESETSTATE) {
        Fwd::PhotonVisualiserNode& node = FXBase::ApplyTargetOf<Fwd::PhotonVisualiserNode>(GetSceneNode(), m_node);
        node.ReleaseFrameResources();
    }
    // The base gets every event, including the two handled above.
    FwdBaseModifier::OnEvent(event);
}

void FwdPhotonVisualiserNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::PhotonVisualiserNode& node = FXBase::ApplyTargetOf<Fwd::PhotonVisualiserNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    node.m_maxPhotons = ClampCount(m_maxPhotons, 1, 65536);
    node.m_maxNumBounces = ClampCount(m_maxNumBounces, 1, 512);
    node.m_numPathsPerRay = ClampCount(m_numPathsPerRay, 1, 512);
    // No clamp here: the value passes through as a number, so 1 stays 1.
    node.m_continuousRaycasting = uint32_t(m_continuousRaycasting);
}

} // namespace Tessarine::FwdFX
