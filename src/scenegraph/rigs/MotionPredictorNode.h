#pragma once
// Sits where a followed node is heading: its position plus its recent
// velocity (weighted toward the newest samples) times "Predict Amount".
// Jumps longer than "Max Step Distance" are shortened and count less.

#include "scenegraph/Node.h"
#include "scenegraph/rigs/FollowerSupport.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Scenegraph {

class MotionPredictorNode : public WithParameters<MotionPredictorNode, FollowingNode, Node> {
public:
    static constexpr int32_t kNumSamples = 64;

    struct VelocitySample {
        float velocity[3];
        float weight;
    };

    MotionPredictorNode();
    ~MotionPredictorNode() override = default;

    int32_t GetNodeInputs(NodeInputList& out) override;
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;

    void Step(RenderContext* context, BaseNode* parent);
    // The weighted mean velocity of the recorded samples.
    Core::Vector3 GetMeanVelocity() const;

    NodeInput m_followingNode;
    Envelope m_predictAmount;
    Envelope m_smoothing;
    Envelope m_maxStepDistance;
    float m_lastPosition[3] = {0, 0, 0};
    VelocitySample m_samples[kNumSamples] = {};
    int32_t m_sampleCount = 0;
};

using MotionPredictorNodeParameter = Parameter<MotionPredictorNode>;
inline constexpr MotionPredictorNodeParameter kMotionPredictorNodeParameters[] = {
        MotionPredictorNodeParameter{&MotionPredictorNode::m_predictAmount, "Predict Amount", "0"},
        MotionPredictorNodeParameter{&MotionPredictorNode::m_smoothing, "Smoothing", "0"},
        MotionPredictorNodeParameter{&MotionPredictorNode::m_maxStepDistance, "Max Step Distance", "1"},
};
constexpr const auto& ParametersOf(const MotionPredictorNode*) { return kMotionPredictorNodeParameters; }

// Made by the value modifiers' layer: the push starts with the base's; no
// "Current Value".
struct MotionPredictorNodeType : NodeTypeDeclaration<MotionPredictorNode> {
    using N = MotionPredictorNode;
    static constexpr NodeTypeIdentity kIdentity{"6B5E31FC-2A9F-4E45-AD87-D0119CEFBAAE", "Motion Predictor",
                                                "Motion Predictor",                     "Nodes",
                                                0x808080,                               "FwdMotionPredictorNode"};
    static constexpr bool kBaseStep = true;
    static constexpr bool kCurrentValue = false;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Prediction Amount", "1"}.Drives(&N::m_predictAmount),
            Row{"Attributes", "Smoothing", "0.5"}.Drives(&N::m_smoothing),
            Row{"Attributes", "Max Step Size", "0.2"}.Drives(&N::m_maxStepDistance),
    };
};

} // namespace Tessarine::Scenegraph
