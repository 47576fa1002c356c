#include "fwdfx/base/SceneNodeSync.h"

#include "fxbase/application/Event.h"
#include "fxbase/application/Node.h"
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

void WriteTimeBarAndActive(FXBase::Node& node, FXBase::RuntimeNode* sceneNode)
{
    if (!sceneNode) return;
    sceneNode->SetTimeRange(node.GetTime().GetStart(), node.GetTime().GetEnd());
    sceneNode->SetEnabled(node.GetVisible());
}

void WriteTimeBarAndActive(const FXBase::Node& node, Scenegraph::BaseNode* sceneNode)
{
    if (!sceneNode) return;
    sceneNode->SetStartTime(node.GetTime().GetStart());
    sceneNode->SetEndTime(node.GetTime().GetEnd());
    sceneNode->m_active = node.GetVisible() ? 1u : 0u;
}

} // namespace Tessarine::FwdFX
