#pragma once
// Reads one envelope of another node (by its index in that node's list),
// angles in degrees, and hands it on scaled and offset.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class ExtractorModifierNode : public WithParameters<ExtractorModifierNode, BaseModifierNode, BaseNode> {
public:
    static constexpr uint32_t kMaxSourceEnvelopes = 1024;

    ExtractorModifierNode();
    ~ExtractorModifierNode() override = default;

    int32_t GetNodeInputs(NodeInputList& out) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    // The source envelope's current value (degrees for angles), or 0.
    float ReadSource();

    Envelope m_scale;
    Envelope m_offset;
    NodeInput m_sourceNode;
    int32_t m_envelopeIndex = -1;
};

using ExtractorModifierNodeParameter = Parameter<ExtractorModifierNode>;
inline constexpr ExtractorModifierNodeParameter kExtractorModifierNodeParameters[] = {
        ExtractorModifierNodeParameter{&ExtractorModifierNode::m_scale, "Scale", "1"},
        ExtractorModifierNodeParameter{&ExtractorModifierNode::m_offset, "Offset", "0"},
        Listed<ExtractorModifierNode>(&ExtractorModifierNode::m_blendAmount),
};
constexpr const auto& ParametersOf(const ExtractorModifierNode*) { return kExtractorModifierNodeParameters; }

} // namespace Tessarine::Scenegraph
