/*
 * Takes the desktop snapshot before the base activates, and after each base update stores the
 * shader found for the kept resource in the run-time node.
 */
#include "fwdfx/geometry/FwdDesktopWindowGrabberNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

bool FwdDesktopWindowGrabberNode::Activate()
{
    m_node.CaptureDesktop();
    return FwdBaseNode::Activate();
}

void FwdDesktopWindowGrabberNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_node.m_shader = ShaderResource::GetShaderOf(m_shader);
}

} // namespace Tessarine::FwdFX
