/*
 * Passes the input image with the current position, rotation and scale values and the two wrap
 * modes to the shared vision utilities in one call, and hands on the target that returns.
 */
#include "fwd/video/VideoTransformNode.h"

#include "d3d11/RenderTarget.h"
#include "fwd/familybase/VisionProcessingUtils.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoTransformNodeListed =
        Scenegraph::ListParameterTable("VideoTransformNode", kVideoTransformNodeParameters);

} // namespace

VideoTransformNode::VideoTransformNode() { Scenegraph::NameParameters(*this, kVideoTransformNodeParameters); }

void VideoTransformNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                      D3D11::RenderTarget* inColour)
{
    // Without an input, outColour is left exactly as the caller set it.
    if (!inColour) return;
    outColour = GetVisionUtils().TransformVideo(inColour->GetTexture(), context, m_positionX.GetValue(),
                                                m_positionY.GetValue(), m_rotation.GetValue(), m_scaleX.GetValue(),
                                                m_scaleY.GetValue(), m_wrapModeX, m_wrapModeY);
}

} // namespace Tessarine::Fwd
