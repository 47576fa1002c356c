#include "scenegraph/modifiers/TableModifierNode.h"

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_tableModifierNodeListed =
        ListParameterTable("TableModifierNode", kTableModifierNodeParameters);

} // namespace

TableModifierNode::TableModifierNode() { NameParameters(*this, kTableModifierNodeParameters); }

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
