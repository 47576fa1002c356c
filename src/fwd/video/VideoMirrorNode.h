#pragma once
// The video filter that mirrors its input image about an axis through a
// point, at an angle.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

class VideoMirrorNode : public Scenegraph::WithParameters<VideoMirrorNode, VideoProcessingBaseNode> {
public:
    VideoMirrorNode();
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    Scenegraph::Envelope m_positionX;
    Scenegraph::Envelope m_positionY;
    Scenegraph::Envelope m_rotation;
};

inline constexpr Scenegraph::Parameter<VideoMirrorNode> kVideoMirrorNodeParameters[] = {
        {&VideoMirrorNode::m_positionX, "Position X"},
        {&VideoMirrorNode::m_positionY, "Position Y"},
        {&VideoMirrorNode::m_rotation, "Rotation"},
};
constexpr const auto& ParametersOf(const VideoMirrorNode*) { return kVideoMirrorNodeParameters; }

} // namespace Tessarine::Fwd
