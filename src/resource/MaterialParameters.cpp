/*
 * Moves material settings between animatable envelopes, mode words and texture tables on one side
 * and a shading state on the other. Static tables pair each setting with its state field, and
 * SetFromShadingState and FillShadingState walk the same tables in opposite directions, so one new
 * row serves both. Loading writes envelope defaults, while filling reads evaluated values, so the
 * envelopes have to be evaluated before a frame's state is filled. Filling is not a plain inverse:
 * it folds brightness and alpha into the colour, limits some values and lets a linked mapping node
 * replace the UV settings.
 */
#include "resource/MaterialParameters.h"

#include "core/system/LogMessage.h"
#include "resource/MaterialShadingState.h"
#include "scenegraph/modifiers/InputSelectorModifierNode.h"
#include "scenegraph/rigs/MappingNode.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::TessarineResource {

namespace {

// A row's position is its EnvelopeIndex, so rows and enumerators must be added or moved together.
// For example, kRoughness is 13, and row 13, counted from 0, is "Roughness" with default 0.5.
struct EnvelopeRow {
    const char* m_name;
    // Not read for places 4 and 9, whose envelopes are built as members; those two rows only keep
    // the later ones in step.
    float m_default;
};

// Listing order; the two colour envelopes (places 4 and 9) are members.
const EnvelopeRow kEnvelopeRows[MaterialParameters::kNumEnvelopes] = {
    {"Colour R", 1.0f}, {"Colour G", 1.0f}, {"Colour B", 1.0f}, {"Colour A", 1.0f}, {"Colour", 0.0f},
    {"Specular Colour R", 1.0f}, {"Specular Colour G", 1.0f}, {"Specular Colour B", 1.0f},
    {"Specular Colour A", 1.0f}, {"Specular Colour", 0.0f},
    {"Brightness", 1.0f}, {"Alpha", 1.0f}, {"Metallicness", 0.0f}, {"Roughness", 0.5f}, {"Specularity", 1.0f},
    {"Specular Anisotrophy", 0.0f}, {"Emissiveness", 0.0f}, {"Density", 0.0f}, {"Glow Amount", 1.0f},
    {"Baked Diffuse Intensity", 1.0f}, {"Alpha Sort Bias", 0.0f}, {"Normal Map Strength", 1.0f},
    {"Normal Smoothness", 0.0f}, {"Motion Blur Velocity Scale", 0.0f}, {"Displacement", 0.0f},
    {"Rim Lighting Intensity", 0.0f}, {"Rim Lighting Falloff", 5.0f},
    {"UV Scale X", 1.0f}, {"UV Scale Y", 1.0f}, {"UV Offset X", 0.0f}, {"UV Offset Y", 0.0f},
    {"Diffuse UV Scale X", 0.0f}, {"Diffuse UV Scale Y", 0.0f}, {"Diffuse UV Offset X", 0.0f},
    {"Diffuse UV Offset Y", 0.0f}, {"Texture Mip Bias", 0.0f},
};

struct ModeRow {
    const char* m_name;
    int32_t m_default;
};

// Indexed by Mode, in the same order as the enumerators: kTextureFilterMode is 12, and row 12
// gives it the default 2.
const ModeRow kModeRows[MaterialParameters::kNumModes] = {
    {"Casts Shadows", 0}, {"Lit", 0}, {"Subsurface Scattering", 0}, {"Environment Mapping", 0},
    {"Normal Map Mode", 0}, {"Parallax Mapping", 0}, {"Alpha Mode", 0}, {"Blend Mode", 0}, {"Reflections", 0},
    {"Refractions", 0}, {"Normal Map Invert Mask", 0}, {"Rim Lighting Enabled", 0}, {"Texture Filter Mode", 2},
    {"Texture Wrap Mode U", 0}, {"Texture Wrap Mode V", 0}, {"Backface Cull Mode", 2}, {"Flip Polygons", 0},
    {"Wireframe", 0}, {"UV Remap Filtering", 0}, {"Displacement - Use Polygon UVs", 0},
    {"Displacement - Fix Tessellation Seams", 0}, {"Use Diffuse Map As Ambient Occlusion", 0}, {"", 0}, {"", 0},
};

// Input names by slot, and the material setting that names each.
const char* const kTextureInputNames[MaterialParameters::kNumTextureInputs] = {
    "Colour Texture", "Diffuse Texture", "Normal Map", "Specular Map", "Displacement Map",
    "Roughness Map", "Alpha Map", "Metallicness Map", "Emissiveness Map"};
// Kept apart from the input names because slot 1 differs: the input is called "Diffuse Texture",
// the setting "Diffuse Map".
const char* const kTextureSettingNames[MaterialParameters::kNumTextureInputs] = {
    "Colour Texture", "Diffuse Map", "Normal Map", "Specular Map", "Displacement Map",
    "Roughness Map", "Alpha Map", "Metallicness Map", "Emissiveness Map"};

constexpr const char* kSource = "MaterialParameters";

using Slot = MaterialShadingState::TextureSlot;

// The shading state's slot of each texture input.
constexpr Slot kStateSlotOfInput[MaterialParameters::kNumTextureInputs] = {
    MaterialShadingState::kColourTexture,   MaterialShadingState::kDiffuseTexture,
    MaterialShadingState::kNormalMap,       MaterialShadingState::kSpecularMap,
    MaterialShadingState::kDisplacementMap, MaterialShadingState::kRoughnessMap,
    MaterialShadingState::kAlphaMap,        MaterialShadingState::kMetallicnessMap,
    MaterialShadingState::kEmissivenessMap};

// An envelope and the state value it stands for (one float each).
struct ValueField {
    // The member pointer lets one row serve both for reading the state and for writing it.
    MaterialParameters::EnvelopeIndex m_envelope;
    float MaterialShadingState::* m_field;
};

// Values copied unchanged between envelopes and state, both ways.
const ValueField kCopiedValues[] = {
    {MaterialParameters::kEmissiveness, &MaterialShadingState::m_emissiveness},
    {MaterialParameters::kDensity, &MaterialShadingState::m_density},
    {MaterialParameters::kGlowAmount, &MaterialShadingState::m_glowAmount},
    {MaterialParameters::kAlphaSortBias, &MaterialShadingState::m_alphaSortBias},
    {MaterialParameters::kNormalMapStrength, &MaterialShadingState::m_normalMapStrength},
    {MaterialParameters::kDisplacement, &MaterialShadingState::m_displacement},
    {MaterialParameters::kNormalSmoothness, &MaterialShadingState::m_normalSmoothness},
    {MaterialParameters::kBakedDiffuseIntensity, &MaterialShadingState::m_bakedDiffuseIntensity},
    {MaterialParameters::kRimLightingFalloff, &MaterialShadingState::m_rimLightingFalloff},
    {MaterialParameters::kRimLightingIntensity, &MaterialShadingState::m_rimLightingIntensity},
    {MaterialParameters::kTextureMipBias, &MaterialShadingState::m_textureMipBias},
};

// The same for the pairs of floats, element by element.
struct ArrayField {
    // The envelope of element 0; element 1 uses the next enumerator. Each Y must therefore
    // directly follow its X in EnvelopeIndex: kUVScaleX is 27, so element 1 goes to 28, kUVScaleY.
    MaterialParameters::EnvelopeIndex m_first;
    float (MaterialShadingState::* m_field)[2];
};

const ArrayField kCopiedArrays[] = {
    {MaterialParameters::kUVScaleX, &MaterialShadingState::m_uvScale},
    {MaterialParameters::kUVOffsetX, &MaterialShadingState::m_uvOffset},
    {MaterialParameters::kDiffuseUVScaleX, &MaterialShadingState::m_diffuseUvScale},
    {MaterialParameters::kDiffuseUVOffsetX, &MaterialShadingState::m_diffuseUvOffset},
};

// Mode words and the state's words they fill, both ways. The wrap modes,
// the displacement words and the two further words are handled on their
// own.
struct ModeField {
    MaterialParameters::Mode m_mode;
    int32_t MaterialShadingState::* m_field;
};

// Rows are one word to one word. The wrap modes do not fit because the state keeps them as an
// array of two, nor do the displacement words, which are packed into the bits of a single word.
const ModeField kModeFields[] = {
    {MaterialParameters::kCastsShadows, &MaterialShadingState::m_castsShadows},
    {MaterialParameters::kLit, &MaterialShadingState::m_lit},
    {MaterialParameters::kSubsurfaceScattering, &MaterialShadingState::m_subsurfaceScattering},
    {MaterialParameters::kEnvironmentMapping, &MaterialShadingState::m_environmentMapping},
    {MaterialParameters::kNormalMapMode, &MaterialShadingState::m_normalMapMode},
    {MaterialParameters::kParallaxMapping, &MaterialShadingState::m_parallaxMapping},
    {MaterialParameters::kAlphaMode, &MaterialShadingState::m_alphaMode},
    {MaterialParameters::kBlendMode, &MaterialShadingState::m_blendMode},
    {MaterialParameters::kReflections, &MaterialShadingState::m_reflections},
    {MaterialParameters::kRefractions, &MaterialShadingState::m_refractions},
    {MaterialParameters::kNormalMapFlags, &MaterialShadingState::m_normalMapFlags},
    {MaterialParameters::kRimLightingEnabled, &MaterialShadingState::m_rimLightingEnabled},
    {MaterialParameters::kTextureFilterMode, &MaterialShadingState::m_textureFilterMode},
    {MaterialParameters::kBackfaceCullMode, &MaterialShadingState::m_backfaceCullMode},
    {MaterialParameters::kFlipPolygons, &MaterialShadingState::m_flipPolygons},
    {MaterialParameters::kWireframe, &MaterialShadingState::m_wireframe},
    {MaterialParameters::kUVRemapFiltering, &MaterialShadingState::m_uvRemapFiltering},
    {MaterialParameters::kDiffuseAsAmbientOcclusion, &MaterialShadingState::m_useDiffuseMapAsAmbientOcclusion},
};

// The node a "Mapping" link stands for: a selector gives its selected
// link's node (none past its links).
Scenegraph::BaseNode* MappingLinkNode(Scenegraph::BaseNode* node)
{
    // Resolves one step only: whatever the selector has selected is returned as it is, possibly
    // null, so the caller has to test both the pointer and its kind.
    if (node && node->IsKindOf(Scenegraph::InputSelectorModifierNode::kTypeId))
        return static_cast<Scenegraph::InputSelectorModifierNode*>(node)->GetSelectedNode();
    return node;
}

} // namespace

// Fills the place table first, then connects the colour envelopes, and sets up modes and inputs
// last. The table holds addresses of this object's own members and heap envelopes, so it is valid
// for this object alone.
MaterialParameters::MaterialParameters(bool keepInputFlags)
{
    for (int32_t i = 0; i < kNumEnvelopes; ++i) {
        if (i == kColour) {
            m_envelopes[size_t(i)] = &m_colourEnvelope;
        } else if (i == kSpecularColour) {
            m_envelopes[size_t(i)] = &m_specularColourEnvelope;
        } else {
            // Owned through unique_ptr so that the address stored in the place table survives
            // growth of the vector. Positions in m_plain differ from places once a colour envelope
            // has been passed: place 5 is m_plain[4] and place 10 is m_plain[8]. Look envelopes up
            // through m_envelopes, not here.
            m_plain.push_back(std::make_unique<Scenegraph::Envelope>(kEnvelopeRows[i].m_name, kEnvelopeRows[i].m_default));
            m_envelopes[size_t(i)] = m_plain.back().get();
        }
        // Evaluated once at time 0 so that a value can be read before the first frame evaluates
        // the envelopes.
        m_envelopes[size_t(i)]->Evaluate(0.0f);
    }
    // Connected after the loop, when places 0 to 3 and 5 to 8 hold the channel envelopes. Keys or
    // defaults set on "Colour R" and its neighbours thus belong to the same envelopes that the
    // combined colour refers to.
    m_colourEnvelope.SetChannelEnvelopes(m_envelopes[kColourR], m_envelopes[kColourG], m_envelopes[kColourB],
                                         m_envelopes[kColourA]);
    m_specularColourEnvelope.SetChannelEnvelopes(m_envelopes[kSpecularR], m_envelopes[kSpecularG],
                                                 m_envelopes[kSpecularB], m_envelopes[kSpecularA]);
    // The array has no initialiser in the class, so this loop is what gives the mode words defined
    // values.
    for (int32_t i = 0; i < kNumModes; ++i) m_modes[i] = kModeRows[i].m_default;
    for (const char* name : kTextureInputNames)
        m_textureInputs.push_back(std::make_unique<Scenegraph::NodeInput>(name, Scenegraph::NodeInput::kMaxLinks));
    if (!keepInputFlags) {
        for (auto& input : m_textureInputs) input->SetFlag(0);
        m_mapping.SetFlag(0);
    }
}

int32_t MaterialParameters::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    for (Scenegraph::Envelope* e : m_envelopes) out.PushBack(e);
    return kNumEnvelopes;
}

// The list receives plain addresses of inputs this object owns, so it must not be used after the
// object is gone. Texture inputs take the first nine positions in slot order, with "Mapping"
// following them.
int32_t MaterialParameters::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    for (auto& input : m_textureInputs) out.PushBack(input.get());
    out.PushBack(&m_mapping);
    return kNumTextureInputs + 1;
}

// Compares whole names, case included, and returns the first match in listing order. The envelope
// remains owned by this object.
Scenegraph::Envelope* MaterialParameters::FindEnvelope(const char* name)
{
    if (!name || !*name) return nullptr;
    for (Scenegraph::Envelope* e : m_envelopes)
        if (std::strcmp(e->GetName(), name) == 0) return e;
    return nullptr;
}

// The position in the name table is also the position in m_modes. The result points at the live
// word, so writing through it changes what the next FillShadingState hands out; the value written
// is not range-checked.
int32_t* MaterialParameters::FindMode(const char* name)
{
    if (!name || !*name) return nullptr;
    for (int32_t i = 0; i < kNumModes; ++i)
        if (std::strcmp(kModeRows[i].m_name, name) == 0) return &m_modes[i];
    return nullptr;
}

// Matches the setting names, not the input names: "Diffuse Map" gives 1, while "Diffuse Texture"
// gives -1. Passing that -1 on to SetTexture is refused there with a warning.
int32_t MaterialParameters::TextureInputOf(const char* mapName)
{
    if (!mapName) return -1;
    for (int32_t i = 0; i < kNumTextureInputs; ++i)
        if (std::strcmp(kTextureSettingNames[i], mapName) == 0) return i;
    return -1;
}

} // namespace Tessarine::TessarineResource

namespace Tessarine::TessarineResource {

void MaterialParameters::SetTexture(int32_t slot, Core::BaseTexture* texture)
{
    TESS_GUARD_VOID(slot >= 0 && slot < kNumTextureInputs, Warning, kSource, "slot",
                    "texture input " << slot << " does not exist");
    // The fallback starts out null and is filled by SetFromShadingState or CopyFrom; before that,
    // a null texture simply empties the slot.
    m_currentTextures[slot] = texture ? texture : m_fallbackTextures[slot];
}

void MaterialParameters::SetFromShadingState(const MaterialShadingState& state)
{
    for (int32_t c = 0; c < 4; ++c) {
        m_envelopes[size_t(kColourR + c)]->SetDefaultValue(state.m_colour[c]);
        m_envelopes[size_t(kSpecularR + c)]->SetDefaultValue(state.m_specularColour[c]);
    }
    // FillShadingState multiplies the colour by these two, so they must be neutral for the loaded
    // colour to come out unchanged. A brightness of 0.5 left from earlier would turn a loaded red
    // of 0.8 into 0.4.
    m_envelopes[kBrightness]->SetDefaultValue(1.0f);
    m_envelopes[kAlpha]->SetDefaultValue(1.0f);
    m_envelopes[kMetallicness]->SetDefaultValue(state.m_metallicness);
    m_envelopes[kRoughness]->SetDefaultValue(state.m_roughness);
    m_envelopes[kSpecularity]->SetDefaultValue(state.m_specularity);
    m_envelopes[kSpecularAnisotropy]->SetDefaultValue(state.m_specularAnisotropy);
    for (const ValueField& v : kCopiedValues) m_envelopes[v.m_envelope]->SetDefaultValue(state.*v.m_field);
    for (const ArrayField& a : kCopiedArrays)
        for (int32_t i = 0; i < 2; ++i) m_envelopes[size_t(a.m_first + i)]->SetDefaultValue((state.*a.m_field)[i]);

    for (const ModeField& m : kModeFields) m_modes[m.m_mode] = state.*m.m_field;
    m_modes[kTextureWrapModeU] = state.m_textureWrapMode[0];
    m_modes[kTextureWrapModeV] = state.m_textureWrapMode[1];

    // Both tables get the loaded texture, so a later override through SetTexture can be undone by
    // passing null. No reference is taken here.
    for (int32_t i = 0; i < kNumTextureInputs; ++i)
        m_currentTextures[i] = m_fallbackTextures[i] = state.m_textures[kStateSlotOfInput[i]].m_texture;
}

void MaterialParameters::FillShadingState(MaterialShadingState& state, Scenegraph::RenderContext* context,
                                          bool allTextures) const
{
    // Brightness scales red, green and blue but not alpha or the specular colour, and the result
    // is not limited: red 0.75 at brightness 2 gives 1.5. Alpha is the product of its two
    // envelopes, so 0.5 and 0.5 give 0.25.
    const float brightness = Value(kBrightness);
    state.m_colour[0] = Value(kColourR) * brightness;
    state.m_colour[1] = Value(kColourG) * brightness;
    state.m_colour[2] = Value(kColourB) * brightness;
    state.m_colour[3] = Value(kAlpha) * Value(kColourA);
    for (int32_t c = 0; c < 4; ++c) state.m_specularColour[c] = Value(EnvelopeIndex(kSpecularR + c));

    state.m_metallicness = std::clamp(Value(kMetallicness), 0.0f, 1.0f);
    const float roughness = Value(kRoughness);
    // The floor keeps roughness above zero. The comparison is also false for a NaN, which
    // therefore becomes 0.0002 too; there is no upper limit.
    state.m_roughness = roughness > 0.0002f ? roughness : 0.0002f;
    // Negative values become 0 before the scaling, and the envelope's default of 1 arrives in the
    // state as 0.1.
    state.m_specularity = std::max(Value(kSpecularity), 0.0f) * 0.1f;
    state.m_specularAnisotropy = std::max(Value(kSpecularAnisotropy), 0.0f);

    // These values pass through without limits, so whatever range an animation produces reaches
    // the state.
    for (const ValueField& v : kCopiedValues) state.*v.m_field = Value(v.m_envelope);
    for (const ArrayField& a : kCopiedArrays)
        for (int32_t i = 0; i < 2; ++i) (state.*a.m_field)[i] = Value(EnvelopeIndex(a.m_first + i));

    for (const ModeField& m : kModeFields) state.*m.m_field = m_modes[m.m_mode];
    state.m_textureWrapMode[0] = m_modes[kTextureWrapModeU];
    state.m_textureWrapMode[1] = m_modes[kTextureWrapModeV];
    // Bit 0 stands for polygon UVs and bit 1 for the seam fix. Testing against zero keeps any
    // non-zero word to its own bit: words of 5 and 1 give 3.
    state.m_displacementBits = (m_modes[kDisplacementPolygonUVs] != 0 ? 1 : 0) | (m_modes[kDisplacementFixSeams] != 0 ? 2 : 0);
    state.m_word2 = 0;

    for (int32_t i = 0; i < kNumTextureInputs; ++i) {
        Scenegraph::NodeInput* input = m_textureInputs[size_t(i)].get();
        // Skipping leaves the slot's earlier contents in place, so a caller reusing a state for
        // another material needs allTextures to replace the slots this one does not use. A linked
        // input without a current texture is not skipped: it stores a null texture together with
        // the input.
        if (!allTextures && !m_currentTextures[i] && input->GetNumLinks() == 0) continue;
        MaterialShadingState::TextureSlotEntry& slot = state.m_textures[kStateSlotOfInput[i]];
        slot.m_texture = m_currentTextures[i];
        slot.m_input = input;
    }

    // Reset on every call, so that a reused state does not keep the mapping of a link that has
    // since been removed, disabled or switched to another kind of node.
    state.m_mappingProjection = 0;
    state.m_mappingMode = 2;
    state.m_mappingNode = nullptr;
    state.m_mappingNodeTransform.SetIdentity();
    for (uint32_t i = 0; i < m_mapping.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* linked = m_mapping.GetNode(i);
        // The enabled test applies to the node that is linked directly. With a selector in
        // between, it is the selector's flag that counts here, not that of the node it selects.
        if (!linked || !linked->m_enabled) continue;
        Scenegraph::BaseNode* node = MappingLinkNode(linked);
        // This check is what makes the cast below valid. A link of another kind is passed over and
        // leaves the values above as they are; if several links qualify, the last one wins.
        if (!node || !node->IsKindOf(Scenegraph::MappingNode::kTypeId)) continue;
        auto* mapping = static_cast<Scenegraph::MappingNode*>(node);
        state.m_mappingProjection = uint32_t(mapping->m_mappingType);
        state.m_mappingMode = mapping->m_sourceChannel;
        mapping->GetMappingMatrix(state.m_mappingNodeTransform, context);
        // Replaces the scale and offset copied from the envelopes above, so this loop has to stay
        // after the array copy. The diffuse UV pairs are not touched.
        state.m_uvScale[0] = mapping->m_uvScaleX.GetValue();
        state.m_uvScale[1] = mapping->m_uvScaleY.GetValue();
        state.m_uvOffset[0] = mapping->m_uvOffsetX.GetValue();
        state.m_uvOffset[1] = mapping->m_uvOffsetY.GetValue();
        state.m_mappingNode = mapping;
    }

    // The block's two further words: the generated shading code and its root.
    state.m_pointers[0] = m_shadingCode;
    // Only addresses are stored, so the state must not be used once the node owning the code and
    // the tree is gone.
    state.m_pointers[1] = m_shadingRoot;
}

// Takes over settings, not structure: of each envelope only the default is copied, and this
// material's name, exposed shader and input links stay as they are.
void MaterialParameters::CopyFrom(const MaterialParameters& other)
{
    for (size_t i = 0; i < m_envelopes.size(); ++i) {
        Scenegraph::Envelope* to = m_envelopes[i];
        const Scenegraph::Envelope* from = other.m_envelopes[i];
        to->SetDefaultValue(from->GetDefaultValue());
    }
    // The colour envelopes keep a default colour besides the single default value, and the loop
    // above does not carry it over.
    std::copy(std::begin(other.m_colourEnvelope.m_defaultColour), std::end(other.m_colourEnvelope.m_defaultColour),
              m_colourEnvelope.m_defaultColour);
    std::copy(std::begin(other.m_specularColourEnvelope.m_defaultColour),
              std::end(other.m_specularColourEnvelope.m_defaultColour), m_specularColourEnvelope.m_defaultColour);
    // The mode words only: the shading code and its root stay this
    // material's own, since the other's go with the other's node.
    std::copy(std::begin(other.m_modes), std::end(other.m_modes), m_modes);
    // The other's fallbacks are not consulted. If it was loaded with texture A and now shows an
    // override B, B becomes both current and fallback here, and a later SetTexture with null gives
    // B, not A.
    for (int32_t i = 0; i < kNumTextureInputs; ++i)
        m_currentTextures[i] = m_fallbackTextures[i] = other.m_currentTextures[i];
}

} // namespace Tessarine::TessarineResource
