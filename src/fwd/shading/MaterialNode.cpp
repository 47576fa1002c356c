/*
 * Prepares a material for drawing, as generated shader text and as a drawing state. Initialise
 * marks the shading children as changed and calls UpdateShadingCode, which regenerates what is
 * dirty and publishes the text and its root in the material parameters. FillShadingState reads
 * those parameters into an intermediate state and converts it to the renderer's layout, limiting
 * mode numbers and moving textures to their new slots. The result refers to text, textures and
 * nodes by plain pointer, so it must not outlive them.
 */
#include "fwd/shading/MaterialNode.h"

#include "d3d11/Texture.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "fwd/familybase/ShadingBaseNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "resource/MaterialShadingState.h"
#include "scenegraph/NodeInput.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

using LoadedState = TessarineResource::MaterialShadingState;

// The drawing state's slot of each slot of the material's shading state
// (the tenth, which materials never fill, has none).
constexpr struct {
    // Slots are matched in pairs, so the order of either enumeration can change without upsetting
    // the copy.
    LoadedState::TextureSlot m_from;
    MaterialShadingState::TextureSlot m_to;
} kDrawingSlots[] = {
    {LoadedState::kColourTexture, MaterialShadingState::kColourTexture},
    {LoadedState::kNormalMap, MaterialShadingState::kNormalMap},
    {LoadedState::kDiffuseTexture, MaterialShadingState::kDiffuseTexture},
    {LoadedState::kSpecularMap, MaterialShadingState::kSpecularTexture},
    {LoadedState::kAlphaMap, MaterialShadingState::kTransparencyTexture},
    {LoadedState::kDisplacementMap, MaterialShadingState::kDisplacementTexture},
    {LoadedState::kRoughnessMap, MaterialShadingState::kRoughnessTexture},
    {LoadedState::kMetallicnessMap, MaterialShadingState::kMetallicnessTexture},
    {LoadedState::kEmissivenessMap, MaterialShadingState::kEmissivenessTexture},
};

// At least the minimum (a NaN becomes the minimum too).
float AtLeast(float value, float minimum)
{
    // Any comparison with NaN is false, which selects the minimum; std::max(value, minimum) would
    // return the NaN instead.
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
            // The same request that ResolveTextureSlot makes when it reads a video node, raised
            // here already at initialisation; disabled nodes are left alone.
            if (node && node->m_enabled && node->IsKindOf(VideoProcessingBaseNode::kPrime))
                static_cast<VideoProcessingBaseNode*>(node)->m_outputRequested = 1;
        }
    }
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        // Marked so that the update below generates the text afresh instead of reusing what the
        // child holds.
        if (child && child->IsKindOf(ShadingBaseNode::kPrime)) static_cast<ShadingBaseNode*>(child)->m_codeDirty = 1;
    }
    UpdateShadingCode();
}

// Brings each shading child up to date, but lets each one replace the text and root of the one
// before: with two such children, the second's are published. Returns whether that left any text.
bool MaterialNode::UpdateShadingCode()
{
    m_shadingCode.clear();
    ShadingBaseNode* root = nullptr;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!child || !child->IsKindOf(ShadingBaseNode::kPrime)) continue;
        root = static_cast<ShadingBaseNode*>(child);
        if (root->IsCodeDirty()) root->GenerateShadingCode();
        m_shadingCode = root->GetGeneratedCode();
    }
    // This points into m_shadingCode's own buffer, so it has to be set again whenever that string
    // changes. A lack of text is published as null, not as an empty string, though the root may
    // still be set.
    m_parameters.m_shadingCode = m_shadingCode.empty() ? nullptr : m_shadingCode.c_str();
    m_parameters.m_shadingRoot = root;
    return !m_shadingCode.empty();
}

void MaterialNode::FillShadingState(MaterialShadingState& s, Scenegraph::RenderContext* context) const
{
    FillShadingState(m_parameters, s, context);
}

void MaterialNode::FillShadingState(const TessarineResource::MaterialParameters& parameters, MaterialShadingState& s,
                                    Scenegraph::RenderContext* context)
{
    // A temporary in the model's layout; what is needed from it is copied out below, pointers
    // included, before it goes out of scope.
    LoadedState m;
    parameters.FillShadingState(m, context, true);
    std::copy(std::begin(m.m_colour), std::end(m.m_colour), s.m_colour);
    std::copy(std::begin(m.m_specularColour), std::end(m.m_specularColour), s.m_specularColour);
    s.m_metallicness = m.m_metallicness;
    s.m_roughness = m.m_roughness;
    s.m_specularity = m.m_specularity;
    s.m_specularAnisotropy = m.m_specularAnisotropy;
    s.m_luminosity = m.m_emissiveness;
    s.m_density = m.m_density;
    s.m_glowiness = m.m_glowAmount;
    s.m_bakedDiffuseIntensity = m.m_bakedDiffuseIntensity;
    // The normal map's xy are divided by its strength.
    s.m_normalMapStrength = AtLeast(m.m_normalMapStrength, kMinNormalMapStrength);
    s.m_normalSmoothing = m.m_normalSmoothness;
    s.m_displacement = m.m_displacement;
    s.m_rimLightingIntensity = m.m_rimLightingIntensity;
    s.m_rimLightingFalloff = m.m_rimLightingFalloff;
    std::copy(std::begin(m.m_uvScale), std::end(m.m_uvScale), s.m_uvScale);
    std::copy(std::begin(m.m_uvOffset), std::end(m.m_uvOffset), s.m_uvOffset);
    std::copy(std::begin(m.m_diffuseUvScale), std::end(m.m_diffuseUvScale), s.m_diffuseUVScale);
    std::copy(std::begin(m.m_diffuseUvOffset), std::end(m.m_diffuseUvOffset), s.m_diffuseUVOffset);
    s.m_colourTextureMipBias = m.m_textureMipBias;

    s.m_lit = m.m_lit != 0 ? 1 : 0;
    s.m_subsurface = m.m_subsurfaceScattering;
    s.m_environmentMaps = m.m_environmentMapping;
    s.m_parallax = m.m_parallaxMapping;
    s.m_reflections = m.m_reflections;
    s.m_refractions = m.m_refractions;
    s.m_rimLighting = m.m_rimLightingEnabled;
    s.m_diffuseAsAO = m.m_useDiffuseMapAsAmbientOcclusion;
    // Keeps the low three bits: flags of 13 (binary 1101) become 5.
    s.m_normalFlip = uint32_t(m.m_normalMapFlags) & 7u;
    // The filter, wrap and cull modes are held to 0 to 2, so a stored 5 becomes 2 and a stored -1
    // becomes 0.
    s.m_filter = std::clamp(m.m_textureFilterMode, 0, 2);
    s.m_addressU = std::clamp(m.m_textureWrapMode[0], 0, 2);
    s.m_addressV = std::clamp(m.m_textureWrapMode[1], 0, 2);
    s.m_cullIndex = std::clamp(m.m_backfaceCullMode, 0, 2);
    s.m_flipMode = m.m_flipPolygons;
    // Alpha mode 2 alone selects blend index 1; other modes give 0.
    s.m_blendIndex = m.m_alphaMode == 2 ? 1 : 0;
    // Bit 0 alone decides this, so a value of 6 gives 0 and 7 gives 1.
    s.m_useVertexUVsForDisplacement = (m.m_displacementBits & 1) != 0 ? 1 : 0;

    // The material's own textures; the nodes linked to an input take the
    // slot's place when the element draws.
    for (const auto& slot : kDrawingSlots) {
        const LoadedState::TextureSlotEntry& entry = m.m_textures[slot.m_from];
        s.m_textures[slot.m_to] = static_cast<D3D11::Texture*>(entry.m_texture);
        // An input without links is stored as null, which makes ResolveTextureSlot return at once
        // and leave the material's own texture in place. Slots that the table does not name keep
        // whatever the state held before.
        s.m_textureNodes[slot.m_to] = entry.m_input && entry.m_input->GetNumLinks() > 0 ? entry.m_input : nullptr;
    }
    s.m_mappingType = int32_t(m.m_mappingProjection);
    s.m_mappingSourceChannel = m.m_mappingMode;
    s.m_mappingTransform = m.m_mappingNodeTransform;
    // Entry 0 of the pointers is the shading text and entry 1 the root of the tree it came from;
    // the two belong together, since the root sets the variables that the text declares.
    s.m_generatedCode = static_cast<const char*>(m.m_pointers[0]);
    // The state keeps the root read-only; the drawing state lets it write
    // the code's variables.
    s.m_shadingRoot = const_cast<Scenegraph::BaseNode*>(static_cast<const Scenegraph::BaseNode*>(m.m_pointers[1]));
}

// Links are tried in order, passing over empty and disabled ones, so a disabled material followed
// by an enabled one gives the second.
MaterialNode* MaterialNode::FromInput(const Scenegraph::NodeInput& input)
{
    for (uint32_t i = 0; i < input.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = input.GetNode(i);
        if (!node || !node->m_enabled) continue;
        // Compares the exact type id where other lookups here use IsKindOf, so a node with an id
        // of its own does not match. The downcast relies on nodes with this id being created as
        // the renderer's class.
        if (node->GetTypeId() == TessarineResource::MaterialNode::kTypeId) return static_cast<MaterialNode*>(node);
    }
    return nullptr;
}

} // namespace Tessarine::Fwd
