/*
 * Fills, restores, saves and loads the shading state of one surface. The current state holds the
 * texture references, while the loaded state is a plain copy whose pointers carry no count, so the
 * references are settled on the current state around each copy. Write and Read share one stored
 * order: name, three texture names, colour, twelve floats, eight integers, smoothing angle. A
 * change to that order has to reach both of them.
 */
#include "resource/SubMaterial.h"

#include "core/renderer/BaseTexture.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/RecordIo.h"

#include <algorithm>

namespace Tessarine::TessarineResource {

namespace {
// The texture slots a ".dob" sub-material record names, in stored order.
constexpr MaterialShadingState::TextureSlot kStoredSlots[] = {MaterialShadingState::kColourTexture,
                                                              MaterialShadingState::kNormalMap,
                                                              MaterialShadingState::kDiffuseTexture};
} // namespace

// Releases the current state alone, since the loaded state's pointers are uncounted copies.
SubMaterial::~SubMaterial() { m_currentState.ReleaseTextures(); }

void SubMaterial::SetDefault(BaseObjectLoaderHandler* handler)
{
    m_sourceSurface = nullptr;
    m_name = "DefaultMaterial";
    // The old references go before the defaults fill the slots, and the copy to the loaded state
    // comes last so that it sees the finished defaults.
    m_currentState.ReleaseTextures();
    m_currentState.InitDefaultTextures(handler);
    m_smoothingAngle = 90.0f;
    m_loadedState.Copy(m_currentState);
}

void SubMaterial::RestoreLoadedState()
{
    // The loaded textures gain their references before the current ones are released: both states
    // may name the same texture, and releasing first could drop its last count.
    for (const MaterialShadingState::TextureSlotEntry& slot : m_loadedState.m_textures)
        if (slot.m_texture) slot.m_texture->AddRef();
    m_currentState.ReleaseTextures();
    m_currentState.Copy(m_loadedState);
}

namespace {
// The stored values of a sub-material record, in stored order: one table
// serves the writer and the reader.
void StoredFactors(MaterialShadingState& s, float* out[12])
{
    // The pointers lead into s, so they can be used just as long as that state lives.
    float* fields[12] = {&s.m_metallicness, &s.m_roughness,    &s.m_specularity, &s.m_specularAnisotropy,
                         &s.m_emissiveness, &s.m_displacement, &s.m_density,     &s.m_glowAmount,
                         &s.m_uvScale[0],   &s.m_uvScale[1],   &s.m_uvOffset[0], &s.m_uvOffset[1]};
    std::copy(fields, fields + 12, out);
}

void StoredModes(MaterialShadingState& s, int32_t* out[8])
{
    int32_t* fields[8] = {&s.m_lit,           &s.m_castsShadows, &s.m_subsurfaceScattering, &s.m_environmentMapping,
                          &s.m_normalMapMode, &s.m_alphaMode,    &s.m_backfaceCullMode,     &s.m_flipPolygons};
    std::copy(fields, fields + 8, out);
}
} // namespace

void SubMaterial::Write(Core::Stream& stream) const
{
    // A local copy, because StoredFactors and StoredModes take a mutable state and this method is
    // const.
    MaterialShadingState s = m_loadedState;
    RecordWriter out(stream);
    out.WriteString(m_name);
    for (MaterialShadingState::TextureSlot slot : kStoredSlots) {
        const Core::BaseTexture* texture = s.m_textures[slot].m_texture;
        // A slot without a texture still writes a name, an empty one, so the reader finds its
        // three strings.
        out.WriteString(texture ? texture->GetName() : std::string());
    }
    out.Write(s.m_colour, 16);
    float* factors[12];
    int32_t* modes[8];
    StoredFactors(s, factors);
    StoredModes(s, modes);
    for (float* value : factors) out.WriteFloat(*value);
    for (int32_t* value : modes) out.WriteInt(*value);
    out.WriteFloat(m_smoothingAngle);
}

bool SubMaterial::Read(Core::Stream& stream, BaseObjectLoaderHandler* handler)
{
    RecordReader in(stream);
    std::string names[3];
    if (!in.ReadString(m_name)) return false;
    for (std::string& name : names)
        if (!in.ReadString(name)) return false;
    // The values are read into a copy, so a record that ends early leaves both states and the
    // smoothing angle as they were.
    MaterialShadingState values = m_currentState;
    float* factors[12];
    int32_t* modes[8];
    StoredFactors(values, factors);
    StoredModes(values, modes);
    float smoothingAngle = 0.0f;
    bool good = in.Read(values.m_colour, 16);
    for (float* value : factors) good = good && in.ReadFloat(*value);
    for (int32_t* value : modes) good = good && in.ReadInt(*value);
    if (!good || !in.ReadFloat(smoothingAngle)) return false;

    // The values read replace the current state's; its textures stay
    // counted in the current state alone.
    for (int i = 0; i < 3; ++i) {
        MaterialShadingState::TextureSlotEntry& slot = values.m_textures[kStoredSlots[i]];
        if (slot.m_texture) slot.m_texture->Release();
        slot.m_texture = handler ? handler->LoadTexture(names[i]) : nullptr;
        slot.m_input = nullptr;
    }
    m_currentState.Copy(values);
    m_smoothingAngle = smoothingAngle;
    m_loadedState.Copy(m_currentState);
    return true;
}

} // namespace Tessarine::TessarineResource
