#pragma once
// The run-time side of "Video NDI Source": a video chain source whose image
// is the current frame of the device's NDI receiver for the source name
// and address. Without a receiver holding a ready frame the chain does not
// run.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwd/video/VideoSourceChain.h"

#include <string>

namespace Tessarine::Fwd {

class VideoNDISourceNode;
using VideoNDIInProcessingJob = VideoSourceJob<VideoNDISourceNode>;

class VideoNDISourceNode : public VideoChainSource {
public:
    static constexpr uint32_t kPrime = 2017;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);

    VideoNDISourceNode();
    ~VideoNDISourceNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // The texture of the receiver's current frame when it is ready, or null.
    D3D11::Texture* GetReceivedTexture() const;
    void UpdateSource(RenderContext* context, RenderManager* manager) override;

    std::string m_sourceName;
    std::string m_sourceAddress;

private:
    VideoNDIInProcessingJob* m_job = nullptr; // one reference
};

} // namespace Tessarine::Fwd
