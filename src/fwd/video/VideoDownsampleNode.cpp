/*
 * Limits the halvings to what the image's size allows and runs each one with a valid sampling
 * mode.
 */
#include "fwd/video/VideoDownsampleNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderTarget.h"
#include "fwd/familybase/VisionProcessingUtils.h"

#include <algorithm>

namespace Tessarine::Fwd {

int32_t VideoDownsampleNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    return VideoProcessingBaseNode::GetEnvelopes(out);
}

int32_t VideoDownsampleNode::PassCount(int32_t count, const D3D11::RenderTarget& input)
{
    uint32_t width = input.GetWidth(), height = input.GetHeight();
    int32_t passes = 0;
    // A 5 x 3 input asked for 10 passes goes to 2 x 1, then 1 x 1, and the result is 2. A negative
    // count gives 0.
    while (passes < count && (width > 1 || height > 1)) {
        width = std::max(width >> 1, 1u);
        height = std::max(height >> 1, 1u);
        ++passes;
    }
    return passes;
}

D3D11::RenderTarget* VideoDownsampleNode::RunPass(RenderContext* context, D3D11::Texture* input)
{
    const int32_t mode = std::clamp(m_mode, 0, kModeCount - 1);
    // The flag keeps this to one record per node, while m_mode itself stays as set.
    if (mode != m_mode && !m_modeReported) {
        TESS_LOG(1, "VideoDownsampleNode", "m_mode >= 0 && m_mode < 5")
                << "Downsample mode " << m_mode << " is not one of 0 to 4; using " << mode << ".";
        m_modeReported = true;
    }
    return GetVisionUtils().PyrDownsample(input, context, mode);
}

} // namespace Tessarine::Fwd
