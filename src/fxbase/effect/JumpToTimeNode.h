#pragma once
// "Jump To Time": while active, its sub-nodes jump to a fixed time and run
// on from there.

#include "fxbase/effect/TimeMappingNode.h"
#include "scenegraph/time/JumpToTimeNode.h"

namespace Tessarine::FXBase {

class JumpToTimeNode : public TimeMappingNode<Scenegraph::JumpToTimeNode> {
public:
    JumpToTimeNode();
    void ApplyProperties(RuntimeNode* node) override;
    bool DescribeProperty(PropertyRequest& request) override;

    int m_destinationTime = 0; // hundredths of a second
    int m_reJumpWhileActive = 0;

protected:
    void ResetRuntime() override;
};

} // namespace Tessarine::FXBase
