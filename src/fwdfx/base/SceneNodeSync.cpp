/*
 * Translates events of the document node into calls on the scene node behind the given run-time
 * node; without a scene node, or for other event types, nothing happens.
 */
#include "fwdfx/base/SceneNodeSync.h"

#include "fxbase/application/Event.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "scenegraph/BaseNode.h"

namespace Tessarine::FwdFX {

void ForwardEventToSceneNode(FXBase::RuntimeNode* sceneNode, const FXBase::Event& event)
{
    Scenegraph::BaseNode* node = FXBase::SceneNodeOf(sceneNode);
    if (!node) return;
    switch (event.GetType()) {
    case FXBase::EVENT_TIME: node->OnTimeEvent(); break;
    case FXBase::EVENT_OUTOFRANGE:
    case FXBase::EVENT_RESETSTATE: node->ReleaseFrameResources(); break;
    default: break;
    }
}

} // namespace Tessarine::FwdFX
