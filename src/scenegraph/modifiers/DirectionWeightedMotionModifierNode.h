/*
 * Declares the modifier with its runtime state, its parameter table and its property rows. Step
 * writes the positions, direction and speed once per call, and ComputeWeight reads them when an
 * envelope is modified. The parameter table and the property rows each carry default texts, and
 * those of Cone Angle and Smoothing differ between the two.
 */
#pragma once
// How closely a tracked node's latest motion lines up with a direction
// controller's Z axis, as a weight that falls to 0 at "Cone Angle" degrees.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Scenegraph {

class DirectionWeightedMotionModifierNode
    : public WithParameters<DirectionWeightedMotionModifierNode, BaseModifierNode> {
public:
    DirectionWeightedMotionModifierNode();
    ~DirectionWeightedMotionModifierNode() override = default;

    int32_t GetNodeInputs(NodeInputList& out) override;
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    // Moves the sampled state on by the context's delta time, so a second call in the same frame
    // blends or decays the speed again.
    void Step(const RenderContext* context);
    // The weight of the latest motion; the last one when the node stood.
    float ComputeWeight();

    NodeInput m_trackedNode;
    NodeInput m_directionController;
    Envelope m_scale;
    // Degrees measured from the axis to the edge, not across the cone: at 60, an angle of 30 gives
    // a weight of 0.5.
    Envelope m_coneAngle;
    // Caps the raw speed of a node tracked by its world matrix before it is blended in; a tracked
    // modifier's value is not capped.
    Envelope m_maxSpeed;
    // Speed lost per second while there is nothing to sample: at 0.5, a speed of 1 reaches 0 after
    // two seconds.
    Envelope m_decay;
    Envelope m_smoothing;
    // Both positions start at the origin, so ComputeWeight returns the initial weight of 0 until
    // Step has recorded a movement.
    float m_previousPosition[3] = {0, 0, 0};
    float m_currentPosition[3] = {0, 0, 0};
    // Unit length, or zero when the controller's axis is zero; world Z without a controller.
    float m_direction[3] = {0, 0, 1};
    float m_speed = 0.0f;
    // Kept before Scale is applied, so a later change of Scale still acts on a node that stands
    // still.
    float m_lastWeight = 0.0f;
};

using DirectionWeightedMotionModifierNodeParameter = Parameter<DirectionWeightedMotionModifierNode>;
inline constexpr DirectionWeightedMotionModifierNodeParameter kDirectionWeightedMotionModifierNodeParameters[] = {
        DirectionWeightedMotionModifierNodeParameter{&DirectionWeightedMotionModifierNode::m_scale, "Scale", "1"},
        DirectionWeightedMotionModifierNodeParameter{&DirectionWeightedMotionModifierNode::m_coneAngle, "Cone Angle",
                                                     "0.3"},
        DirectionWeightedMotionModifierNodeParameter{&DirectionWeightedMotionModifierNode::m_maxSpeed, "Max Speed",
                                                     "1"},
        DirectionWeightedMotionModifierNodeParameter{&DirectionWeightedMotionModifierNode::m_decay, "Decay", "1"},
        DirectionWeightedMotionModifierNodeParameter{&DirectionWeightedMotionModifierNode::m_smoothing, "Smoothing",
                                                     "0.3"},
};
// The pointer only selects the overload by type and is not read.
constexpr const auto& ParametersOf(const DirectionWeightedMotionModifierNode*)
{
    return kDirectionWeightedMotionModifierNodeParameters;
}

// No "Current Value".
struct DirectionWeightedMotionModifierNodeType : NodeTypeDeclaration<DirectionWeightedMotionModifierNode> {
    using N = DirectionWeightedMotionModifierNode;
    static constexpr NodeTypeIdentity kIdentity{"107DB63C-31AD-4853-AAA0-8951FAB21C7B",
                                                "Direction-Weighted Motion Modifier",
                                                "Direction-Weighted Motion Modifier",
                                                "Modifiers",
                                                0x00BBFF,
                                                "FwdDirectionWeightedModifierNode"};
    static constexpr bool kCurrentValue = false;
    // Rows spelled out here hold their own default text, so changing the parameter table does not
    // change them.
    static constexpr Row kRows[] = {
            Row{"Attributes", "Cone Angle", "90"}.Drives(&N::m_coneAngle),
            Row::Of("Attributes", kDirectionWeightedMotionModifierNodeParameters, &N::m_scale),
            Row{"Attributes", "Smoothing", "0.7"}.Drives(&N::m_smoothing),
            Row::Of("Attributes", kDirectionWeightedMotionModifierNodeParameters, &N::m_decay),
            Row{"Attributes", "Max Speed", "1.0"}.Drives(&N::m_maxSpeed),
            Row{"Attributes", "Operation", "0"}.Copies(&N::m_operation).Choices(kModifierOperations),
    };
};

} // namespace Tessarine::Scenegraph
