#pragma once
// "Environment Map": the document side of the environment map. "Envmap
// Image" (an image resource) is the source unless an image is linked to the
// node's "Envmap Image" input; "Image Source Mapping" picks dual paraboloid
// (0) or equirectangular (1, "Spherical"); "Apply Mode" reflection (0),
// refraction (1) or direct mapping (2).
//
// "Planar Environment Map": the document side of the planar environment
// map; "Wrap Mode U" and "Wrap Mode V" pick "Repeat" (0), "Clamp" (1) or
// "Border With Black" (2) outside the image's square.

#include "fwd/postfx/EnvironmentMapNode.h"
#include "fwd/postfx/PlanarEnvmapNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fwdfx/postfx/PostEffectImages.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// The shader, the source image and its mapping the type hands over.
struct EnvmapValues : PostFxShaderValue {
    FXBase::Resource* m_image = nullptr;
    int32_t m_mapping = 1;
};

// A document-side class for events of its own, an update step of its own, values it keeps itself.
class FwdEnvmapPostProcessNode
    : public ShadedTypeOf<FwdEnvmapPostProcessNode, FwdBaseNode, Fwd::EnvironmentMapNode, EnvmapValues> {
public:
    using N = Fwd::EnvironmentMapNode;
    using V = EnvmapValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "7605D9F1-AD1C-4bf2-ACC9-7007B5C723D5";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr PropertyChoice kSourceMappings[] = {{0, "Dual Parabaloid"}, {1, "Spherical"}};
    static constexpr PropertyChoice kApplyModes[] = {{0, "Reflection"}, {1, "Refraction"}, {2, "Direct Mapping"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Envmap Image", "0"}.Keeps(&V::m_image).Accepts(kPostEffectImageTypes),
            Row::Of("Attributes", Fwd::kEnvironmentMapNodeParameters, &N::m_brightness),
            Row::Of("Attributes", Fwd::kEnvironmentMapNodeParameters, &N::m_specularAmount),
            Row::Of("Attributes", Fwd::kEnvironmentMapNodeParameters, &N::m_diffuseAmount).Default("0"),
            Row{"Attributes", "Image Source Mapping", "1"}.Keeps(&V::m_mapping).NumberedChoices(kSourceMappings),
            Row{"Attributes", "Apply Mode", "0"}.Copies(&N::m_applyMode).NumberedChoices(kApplyModes),
            Row::Of("Attributes", Fwd::kEnvironmentMapNodeParameters, &N::m_sampleQuality),
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
    };

    // The lighting family's colour, not the post effects'.
    FwdEnvmapPostProcessNode() { SetColour(0xAAEEEE); }

    void ApplyOwn(Fwd::EnvironmentMapNode& node) const
    {
        node.SetSourceTexture(PostEffectImageTexture(m_image));
        node.SetMapping(m_mapping);
    }
    // The texture follows its resource every frame (an image loads after
    // the properties are applied).
    void Update(FXBase::UpdateContext& context) override;
    void OnEvent(FXBase::Event& event) override;

    Fwd::EnvironmentMapNode& GetEnvironmentMapNode() { return m_node; }
    // Draws the source image fitted into the rectangle (left, top, right,
    // bottom; pixels of the bound target) over a dark fill; false without
    // an image, a device or a draw context.
    bool DrawThumbnail(const int32_t rect[4]);
};

// The shader and the source image the type hands over.
struct PlanarEnvmapValues : PostFxShaderValue {
    FXBase::Resource* m_image = nullptr;
};

// A document-side class for an update step of its own, values it keeps itself.
class FwdPlanarEnvmapPostProcessNode
    : public ShadedTypeOf<FwdPlanarEnvmapPostProcessNode, FwdBaseNode, Fwd::PlanarEnvmapNode, PlanarEnvmapValues> {
public:
    using N = Fwd::PlanarEnvmapNode;
    using V = PlanarEnvmapValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "41F206EE-A8AE-41D9-89A8-D293C624AD40";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr PropertyChoice kWrapModes[] = {{0, "Repeat"}, {1, "Clamp"}, {2, "Border With Black"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Envmap Image", "0"}.Keeps(&V::m_image).Accepts(kPostEffectImageTypes),
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row::Of("Attributes", Fwd::kPlanarEnvmapNodeParameters, &N::m_brightness),
            Row{"Attributes", "Wrap Mode U", "0"}.Copies(&N::m_wrapU).NumberedChoices(kWrapModes),
            Row{"Attributes", "Wrap Mode V", "0"}.Copies(&N::m_wrapV).NumberedChoices(kWrapModes),
    };

    // The lighting family's colour, not the post effects'.
    FwdPlanarEnvmapPostProcessNode() { SetColour(0xAAEEEE); }

    void ApplyOwn(Fwd::PlanarEnvmapNode& node) const { node.SetSourceTexture(PostEffectImageTexture(m_image)); }
    // The texture follows its resource every frame.
    void Update(FXBase::UpdateContext& context) override
    {
        FwdBaseNode::Update(context);
        m_node.SetSourceTexture(PostEffectImageTexture(m_image));
    }

    Fwd::PlanarEnvmapNode& GetPlanarEnvmapNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
