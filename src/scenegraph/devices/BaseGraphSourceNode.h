#pragma once
// Base of nodes whose value drives envelopes directly (graph sources of the
// input devices): an envelope linked to one takes GetValue.

#include "scenegraph/BaseNode.h"

namespace Tessarine::Scenegraph {

class BaseGraphSourceNode : public BaseNode {
public:
    static constexpr uint32_t kPrime = 1997;
    static constexpr uint32_t kTypeId = BaseNode::kTypeId * kPrime;

    BaseGraphSourceNode() = default;
    ~BaseGraphSourceNode() override = default;

    uint32_t GetTypeId() const override;

    virtual float GetValue();
    virtual int32_t ReservedQuery();
    virtual bool ReservedFlag();
};

} // namespace Tessarine::Scenegraph
