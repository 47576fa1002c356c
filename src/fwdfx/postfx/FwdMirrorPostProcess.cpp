#include "fwdfx/postfx/FwdMirrorPostProcess.h"

#include "fxbase/application/Event.h"

namespace Tessarine::FwdFX {

void FwdMirrorPostProcess::OnEvent(FXBase::Event& event)
{
    const int32_t type = event.GetType();
    // The base handler releases the node's frame resources on these.
    if (type == FXBase::EVENT_OUTOFRANGE || type == FXBase::EVENT_RESETSTATE)
        if (auto* node = dynamic_cast<Fwd::MirrorPostProcess*>(FXBase::SceneNodeOf(GetSceneNode())))
            node->ResetKaleidoscopeTime();
    FwdBasePostProcessNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
