#pragma once
// Renders a node's layer once, off the player's frame: what exporters use
// to step a layer through time. The layer's nodes update and render at the
// time (hundredths of a second, every time of the frame equal to it) with
// the step (seconds) into an off-screen target of the view's size, and a
// time event at that time reaches the layer's nodes.

namespace Tessarine::FXBase {
class Node;
}

namespace Tessarine::FwdFX {

// False without a layer, a device or a target to render into.
bool RenderLayerFrameAt(FXBase::Node& node, double time, double step);

} // namespace Tessarine::FwdFX
