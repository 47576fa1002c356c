#pragma once
// The video filter that mirrors its input image about an axis through a
// point, at an angle.

#include "fwd/video/VideoProcessingBaseNode.h"

namespace Tessarine::Fwd {

class VideoMirrorNode : public VideoProcessingBaseNode {
public:
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    Scenegraph::Envelope m_positionX{"Position X", 0.0f};
    Scenegraph::Envelope m_positionY{"Position Y", 0.0f};
    Scenegraph::Envelope m_rotation{"Rotation", 0.0f};
};

} // namespace Tessarine::Fwd
