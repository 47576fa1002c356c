#pragma once
// Base of colour sources: a colour envelope linked to one takes its colour.

#include "scenegraph/BaseNode.h"

namespace Tessarine::Scenegraph {

class BaseColourModifierNode : public BaseNode {
public:
    static constexpr uint32_t kPrime = 619;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseNode::kTypeId, kPrime);

    BaseColourModifierNode() = default;
    ~BaseColourModifierNode() override = default;

    uint32_t GetTypeId() const override;
    // Writes four floats (r, g, b, a) and returns out.
    virtual float* GetColour(float* out);
};

} // namespace Tessarine::Scenegraph
