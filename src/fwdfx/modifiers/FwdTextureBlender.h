#pragma once
// "Texture Blender": the node type of the run-time texture blender, which
// mixes the textures of the texture resource modifiers linked to it and
// hands the result on; this type sets how the receiving material applies
// it ("Apply Type") and binds "Brightness" and "Contrast" to the run-time
// envelopes, renewed every frame. No "Current Value".

#include "fwd/images/TextureBlenderNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

// Written by hand: it applies its rows to its own node on every update, not in the apply step.
class FwdTextureBlender : public FwdBaseModifier {
public:
    FwdTextureBlender();
    ~FwdTextureBlender() override;

    void Update(FXBase::UpdateContext& context) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Texture Blender"; }

    Fwd::TextureBlenderNode& GetBlender() { return m_node; }

private:
    Fwd::TextureBlenderNode m_node;
    FXBase::PropertyRowsOf<Fwd::TextureBlenderNode>* m_rows = nullptr;
};

} // namespace Tessarine::FwdFX
