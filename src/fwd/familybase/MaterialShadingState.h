#pragma once
// The shading values of the material being queued or drawn: colours,
// physically based parameters, the texture slots and the draw states. Object
// nodes fill it from their materials; render elements copy it when they are
// queued and write it back into the render context when they draw.

#include "core/math/Matrix44.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Core {
class NodeInput;
}

namespace Tessarine::Scenegraph {
class BaseNode;
}

namespace Tessarine::TessarineResource {
class LineMaterial;
}

namespace Tessarine::Fwd {

struct MaterialShadingState {
    enum TextureSlot : int32_t {
        kColourTexture, kDiffuseTexture, kTransparencyTexture, kNormalMap, kSpecularTexture,
        kDisplacementTexture, kUVRemapTexture, kRoughnessTexture, kMetallicnessTexture, kEmissivenessTexture,
        kTextureSlotCount,
    };

    MaterialShadingState() { Reset(); }
    void Reset();
    // Edges drawn as lines: the line colour (its alpha times the current
    // "Lines Alpha") and blend mode, unlit, without environment maps,
    // reflections or refractions.
    void SetLineMaterial(const TessarineResource::LineMaterial& lines);
    bool HasTexture(TextureSlot slot) const { return m_textures[slot] != nullptr; }

    float m_colour[4];
    float m_specularColour[4];
    float m_luminosity;
    float m_metallicness;
    float m_roughness;
    float m_specularity;
    float m_specularAnisotropy;
    float m_glowiness;
    float m_density;
    float m_bakedDiffuseIntensity;
    float m_rimLightingFalloff;
    float m_rimLightingIntensity;
    int32_t m_lit;
    int32_t m_subsurface, m_environmentMaps, m_reflections, m_refractions, m_rimLighting, m_diffuseAsAO;
    // Blend state index (0 none, 1 alpha, 2 additive ... up to 10) and cull
    // index (0 none, 1 front, 2 back).
    int32_t m_blendIndex;
    int32_t m_cullIndex;
    int32_t m_flipMode;
    int32_t m_filter;    // 0 point, 1 linear, 2 anisotropic
    int32_t m_addressU;  // 0 wrap, 1 clamp, 2 border
    int32_t m_addressV;
    float m_uvOffset[2];
    float m_uvScale[2];
    float m_normalMapStrength;
    uint32_t m_normalFlip; // bits 0, 1, 2 flip x, y, z
    float m_uvCrop[4]; // left, right, top, bottom
    int32_t m_uvCropEnabled;
    int32_t m_parallax;
    int32_t m_mappingType;
    int32_t m_mappingSourceChannel; // 2 with mapping type 0: no mapping
    int32_t m_mappingPerPixel;
    float m_diffuseUVOffset[2];
    float m_diffuseUVScale[2];
    float m_displacement;
    int32_t m_displacementBias;      // set: heights are centred on 0.5
    float m_colourTextureMipBias;
    int32_t m_uvDerivatives;         // set: UV derivatives scale the texture look-ups
    int32_t m_useVertexUVsForDisplacement;
    float m_normalSmoothing;
    Core::Matrix44 m_mappingTransform;
    Core::Matrix44 m_colourCorrection;
    Core::Matrix44 m_proceduralTransform;
    float m_proceduralParameter;
    int32_t m_proceduralMode;        // 1: the procedural texture is weighted in
    const char* m_generatedCode; // procedural shading code, or null
    // The root of the shading-node tree the code came from (not owned; null
    // for none): it writes the code's variables when the element draws.
    Scenegraph::BaseNode* m_shadingRoot;
    D3D11::Texture* m_textures[kTextureSlotCount];
    // The nodes linked to each slot (not owned; null for none): when the
    // material is drawn, the last of them that yields a texture replaces
    // the slot's texture.
    const Core::NodeInput* m_textureNodes[kTextureSlotCount];
};

} // namespace Tessarine::Fwd
