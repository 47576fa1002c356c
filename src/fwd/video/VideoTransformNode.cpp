#include "fwd/video/VideoTransformNode.h"

#include "d3d11/RenderTarget.h"
#include "fwd/video/VisionProcessingUtils.h"

namespace Tessarine::Fwd {

int32_t VideoTransformNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t base = VideoProcessingBaseNode::GetEnvelopes(out);
    for (Scenegraph::Envelope* e : {&m_positionX, &m_positionY, &m_rotation, &m_scaleX, &m_scaleY}) out.PushBack(e);
    return base + 5;
}

void VideoTransformNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                      D3D11::RenderTarget* inColour)
{
    if (!inColour) return;
    outColour = GetVisionUtils().TransformVideo(inColour->GetTexture(), context, m_positionX.GetValue(),
                                                m_positionY.GetValue(), m_rotation.GetValue(), m_scaleX.GetValue(),
                                                m_scaleY.GetValue(), m_wrapModeX, m_wrapModeY);
}

} // namespace Tessarine::Fwd
