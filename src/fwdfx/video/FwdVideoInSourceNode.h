#pragma once
// "Video In Source": a video chain source showing the render device's
// capture device. No properties of its own. Declared by its catalogue row
// (VideoTypeOf).

#include "fwd/video/VideoInSourceNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

class FwdVideoInSourceNode : public VideoTypeOf<FwdVideoInSourceNode, Fwd::VideoInSourceNode> {
public:
    static constexpr const char* kClassId = "B5FB72FC-5E98-4848-861C-69F2DBE62A12";

    Fwd::VideoInSourceNode& GetSource() { return m_node; }
};

} // namespace Tessarine::FwdFX
