#pragma once
// Doubles the chain's image a number of times. Doubling stops before a
// side would pass the largest texture side the device makes, with one
// record.

#include "fwd/video/VideoFilterDeclaration.h"
#include "fwd/video/VideoIteratedFilterNode.h"

namespace Tessarine::Fwd {

class VideoUpsampleNode : public VideoIteratedFilterNode {
public:
    // The largest texture side of the render device.
    static constexpr uint32_t kMaxImageSide = 16384;

    // Kept by hand: the processing base's table, which the iterated filter
    // between them leaves out.
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // The side no doubling may pass (kMaxImageSide; lower in tests).
    uint32_t m_maxImageSide = kMaxImageSide;

protected:
    D3D11::RenderTarget* RunPass(RenderContext* context, D3D11::Texture* input) override;
    int32_t PassCount(int32_t count, const D3D11::RenderTarget& input) override;
    bool PassesInputWhenNegative() const override { return false; }

private:
    bool m_limitReported = false;
};

struct VideoUpsampleNodeType : Scenegraph::NodeTypeDeclaration<VideoUpsampleNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"95B5F4A2-B1DF-48d1-BB34-091599DF3F29",
                                                            "Upsample",
                                                            "Video Upsample",
                                                            "Video Processing::Image Processing",
                                                            0xD5CA97,
                                                            "FwdVideoUpsampleNode"};
    // The count goes to the embedded node, not to a node the values are applied to.
    static constexpr bool kCountIntoOwnNode = true;
    static constexpr Row kFilterRows[] = {IterationCountRow<VideoUpsampleNode>(kIterationsName)};
};

} // namespace Tessarine::Fwd
