#pragma once
// Turns and spins four linked wheel nodes from the motion of its own world
// position (its parent's motion): every wheel spins by "Spin Rate" x the
// distance moved, the front wheels steer toward the motion.

#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Scenegraph {

class WheelControllerNode : public WithParameters<WheelControllerNode, BaseNode> {
public:
    enum Wheel : int32_t { kFrontLeft = 0, kFrontRight, kBackLeft, kBackRight, kNumWheels };

    WheelControllerNode();
    ~WheelControllerNode() override = default;

    int32_t GetNodeInputs(NodeInputList& out) override;
    // The per-frame wheel step.
    void Render(RenderContext* context, BaseRenderManager* manager) override;

    NodeInput m_wheels[kNumWheels];
    Envelope m_spinRate;
    float m_lastPosition[3] = {0, 0, 0};
    float m_currentPosition[3] = {0, 0, 0};
};

using WheelControllerNodeParameter = Parameter<WheelControllerNode>;
inline constexpr WheelControllerNodeParameter kWheelControllerNodeParameters[] = {
        WheelControllerNodeParameter{&WheelControllerNode::m_spinRate, "Spin Rate", "1"},
};
constexpr const auto& ParametersOf(const WheelControllerNode*) { return kWheelControllerNodeParameters; }

// A value modifier's declaration: the push starts with the base's; no
// "Current Value".
struct WheelControllerNodeType : NodeTypeDeclaration<WheelControllerNode> {
    using N = WheelControllerNode;
    static constexpr NodeTypeIdentity kIdentity{"B3051613-68CA-488f-B276-D13C3C383357", "Wheel Controller",
                                                "Wheel Controller",                     "Test",
                                                0x00BBFF,                               "FwdWheelControllerNode"};
    static constexpr bool kBaseStep = true;
    static constexpr bool kCurrentValue = false;
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kWheelControllerNodeParameters, &N::m_spinRate),
    };
};

} // namespace Tessarine::Scenegraph
