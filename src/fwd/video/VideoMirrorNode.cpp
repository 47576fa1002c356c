#include "fwd/video/VideoMirrorNode.h"

#include "d3d11/RenderTarget.h"
#include "fwd/video/VisionProcessingUtils.h"

namespace Tessarine::Fwd {

int32_t VideoMirrorNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = VideoProcessingBaseNode::GetEnvelopes(out);
    for (Scenegraph::Envelope* e : {&m_positionX, &m_positionY, &m_rotation}) out.PushBack(e);
    return base + 3;
}

void VideoMirrorNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                   D3D11::RenderTarget* inColour)
{
    if (!inColour) return;
    outColour = GetVisionUtils().MirrorVideo(m_positionX.GetValue(), inColour->GetTexture(), context,
                                             m_positionY.GetValue(), m_rotation.GetValue());
}

} // namespace Tessarine::Fwd
