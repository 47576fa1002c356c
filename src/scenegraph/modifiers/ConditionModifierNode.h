/*
 * Declares a comparison modifier that carries two things from step to step: the last state of the
 * condition, needed to detect a change, and the output that later calls hand on.
 */
#pragma once
// Compares "Value" with "Threshold" once per frame and outputs 1 while the
// condition holds, or for one frame when it changes, by the trigger mode.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class ConditionModifierNode : public WithParameters<ConditionModifierNode, BaseModifierNode, BaseNode> {
public:
    // Only kConstant ignores the previous state; the other modes last one step per change.
    enum TriggerMode : int32_t { kConstant = 0, kOnChange = 1, kOnChangeToTrue = 2, kOnChangeToFalse = 3 };
    // Greater and less are strict, so a value equal to the threshold meets neither.
    enum TriggerCondition : int32_t { kGreaterThan = 0, kLessThan = 1, kEqualTo = 2 };

    ConditionModifierNode();
    ~ConditionModifierNode() override = default;

    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    Envelope m_valueEnvelope;
    Envelope m_threshold;
    int32_t m_triggerMode = kConstant;
    int32_t m_triggerCondition = kGreaterThan;
    // Starts as false, so a condition that already holds at the first step counts as a change to
    // true.
    uint8_t m_previousState = 0;
    // Either 0 or 1, and 0 until the first step has run.
    float m_output = 0.0f;

private:
    void Step(RenderContext* context);
};

using ConditionModifierNodeParameter = Parameter<ConditionModifierNode>;
inline constexpr ConditionModifierNodeParameter kConditionModifierNodeParameters[] = {
        ConditionModifierNodeParameter{&ConditionModifierNode::m_valueEnvelope, "Value", "0"},
        Listed<ConditionModifierNode>(&ConditionModifierNode::m_blendAmount),
        ConditionModifierNodeParameter{&ConditionModifierNode::m_threshold, "Threshold", "0.5"},
};
constexpr const auto& ParametersOf(const ConditionModifierNode*) { return kConditionModifierNodeParameters; }

} // namespace Tessarine::Scenegraph
