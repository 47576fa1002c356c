/*
 * Passes the sampler's properties to the base constructor as one list, each entry tying a name and
 * default text to a run-time member, and turns the latest output into the description.
 */
#include "fwdfx/modifiers/FwdVideoSamplerModifierNode.h"

#include "fwdfx/modifiers/FwdFPSValueModifierNode.h"

#include <iterator>

namespace Tessarine::FwdFX {

namespace {

const FXBase::PropertyChoice kLatencyModes[] = {{0, "Performance"}, {1, "Low Latency (Slower)"}};

using Sampler = Fwd::VideoSamplerModifierNode;

} // namespace

// The defaults of 0.5 and 0.5 mean the middle of the image as long as "Location In Pixels" is 0;
// once it is ticked, the same two numbers count as pixels.
FwdVideoSamplerModifierNode::FwdVideoSamplerModifierNode()
    : FwdModifierNode("Video Sampler Modifier",
                      {
                          Animated("Sample Location U", "0.5", &Sampler::m_sampleLocationU),
                          Animated("Sample Location V", "0.5", &Sampler::m_sampleLocationV),
                          Animated("Smoothing", "0", &Sampler::m_smoothing),
                          Animated("Scale", "1", &Sampler::m_scale),
                          Operation(),
                          DropDown("Latency Mode", "0", &Sampler::m_latencyMode, kLatencyModes,
                                   std::size(kLatencyModes), true),
                          Checkbox("Location In Pixels", "0", &Sampler::m_locationInPixels),
                      },
                      false, false)
{
}

// Read afresh on each call: an output of 0.25 gives " : 0.2500".
std::string FwdVideoSamplerModifierNode::GetDescription() const
{
    return DescribeModifierValue(m_runtime.m_value);
}

} // namespace Tessarine::FwdFX
