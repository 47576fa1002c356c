#pragma once
// One distinct material parameter set of the frame. Batches are uploaded
// once per frame as MaterialProperties records (the structured buffer that
// shading reads by material index).

#include "core/math/Matrix44.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"

#include <cstdint>

namespace Tessarine::Fwd {

struct MaterialShadingState;

struct DrawCallBatch {
    DrawCallBatch() = default;
    explicit DrawCallBatch(const MaterialShadingState& material);

    // Equal within 0.0001 on the shading values and equal on the flags and
    // the texture key (a batch's record names one texture slice, so
    // materials of different textures keep their own); transform and
    // bounds take no part.
    bool Matches(const DrawCallBatch& other) const;
    void GrowBounds(const float bounds[6]);
    // The GPU record: specularity squared, density at least 0, flag bits.
    void WriteRecord(ShaderShared::MaterialProperties& record) const;

    Core::Matrix44 m_proceduralTransform;
    float m_bounds[6] = {3.4e38f, 3.4e38f, 3.4e38f, -3.4e38f, -3.4e38f, -3.4e38f};
    float m_colour[4] = {1, 1, 1, 1};
    float m_specularColour[4] = {1, 1, 1, 1};
    float m_metallicness = 0.0f;
    float m_specularity = 0.0f;
    float m_roughness = 0.0f;
    float m_specularAnisotropy = 0.0f;
    float m_luminosity = 0.0f;
    float m_glowiness = 0.0f;
    float m_density = 1.0f;
    float m_rimLightingFalloff = 5.0f;
    float m_rimLightingIntensity = 0.0f;
    float m_bakedDiffuseIntensity = 1.0f;
    int32_t m_environmentMaps = 0;
    int32_t m_subsurface = 0;
    int32_t m_spare = 1;
    int32_t m_reflections = 0;
    int32_t m_refractions = 0;
    int32_t m_lit = 0;
    int32_t m_rimLighting = 0;
    int32_t m_diffuseAsAO = 0;
    const void* m_textureKey = nullptr;
    int32_t m_textureIndex = -1;
};

} // namespace Tessarine::Fwd
