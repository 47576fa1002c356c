/*
 * Carries the noise type's two kept values to the run-time generator and decides when the fades
 * can be edited. Both steps use the node's own m_mode, and both lean on the generator base for the
 * rest.
 */
#include "fwdfx/generators/FwdNoiseGeneratorNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

void FwdNoiseGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    auto* generator =
            dynamic_cast<N*>(Fwd::BaseGeneratorNode::FromNode(FXBase::SceneNodeOf(target ? target : GetSceneNode())));
    if (!generator) return;
    // "RGB Noise" and "Mode" are declared with Keeps, not Copies, so their values land in this
    // node and need this step to reach the generator.
    generator->m_rgbNoise = uint32_t(m_rgbNoise);
    generator->m_mode = m_mode;
}

bool FwdNoiseGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    // The fades only matter to the time-filtered points.
    if (request.m_code == Request::REQUEST_ENABLED && request.m_property
        && (request.m_property->GetName() == FXBase::NameDriving(kRows, &N::m_attack)
            || request.m_property->GetName() == FXBase::NameDriving(kRows, &N::m_decay))) {
        // Modes 0 and 1 answer "disabled" and still return true, so the base is not asked.
        request.m_enabled = m_mode == 2;
        return true;
    }
    return FwdBaseGeneratorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
