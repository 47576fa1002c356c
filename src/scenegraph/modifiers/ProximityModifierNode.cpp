/*
 * Turns the distance between this node and a linked target into a value that fades between two
 * radii. SetWorldTransform places the node, Step records the target's position, and
 * ComputeProximity combines the two when ApplyToEnvelope runs. A value is therefore only as recent
 * as the last call of each.
 */
#include "scenegraph/modifiers/ProximityModifierNode.h"

#include "core/math/Vector3.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <initializer_list>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_proximityModifierNodeListed =
        ListParameterTable("ProximityModifierNode", kProximityModifierNodeParameters);

} // namespace

ProximityModifierNode::ProximityModifierNode() : m_targetNode("Target Node")
{
    NameParameters(*this, kProximityModifierNodeParameters);
}

int32_t ProximityModifierNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_targetNode);
    return 1 + BaseModifierNode::GetNodeInputs(out);
}

void ProximityModifierNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    BaseModifierNode::Update(parent, context, manager);
    Step(context);
}

void ProximityModifierNode::ProcessFrame(RenderContext* context, BaseRenderManager*) { Step(context); }

void ProximityModifierNode::SetWorldTransform(RenderContext*, BaseNode* parent)
{
    // The node's own offset stands on the left of the product, so it is carried through the
    // parent's transform; without a parent it is the world position.
    m_worldMatrix.SetTranslation(m_positionX.GetValue(), m_positionY.GetValue(), m_positionZ.GetValue());
    if (parent)
        m_worldMatrix = m_worldMatrix * parent->m_worldMatrix;
    m_parentMatrix = parent ? parent->m_worldMatrix : Core::Matrix44();
}

void ProximityModifierNode::Step(const RenderContext* context)
{
    // Cleared on every step, so with no target in range the distance is measured to the world
    // origin and not to the last target.
    for (float& p : m_targetPosition)
        p = 0.0f;
    for (uint32_t i = 0; i < m_targetNode.GetNumLinks(); ++i) {
        const BaseNode* target = m_targetNode.GetNode(i);
        if (target && target->IsInRangeAt(context->m_absoluteTime)) {
            for (int c = 0; c < 3; ++c)
                m_targetPosition[c] = target->m_worldMatrix.m[3][c];
            // The first linked node in range wins; later links matter only while the earlier ones
            // are null or out of range.
            break;
        }
    }
}

float ProximityModifierNode::ComputeProximity() const
{
    const Core::Vector3 target(m_targetPosition[0], m_targetPosition[1], m_targetPosition[2]);
    const Core::Vector3 own(m_worldMatrix.m[3][0], m_worldMatrix.m[3][1], m_worldMatrix.m[3][2]);
    const float d = (target - own).Length();
    const float inner = m_innerDistance.GetValue();
    // With distances 2 and 10, a target 4 away gives o = (4 - 2) / 8 = 0.25, hence 0.75 before
    // scaling. The floor of 0.0001 prevents a division by zero and makes equal or crossed
    // distances an almost hard step at the inner one.
    const float o = std::clamp((d - inner) / std::max(m_outerDistance.GetValue() - inner, 0.0001f), 0.0f, 1.0f);
    return m_scale.GetValue() * (m_invert ? o : 1.0f - o);
}

void ProximityModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                            float ownerTime, bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    StoreValue(ComputeProximity());
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph
