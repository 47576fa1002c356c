#pragma once
// A separable smoothing blur of the chain's image: each pass runs the
// 5-tap binomial along x, then along y.

#include "fwd/video/VideoFilterDeclaration.h"
#include "fwd/video/VideoIteratedFilterNode.h"

namespace Tessarine::Fwd {

class VideoBlurNode : public VideoIteratedFilterNode {
protected:
    D3D11::RenderTarget* RunPass(RenderContext* context, D3D11::Texture* input) override;
};

struct VideoBlurNodeType : Scenegraph::NodeTypeDeclaration<VideoBlurNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"6E8D83B7-960D-4793-BD65-E59E02F1EFA9",
                                                            "Blur",
                                                            "Video Blur",
                                                            "Deprecated",
                                                            0xD5CA97,
                                                            "FwdVideoBlurNode"};
    static constexpr Row kFilterRows[] = {IterationCountRow<VideoBlurNode>(kEffectSizeIterationsName)};
};

} // namespace Tessarine::Fwd
