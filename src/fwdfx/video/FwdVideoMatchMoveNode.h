#pragma once
// "Match Move": a test node drawing a plane and a camera path recovered from
// homographies (see VideoMatchMoveNode). No properties of its own.
// Declared by its catalogue row (VideoTypeOf).

#include "fwd/video/VideoMatchMoveNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

class FwdVideoMatchMoveNode : public VideoTypeOf<FwdVideoMatchMoveNode, Fwd::VideoMatchMoveNode> {
public:
    static constexpr const char* kClassId = "7760B5DD-16B3-4A1E-8BCD-54E1FE6EE7AF";

    Fwd::VideoMatchMoveNode& GetMatchMove() { return m_node; }
};

} // namespace Tessarine::FwdFX
