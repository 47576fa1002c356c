#pragma once
// "Skybox": the document side of the sky box. "Texture" (an image or a
// screen resource) is the source unless an image is linked to the node's
// "Skybox Image" input; the brightness, size and blur values drive the
// node's envelopes; the switches and "Skybox Resolution" (one of 64 to
// 4096; another value is recorded and the nearest listed one used) go to
// the node as they are. Declared by its catalogue row and rows
// (LightingTypeOf); the texture's source, the resolution's choice and the
// release on reset are its own.

#include "fwd/lights/SkyboxNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/lights/LightPropertyNames.h"
#include "fwdfx/lights/LightingTypeOf.h"
#include "fwdfx/postfx/PostEffectImages.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// What the sky box's steps hand the run-time node, as the document gives it.
struct SkyboxValues {
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_texture = nullptr;
    int32_t m_resolution = 1024;
};

// A document-side class for events of its own, an update step of its own, values it keeps itself, an apply step of its own.
class FwdSkyboxNode : public LightingTypeOf<FwdSkyboxNode, Fwd::SkyboxNode, SkyboxValues, FwdBaseNode> {
public:
    using N = Fwd::SkyboxNode;
    using V = SkyboxValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "D7892F3D-ADB6-4296-AA56-F85312EBD2D8";
    static constexpr int32_t kColour = 0x969696;
    static constexpr const char* kAttributes = LightNames::kAttributes;
    static constexpr const char* kResolution = "Skybox Resolution";
    static constexpr const char* kTextureTypes[] = {kPostEffectImageResourceType,
                                                    "E83908A9-ADF4-4A13-A479-927113109A26", nullptr};
    static constexpr FXBase::PropertyChoice kResolutionChoices[] = {{64, "64"},     {128, "128"},   {256, "256"},
                                                                    {512, "512"},   {1024, "1024"}, {2048, "2048"},
                                                                    {3072, "3072"}, {4096, "4096"}};
    static constexpr FXBase::PropertyChoice kSourceMappings[] = {
            {0, "Dual Parabaloid"}, {1, "Spherical"}, {2, "Equirectangular"}};
    static constexpr int32_t kCheckBox = LightNames::kCheckBox;
    static constexpr Row kRows[] = {
            Row{kAttributes, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{kAttributes, "Texture", "0"}.Keeps(&V::m_texture).Accepts(kTextureTypes),
            Row::Of(kAttributes, Fwd::kSkyboxNodeParameters, &N::m_brightness).Named("Skybox Brightness"),
            Row::Of(kAttributes, Fwd::kSkyboxNodeParameters, &N::m_fillBrightness),
            Row::Of(kAttributes, Fwd::kSkyboxNodeParameters, &N::m_size),
            Row::Of(kAttributes, Fwd::kSkyboxNodeParameters, &N::m_blurAmount),
            Row::Of(kAttributes, Fwd::kSkyboxNodeParameters, &N::m_preBlurAmount),
            Row{kAttributes, "Render Skybox", "1"}
                    .Copies(&N::m_renderSky)
                    .Widget(kCheckBox)
                    .NumberedChoices(kNoYesChoices),
            Row{kAttributes, "Apply As Environment Map", "0"}.Copies(&N::m_applyAsEnvironmentMap).Widget(kCheckBox),
            Row{kAttributes, kResolution, "1024"}.Keeps(&V::m_resolution).NumberedChoices(kResolutionChoices),
            Row{kAttributes, "Dynamic", "0"}.Copies(&N::m_dynamic).Widget(kCheckBox),
            Row{kAttributes, "Image Source Mapping", "1"}.Copies(&N::m_sourceMapping).NumberedChoices(kSourceMappings),
            Row{kAttributes, "Stereoscopic", "0"}.Copies(&N::m_stereoscopic).Widget(kCheckBox),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The texture follows its resource every frame (an image loads after
    // the properties are applied).
    void Update(FXBase::UpdateContext& context) override;
    void OnEvent(FXBase::Event& event) override;
    Fwd::SkyboxNode& GetSkyboxNode() { return m_node; }
    // A listed resolution for any value: the nearest of 64 ... 4096.
    static int32_t ListedResolution(int32_t value);
};

} // namespace Tessarine::FwdFX
