#pragma once
// "Render Layer": the node's children render into a layer of their own
// (its own G-buffers and colour, optionally its own depth buffer), which is
// then composed into the output with the layer's blend mode and alpha, in
// the order of its "Composition Order".

#include "fwd/layers/RenderLayerNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FwdFX {

class FwdRenderLayerNode : public FwdBaseModifier {
public:
    FwdRenderLayerNode();
    ~FwdRenderLayerNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Render Layer"; }

    Fwd::RenderLayerNode& GetLayerNode() { return m_node; }

private:
    Fwd::RenderLayerNode m_node;
};

} // namespace Tessarine::FwdFX
