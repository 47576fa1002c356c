#pragma once
// "Glass Shading": the document side of Fwd::GlassShadingNode. Its effect
// ("Shader"), the octree's effect ("Octree Shader"), an environment image
// and the three envelopes of the refraction; "Deep Pixel Shader" is kept
// for saved projects only.

#include "fwd/postfx/GlassShadingNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fwdfx/postfx/PostEffectImages.h"

namespace Tessarine::FwdFX {

// The shaders and the environment image the type hands over.
struct GlassShadingValues : PostFxShaderValue {
    FXBase::Resource* m_octreeShader = nullptr;
    FXBase::Resource* m_envmapImage = nullptr;
};

// A document-side class for values it keeps itself.
class FwdGlassShadingNode
    : public ShadedTypeOf<FwdGlassShadingNode, FwdBaseModifier, Fwd::GlassShadingNode, GlassShadingValues> {
public:
    using N = Fwd::GlassShadingNode;
    using V = GlassShadingValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "862CEAC4-4F4B-472a-BA26-FEB19AFFD59C";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Octree Shader", "0"}.Keeps(&V::m_octreeShader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Deep Pixel Shader", "0"}.Kind(FXBase::kRowResource).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Envmap Image", "0"}.Keeps(&V::m_envmapImage).Accepts(kPostEffectImageTypes),
            Row::Of("Attributes", Fwd::kGlassShadingNodeParameters, &N::m_envmapBrightness),
            Row::Of("Attributes", Fwd::kGlassShadingNodeParameters, &N::m_refractionIndex).Default("1.2"),
            Row::Of("Attributes", Fwd::kGlassShadingNodeParameters, &N::m_chromaticAberation).Default("0.1"),
            Row{"Attributes", "Dynamic Scene", "1"}.Copies(&N::m_dynamicScene).NumberedChoices(kNoYesChoices),
    };

    // The octree's effect and the environment image's texture.
    void ApplyOwn(Fwd::GlassShadingNode& node) const;
    Fwd::GlassShadingNode& GetGlassNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
