/*
 * Hands the document's chosen shader to the run-time lighting test node when properties are
 * applied. An out-of-range or reset event first makes the embedded node release its frame
 * resources, then goes on to the base class like other events.
 */
#include "fwdfx/lights/FwdLightingTestNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdLightingTestNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::LightingTestNode& node = FXBase::ApplyTargetOf<Fwd::LightingTestNode>(target, m_node);
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
}

void FwdLightingTestNode::OnEvent(FXBase::Event& event)
{
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
