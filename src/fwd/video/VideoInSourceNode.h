#pragma once
// The run-time side of "Video In Source": a video chain source whose image
// is the current texture of the device's capture handler (DirectShow
// first, then Media Foundation). Where no capture device is open the chain
// does not run.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwd/video/VideoSourceChain.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class VideoInSourceNode;
using VideoInProcessingJob = VideoSourceJob<VideoInSourceNode>;

class VideoInSourceNode : public VideoChainSource {
public:
    static constexpr uint32_t kPrime = 1567;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);

    VideoInSourceNode();
    ~VideoInSourceNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // The capture texture of the device's handlers, or null.
    static D3D11::Texture* GetCaptureTexture();
    void UpdateSource(RenderContext* context, RenderManager* manager) override;

private:
    VideoInProcessingJob* m_job = nullptr; // one reference
};

struct VideoInSourceNodeType : Scenegraph::NodeTypeDeclaration<VideoInSourceNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"B5FB72FC-5E98-4848-861C-69F2DBE62A12",
                                                            "Video In Source",
                                                            "Video In Source",
                                                            "Video Processing::Input Output",
                                                            0xD5CA97,
                                                            "FwdVideoInSourceNode"};
};

} // namespace Tessarine::Fwd
