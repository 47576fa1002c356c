/*
 * Turns a material's values, modes, texture links and shading children into the flat state that
 * drawing reads. Initialise marks the shading children dirty and calls UpdateShadingCode, which
 * puts the generated code and its root into m_parameters; FillShadingState later copies both along
 * with the values. The static FillShadingState works from parameters alone, so a caller needs no
 * material node at hand. FromInput finds the material linked to another node's input.
 */
#include "fwd/MaterialNode.h"

#include "fwd/MaterialShadingState.h"
#include "fwd/ShadingBaseNode.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "scenegraph/NodeInput.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

using Parameters = TessarineResource::MaterialParameters;

// The drawing state's slot of each texture input.
constexpr MaterialShadingState::TextureSlot kSlotOfInput[Parameters::kNumTextureInputs] = {
    MaterialShadingState::kColourTexture,       MaterialShadingState::kDiffuseTexture,
    MaterialShadingState::kNormalMap,           MaterialShadingState::kSpecularTexture,
    MaterialShadingState::kDisplacementTexture, MaterialShadingState::kRoughnessTexture,
    MaterialShadingState::kTransparencyTexture, MaterialShadingState::kMetallicnessTexture,
    MaterialShadingState::kEmissivenessTexture};

// At least the minimum (a NaN becomes the minimum too).
float AtLeast(float value, float minimum)
{
    return value >= minimum ? value : minimum;
}

} // namespace

MaterialNode::MaterialNode() = default;

MaterialNode::~MaterialNode() = default;

void MaterialNode::Initialise(Scenegraph::BaseNode* parent)
{
    TessarineResource::MaterialNode::Initialise(parent);
    for (auto& input : m_parameters.m_textureInputs) {
        for (uint32_t i = 0; i < input->GetNumLinks(); ++i) {
            Scenegraph::BaseNode* node = input->GetNode(i);
            // Only enabled video nodes are asked for their output; a disabled one keeps its flag
            // as it was.
            if (node && node->m_enabled && node->IsKindOf(VideoProcessingBaseNode::kPrime))
                static_cast<VideoProcessingBaseNode*>(node)->m_outputRequested = 1;
        }
    }
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        // Makes UpdateShadingCode below generate the code again even where a child already holds
        // some.
        if (child && child->IsKindOf(ShadingBaseNode::kPrime)) static_cast<ShadingBaseNode*>(child)->m_codeDirty = 1;
    }
    UpdateShadingCode();
}

bool MaterialNode::UpdateShadingCode()
{
    m_shadingCode.clear();
    ShadingBaseNode* root = nullptr;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!child || !child->IsKindOf(ShadingBaseNode::kPrime)) continue;
        // The loop has no break, so the last shading child wins: with children A and B both are
        // brought up to date, but the code and the root are B's, even when B's code is empty.
        root = static_cast<ShadingBaseNode*>(child);
        if (root->IsCodeDirty()) root->GenerateShadingCode();
        m_shadingCode = root->GetGeneratedCode();
    }
    // The parameters point into m_shadingCode's own buffer, so this pointer has to be set again
    // whenever the string changes. Null stands for no generated code.
    m_parameters.m_shadingCode = m_shadingCode.empty() ? nullptr : m_shadingCode.c_str();
    m_parameters.m_shadingRoot = root;
    return !m_shadingCode.empty();
}

void MaterialNode::FillShadingState(MaterialShadingState& s) const
{
    FillShadingState(m_parameters, s);
}

void MaterialNode::FillShadingState(const Parameters& p, MaterialShadingState& s)
{
    using E = Parameters;
    // Brightness scales red, green and blue but not alpha: red 0.5 at brightness 2 gives 1.0,
    // while alpha 0.5 with colour alpha 0.8 gives 0.4.
    const float brightness = p.Value(E::kBrightness);
    s.m_colour[0] = p.Value(E::kColourR) * brightness;
    s.m_colour[1] = p.Value(E::kColourG) * brightness;
    s.m_colour[2] = p.Value(E::kColourB) * brightness;
    s.m_colour[3] = p.Value(E::kAlpha) * p.Value(E::kColourA);
    s.m_specularColour[0] = p.Value(E::kSpecularR);
    s.m_specularColour[1] = p.Value(E::kSpecularG);
    s.m_specularColour[2] = p.Value(E::kSpecularB);
    s.m_specularColour[3] = p.Value(E::kSpecularA);
    s.m_metallicness = std::clamp(p.Value(E::kMetallicness), 0.0f, 1.0f);
    const float roughness = p.Value(E::kRoughness);
    s.m_roughness = AtLeast(roughness, kMinRoughness);
    // A negative value counts as 0, and the rest is scaled down: 5 becomes 0.5.
    s.m_specularity = std::max(p.Value(E::kSpecularity), 0.0f) * 0.1f;
    s.m_specularAnisotropy = std::max(p.Value(E::kSpecularAnisotropy), 0.0f);
    s.m_luminosity = p.Value(E::kEmissiveness);
    s.m_density = p.Value(E::kDensity);
    s.m_glowiness = p.Value(E::kGlowAmount);
    s.m_bakedDiffuseIntensity = p.Value(E::kBakedDiffuseIntensity);
    // The normal map's xy are divided by its strength.
    s.m_normalMapStrength = AtLeast(p.Value(E::kNormalMapStrength), kMinNormalMapStrength);
    s.m_normalSmoothing = p.Value(E::kNormalSmoothness);
    s.m_displacement = p.Value(E::kDisplacement);
    s.m_rimLightingIntensity = p.Value(E::kRimLightingIntensity);
    s.m_rimLightingFalloff = p.Value(E::kRimLightingFalloff);
    s.m_uvScale[0] = p.Value(E::kUVScaleX);
    s.m_uvScale[1] = p.Value(E::kUVScaleY);
    s.m_uvOffset[0] = p.Value(E::kUVOffsetX);
    s.m_uvOffset[1] = p.Value(E::kUVOffsetY);
    s.m_diffuseUVScale[0] = p.Value(E::kDiffuseUVScaleX);
    s.m_diffuseUVScale[1] = p.Value(E::kDiffuseUVScaleY);
    s.m_diffuseUVOffset[0] = p.Value(E::kDiffuseUVOffsetX);
    s.m_diffuseUVOffset[1] = p.Value(E::kDiffuseUVOffsetY);
    s.m_colourTextureMipBias = p.Value(E::kTextureMipBias);

    const int32_t* m = p.m_modes;
    s.m_lit = m[E::kLit] != 0 ? 1 : 0;
    s.m_subsurface = m[E::kSubsurfaceScattering];
    s.m_environmentMaps = m[E::kEnvironmentMapping];
    s.m_parallax = m[E::kParallaxMapping];
    s.m_reflections = m[E::kReflections];
    s.m_refractions = m[E::kRefractions];
    s.m_rimLighting = m[E::kRimLightingEnabled];
    s.m_diffuseAsAO = m[E::kDiffuseAsAmbientOcclusion];
    // Keeps the low three bits only: 13 (binary 1101) becomes 5.
    s.m_normalFlip = uint32_t(m[E::kNormalMapFlags]) & 7u;
    // The filter, both address modes and the cull index are held to 0..2, so a number out of range
    // becomes the nearest end: 7 gives 2 and -1 gives 0.
    s.m_filter = std::clamp(m[E::kTextureFilterMode], 0, 2);
    s.m_addressU = std::clamp(m[E::kTextureWrapModeU], 0, 2);
    s.m_addressV = std::clamp(m[E::kTextureWrapModeV], 0, 2);
    s.m_cullIndex = std::clamp(m[E::kBackfaceCullMode], 0, 2);
    s.m_flipMode = m[E::kFlipPolygons];
    // Alpha mode 2 selects blend index 1; the other modes share index 0.
    s.m_blendIndex = m[E::kAlphaMode] == 2 ? 1 : 0;
    s.m_useVertexUVsForDisplacement = m[E::kDisplacementPolygonUVs] != 0 ? 1 : 0;

    for (int32_t i = 0; i < Parameters::kNumTextureInputs; ++i) {
        // kSlotOfInput is indexed by input number, so its order must follow m_textureInputs. An
        // input without links leaves its slot in s untouched, and whatever the caller had there
        // stays.
        const Scenegraph::NodeInput& input = *p.m_textureInputs[size_t(i)];
        if (input.GetNumLinks() > 0) s.m_textureNodes[kSlotOfInput[i]] = &input;
    }
    // A borrowed pointer: it holds only until the material's next UpdateShadingCode.
    s.m_generatedCode = p.m_shadingCode;
    s.m_shadingRoot = p.m_shadingRoot;
}

MaterialNode* MaterialNode::FromInput(const Scenegraph::NodeInput& input)
{
    for (uint32_t i = 0; i < input.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = input.GetNode(i);
        if (!node || !node->m_enabled) continue;
        // Compares the id exactly instead of asking IsKindOf, so a node with an id of its own,
        // such as MultiMaterialSelectNode, is passed over. The first enabled match in link order
        // is returned.
        if (node->GetTypeId() == TessarineResource::MaterialNode::kTypeId) return static_cast<MaterialNode*>(node);
    }
    return nullptr;
}

} // namespace Tessarine::Fwd
