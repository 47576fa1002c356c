/*
 * Gives the shading state its defaults and adapts it for line drawing. The constructor runs Reset,
 * so a new state starts with defined values, and a field added to the struct needs a line there
 * too.
 */
#include "fwd/familybase/MaterialShadingState.h"

#include "resource/LineMaterial.h"

#include <algorithm>

namespace Tessarine::Fwd {

void MaterialShadingState::Reset()
{
    for (int i = 0; i < 4; ++i) m_colour[i] = m_specularColour[i] = 1.0f;
    m_luminosity = m_metallicness = m_roughness = m_specularity = m_specularAnisotropy = m_glowiness = 0.0f;
    m_density = 1.0f;
    m_bakedDiffuseIntensity = 1.0f;
    m_rimLightingFalloff = 5.0f;
    m_rimLightingIntensity = 0.0f;
    m_lit = 0;
    m_subsurface = m_environmentMaps = m_reflections = m_refractions = m_rimLighting = m_diffuseAsAO = 0;
    m_blendIndex = 0;
    m_cullIndex = 0;
    m_flipMode = 0;
    m_filter = 1;
    m_addressU = m_addressV = 0;
    m_uvOffset[0] = m_uvOffset[1] = 0.0f;
    m_uvScale[0] = m_uvScale[1] = 1.0f;
    m_normalMapStrength = 1.0f;
    m_normalFlip = 0;
    m_uvCrop[0] = m_uvCrop[2] = 0.0f;
    // The crop runs left, right, top, bottom, so 0, 1, 0, 1 covers the whole image.
    m_uvCrop[1] = m_uvCrop[3] = 1.0f;
    m_uvCropEnabled = 0;
    m_parallax = 0;
    m_mappingType = 0;
    m_mappingSourceChannel = 2;
    m_mappingPerPixel = 0;
    m_diffuseUVOffset[0] = m_diffuseUVOffset[1] = 0.0f;
    m_diffuseUVScale[0] = m_diffuseUVScale[1] = 1.0f;
    m_displacement = 0.0f;
    m_displacementBias = 0;
    m_colourTextureMipBias = 0.0f;
    m_uvDerivatives = 0;
    m_useVertexUVsForDisplacement = 0;
    m_normalSmoothing = 1.0f;
    m_mappingTransform.SetIdentity();
    m_colourCorrection.SetIdentity();
    m_proceduralTransform.SetIdentity();
    m_proceduralParameter = 0.0f;
    m_proceduralMode = 0;
    m_generatedCode = nullptr;
    m_shadingRoot = nullptr;
    // The slots own neither textures nor node inputs, so clearing them releases nothing.
    for (auto& t : m_textures) t = nullptr;
    for (auto& n : m_textureNodes) n = nullptr;
}

// Fields not written here, textures included, keep the values they had before the call.
void MaterialShadingState::SetLineMaterial(const TessarineResource::LineMaterial& lines)
{
    std::copy(lines.m_colour, lines.m_colour + 4, m_colour);
    // The copy above comes first, so repeated calls do not compound the alpha: a line alpha of 0.5
    // with a "Lines Alpha" of 0.8 gives 0.4 each time.
    m_colour[3] *= lines.m_alpha.GetValue();
    m_blendIndex = lines.m_blendMode;
    m_lit = m_environmentMaps = m_reflections = m_refractions = 0;
}

} // namespace Tessarine::Fwd
