#pragma once
// Base of nodes whose value drives envelopes directly (graph sources of the
// input devices): an envelope linked to one takes GetValue. A graph
// geometry also asks for a label to show beside the newest sample and
// whether a new sample came this frame.

#include "scenegraph/BaseNode.h"

namespace Tessarine::Scenegraph {

class BaseGraphSourceNode : public BaseNode {
public:
    static constexpr uint32_t kPrime = 1997;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseNode::kTypeId, kPrime);

    BaseGraphSourceNode() = default;
    ~BaseGraphSourceNode() override = default;

    uint32_t GetTypeId() const override;

    virtual float GetValue();
    // The text to show beside this frame's sample, or null for none.
    virtual const char* GetLabel();
    // Whether the source has a new sample this frame; true unless a source
    // knows better.
    virtual bool HasNewValue();
    // Whether the value is still moving on its own (a source that reveals
    // its samples over a time says false once all are shown).
    virtual bool IsAnimating();
};

} // namespace Tessarine::Scenegraph
