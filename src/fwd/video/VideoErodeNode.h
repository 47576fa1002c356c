#pragma once
// Erosion of the chain's image: each pass takes the per-channel minimum of
// the 3 x 3 square around every pixel.

#include "fwd/video/VideoFilterDeclaration.h"
#include "fwd/video/VideoIteratedFilterNode.h"

namespace Tessarine::Fwd {

class VideoErodeNode : public VideoIteratedFilterNode {
protected:
    D3D11::RenderTarget* RunPass(RenderContext* context, D3D11::Texture* input) override;
};

struct VideoErodeNodeType : Scenegraph::NodeTypeDeclaration<VideoErodeNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"12A99DAE-E5DD-4d8d-B9FD-F577CA20C99D",
                                                            "Erode",
                                                            "Video Erode",
                                                            "Deprecated",
                                                            0xD5CA97,
                                                            "FwdVideoErodeNode"};
    static constexpr Row kFilterRows[] = {IterationCountRow<VideoErodeNode>(kEffectSizeIterationsName)};
};

} // namespace Tessarine::Fwd
