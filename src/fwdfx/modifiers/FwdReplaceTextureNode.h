#pragma once
// "Replace Texture": hands a texture of its own ("Image") with "Blend",
// "Brightness" and "Contrast" to the node it is attached to, through a
// run-time texture resource modifier. The texture slot and the bindings are
// renewed every frame, so a changed resource or keyframe reaches the
// run-time node on the next frame. No "Current Value".

#include "fwdfx/base/FwdBaseModifier.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/modifiers/TextureResourceModifierNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// Written by hand: it applies its rows to its own node on every update, not in the apply step.
class FwdReplaceTextureNode : public FwdBaseModifier {
public:
    FwdReplaceTextureNode();
    ~FwdReplaceTextureNode() override;

    void Update(FXBase::UpdateContext& context) override;
    const char* GetTypeName() const override { return "Replace Texture"; }

    Scenegraph::TextureResourceModifierNode& GetModifierNode() { return m_node; }

private:
    Scenegraph::TextureResourceModifierNode m_node;
    FXBase::Resource* m_image = nullptr;
    FXBase::PropertyRowsOf<Scenegraph::TextureResourceModifierNode, FwdReplaceTextureNode>* m_rows = nullptr;
};

} // namespace Tessarine::FwdFX
