#pragma once
// The video filter that moves, turns and scales its input image about the
// centre, with a wrap mode per axis (0 clamp, 1 repeat, 2 clip).

#include "fwd/video/VideoProcessingBaseNode.h"

namespace Tessarine::Fwd {

class VideoTransformNode : public VideoProcessingBaseNode {
public:
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    Scenegraph::Envelope m_positionX{"Position X", 0.0f};
    Scenegraph::Envelope m_positionY{"Position Y", 0.0f};
    Scenegraph::Envelope m_rotation{"Rotation", 0.0f};
    Scenegraph::Envelope m_scaleX{"Scale X", 1.0f};
    Scenegraph::Envelope m_scaleY{"Scale Y", 1.0f};
    int32_t m_wrapModeX = 0;
    int32_t m_wrapModeY = 0;
};

} // namespace Tessarine::Fwd
