#pragma once
// Renders a node's layer once, off the player's frame: what exporters use
// to step a layer through time. The layer's nodes update and render at the
// time (hundredths of a second, every time of the frame equal to it) with
// the step (seconds) into an off-screen target of the view's size, and a
// time event at that time reaches the layer's nodes.

#include <cstdint>

namespace Tessarine::FXBase {
class Node;
}

namespace Tessarine::FwdFX {

// False without a layer, a device or a target to render into.
bool RenderLayerFrameAt(FXBase::Node& node, double time, double step);

// One update-and-render step of the node's layer as the bakes take it, in
// the current render target: every node of the layer (sub-nodes too)
// begins a frame, the layer updates with every time equal to the time
// (hundredths of a second), the step (seconds) and the frame number, and
// renders with the clock running; then each node that stopped rendering or
// was not updated in the step gets an out-of-range event at the time.
// Nothing without a layer.
void StepLayerAtTime(FXBase::Node& node, double time, double step, int32_t frame);

} // namespace Tessarine::FwdFX
