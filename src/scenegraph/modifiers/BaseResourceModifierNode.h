#pragma once
// Base of nodes that put a resource of their own (texture, shader) into the
// exposed resource slots of other nodes.

#include "scenegraph/BaseNode.h"

namespace Tessarine::Scenegraph {

class BaseResourceModifierNode : public BaseNode {
public:
    static constexpr uint32_t kPrime = 709;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseNode::kTypeId, kPrime);

    BaseResourceModifierNode() = default;
    ~BaseResourceModifierNode() override = default;

    uint32_t GetTypeId() const override;
    // Puts the node's resource into the target when the kinds match; the
    // base has none.
    virtual void ApplyToResource(ExposedResource* target, RenderContext* context);

protected:
    // For texture targets: brings the node's own resources up to date, then
    // puts `texture` (read after that) into the target unless it is null.
    void ApplyTexture(ExposedResource* target, RenderContext* context, void* const& texture);
};

} // namespace Tessarine::Scenegraph
