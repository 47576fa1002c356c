/*
 * Plugs a single median pass into the iterated-filter base and declares the type entry under which
 * the node is listed. RunPass does one pass over the texture it is given; repeating it is left to
 * the base.
 */
#pragma once
// A 3 x 3 median filter of the chain's image (by luminance), repeated.

#include "fwd/video/VideoFilterDeclaration.h"
#include "fwd/video/VideoIteratedFilterNode.h"

namespace Tessarine::Fwd {

class VideoMedianFilterNode : public VideoIteratedFilterNode {
protected:
    D3D11::RenderTarget* RunPass(RenderContext* context, D3D11::Texture* input) override;
};

struct VideoMedianFilterNodeType : Scenegraph::NodeTypeDeclaration<VideoMedianFilterNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"7E48B915-6947-4E59-8E3C-83BC2905A762",
                                                            "Median Filter",
                                                            "Video Median Filter",
                                                            "Deprecated",
                                                            0xD5CA97,
                                                            "FwdVideoMedianFilterNode"};
    // The pass takes no setting of its own, so the iteration count is the one row declared here.
    static constexpr Row kFilterRows[] = {IterationCountRow<VideoMedianFilterNode>(kEffectSizeIterationsName)};
};

} // namespace Tessarine::Fwd
