/*
 * Pulls a value out of a linked node each time an envelope is modified, then applies scale and
 * offset. ReadSource does the lookup and falls back to 0 on failure, in which case the offset
 * alone is stored.
 */
#include "scenegraph/modifiers/ExtractorModifierNode.h"

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_extractorModifierNodeListed =
        ListParameterTable("ExtractorModifierNode", kExtractorModifierNodeParameters);

} // namespace

ExtractorModifierNode::ExtractorModifierNode() : m_sourceNode("Source Node", 1)
{
    NameParameters(*this, kExtractorModifierNodeParameters);
}

int32_t ExtractorModifierNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_sourceNode);
    return 1 + BaseModifierNode::GetNodeInputs(out);
}

float ExtractorModifierNode::ReadSource()
{
    BaseNode* source = nullptr;
    // Takes the first link that yields a node, skipping empty ones.
    for (uint32_t i = 0; i < m_sourceNode.GetNumLinks() && !source; ++i)
        source = m_sourceNode.GetNode(i);
    if (!source || !source->m_active)
        return 0.0f;
    EnvelopeList envelopes;
    source->GetEnvelopes(envelopes);
    const uint32_t count = envelopes.GetCount() < kMaxSourceEnvelopes ? envelopes.GetCount() : kMaxSourceEnvelopes;
    // The default index of -1 becomes 4294967295 here, so the range test below rejects negative
    // indices too.
    const uint32_t index = uint32_t(m_envelopeIndex);
    if (index >= count || !envelopes[index])
        return 0.0f;
    const Envelope* e = envelopes[index];
    // Angle envelopes hold radians: a value of about 1.5708 comes out as 90.
    return e->GetAngleFlag() ? float(double(e->GetValue()) * Envelope::kRadiansToDegrees) : e->GetValue();
}

void ExtractorModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                            float ownerTime, bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    StoreValue(m_scale.GetValue() * ReadSource() + m_offset.GetValue());
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph
