#pragma once
// "Image Emitter": the node type of the field image emitter. The amount,
// blend mode and emit once go into its run-time emitter, with the "Shader"
// (its effect) and the "Colour Image" (the fallback when no image node is
// linked).

#include "fwd/fields/FieldImageEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldTypeOf.h"
#include "fwdfx/postfx/PostEffectImages.h"

namespace Tessarine::FwdFX {

struct FieldImageEmitterValues : FieldShaderOwner {
    FXBase::Resource* m_colourImage = nullptr;
};

// A class of its own: the images it keeps and hands over in its own apply step.
class FwdFieldImageEmitterNode
    : public FieldTypeOf<FwdFieldImageEmitterNode, FwdBaseNode, Fwd::FieldImageEmitterNode, FieldImageEmitterValues> {
public:
    using N = Fwd::FieldImageEmitterNode;
    static constexpr const char* kClassId = "252101AD-51E0-4370-BF0A-58068C17AC72";
    static constexpr const char* kTypeName = "Field Image Emitter";
    static constexpr const char* kNodeName = "Image Emitter";
    static constexpr auto kShaderSlot = &N::m_effectInUse;
    static constexpr const char* kImageTypes[] = {kPostEffectImageResourceType, nullptr};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Colour Image", "0"}.Keeps(&FieldImageEmitterValues::m_colourImage).Accepts(kImageTypes),
            Row::Of("Attributes", Fwd::kFieldImageEmitterParameters, &N::m_amount),
            Row{"Attributes", "Blend Mode", "1"}.Copies(&N::m_blendMode).NumberedChoices(kBlendModes),
            ShaderRow("Attributes"),
            Row{"Attributes", "Emit Once", "0"}.Copies(&N::m_emitOnce).Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };

    void ApplyOwn(Fwd::FieldImageEmitterNode& node) const
    {
        node.m_fallbackTexture = PostEffectImageTexture(m_colourImage);
    }

    Fwd::FieldImageEmitterNode& GetEmitterNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
