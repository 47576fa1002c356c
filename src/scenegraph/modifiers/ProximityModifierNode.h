/*
 * Declares the proximity modifier together with the description that presents it as a node type.
 * The class holds a target link, its own position and the two distances; the parameter table names
 * its envelopes, and the type declaration maps rows onto the same members. A member that is
 * renamed or removed must be followed in both tables.
 */
#pragma once
// Near or far: 1 within "Inner Distance" of the target, 0 beyond "Outer
// Distance" (inverted on request), the node placed at its own position
// under its parent.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Scenegraph {

class ProximityModifierNode : public WithParameters<ProximityModifierNode, BaseModifierNode> {
public:
    ProximityModifierNode();
    ~ProximityModifierNode() override = default;

    // Adds the target link before the base's inputs and returns the total, so the count must match
    // what is pushed.
    int32_t GetNodeInputs(NodeInputList& out) override;
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    void SetWorldTransform(RenderContext* context, BaseNode* parent) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    // Needs a non-null context as soon as a linked node exists, because its time decides whether
    // that target is in range.
    void Step(const RenderContext* context);
    // Reads stored positions and current envelope values only, so Step and SetWorldTransform must
    // have run before it.
    float ComputeProximity() const;

    NodeInput m_targetNode;
    Envelope m_positionX;
    Envelope m_positionY;
    Envelope m_positionZ;
    Envelope m_innerDistance;
    // Nothing forces this above m_innerDistance; ComputeProximity copes with equal or crossed
    // values.
    Envelope m_outerDistance;
    Envelope m_scale;
    // Nonzero makes the value grow with distance: 0 inside the inner radius, the full scale beyond
    // the outer one.
    int32_t m_invert = 0;
    // World coordinates of the target chosen by the last Step, or zeros if none was in range.
    float m_targetPosition[3] = {0, 0, 0};
};

using ProximityModifierNodeParameter = Parameter<ProximityModifierNode>;
inline constexpr ProximityModifierNodeParameter kProximityModifierNodeParameters[] = {
        ProximityModifierNodeParameter{&ProximityModifierNode::m_positionX, "Position X", "0"},
        ProximityModifierNodeParameter{&ProximityModifierNode::m_positionY, "Position Y", "0"},
        ProximityModifierNodeParameter{&ProximityModifierNode::m_positionZ, "Position Z", "0"},
        ProximityModifierNodeParameter{&ProximityModifierNode::m_innerDistance, "Inner Distance", "0"},
        ProximityModifierNodeParameter{&ProximityModifierNode::m_outerDistance, "Outer Distance", "1"},
        ProximityModifierNodeParameter{&ProximityModifierNode::m_scale, "Scale", "1"},
};
// The pointer serves only to select the overload by type and is never read.
constexpr const auto& ParametersOf(const ProximityModifierNode*) { return kProximityModifierNodeParameters; }

// The push starts with the base's.
struct ProximityModifierNodeType : NodeTypeDeclaration<ProximityModifierNode> {
    using N = ProximityModifierNode;
    static constexpr NodeTypeIdentity kIdentity{"51453988-3402-4B4D-A9FF-FBE48FA6E378", "Proximity Modifier",
                                                "Proximity Modifier",                   "Modifiers",
                                                0x00BBFF,                               "FwdProximityModifierNode"};
    static constexpr bool kBaseStep = true;
    // The "Outer Distance" row is written out with a default of 10, while the parameter table says
    // 1, so changing one leaves the other as it is. "Operation" starts at 0, which is
    // kModifierAdd, and fills an integer member where the distances and positions drive envelopes.
    static constexpr Row kRows[] = {
            Row{"Attributes", "Blend Amount", "1"}.Drives(&N::m_blendAmount),
            Row::Of("Attributes", kProximityModifierNodeParameters, &N::m_scale),
            Row{"Attributes", "Operation", "0"}.Copies(&N::m_operation).Choices(kModifierOperations),
            Row::Of("Transform", kProximityModifierNodeParameters, &N::m_positionX),
            Row::Of("Transform", kProximityModifierNodeParameters, &N::m_positionY),
            Row::Of("Transform", kProximityModifierNodeParameters, &N::m_positionZ),
            Row::Of("Attributes", kProximityModifierNodeParameters, &N::m_innerDistance),
            Row{"Attributes", "Outer Distance", "10"}.Drives(&N::m_outerDistance),
    };
};

} // namespace Tessarine::Scenegraph
