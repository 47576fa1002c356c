#include "resource/MaterialParameters.h"

#include <cstring>

namespace Tessarine::TessarineResource {

namespace {

struct EnvelopeRow {
    const char* m_name;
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
const char* const kTextureSettingNames[MaterialParameters::kNumTextureInputs] = {
    "Colour Texture", "Diffuse Map", "Normal Map", "Specular Map", "Displacement Map",
    "Roughness Map", "Alpha Map", "Metallicness Map", "Emissiveness Map"};

} // namespace

MaterialParameters::MaterialParameters()
{
    for (int32_t i = 0; i < kNumEnvelopes; ++i) {
        if (i == kColour) {
            m_envelopes[size_t(i)] = &m_colourEnvelope;
        } else if (i == kSpecularColour) {
            m_envelopes[size_t(i)] = &m_specularColourEnvelope;
        } else {
            m_plain.push_back(std::make_unique<Scenegraph::Envelope>(kEnvelopeRows[i].m_name, kEnvelopeRows[i].m_default));
            m_envelopes[size_t(i)] = m_plain.back().get();
        }
        m_envelopes[size_t(i)]->Evaluate(0.0f);
    }
    m_colourEnvelope.SetChannelEnvelopes(m_envelopes[kColourR], m_envelopes[kColourG], m_envelopes[kColourB],
                                         m_envelopes[kColourA]);
    m_specularColourEnvelope.SetChannelEnvelopes(m_envelopes[kSpecularR], m_envelopes[kSpecularG],
                                                 m_envelopes[kSpecularB], m_envelopes[kSpecularA]);
    for (int32_t i = 0; i < kNumModes; ++i) m_modes[i] = kModeRows[i].m_default;
    for (const char* name : kTextureInputNames)
        m_textureInputs.push_back(std::make_unique<Scenegraph::NodeInput>(name, Scenegraph::NodeInput::kMaxLinks));
}

int32_t MaterialParameters::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    for (Scenegraph::Envelope* e : m_envelopes) out.PushBack(e);
    return kNumEnvelopes;
}

int32_t MaterialParameters::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    for (auto& input : m_textureInputs) out.PushBack(input.get());
    out.PushBack(&m_mapping);
    return kNumTextureInputs + 1;
}

Scenegraph::Envelope* MaterialParameters::FindEnvelope(const char* name)
{
    if (!name || !*name) return nullptr;
    for (Scenegraph::Envelope* e : m_envelopes)
        if (std::strcmp(e->GetName(), name) == 0) return e;
    return nullptr;
}

int32_t* MaterialParameters::FindMode(const char* name)
{
    if (!name || !*name) return nullptr;
    for (int32_t i = 0; i < kNumModes; ++i)
        if (std::strcmp(kModeRows[i].m_name, name) == 0) return &m_modes[i];
    return nullptr;
}

int32_t MaterialParameters::TextureInputOf(const char* mapName)
{
    if (!mapName) return -1;
    for (int32_t i = 0; i < kNumTextureInputs; ++i)
        if (std::strcmp(kTextureSettingNames[i], mapName) == 0) return i;
    return -1;
}

} // namespace Tessarine::TessarineResource
