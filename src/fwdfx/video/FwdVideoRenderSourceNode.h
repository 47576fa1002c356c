#pragma once
// "Rendered Video Source": starts a video chain from the image a linked
// render layer or render-to-texture node rendered this frame; "Source
// Type" 0 "All Rendered", 1 "Solid Geometry". Declared by its catalogue row
// and rows (VideoTypeOf); the source type reaches its own node every frame.

#include "fwd/video/VideoRenderSourceNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

struct VideoRenderSourceValues {
    int32_t m_sourceType = 0;
};

// A class: it keeps its source type and copies it in an update of its own every frame.
class FwdVideoRenderSourceNode
    : public VideoTypeOf<FwdVideoRenderSourceNode, Fwd::VideoRenderSourceNode, VideoRenderSourceValues> {
public:
    using Row = FXBase::PropertyRow<Fwd::VideoRenderSourceNode, VideoRenderSourceValues>;
    static constexpr const char* kClassId = "DB6B113B-2912-400b-A35B-42270A49CFCC";
    static constexpr FXBase::PropertyChoice kSourceTypes[] = {{0, "All Rendered"}, {1, "Solid Geometry"}};
    // Copied every frame.
    static constexpr Row kRows[] = {
            Row{"Attributes", "Source Type", "0"}
                    .Keeps(&VideoRenderSourceValues::m_sourceType)
                    .NumberedChoices(kSourceTypes),
    };

    // Only the base's: the update marks the node.
    void ApplyProperties(FXBase::RuntimeNode* target) override { FwdBaseVideoProcessingNode::ApplyProperties(target); }
    // The modifier base's update, then the source type and the
    // needs-processing mark, every frame.
    void Update(FXBase::UpdateContext& context) override;

    Fwd::VideoRenderSourceNode& GetSource() { return m_node; }
};

} // namespace Tessarine::FwdFX
