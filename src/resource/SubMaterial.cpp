#include "resource/SubMaterial.h"

#include "core/renderer/BaseTexture.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/RecordIo.h"

namespace Tessarine::TessarineResource {

namespace {
// The texture slots a ".dob" sub-material record names, in stored order.
constexpr MaterialShadingState::TextureSlot kStoredSlots[] = {MaterialShadingState::kColourTexture,
                                                              MaterialShadingState::kNormalMap,
                                                              MaterialShadingState::kDiffuseTexture};
} // namespace

SubMaterial::~SubMaterial() { m_currentState.ReleaseTextures(); }

void SubMaterial::SetDefault(BaseObjectLoaderHandler* handler)
{
    m_sourceSurface = nullptr;
    m_name = "DefaultMaterial";
    m_currentState.ReleaseTextures();
    m_currentState.InitDefaultTextures(handler);
    m_smoothingAngle = 90.0f;
    m_loadedState.Copy(m_currentState);
}

void SubMaterial::Write(Core::Stream& stream) const
{
    const MaterialShadingState& s = m_loadedState;
    RecordWriter out(stream);
    out.WriteString(m_name);
    for (MaterialShadingState::TextureSlot slot : kStoredSlots) {
        const Core::BaseTexture* texture = s.m_textures[slot].m_texture;
        out.WriteString(texture ? texture->GetName() : std::string());
    }
    out.Write(s.m_colour, 16);
    const float factors[] = {s.m_metallicness, s.m_roughness,    s.m_specularity, s.m_specularAnisotropy,
                             s.m_emissiveness, s.m_displacement, s.m_density,     s.m_glowAmount,
                             s.m_uvScale[0],   s.m_uvScale[1],   s.m_uvOffset[0], s.m_uvOffset[1]};
    out.Write(factors, sizeof(factors));
    const int32_t modes[] = {s.m_lit,         s.m_castsShadows,     s.m_subsurfaceScattering, s.m_environmentMapping,
                             s.m_normalMapMode, s.m_alphaMode, s.m_backfaceCullMode,    s.m_flipPolygons};
    out.Write(modes, sizeof(modes));
    out.WriteFloat(m_smoothingAngle);
}

bool SubMaterial::Read(Core::Stream& stream, BaseObjectLoaderHandler* handler)
{
    RecordReader in(stream);
    std::string names[3];
    if (!in.ReadString(m_name)) return false;
    for (std::string& name : names)
        if (!in.ReadString(name)) return false;
    float colour[4];
    float factors[12];
    int32_t modes[8];
    float smoothingAngle = 0.0f;
    if (!in.Read(colour, sizeof(colour)) || !in.Read(factors, sizeof(factors)) || !in.Read(modes, sizeof(modes)) ||
        !in.ReadFloat(smoothingAngle))
        return false;

    MaterialShadingState& s = m_currentState;
    for (int i = 0; i < 3; ++i) {
        MaterialShadingState::TextureSlotEntry& slot = s.m_textures[kStoredSlots[i]];
        if (slot.m_texture) slot.m_texture->Release();
        slot.m_texture = handler ? handler->LoadTexture(names[i]) : nullptr;
        slot.m_input = nullptr;
    }
    for (int k = 0; k < 4; ++k) s.m_colour[k] = colour[k];
    s.m_metallicness = factors[0];
    s.m_roughness = factors[1];
    s.m_specularity = factors[2];
    s.m_specularAnisotropy = factors[3];
    s.m_emissiveness = factors[4];
    s.m_displacement = factors[5];
    s.m_density = factors[6];
    s.m_glowAmount = factors[7];
    s.m_uvScale[0] = factors[8];
    s.m_uvScale[1] = factors[9];
    s.m_uvOffset[0] = factors[10];
    s.m_uvOffset[1] = factors[11];
    s.m_lit = modes[0];
    s.m_castsShadows = modes[1];
    s.m_subsurfaceScattering = modes[2];
    s.m_environmentMapping = modes[3];
    s.m_normalMapMode = modes[4];
    s.m_alphaMode = modes[5];
    s.m_backfaceCullMode = modes[6];
    s.m_flipPolygons = modes[7];
    m_smoothingAngle = smoothingAngle;
    m_loadedState.Copy(m_currentState);
    return true;
}

} // namespace Tessarine::TessarineResource
