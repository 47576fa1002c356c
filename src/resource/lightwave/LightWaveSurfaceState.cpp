// The shading state of a LightWave surface.

#include "core/math/Matrix44.h"
#include "core/renderer/BaseTexture.h"
#include "core/system/StringUtils.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/MaterialShadingState.h"
#include "resource/lightwave/LwoObject.h"

namespace Tessarine::TessarineResource {

namespace {

// The file of the channel's first image map whose clip exists.
std::string ChannelImage(const LwoObject& object, const std::vector<std::unique_ptr<LwoTexture>>& list)
{
    // A texture whose clip index matches no clip is passed over and the next one tried; the
    // default index of -1 matches none. With no hit the result is an empty name, which load below
    // turns into null without reporting a missing file.
    for (const auto& texture : list)
        if (texture->m_type == MakeLwoId('I', 'M', 'A', 'P'))
            if (const LwoClip* clip = object.FindClip(texture->m_clip)) return clip->m_name;
    return std::string();
}

} // namespace

// Fills the texture slots through the handler and takes the scalar values from the surface.
// Without a handler the state is left as it was.
void MaterialShadingState::FromLightWaveSurface(const LwoSurface& surface, const LwoObject& object,
                                                BaseObjectLoaderHandler* handler)
{
    if (!handler) return;
    // Takes over the caller's reference and releases the one the slot held, so each texture passed
    // in must carry a reference of its own; null empties the slot.
    auto place = [&](TextureSlot slot, Core::BaseTexture* texture) {
        if (m_textures[slot].m_texture) m_textures[slot].m_texture->Release();
        m_textures[slot].m_texture = texture;
    };
    MissingTextureReport missing(object.m_name, surface.m_name);
    // A texture that is not the handler's default one, or null.
    auto load = [&](const std::string& name, bool normalMap) -> Core::BaseTexture* {
        if (name.empty()) return nullptr;
        Core::BaseTexture* texture = handler->LoadObjectTexture(name, normalMap, object.m_name);
        if (!texture) {
            missing.Failed(name);
            return nullptr;
        }
        // The default getters hand out a reference, which is given back once the pointers are
        // compared. A loaded texture that is the default is released too, so the callers below see
        // null and choose their own fallback.
        Core::BaseTexture* fallback = normalMap ? handler->GetDefaultNormalMap() : handler->GetDefaultTexture();
        const bool isDefault = texture == fallback;
        if (fallback) fallback->Release();
        if (isDefault) {
            texture->Release();
            return nullptr;
        }
        return texture;
    };

    m_colour[0] = surface.m_colour[0];
    m_colour[1] = surface.m_colour[1];
    m_colour[2] = surface.m_colour[2];
    if (Core::BaseTexture* colour = load(ChannelImage(object, surface.m_textures[kLwoColour]), false)) {
        place(kColourTexture, colour);
        // With an image the constant colour becomes 1, 1, 1; the surface colour set above survives
        // only beside the default texture.
        m_colour[0] = m_colour[1] = m_colour[2] = 1.0f;
    } else {
        place(kColourTexture, handler->GetDefaultTexture());
    }

    place(kDiffuseTexture, load(ChannelImage(object, surface.m_textures[kLwoDiffuse]), false));

    m_specularity = surface.m_specularity.m_value;
    Core::BaseTexture* specular = load(ChannelImage(object, surface.m_textures[kLwoSpecular]), false);
    place(kSpecularMap, specular);
    if (specular) m_specularity = 1.0f;

    // The bump channel serves only when the normal channel has no textures at all. A normal
    // channel whose images fail to load ends with the default normal map, not the bump image.
    const int32_t normalChannel = surface.m_textures[kLwoNormal].empty() ? kLwoBump : kLwoNormal;
    Core::BaseTexture* normal = load(ChannelImage(object, surface.m_textures[normalChannel]), true);
    place(kNormalMap, normal ? normal : handler->GetDefaultNormalMap());

    m_colour[3] = 1.0f - surface.m_transparency.m_value;
    const auto& transparency = surface.m_textures[kLwoTransparency];
    m_alphaMode = !transparency.empty() && transparency.front()->m_type == MakeLwoId('I', 'M', 'A', 'P') ? 1 : 0;
    // Comes last so that it overrides the choice made from the texture: transparency 0.25 gives
    // alpha 0.75 and mode 2, while 0.005 gives 0.995 and keeps mode 0 or 1.
    if (m_colour[3] < 0.99f) m_alphaMode = 2;

    m_emissiveness = surface.m_luminosity.m_value;
    m_metallicness = surface.m_glossiness.m_value;

    const auto& colourList = surface.m_textures[kLwoColour];
    if (!colourList.empty() && colourList.front()->m_type == MakeLwoId('P', 'R', 'O', 'C')) {
        const LwoTexture& procedural = *colourList.front();
        const LwoTextureMapping& mapping = procedural.m_mapping;
        Core::Matrix44 scale, rotation;
        scale.SetScale(mapping.m_size[0], mapping.m_size[1], mapping.m_size[2]);
        // The mapping stores heading, pitch, bank, so the first two are swapped here to pass
        // pitch, heading, bank.
        rotation.SetRotationXYZ(mapping.m_rotation[1], mapping.m_rotation[0], mapping.m_rotation[2]);
        Core::Matrix44 placement = scale * rotation;
        // Set after the product, so neither size nor rotation changes the centre. The inverse then
        // leads from the surface's space into the texture's own.
        placement.m[3][0] = mapping.m_centre[0];
        placement.m[3][1] = mapping.m_centre[1];
        placement.m[3][2] = mapping.m_centre[2];
        m_mappingMatrix = Core::MatrixInverse(nullptr, placement);
        m_proceduralValue = procedural.m_values[0];
        if (Core::CompareNoCase(procedural.m_function, "GRID") == 0) {
            m_proceduralKind = 1;
            const std::vector<uint8_t>& data = procedural.m_functionData;
            // The bytes are big-endian: 0, 0, 0, 3 give 3. With fewer than four the parameter
            // keeps its earlier value.
            if (data.size() >= 4)
                m_gridParameter = uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3];
        }
    }

    const Core::BaseTexture* normalTexture = m_textures[kNormalMap].m_texture;
    // The slot may hold the default map placed above, which is told apart by its name.
    if (normalTexture && normalTexture->GetName() != "_generated_default_normalmap_") m_normalMapMode = 1;
    if (surface.m_smoothingAngle < 0.001f) m_normalSmoothness = 0.0f;
    m_backfaceCullMode = surface.m_sidedness == 3 ? 0 : 2;
}

} // namespace Tessarine::TessarineResource
