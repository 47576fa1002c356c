#pragma once
// "Video Null": a pass-through point of a video chain. No properties of its
// own. Declared by its catalogue row (VideoTypeOf).

#include "fwd/video/VideoNullNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

class FwdVideoNullNode : public VideoTypeOf<FwdVideoNullNode, Fwd::VideoNullNode> {
public:
    static constexpr const char* kClassId = "C000BE51-F270-4B69-8D26-736D99A05788";

    Fwd::VideoNullNode& GetNull() { return m_node; }
};

} // namespace Tessarine::FwdFX
