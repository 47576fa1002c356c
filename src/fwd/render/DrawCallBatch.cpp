/*
 * Turns a material's shading state into a batch that can be compared with others, merged and
 * written out for the GPU. The constructor copies the values, Matches decides whether two batches
 * can share a record, GrowBounds widens the box of what a batch covers, and WriteRecord converts
 * the result to the shader's layout. The methods touch nothing outside their arguments and the
 * batch itself.
 */
#include "fwd/render/DrawCallBatch.h"

#include "fwd/familybase/MaterialShadingState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

// The tolerance is absolute and not transitive: 0 matches 0.00008 and that matches 0.00016, but 0
// does not match 0.00016. A NaN matches nothing, not even itself.
bool Near(float a, float b) { return std::fabs(a - b) < 0.0001f; }

} // namespace

DrawCallBatch::DrawCallBatch(const MaterialShadingState& m)
{
    std::copy(m.m_colour, m.m_colour + 4, m_colour);
    std::copy(m.m_specularColour, m.m_specularColour + 4, m_specularColour);
    m_metallicness = m.m_metallicness;
    m_specularity = m.m_specularity;
    m_roughness = m.m_roughness;
    m_specularAnisotropy = m.m_specularAnisotropy;
    m_luminosity = m.m_luminosity;
    m_glowiness = m.m_glowiness;
    m_density = m.m_density;
    m_rimLightingFalloff = m.m_rimLightingFalloff;
    m_rimLightingIntensity = m.m_rimLightingIntensity;
    m_bakedDiffuseIntensity = m.m_bakedDiffuseIntensity;
    m_environmentMaps = m.m_environmentMaps;
    m_subsurface = m.m_subsurface;
    m_reflections = m.m_reflections;
    m_refractions = m.m_refractions;
    m_lit = m.m_lit;
    m_rimLighting = m.m_rimLighting;
    m_diffuseAsAO = m.m_diffuseAsAO;
    // Kept as an identity to compare by address. The texture index, transform and bounds are not
    // set here and keep their defaults.
    m_textureKey = m.m_textures[MaterialShadingState::kColourTexture];
}

bool DrawCallBatch::Matches(const DrawCallBatch& o) const
{
    // Both arrays are compared by position, so a value added to one must be added to the other at
    // the same place.
    const float a[] = {m_luminosity, m_metallicness, m_specularity, m_roughness, m_specularAnisotropy, m_glowiness,
                       m_density, m_bakedDiffuseIntensity, m_rimLightingFalloff, m_rimLightingIntensity,
                       m_colour[0], m_colour[1], m_colour[2], m_colour[3], m_specularColour[0], m_specularColour[1],
                       m_specularColour[2]};
    const float b[] = {o.m_luminosity, o.m_metallicness, o.m_specularity, o.m_roughness, o.m_specularAnisotropy,
                       o.m_glowiness, o.m_density, o.m_bakedDiffuseIntensity, o.m_rimLightingFalloff,
                       o.m_rimLightingIntensity, o.m_colour[0], o.m_colour[1], o.m_colour[2], o.m_colour[3],
                       o.m_specularColour[0], o.m_specularColour[1], o.m_specularColour[2]};
    for (size_t i = 0; i < sizeof(a) / sizeof(a[0]); ++i)
        if (!Near(a[i], b[i])) return false;
    return m_subsurface == o.m_subsurface && m_environmentMaps == o.m_environmentMaps && m_spare == o.m_spare &&
           m_reflections == o.m_reflections && m_refractions == o.m_refractions && m_lit == o.m_lit &&
           m_rimLighting == o.m_rimLighting && m_diffuseAsAO == o.m_diffuseAsAO && m_textureKey == o.m_textureKey;
}

void DrawCallBatch::GrowBounds(const float bounds[6])
{
    // The default bounds are inside out (minimum 3.4e38, maximum -3.4e38), so the first box
    // replaces them: min(3.4e38, -1) is -1. Minimums are in 0 to 2, maximums in 3 to 5.
    for (int j = 0; j < 3; ++j) {
        m_bounds[j] = std::min(m_bounds[j], bounds[j]);
        m_bounds[j + 3] = std::max(m_bounds[j + 3], bounds[j + 3]);
    }
}

void DrawCallBatch::WriteRecord(ShaderShared::MaterialProperties& r) const
{
    // Rows and columns are swapped for the shader, so m[3][0] lands in m[0][3].
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m_proceduralTransform.m[i][j] = m_proceduralTransform.m[j][i];
    r.m_colour = {m_colour[0], m_colour[1], m_colour[2], m_colour[3]};
    r.m_specularColour = {m_specularColour[0], m_specularColour[1], m_specularColour[2], m_specularColour[3]};
    r.m_metallicness = m_metallicness;
    r.m_roughness = m_roughness;
    // Squared here and not in the constructor, so Matches compares the material's own value; 0.5
    // is written as 0.25.
    r.m_specularity = m_specularity * m_specularity;
    r.m_specularAnisotrophy = m_specularAnisotropy;
    r.m_luminosity = m_luminosity;
    r.m_glowiness = m_glowiness;
    r.m_density = std::max(0.0f, m_density);
    r.m_rimLightingIntensity = m_rimLightingIntensity;
    r.m_rimLightingFalloff = m_rimLightingFalloff;
    // The default index -1 becomes 0xFFFFFFFF in the unsigned field.
    r.m_textureIndex = uint32_t(m_textureIndex);
    // The flags are integers and any nonzero value sets its bit, although Matches treats 1 and 2
    // as different.
    r.m_flag = (m_lit ? MATERIAL_FLAG_LIT : 0) | (m_subsurface ? MATERIAL_FLAG_SUBSURFACE : 0) |
               (m_reflections ? MATERIAL_FLAG_REFLECTIONS : 0) | (m_refractions ? MATERIAL_FLAG_REFRACTIONS : 0) |
               (m_environmentMaps ? MATERIAL_FLAG_ENVIRONMENT_MAPS : 0) |
               (m_rimLighting ? MATERIAL_FLAG_RIM_LIGHTING : 0) | (m_diffuseAsAO ? MATERIAL_FLAG_DIFFUSE_AS_AO : 0);
    r.m_bakedDiffuseIntensity = m_bakedDiffuseIntensity;
}

} // namespace Tessarine::Fwd
