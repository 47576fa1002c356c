/*
 * Hands the chain's image and the current values of the three envelopes to the shared mirror pass.
 */
#include "fwd/video/VideoMirrorNode.h"

#include "d3d11/RenderTarget.h"
#include "fwd/familybase/VisionProcessingUtils.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoMirrorNodeListed =
        Scenegraph::ListParameterTable("VideoMirrorNode", kVideoMirrorNodeParameters);

} // namespace

VideoMirrorNode::VideoMirrorNode() { Scenegraph::NameParameters(*this, kVideoMirrorNodeParameters); }

void VideoMirrorNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                   D3D11::RenderTarget* inColour)
{
    // Without an input image outColour stays as the caller set it, and the texture below is not
    // asked for on a null target.
    if (!inColour) return;
    outColour = GetVisionUtils().MirrorVideo(m_positionX.GetValue(), inColour->GetTexture(), context,
                                             m_positionY.GetValue(), m_rotation.GetValue());
}

} // namespace Tessarine::Fwd
