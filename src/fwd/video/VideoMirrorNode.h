/*
 * Declares the mirror filter together with its parameter table and type entry. The table is the
 * link between them: the constructor names the envelopes from it, ParametersOf finds it from the
 * node's type, and the rows refer to it by member pointer. A new envelope therefore needs an entry
 * in the table as well as a row.
 */
#pragma once
// The video filter that mirrors its input image about an axis through a
// point, at an angle.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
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
// The pointer serves only to pick this overload by node type; it has no name and is not read.
constexpr const auto& ParametersOf(const VideoMirrorNode*) { return kVideoMirrorNodeParameters; }

struct VideoMirrorNodeType : Scenegraph::NodeTypeDeclaration<VideoMirrorNode> {
    using N = VideoMirrorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"F3DEFD39-90BE-40D8-B32D-D195CA6A52F1",
                                                            "Mirror",
                                                            "Video Mirror",
                                                            "Video Processing::Image Processing",
                                                            0xD5CA97,
                                                            "FwdVideoMirrorNode"};
    // A row names its parameter by member pointer, so that member has to stand in the table above.
    static constexpr Row kRows[] = {
            Row::Of("Transform", kVideoMirrorNodeParameters, &N::m_positionX),
            Row::Of("Transform", kVideoMirrorNodeParameters, &N::m_positionY),
            Row::Of("Transform", kVideoMirrorNodeParameters, &N::m_rotation),
    };
};

} // namespace Tessarine::Fwd
