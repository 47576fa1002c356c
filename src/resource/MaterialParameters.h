#pragma once
// The animatable settings of a run-time material: the 36 material
// envelopes, the block of mode words, the nine texture inputs and the
// "Mapping" input, and what a material hands the renderer besides its
// values: the generated shading code and the root of its shading-node tree.
// Material, object, text and geometry nodes each own one; every frame it
// writes its evaluated values into a shading state (FillShadingState).

#include "scenegraph/BaseNode.h"
#include "scenegraph/ColourEnvelope.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/shading/ExposedShader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {
class BaseTexture;
}

namespace Tessarine::Scenegraph {
class BaseNode;
class RenderContext;
} // namespace Tessarine::Scenegraph

namespace Tessarine::TessarineResource {

class MaterialShadingState;

class MaterialParameters {
public:
    static constexpr int32_t kNumEnvelopes = 36;
    static constexpr int32_t kNumTextureInputs = 9;

    // Envelope places in listing order.
    enum EnvelopeIndex : int32_t {
        kColourR, kColourG, kColourB, kColourA, kColour,
        kSpecularR, kSpecularG, kSpecularB, kSpecularA, kSpecularColour,
        kBrightness, kAlpha, kMetallicness, kRoughness, kSpecularity, kSpecularAnisotropy, kEmissiveness,
        kDensity, kGlowAmount, kBakedDiffuseIntensity, kAlphaSortBias, kNormalMapStrength, kNormalSmoothness,
        kMotionBlurVelocityScale, kDisplacement, kRimLightingIntensity, kRimLightingFalloff,
        kUVScaleX, kUVScaleY, kUVOffsetX, kUVOffsetY,
        kDiffuseUVScaleX, kDiffuseUVScaleY, kDiffuseUVOffsetX, kDiffuseUVOffsetY, kTextureMipBias,
    };

    // Mode words, in block order.
    enum Mode : int32_t {
        kCastsShadows, kLit, kSubsurfaceScattering, kEnvironmentMapping, kNormalMapMode, kParallaxMapping,
        kAlphaMode, kBlendMode, kReflections, kRefractions, kNormalMapFlags, kRimLightingEnabled,
        kTextureFilterMode, kTextureWrapModeU, kTextureWrapModeV, kBackfaceCullMode, kFlipPolygons, kWireframe,
        kUVRemapFiltering, kDisplacementPolygonUVs, kDisplacementFixSeams, kDiffuseAsAmbientOcclusion,
        kFurtherWord0, kFurtherWord1, kNumModes,
    };

    // Texture inputs by slot number.
    enum TextureInput : int32_t {
        kColourTextureInput, kDiffuseTextureInput, kNormalMapInput, kSpecularMapInput, kDisplacementMapInput,
        kRoughnessMapInput, kAlphaMapInput, kMetallicnessMapInput, kEmissivenessMapInput,
    };

    // Without keepInputFlags the flag word of all ten inputs is cleared.
    explicit MaterialParameters(bool keepInputFlags = true);
    MaterialParameters(const MaterialParameters&) = delete;
    MaterialParameters& operator=(const MaterialParameters&) = delete;

    // The 36 material envelopes, then those of the exposed shader; returns
    // their count.
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out);
    // The nine texture inputs, then "Mapping"; returns 10.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out);

    // The texture input's current texture (not owned); a null texture
    // brings back the input's fallback. Slots outside 0..8 are refused.
    void SetTexture(int32_t slot, Core::BaseTexture* texture);
    // Envelope defaults, mode words and both texture tables from a loaded
    // state: the colour envelopes take its colour as it is (brightness and
    // alpha 1), the two displacement words stay.
    void SetFromShadingState(const MaterialShadingState& state);
    // The evaluated values, mode words, textures and mapping into a state.
    // A texture slot is written when allTextures is set, when the input has
    // a current texture or when it has a link; otherwise it keeps what it
    // held. A render context lets a linked mapping node build its transform.
    void FillShadingState(MaterialShadingState& state, Scenegraph::RenderContext* context, bool allTextures) const;
    // Envelope defaults pairwise in listing order, the mode words, and the
    // other's current textures as both own tables.
    void CopyFrom(const MaterialParameters& other);

    Scenegraph::Envelope& GetEnvelope(EnvelopeIndex index) { return *m_envelopes[size_t(index)]; }
    float Value(EnvelopeIndex index) const { return m_envelopes[size_t(index)]->GetValue(); }
    // The envelope of that name (the diffuse UV envelopes answer "Diffuse UV
    // Scale X" and so on), or null.
    Scenegraph::Envelope* FindEnvelope(const char* name);
    // The mode word a material setting names ("Lit", "Blend Mode",
    // "Normal Map Invert Mask" for the normal-map flags ...), or null.
    int32_t* FindMode(const char* name);
    // Input of a texture map by its material setting's name ("Colour
    // Texture", "Diffuse Map" ...), or -1.
    static int32_t TextureInputOf(const char* mapName);

    std::string m_name;
    // A shader that resource-replacing nodes may put in (none by default).
    Scenegraph::ExposedShader m_shader{"Shader"};
    int32_t m_modes[kNumModes];
    std::vector<std::unique_ptr<Scenegraph::NodeInput>> m_textureInputs;
    Scenegraph::NodeInput m_mapping{"Mapping", 1};
    // Current and fallback texture per input (not owned).
    Core::BaseTexture* m_currentTextures[kNumTextureInputs] = {};
    Core::BaseTexture* m_fallbackTextures[kNumTextureInputs] = {};
    // The material's generated shading code (null: none) and the root of the
    // shading-node tree it came from; both owned by the material node.
    const char* m_shadingCode = nullptr;
    Scenegraph::BaseNode* m_shadingRoot = nullptr;

private:
    std::vector<std::unique_ptr<Scenegraph::Envelope>> m_plain;
    Scenegraph::ColourEnvelope m_colourEnvelope{"Colour"};
    Scenegraph::ColourEnvelope m_specularColourEnvelope{"Specular Colour"};
    std::array<Scenegraph::Envelope*, kNumEnvelopes> m_envelopes{};
};

} // namespace Tessarine::TessarineResource
