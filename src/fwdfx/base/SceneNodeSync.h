#pragma once
// What every engine node-type base does for the run-time node it embeds,
// ahead of the document node's own work.

namespace Tessarine::FXBase {
class Event;
class RuntimeNode;
}

namespace Tessarine::FwdFX {

// A time event reaches the run-time node's time hook; an out-of-range or
// reset-state event makes it release its per-frame resources.
void ForwardEventToSceneNode(FXBase::RuntimeNode* sceneNode, const FXBase::Event& event);

} // namespace Tessarine::FwdFX
