#pragma once
// What every engine node-type base does with an event before the document
// node passes it on: a time event reaches the run-time node's time hook,
// an out-of-range or reset-state event makes it release its per-frame
// resources.

namespace Tessarine::FXBase {
class Event;
class RuntimeNode;
}

namespace Tessarine::FwdFX {

void ForwardEventToSceneNode(FXBase::RuntimeNode* sceneNode, const FXBase::Event& event);

} // namespace Tessarine::FwdFX
