#pragma once
// The video filter that moves, turns and scales its input image about the
// centre, with a wrap mode per axis (0 clamp, 1 repeat, 2 clip).

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

class VideoTransformNode : public Scenegraph::WithParameters<VideoTransformNode, VideoProcessingBaseNode> {
public:
    VideoTransformNode();
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    Scenegraph::Envelope m_positionX;
    Scenegraph::Envelope m_positionY;
    Scenegraph::Envelope m_rotation;
    Scenegraph::Envelope m_scaleX;
    Scenegraph::Envelope m_scaleY;
    int32_t m_wrapModeX = 0;
    int32_t m_wrapModeY = 0;
};

inline constexpr Scenegraph::Parameter<VideoTransformNode> kVideoTransformNodeParameters[] = {
        {&VideoTransformNode::m_positionX, "Position X"}, {&VideoTransformNode::m_positionY, "Position Y"},
        {&VideoTransformNode::m_rotation, "Rotation"},    {&VideoTransformNode::m_scaleX, "Scale X", "1"},
        {&VideoTransformNode::m_scaleY, "Scale Y", "1"},
};
constexpr const auto& ParametersOf(const VideoTransformNode*) { return kVideoTransformNodeParameters; }

} // namespace Tessarine::Fwd
