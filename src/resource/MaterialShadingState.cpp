/*
 * Gives a shading record its starting values and manages what its texture slots hold. SetDefaults
 * leaves the slots alone, and Reset adds forgetting them. ReleaseTextures is for a record whose
 * slots hold counted references, because it gives each one back before clearing it.
 */
#include "resource/MaterialShadingState.h"

#include "core/renderer/BaseTexture.h"
#include "resource/BaseObjectLoaderHandler.h"

namespace Tessarine::TessarineResource {

// These members have no initialisers in the class, so the constructor relies on this call; a new
// field without an initialiser needs a line here.
void MaterialShadingState::SetDefaults()
{
    for (float& c : m_colour) c = 1.0f;
    for (float& c : m_specularColour) c = 1.0f;
    m_roughness = 0.5f;
    m_metallicness = 0.0f;
    m_specularAnisotropy = 0.0f;
    m_specularity = 1.0f;
    m_displacement = 0.5f;
    m_word1 = 1;
    m_emissiveness = 1.0f;
    m_density = 1.0f;
    m_glowAmount = 0.0f;
    m_bakedDiffuseIntensity = 1.0f;
    m_normalSmoothness = 1.0f;
    m_normalMapStrength = 1.0f;
    m_alphaSortBias = 0.0f;
    m_rimLightingFalloff = 4.0f;
    m_rimLightingIntensity = 0.0f;
    m_uvScale[0] = m_uvScale[1] = 1.0f;
    m_uvOffset[0] = m_uvOffset[1] = 0.0f;
    m_diffuseUvScale[0] = m_diffuseUvScale[1] = 1.0f;
    m_diffuseUvOffset[0] = m_diffuseUvOffset[1] = 0.0f;
    // Two low and high pairs, stored low, high, low, high, so both ranges start out very wide
    // instead of collapsed at 0.
    m_valueRanges[0] = m_valueRanges[2] = -1000000.0f;
    m_valueRanges[1] = m_valueRanges[3] = 1000000.0f;
    m_lit = 1;
    m_castsShadows = 1;
    m_subsurfaceScattering = 0;
    m_environmentMapping = 0;
    m_normalMapMode = 0;
    m_parallaxMapping = 0;
    m_alphaMode = 0;
    m_blendMode = 1;
    m_reflections = 0;
    m_refractions = 0;
    m_normalMapFlags = 0;
    m_backfaceCullMode = 0;
    m_flipPolygons = 0;
    m_wireframe = 0;
    m_mappingProjection = 0;
    m_mappingMode = 2;
    m_mappingNode = nullptr;
    m_word2 = 0;
    m_rimLightingEnabled = 0;
    m_textureFilterMode = 2;
    m_textureWrapMode[0] = m_textureWrapMode[1] = 0;
    m_uvRemapFiltering = 0;
    m_displacementBits = 0;
    m_textureMipBias = 0.0f;
    m_useDiffuseMapAsAmbientOcclusion = 0;
    m_pointers[0] = m_pointers[1] = nullptr;
    m_secondMatrix.SetIdentity();
    m_mappingNodeTransform.SetIdentity();
}

void MaterialShadingState::Reset()
{
    SetDefaults();
    for (TextureSlotEntry& slot : m_textures) slot = TextureSlotEntry();
}

void MaterialShadingState::ReleaseTextures()
{
    // A texture held in two slots is released twice, once per slot. Clearing the entry makes a
    // second call harmless.
    for (TextureSlotEntry& slot : m_textures) {
        if (slot.m_texture) slot.m_texture->Release();
        slot = TextureSlotEntry();
    }
}

void MaterialShadingState::InitDefaultTextures(BaseObjectLoaderHandler* handler)
{
    for (TextureSlotEntry& slot : m_textures) slot = TextureSlotEntry();
    // Without a handler all slots stay empty, but emissiveness still becomes 0 instead of the
    // default 1.
    if (handler) {
        m_textures[kColourTexture].m_texture = handler->GetDefaultTexture();
        m_textures[kNormalMap].m_texture = handler->GetDefaultNormalMap();
    }
    m_emissiveness = 0.0f;
}

} // namespace Tessarine::TessarineResource
