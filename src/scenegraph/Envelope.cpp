/*
 * Blends whatever is linked to an envelope into its freshly evaluated value, link by link. For an
 * angle envelope ApplyModulation works in degrees and turns the value back to radians at the end,
 * so linked values and modifiers meet in one unit. A counter shared by nested calls bounds the
 * recursion through linked nodes that modulate envelopes themselves.
 */
#include "scenegraph/Envelope.h"

#include "core/system/LogMessage.h"
#include "scenegraph/devices/BaseGraphSourceNode.h"
#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Node.h"
#include "scenegraph/RenderContext.h"

namespace Tessarine::Scenegraph {

namespace {

// Frame thread only, like every traversal.
int32_t g_modulationDepth = 0;
bool g_modulationDepthReported = false;

} // namespace

// The counter rises even when the level is refused, since the destructor lowers it either way.
// Level 64 still runs its links, level 65 does not.
Envelope::NestedModulation::NestedModulation() : m_allowed(++g_modulationDepth <= kMaxModulationDepth)
{
    if (m_allowed || g_modulationDepthReported)
        return;
    g_modulationDepthReported = true;
    TESS_LOG(1, "Envelope", "depth <= kMaxModulationDepth")
        << "envelope links nested deeper than " << kMaxModulationDepth
        << " levels (a loop of input links?): the deeper links are not run";
}

Envelope::NestedModulation::~NestedModulation() { --g_modulationDepth; }

Envelope::Envelope() = default;

Envelope::Envelope(const char* name, float defaultValue, bool angle) : Core::Envelope(defaultValue)
{
    SetName(name);
    SetAngleFlag(angle ? 1 : 0);
}

void Envelope::AddLink(Core::BaseNode* node)
{
    // Null and nodes of other kinds are ignored without a record.
    if (node && node->IsKindOf(BaseModifierNode::kTypeId))
        Input().AddLink(node);
}

void Envelope::RemoveLink(Core::BaseNode* node) { Core::Envelope::RemoveLink(node); }

bool Envelope::IsColour() const { return false; }

void Envelope::ApplyModulation(RenderContext* context, BaseNode* owner, float localTime, float, bool flag)
{
    const bool angle = GetAngleFlag() != 0;
    if (angle)
        SetValue(float(double(GetValue()) * kRadiansToDegrees));

    // Without a context the links' ranges are tested at time 0.
    const float now = context ? context->m_absoluteTime : 0.0f;
    const NestedModulation nesting;
    const uint32_t links = nesting.Allowed() ? GetNumLinks() : 0;
    for (uint32_t i = 0; i < links; ++i) {
        const Core::NodeInput::Link& link = GetLink(i);
        auto* node = static_cast<BaseNode*>(link.m_node);
        if (!node) {
            TESS_LOG(2, "Envelope", "m_input.GetNode(i)") << "null link skipped";
            continue;
        }
        if (!node->IsInRangeAt(now))
            continue;
        // A linked envelope takes precedence over the kind of its node. An angle of 1.5708 radians
        // arrives as about 90 degrees.
        if (link.m_envelope) {
            float value = link.m_envelope->GetValue();
            if (link.m_envelope->GetAngleFlag())
                value = float(double(value) * kRadiansToDegrees);
            SetValue(value);
        } else if (node->IsKindOf(BaseModifierNode::kTypeId)) {
            static_cast<BaseModifierNode*>(node)->ApplyToEnvelope(context, owner, this, localTime, flag);
        } else if (node->IsKindOf(Node::kTypeId)) {
            float value;
            // A node that offers no value leaves the running one as it was.
            if (static_cast<Node*>(node)->GetValueOutput(value))
                SetValue(value);
        } else if (node->IsKindOf(BaseGraphSourceNode::kTypeId)) {
            SetValue(static_cast<BaseGraphSourceNode*>(node)->GetValue());
        }
    }

    if (angle)
        SetValue(float(double(GetValue()) * kDegreesToRadians));
}

} // namespace Tessarine::Scenegraph
