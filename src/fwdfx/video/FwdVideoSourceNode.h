#pragma once
// "Video Loader": a video chain source playing the movie, frame stream,
// picture or screen capture of its "Video" resource with its own clock
// (frame rate, offset, loop range, retrigger) and optional format
// conversion and flips.

#include "fwd/video/VideoSourceNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"

#include <memory>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdVideoSourceNode : public FwdBaseVideoProcessingNode {
public:
    FwdVideoSourceNode();
    ~FwdVideoSourceNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Video Source"; }

    // Sets what the node plays from the resource by its class GUID; a
    // resource of any other class (or none) leaves nothing to play. A frame
    // stream is handed over through the holder, which keeps it.
    static void AssignResource(Fwd::VideoSourceNode& node, FXBase::Resource* resource,
                               std::unique_ptr<Fwd::VideoFrameStream>& holder);

    Fwd::VideoSourceNode& GetSource() { return m_node; }

private:
    Fwd::VideoSourceNode m_node;
    std::unique_ptr<Fwd::VideoFrameStream> m_frameStream;
    FXBase::Resource* m_video = nullptr;
};

} // namespace Tessarine::FwdFX
