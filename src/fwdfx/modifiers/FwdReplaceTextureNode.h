#pragma once
// "Replace Texture": hands a texture of its own ("Image") with "Blend",
// "Brightness" and "Contrast" to the node it is attached to, through a
// run-time texture resource modifier. The texture slot and the bindings are
// renewed every frame, so a changed resource or keyframe reaches the
// run-time node on the next frame. No "Current Value". Its rows go to its
// own node on every update, not in the apply step, so they are declared
// with no run-time node (DeclareFirst) and applied by the type.

#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/application/Image.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/modifiers/TextureResourceModifierNode.h"

#include <iterator>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct ReplaceTextureValues {
    FXBase::Resource* m_image = nullptr;
    FXBase::PropertyRowsOf<Scenegraph::TextureResourceModifierNode, ReplaceTextureValues>* m_rows = nullptr;
};

// A document-side class for an update step of its own, values it keeps itself.
class FwdReplaceTextureNode : public NodeTypeOf<FwdReplaceTextureNode, FwdBaseModifier,
                                                Scenegraph::TextureResourceModifierNode, ReplaceTextureValues> {
public:
    using N = Scenegraph::TextureResourceModifierNode;
    using Row = FXBase::PropertyRow<N, ReplaceTextureValues>;
    static constexpr const char* kClassId = "E8B43A44-1141-41AD-AF4C-0860FA633FA0";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static inline const char* const kImageTypes[] = {FXBase::Image::kTypeId, "EC3727C4-3318-4a9d-81E5-BE1D25BC4259",
                                                     nullptr};
    static constexpr Row kTextureRows[] = {
            Row{"Attributes", "Image", "0"}.Keeps(&ReplaceTextureValues::m_image).Accepts(kImageTypes),
            Row{"Attributes", "Blend", "1"}.Drives(&N::m_blend),
            Row{"Attributes", "Brightness", "1"}.Drives(&N::m_brightness),
            Row{"Attributes", "Contrast", "1"}.Drives(&N::m_contrast),
    };

    static void DeclareFirst(FwdBaseModifier& type, ReplaceTextureValues& values)
    {
        values.m_rows = &FXBase::KeepRowTable<N, ReplaceTextureValues>(type, kTextureRows, std::size(kTextureRows),
                                                                       nullptr, &values, 0u);
    }

    // The image's texture into the slot, then the rows, into the own node.
    void Update(FXBase::UpdateContext& context) override;

    Scenegraph::TextureResourceModifierNode& GetModifierNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
