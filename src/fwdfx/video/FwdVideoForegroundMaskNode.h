#pragma once
// The "Video Mask" node type: a video resource's moving foreground cut into
// tracked segments and drawn, with the video, into the deferred G-buffer by
// the document's effect ("Shader"). The run-time node plays the video
// itself; it is no part of a processing chain. Declared by its catalogue
// row and rows (NodeTypeOf, on a video base without the channel
// properties); its own steps hand over the video and the shader.

#include "fwd/video/VideoForegroundMaskNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct VideoForegroundMaskValues {
    FXBase::Resource* m_video = nullptr;
    FXBase::Resource* m_shader = nullptr;
};

// A class: it keeps values of its own, has an apply step of its own and handles events.
class FwdVideoForegroundMaskNode : public NodeTypeOf<FwdVideoForegroundMaskNode, FwdBaseVideoProcessingNode,
                                                     Fwd::VideoForegroundMaskNode, VideoForegroundMaskValues> {
    using Type = NodeTypeOf<FwdVideoForegroundMaskNode, FwdBaseVideoProcessingNode, Fwd::VideoForegroundMaskNode,
                            VideoForegroundMaskValues>;

public:
    using Row = FXBase::PropertyRow<Fwd::VideoForegroundMaskNode, VideoForegroundMaskValues>;
    static constexpr const char* kClassId = "D65D78DC-BFE8-4d44-A3B1-291F7E28D3CD";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static const Row kRows[];

    // Where the rows are defined (the declaration reads their count).
    FwdVideoForegroundMaskNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Out of range or reset: the learnt state goes.
    void OnEvent(FXBase::Event& event) override;

    Fwd::VideoForegroundMaskNode& GetRuntimeNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
