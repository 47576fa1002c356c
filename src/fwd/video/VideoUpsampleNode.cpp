/*
 * Supplies the limit and the single step of an iterated filter: PassCount decides how many
 * doublings fit, and RunPass makes one.
 */
#include "fwd/video/VideoUpsampleNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderTarget.h"
#include "fwd/familybase/VisionProcessingUtils.h"

#include <algorithm>

namespace Tessarine::Fwd {

int32_t VideoUpsampleNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    return VideoProcessingBaseNode::GetEnvelopes(out);
}

// The longer side decides: 1920 x 1080 with 4 asked and a limit of 16384 goes 3840, 7680, 15360
// and stops at 3. A count of zero or less gives 0 without a message.
int32_t VideoUpsampleNode::PassCount(int32_t count, const D3D11::RenderTarget& input)
{
    uint64_t side = std::max(input.GetWidth(), input.GetHeight());
    int32_t passes = 0;
    while (passes < count && side * 2 <= m_maxImageSide) {
        side *= 2;
        ++passes;
    }
    if (passes < count && !m_limitReported) {
        TESS_LOG(1, "VideoUpsampleNode", "side * 2 <= m_maxImageSide")
                << "Upsample stops after " << passes << " of " << count << " iterations: a " << input.GetWidth()
                << " x " << input.GetHeight() << " image doubled further would pass the largest texture side ("
                << m_maxImageSide << ").";
        m_limitReported = true;
    }
    return passes;
}

D3D11::RenderTarget* VideoUpsampleNode::RunPass(RenderContext* context, D3D11::Texture* input)
{
    return GetVisionUtils().PyrUpsample(input, context);
}

} // namespace Tessarine::Fwd
