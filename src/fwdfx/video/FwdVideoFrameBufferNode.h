#pragma once
// "Frame Buffer": holds a grabbed frame of its chain and repeats it,
// grabbing again every "Frame Grab Rate" seconds while "Frame Grab Active"
// is on. Declared by its catalogue row and rows (VideoTypeOf).

#include "fwd/video/VideoFrameBufferNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

class FwdVideoFrameBufferNode : public VideoTypeOf<FwdVideoFrameBufferNode, Fwd::VideoFrameBufferNode> {
public:
    using N = Fwd::VideoFrameBufferNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "A7BB2250-B77A-45EE-A7C0-E4C86CD893C4";
    static constexpr Row kRows[] = {
            Row{"Attributes", "Frame Grab Active", "1"}
                    .Copies(&N::m_grabActive)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row::Of("Attributes", Fwd::kVideoFrameBufferNodeParameters, &N::m_frameGrabRate),
    };

    Fwd::VideoFrameBufferNode& GetBuffer() { return m_node; }
};

} // namespace Tessarine::FwdFX
