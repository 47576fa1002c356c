#pragma once
// Dilation of the chain's image: each pass takes the per-channel maximum
// of the 3 x 3 square around every pixel.

#include "fwd/video/VideoFilterDeclaration.h"
#include "fwd/video/VideoIteratedFilterNode.h"

namespace Tessarine::Fwd {

class VideoDilateNode : public VideoIteratedFilterNode {
protected:
    D3D11::RenderTarget* RunPass(RenderContext* context, D3D11::Texture* input) override;
};

struct VideoDilateNodeType : Scenegraph::NodeTypeDeclaration<VideoDilateNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"9E3E52F6-8315-4ef0-B10C-4B5023D64813",
                                                            "Dilate",
                                                            "Video Dilate",
                                                            "Deprecated",
                                                            0xD5CA97,
                                                            "FwdVideoDilateNode"};
    static constexpr Row kFilterRows[] = {IterationCountRow<VideoDilateNode>(kEffectSizeIterationsName)};
};

} // namespace Tessarine::Fwd
