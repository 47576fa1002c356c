#pragma once
// "Video Loader": a video chain source playing the movie, frame stream,
// picture or screen capture of its "Video" resource with its own clock
// (frame rate, offset, loop range, retrigger) and optional format
// conversion and flips. Declared by its catalogue row and rows
// (VideoTypeOf); its own steps are the resource handed over and which
// properties are enabled.

#include "fwd/video/VideoSourceNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

#include <memory>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct VideoSourceValues {
    FXBase::Resource* m_video = nullptr;
};

// A class: answers of its own, its movie resource and an apply step of its own.
class FwdVideoSourceNode : public VideoTypeOf<FwdVideoSourceNode, Fwd::VideoSourceNode, VideoSourceValues> {
public:
    using Row = FXBase::PropertyRow<Fwd::VideoSourceNode, VideoSourceValues>;
    static constexpr const char* kClassId = "5C8AF616-ED13-4b88-A967-91ED9186E18F";
    static const Row kRows[];

    // Where the rows are defined (the declaration reads their count).
    FwdVideoSourceNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    // Sets what the node plays from the resource by its class GUID; a
    // resource of any other class (or none) leaves nothing to play. A frame
    // stream is handed over through the holder, which keeps it.
    static void AssignResource(Fwd::VideoSourceNode& node, FXBase::Resource* resource,
                               std::unique_ptr<Fwd::VideoFrameStream>& holder);

    Fwd::VideoSourceNode& GetSource() { return m_node; }

private:
    std::unique_ptr<Fwd::VideoFrameStream> m_frameStream;
};

} // namespace Tessarine::FwdFX
