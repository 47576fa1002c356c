#pragma once
// The flat record drawing a sub-material uses: texture slots, a texture
// mapping, colours, factors and mode words. It is copied whole; its texture
// references are counted only in a sub-material's current state.

#include "core/math/Matrix44.h"

#include <cstdint>

namespace Tessarine::Core {
class BaseTexture;
class NodeInput;
} // namespace Tessarine::Core

namespace Tessarine::TessarineResource {

class BaseObjectLoaderHandler;
struct LwoObject;
struct LwoSurface;

class MaterialShadingState {
public:
    enum TextureSlot : int32_t {
        kColourTexture = 0,
        kNormalMap,
        kDiffuseTexture,
        kSpecularMap,
        kAlphaMap,
        kUnusedSlot,
        kDisplacementMap,
        kRoughnessMap,
        kMetallicnessMap,
        kEmissivenessMap,
        kNumTextureSlots
    };

    struct TextureSlotEntry {
        Core::BaseTexture* m_texture = nullptr;
        Core::NodeInput* m_input = nullptr;
    };

    MaterialShadingState() { SetDefaults(); }

    // Every field but the texture slots, the first matrix, the three words and
    // the procedural fields back to its default.
    void SetDefaults();
    // The defaults, then all slots cleared without releasing anything.
    void Reset();
    // Releases and clears the ten textures.
    void ReleaseTextures();
    void Copy(const MaterialShadingState& other) { *this = other; }
    // The handler's default texture and normal map in the colour and normal
    // slots (one reference each), every other slot and link cleared,
    // emissiveness 0.
    void InitDefaultTextures(BaseObjectLoaderHandler* handler);
    // Colour, textures, specularity, alpha and culling of a LightWave
    // surface; textures load relative to the object's path.
    void FromLightWaveSurface(const LwoSurface& surface, const LwoObject& object, BaseObjectLoaderHandler* handler);

    TextureSlotEntry m_textures[kNumTextureSlots];
    Core::Matrix44 m_mappingMatrix;
    uint32_t m_words[3] = {0, 0, 0};
    float m_proceduralValue = 0.0f;
    int32_t m_proceduralKind = 0;
    uint32_t m_gridParameter = 0;

    float m_colour[4];
    float m_specularColour[4];
    float m_roughness;
    float m_metallicness;
    float m_specularAnisotropy;
    float m_specularity;
    float m_displacement;
    int32_t m_word1;
    float m_emissiveness;
    float m_density;
    float m_glowAmount;
    float m_bakedDiffuseIntensity;
    float m_normalSmoothness;
    float m_normalMapStrength;
    float m_alphaSortBias;
    float m_rimLightingFalloff;
    float m_rimLightingIntensity;
    float m_uvScale[2];
    float m_uvOffset[2];
    float m_diffuseUvScale[2];
    float m_diffuseUvOffset[2];
    float m_valueRanges[4];
    int32_t m_lit;
    int32_t m_castsShadows;
    int32_t m_subsurfaceScattering;
    int32_t m_environmentMapping;
    int32_t m_normalMapMode;   // 0 disabled, 1 tangent space, 2 object space
    int32_t m_parallaxMapping;
    int32_t m_alphaMode;       // 0 opaque, 1 alpha to coverage, 2 alpha blended
    int32_t m_blendMode;
    int32_t m_reflections;
    int32_t m_refractions;
    int32_t m_normalMapFlags;
    int32_t m_backfaceCullMode; // 0 double sided, 1 back faces, 2 front faces
    int32_t m_flipPolygons;
    int32_t m_wireframe;
    uint32_t m_mappingProjection;
    int32_t m_mappingMode;
    const void* m_mappingNode;
    uint32_t m_word2;
    int32_t m_rimLightingEnabled;
    int32_t m_textureFilterMode;
    int32_t m_textureWrapMode[2];
    int32_t m_uvRemapFiltering;
    int32_t m_displacementBits;
    float m_textureMipBias;
    int32_t m_useDiffuseMapAsAmbientOcclusion;
    // The material's generated shading code and the root of its
    // shading-node tree (not owned; null for none).
    const void* m_pointers[2];
    Core::Matrix44 m_secondMatrix;
    Core::Matrix44 m_mappingNodeTransform;
};

} // namespace Tessarine::TessarineResource
