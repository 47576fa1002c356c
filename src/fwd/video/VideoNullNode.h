#pragma once
// The run-time side of "Video Null": a chain member that copies its input,
// a point in a chain with the base's mask blend, alpha merge, preview and
// output size and nothing else.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class VideoNullNode : public VideoProcessingBaseNode {
public:
    static constexpr uint32_t kPrime = 3539;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);

    uint32_t GetTypeId() const override { return kTypeId; }
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
};

struct VideoNullNodeType : Scenegraph::NodeTypeDeclaration<VideoNullNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"C000BE51-F270-4B69-8D26-736D99A05788",
                                                            "Video Null",
                                                            "Video Null",
                                                            "Video Processing",
                                                            0xD5CA97,
                                                            "FwdVideoNullNode"};
};

} // namespace Tessarine::Fwd
