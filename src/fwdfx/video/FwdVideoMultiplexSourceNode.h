#pragma once
// "Multiplex Sources": a video chain source that starts its chain from one
// of its linked image-producing nodes ("Sources"), chosen by the animatable
// "Source Index". Declared by its catalogue row and rows (VideoTypeOf).

#include "fwd/video/VideoMultiplexSourceNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

class FwdVideoMultiplexSourceNode : public VideoTypeOf<FwdVideoMultiplexSourceNode, Fwd::VideoMultiplexSourceNode> {
public:
    using N = Fwd::VideoMultiplexSourceNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "F5A17A57-0309-40B6-B09B-276660F2B7F3";
    // The class's older names, not its row's.
    static constexpr const char* kTypeName = "Video Multiplex Sources";
    static constexpr const char* kNodeName = "Video Multiplex Source";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kVideoMultiplexSourceNodeParameters, &N::m_sourceIndex),
    };

    Fwd::VideoMultiplexSourceNode& GetSource() { return m_node; }
};

} // namespace Tessarine::FwdFX
