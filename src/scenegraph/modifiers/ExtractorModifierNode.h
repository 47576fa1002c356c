#pragma once
// Reads one envelope of another node (by its index in that node's list),
// angles in degrees, and hands it on scaled and offset.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Scenegraph {

class ExtractorModifierNode : public BaseModifierNode {
public:
    static constexpr uint32_t kMaxSourceEnvelopes = 1024;

    ExtractorModifierNode();
    ~ExtractorModifierNode() override = default;

    int32_t GetNodeInputs(NodeInputList& out) override;
    int32_t GetEnvelopes(EnvelopeList& out) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    // The source envelope's current value (degrees for angles), or 0.
    float ReadSource();

    Envelope m_scale;
    Envelope m_offset;
    NodeInput m_sourceNode;
    int32_t m_envelopeIndex = -1;
};

} // namespace Tessarine::Scenegraph
