#pragma once
// Sits where a followed node is heading: its position plus its recent
// velocity (weighted toward the newest samples) times "Predict Amount".
// Jumps longer than "Max Step Distance" are shortened and count less.

#include "scenegraph/Node.h"
#include "scenegraph/rigs/FollowerSupport.h"
#include "scenegraph/Parameter.h"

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

} // namespace Tessarine::Scenegraph
