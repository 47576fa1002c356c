#include "scenegraph/modifiers/TableModifierNode.h"

namespace Tessarine::Scenegraph {

TableModifierNode::TableModifierNode() : m_valueEnvelope("Value", 0.0f) {}

int32_t TableModifierNode::GetEnvelopes(EnvelopeList& out)
{
    out.PushBack(&m_valueEnvelope);
    out.PushBack(&m_blendAmount);
    return 2;
}

void TableModifierNode::AddRow(float inLow, float inHigh, float outLow, float outHigh)
{
    m_rows.push_back(Row{inLow, inHigh, outLow, outHigh});
}

float TableModifierNode::Remap(float x) const
{
    for (const Row& row : m_rows)
        if (row.inLow <= x && x < row.inHigh)
            return row.outLow + (x - row.inLow) / (row.inHigh - row.inLow) * (row.outHigh - row.outLow);
    return x;
}

void TableModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                                        bool flag)
{
    // The table reads its own time from its start only when the node is
    // flagged so; otherwise its keys run from the scene's zero.
    float t = flag ? m_modifierSecondTime : m_modifierTime;
    if (m_flags & 1u)
        t += float(m_startTime) * 0.01f;
    EvaluateEnvelopes(context, t, flag);
    StoreValue(Remap(m_valueEnvelope.GetValue()));
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph
