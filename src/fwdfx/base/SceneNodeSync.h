#pragma once
// What every engine node-type base does for the run-time node it embeds,
// ahead of the document node's own work.

namespace Tessarine::FXBase {
class Event;
class Node;
class RuntimeNode;
}

namespace Tessarine::Scenegraph {
class BaseNode;
}

namespace Tessarine::FwdFX {

// A time event reaches the run-time node's time hook; an out-of-range or
// reset-state event makes it release its per-frame resources.
void ForwardEventToSceneNode(FXBase::RuntimeNode* sceneNode, const FXBase::Event& event);
// The node's time bar and active flag, written into its run-time node (if any).
void WriteTimeBarAndActive(FXBase::Node& node, FXBase::RuntimeNode* sceneNode);
// The same straight into a bound run-time node (if any): what the binding
// does, without reading it.
void WriteTimeBarAndActive(const FXBase::Node& node, Scenegraph::BaseNode* sceneNode);

} // namespace Tessarine::FwdFX
