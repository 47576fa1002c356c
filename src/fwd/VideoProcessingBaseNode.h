#pragma once
// The run-time base of the video-processing nodes: nodes that build an image
// from the images of other nodes (their image inputs). The run-time scene
// orders the scene-level ones so that every node is processed after its
// sources. A forwarding node stands for the source it forwards.

#include "scenegraph/BaseNode.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class VideoProcessingBaseNode : public Scenegraph::BaseNode {
public:
    static constexpr uint32_t kPrime = 577;
    static constexpr uint32_t kTypeId = Scenegraph::BaseNode::kTypeId * kPrime;

    uint32_t GetTypeId() const override { return kTypeId; }

    // The node a chain of forwarding nodes ends at (the node itself when it
    // does not forward). Chains longer than kMaxForwarding or looping end
    // where they stop.
    static Scenegraph::BaseNode* ResolveSource(Scenegraph::BaseNode* node);
    static constexpr int32_t kMaxForwarding = 1024;

    // The image the node produced this frame, and its second output; null
    // while it has none.
    virtual D3D11::Texture* GetOutputTexture() { return nullptr; }
    virtual D3D11::Texture* GetSecondaryOutputTexture() { return nullptr; }

    uint8_t m_forwarding = 0;
    // Set by the image inputs that read the node: produce an image this frame.
    uint8_t m_outputRequested = 0;
    Scenegraph::BaseNode* m_forwardedSource = nullptr;
};

} // namespace Tessarine::Fwd
