// Records of the deferred renderer read by the engine (C++) and by the
// lighting, shadow and compositing effects (HLSL). One text for both sides;
// the C++ side pins every size and offset with static_assert.
//
// The records live in constant buffers (std140 on the GL side): every float3
// is followed by a scalar so no member straddles a 16-byte row.
#ifndef TESS_DEFERRED_LIGHTING_STRUCTURES_H
#define TESS_DEFERRED_LIGHTING_STRUCTURES_H

#include "ShaderSharedStructures.h"

#ifdef __cplusplus
namespace Tessarine::Fwd::ShaderShared {
#endif

// Light lists of the tiled evaluation.
#define DEFERRED_MAX_LIGHTS_PER_BUFFER 128
#define DEFERRED_LIGHTS_PER_BATCH 32
#define DEFERRED_SHADOWED_LIGHTS_PER_BATCH 4
#define DEFERRED_MAX_DIRECTIONAL_LIGHTS 128
#define DEFERRED_TILE_PIXELS (DEFERRED_TILE_SIZE * DEFERRED_TILE_SIZE)

// DeferredLight::m_lightType (the light record's kind - 1; directional 0).
#define DEFERRED_LIGHT_OMNI 0
#define DEFERRED_LIGHT_SPOT 1
#define DEFERRED_LIGHT_AREA 2
#define DEFERRED_LIGHT_OMNI_AMBIENT 3
#define DEFERRED_LIGHT_MULTI_POINT 6
#define DEFERRED_LIGHT_MESH_AREA 7

// DeferredLight::m_flags, bits 0 to 9; bits 16 and up carry the shadow
// channel shift.
#define DEFERRED_LIGHT_FLAG_BAKED_SHADOWS 0x1
#define DEFERRED_LIGHT_FLAG_INVERSE_SQUARE 0x2
#define DEFERRED_LIGHT_FLAG_PHYSICAL 0x4
#define DEFERRED_LIGHT_FLAG_VARYING_PENUMBRA 0x8
#define DEFERRED_LIGHT_FLAG_OPTION_A 0x10
#define DEFERRED_LIGHT_FLAG_IES 0x20
#define DEFERRED_LIGHT_FLAG_NO_CONE_ATTENUATION 0x40
#define DEFERRED_LIGHT_FLAG_INVERT_SHADOWS 0x80
// An area light that lights only what lies on its front side (local +z).
#define DEFERRED_LIGHT_FLAG_SINGLE_SIDED 0x100
// A directional light evaluated as one shadowed light (its shadow traced
// into a buffer rather than taken from a map): lit along -m_direction.
#define DEFERRED_LIGHT_FLAG_DIRECTIONAL 0x200
#define DEFERRED_LIGHT_SHADOW_CHANNEL_SHIFT 16

// DeferredTileInfo::m_materialFlags.
#define DEFERRED_TILE_LIT 0x1
#define DEFERRED_TILE_UNLIT 0x2
#define DEFERRED_TILE_EDGE 0x4

// One light on the GPU (480 bytes). Matrices are written transposed.
struct DeferredLight {
    float4x4 m_worldTransform;
    float4x4 m_shadowTransform;
    float4x4 m_viewToLocalTransform;
    float4x4 m_viewTransform;
    float4x4 m_viewProjectionTransform;
    float4 m_colour;
    float4 m_shadowColour;
    float4 m_ambientColour;
    float3 m_position;
    float m_attenuationInner;
    float3 m_direction;
    float m_attenuationOuter;
    float m_coneAngleCosInner;
    float m_coneAngleCosOuter;
    float m_shadowAmount;
    float m_shadowBluriness;
    uint m_lightType;
    float m_tanConeAngle;
    float m_scatterAmount;
    uint m_flags;
    float3 m_areaLightScale;
    uint m_areaLightType;
    float m_falloffPower;
    float m_penumbraFalloffPower;
    uint m_affectedObjectsMask;
    float m_invProjXY;
    float4 m_backProjectProperties;
};

// One unshadowed directional light (48 bytes).
struct DeferredDirectionalLight {
    float4 m_colour;
    float4 m_shadowColour;
    float3 m_direction;
    float m_shadowFadeAmount; // 1 when the light applies the layer's baked shadows, else 0
};

// The constant buffer "DeferredLightBuffer" (61,456 bytes).
struct DeferredLightBufferStruct {
    DeferredLight DeferredLights[DEFERRED_MAX_LIGHTS_PER_BUFFER];
    uint NumDeferredLights;
    uint m_pad0;
    uint m_pad1;
    uint m_pad2;
};

// The constant buffer "DirectionalLightBuffer" (6,160 bytes).
struct DirectionalLightBufferStruct {
    DeferredDirectionalLight DirectionalLights[DEFERRED_MAX_DIRECTIONAL_LIGHTS];
    uint NumDirectionalLights;
    uint m_pad0;
    uint m_pad1;
    uint m_pad2;
};

// One G-buffer tile of 8 x 8 pixels that holds content (56 bytes). The
// effects read and write it only through the word accessors below, so its
// tight layout is the same on both sides.
struct DeferredTileInfo {
    float3 m_worldMinPos;
    float3 m_worldMaxPos;
    float m_minDepth;
    float m_maxDepth;
    uint m_tilePixelPosition[2];
    uint m_samplesOffset;
    uint m_samplesCount;
    uint m_materialFlags;
    uint m_pad;
};
#define DEFERRED_TILE_INFO_WORDS 14

// Lighting buffers of points instead of pixels: points go in tiles of 256.
#define DEFERRED_POINT_TILE_SIZE 256

// One point to light (48 bytes). The colours are four half floats each
// (low half first): the albedo (rgb) and the roughness, metallicness and
// specularity (as in the G-buffer's specular target).
struct DeferredGBufferSample {
    float3 m_worldPosition;
    uint m_materialIndex;
    float3 m_worldNormal;
    uint m_objectId;
    uint m_diffuseColour[2];
    uint m_specularColour[2];
};

// One point of point-based global illumination (16 bytes): the position as
// three half floats (the fourth unused), the albedo as 8-bit RGBA and the
// normal as a 16-bit octahedral pair.
struct PBGIPoint {
    uint Position[2];
    uint Colour;
    uint Normal;
};

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(DeferredLight) == 480);
static_assert(offsetof(DeferredLight, m_colour) == 320);
static_assert(offsetof(DeferredLight, m_position) == 368);
static_assert(offsetof(DeferredLight, m_direction) == 384);
static_assert(offsetof(DeferredLight, m_coneAngleCosInner) == 400);
static_assert(offsetof(DeferredLight, m_lightType) == 416);
static_assert(offsetof(DeferredLight, m_flags) == 428);
static_assert(offsetof(DeferredLight, m_areaLightScale) == 432);
static_assert(offsetof(DeferredLight, m_falloffPower) == 448);
static_assert(offsetof(DeferredLight, m_affectedObjectsMask) == 456);
static_assert(offsetof(DeferredLight, m_backProjectProperties) == 464);
static_assert(sizeof(DeferredDirectionalLight) == 48);
static_assert(offsetof(DeferredDirectionalLight, m_shadowFadeAmount) == 44);
static_assert(offsetof(DeferredLightBufferStruct, NumDeferredLights) == 61440);
static_assert(sizeof(DeferredLightBufferStruct) == 61456);
static_assert(offsetof(DirectionalLightBufferStruct, NumDirectionalLights) == 6144);
static_assert(sizeof(DirectionalLightBufferStruct) == 6160);
static_assert(sizeof(DeferredTileInfo) == DEFERRED_TILE_INFO_WORDS * 4);
static_assert(sizeof(DeferredGBufferSample) == 48);
static_assert(offsetof(DeferredGBufferSample, m_diffuseColour) == 32);
static_assert(sizeof(PBGIPoint) == 16);
static_assert(offsetof(DeferredTileInfo, m_tilePixelPosition) == 32);
static_assert(offsetof(DeferredTileInfo, m_materialFlags) == 48);
} // namespace Tessarine::Fwd::ShaderShared
#endif

#endif
