#pragma once
// Jumps the scene's time to a destination: while the scene's time is in the
// node's range and "Active" is above 0.001 the node is triggered, and from
// then on it hands the frame destination + the time elapsed since the
// trigger (pinned at the destination while triggered when "Re-Jump While
// Active" is 1). Among several jump nodes in one time pass, the one whose
// last trigger is nearest to the current time decides. In "Global" mode its
// owner runs StepTime on the document's time instead.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class JumpToTimeNode : public WithParameters<JumpToTimeNode, BaseNode> {
public:
    static constexpr uint8_t kModeLocalToLayer = 0;
    static constexpr uint8_t kModeGlobal = 1;
    static constexpr double kNeverTriggered = -3.4028234663852886e38;

    JumpToTimeNode();
    ~JumpToTimeNode() override;

    void UpdateTime(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;

    // One step at time t (seconds) with the frame's delta; returns the time
    // to play.
    double StepTime(RenderContext* context, double time, double deltaTime);

    Envelope m_activeEnvelope;
    double m_destinationTime = 0.0; // seconds
    double m_elapsed = 0.0;
    double m_lastTime = 0.0;
    double m_triggerTime = kNeverTriggered;
    uint8_t m_jumping = 0;
    uint8_t m_mode = kModeLocalToLayer;
    int32_t m_reJumpWhileActive = 0;
};

using JumpToTimeNodeParameter = Parameter<JumpToTimeNode>;
inline constexpr JumpToTimeNodeParameter kJumpToTimeNodeParameters[] = {
        JumpToTimeNodeParameter{&JumpToTimeNode::m_activeEnvelope, "Active", "1"},
};
constexpr const auto& ParametersOf(const JumpToTimeNode*) { return kJumpToTimeNodeParameters; }

} // namespace Tessarine::Scenegraph
