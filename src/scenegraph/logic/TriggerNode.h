#pragma once
// A time-flow node: when "Condition" rises above "Condition Threshold" it
// restarts its children's time and shows them for "Retrigger Time"
// seconds; the condition is ignored while they show. Re-armed at the start
// of the time line.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class TriggerNode : public WithParameters<TriggerNode, BaseNode> {
public:
    static constexpr uint32_t kPrime = 1741;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseNode::kTypeId, kPrime);

    TriggerNode();
    ~TriggerNode() override = default;

    uint32_t GetTypeId() const override;
    void RenderHierarchy(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void EvaluateHierarchy(BaseNode* parent, RenderContext* context) override;
    bool ChildrenInheritTimeRange() override;
    void RemapTime(RenderContext* context, float savedTime, float savedPreviousTime) override;

    // After Evaluate: re-arm, fire, and the children's time.
    void CheckTrigger(RenderContext* context);

    Envelope m_condition;
    Envelope m_conditionThreshold;
    Envelope m_retriggerTime;
    float m_triggerTime = 0.0f;
    float m_remaining = -1.0f;
    int32_t m_keepChildTime = 0;
    uint8_t m_restoreTimes = 0;
};

using TriggerNodeParameter = Parameter<TriggerNode>;
inline constexpr TriggerNodeParameter kTriggerNodeParameters[] = {
        TriggerNodeParameter{&TriggerNode::m_condition, "Condition", "0"},
        TriggerNodeParameter{&TriggerNode::m_conditionThreshold, "Condition Threshold", "0"},
        TriggerNodeParameter{&TriggerNode::m_retriggerTime, "Retrigger Time", "0"},
};
constexpr const auto& ParametersOf(const TriggerNode*) { return kTriggerNodeParameters; }

} // namespace Tessarine::Scenegraph
