#pragma once
// Loops the scene's time over the node's own range: once the scene's time
// first enters the range, the node keeps its own clock and hands the frame
// start + (clock modulo the range's length) while "Active" is above 0.001,
// and lets the clock run on past the end when it is not. In "Local To
// Layer" mode (0) it rewrites the frame's time in the time pass; in
// "Global" mode (1) its owner runs StepTime on the document's time instead.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class LoopTimeNode : public WithParameters<LoopTimeNode, BaseNode> {
public:
    static constexpr uint8_t kModeLocalToLayer = 0;
    static constexpr uint8_t kModeGlobal = 1;

    LoopTimeNode();
    ~LoopTimeNode() override;

    void UpdateTime(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;

    // One step of the node's clock at time t (seconds) with the frame's
    // delta; returns the time to play.
    double StepTime(RenderContext* context, double time, double deltaTime);

    Envelope m_activeEnvelope;
    double m_loopTime = 0.0;
    double m_lastTime = 0.0;
    uint8_t m_looping = 0;
    uint8_t m_mode = kModeLocalToLayer;
};

using LoopTimeNodeParameter = Parameter<LoopTimeNode>;
inline constexpr LoopTimeNodeParameter kLoopTimeNodeParameters[] = {
        LoopTimeNodeParameter{&LoopTimeNode::m_activeEnvelope, "Active", "1"},
};
constexpr const auto& ParametersOf(const LoopTimeNode*) { return kLoopTimeNodeParameters; }

} // namespace Tessarine::Scenegraph
