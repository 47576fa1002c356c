#pragma once
// Remaps "Value" through a table of input ranges: the first row whose range
// holds the value maps it linearly onto the row's output range; a value in
// no row passes unchanged.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

#include <vector>

namespace Tessarine::Scenegraph {

class TableModifierNode : public WithParameters<TableModifierNode, BaseModifierNode, BaseNode> {
public:
    struct Row {
        float inLow;
        float inHigh;
        float outLow;
        float outHigh;
    };

    TableModifierNode();
    ~TableModifierNode() override = default;

    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    void ClearRows() { m_rows.clear(); }
    void AddRow(float inLow, float inHigh, float outLow, float outHigh);
    float Remap(float x) const;

    Envelope m_valueEnvelope;
    std::vector<Row> m_rows;
};

using TableModifierNodeParameter = Parameter<TableModifierNode>;
inline constexpr TableModifierNodeParameter kTableModifierNodeParameters[] = {
        TableModifierNodeParameter{&TableModifierNode::m_valueEnvelope, "Value", "0"},
        Listed<TableModifierNode>(&TableModifierNode::m_blendAmount),
};
constexpr const auto& ParametersOf(const TableModifierNode*) { return kTableModifierNodeParameters; }

} // namespace Tessarine::Scenegraph
