#pragma once
// "Match Move": a test node drawing a plane and a camera path recovered from
// homographies (see VideoMatchMoveNode). No properties of its own.

#include "fwd/video/VideoMatchMoveNode.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"

namespace Tessarine::FwdFX {

class FwdVideoMatchMoveNode : public FwdBaseVideoProcessingNode {
public:
    FwdVideoMatchMoveNode();
    ~FwdVideoMatchMoveNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Video Match Move"; }

    Fwd::VideoMatchMoveNode& GetMatchMove() { return m_node; }

private:
    Fwd::VideoMatchMoveNode m_node;
};

} // namespace Tessarine::FwdFX
