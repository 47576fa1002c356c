// Records read by both the engine (C++) and the effects (HLSL). One text for
// both sides, so that their layouts cannot drift: the C++ side checks every
// size below with static_assert.
//
// Matrices are written by the engine transposed (HLSL's default column-major
// storage then reads them as the engine's row-vector matrices, mul(v, M)).
// Structured-buffer records keep 16-byte multiples so std430 and HLSL agree.
#ifndef TESS_SHADER_SHARED_STRUCTURES_H
#define TESS_SHADER_SHARED_STRUCTURES_H

#ifdef __cplusplus
#include <cstdint>
namespace Tessarine::Fwd::ShaderShared {
struct float2 { float x, y; };
struct float3 { float x, y, z; };
struct float4 { float x, y, z, w; };
struct float4x4 { float m[4][4]; };
using uint = uint32_t;
#endif

#define MAX_DIRECTIONAL_LIGHTS 4
#define MAX_POINT_LIGHTS 16
#define MAX_SPOT_LIGHTS 16
#define MAX_AREA_LIGHTS 16
// Records of the material batch buffer; every index a shader reads is
// clamped below this count.
#define MAX_MATERIAL_RECORDS 256
#define DEFERRED_TILE_SIZE 8

// Material flags (MaterialProperties::m_flag).
#define MATERIAL_FLAG_LIT 0x1
#define MATERIAL_FLAG_SUBSURFACE 0x2
#define MATERIAL_FLAG_REFLECTIONS 0x4
#define MATERIAL_FLAG_REFRACTIONS 0x8
#define MATERIAL_FLAG_ENVIRONMENT_MAPS 0x10
#define MATERIAL_FLAG_RIM_LIGHTING 0x20
#define MATERIAL_FLAG_DIFFUSE_AS_AO 0x40

// Light flags.
#define LIGHT_FLAG_INVERSE_SQUARE 0x2
#define LIGHT_FLAG_SINGLE_SIDED 0x100

// One material batch (144 bytes).
struct MaterialProperties {
    float4x4 m_proceduralTransform;
    float4 m_colour;
    float4 m_specularColour;
    float m_metallicness;
    float m_roughness;
    float m_specularity;
    float m_specularAnisotrophy;
    float m_luminosity;
    float m_glowiness;
    float m_density;
    float m_rimLightingIntensity;
    float m_rimLightingFalloff;
    uint m_textureIndex;
    uint m_flag;
    float m_bakedDiffuseIntensity;
};

struct DirectionalLight { // 32 bytes
    float4 m_colour;
    float3 m_direction;
    float m_pad;
};

struct PointLight { // 48 bytes
    float4 m_colour;
    float3 m_position;
    float m_attenuationInner;
    float m_attenuationOuter;
    float m_falloffPower;
    uint m_flags;
    float m_pad;
};

struct SpotLight { // 144 bytes
    float4x4 m_shadowMapTransform;
    float4 m_colour;
    float3 m_position;
    float m_attenuationInner;
    float3 m_direction;
    float m_attenuationOuter;
    float m_spotAngleInner;
    float m_spotAngleOuter;
    uint m_shadowMapIndex;
    float m_shadowMapFarPlane;
    float m_falloffPower;
    float m_penumbraPower;
    uint m_flags;
    float m_pad;
};

struct AreaLight { // 112 bytes
    float4x4 m_worldToLocal;
    float4 m_colour;
    float2 m_areaLightScale;
    float m_attenuationInner;
    float m_attenuationOuter;
    float m_falloffPower;
    uint m_flags;
    float m_pad0;
    float m_pad1;
};

// The forward lights of a frame (5,024 bytes), bound as ForwardRenderLightBuffer.
struct ForwardLightingConstantBufferStruct {
    DirectionalLight m_directionalLights[MAX_DIRECTIONAL_LIGHTS];
    PointLight m_pointLights[MAX_POINT_LIGHTS];
    SpotLight m_spotLights[MAX_SPOT_LIGHTS];
    AreaLight m_areaLights[MAX_AREA_LIGHTS];
    float4 m_ambientColour;
    uint m_numDirectionalLights;
    uint m_numPointLights;
    uint m_numSpotLights;
    uint m_numAreaLights;
};

#ifdef __cplusplus
static_assert(sizeof(MaterialProperties) == 144);
static_assert(sizeof(DirectionalLight) == 32);
static_assert(sizeof(PointLight) == 48);
static_assert(sizeof(SpotLight) == 144);
static_assert(sizeof(AreaLight) == 112);
static_assert(sizeof(ForwardLightingConstantBufferStruct) == 5024);
} // namespace Tessarine::Fwd::ShaderShared
#else

// ---- HLSL helpers

// 0..1 colour to 0xAARRGGBB and back.
uint PackColour(float4 c)
{
    uint4 b = uint4(saturate(c) * 255.0 + 0.5);
    return (b.a << 24) | (b.r << 16) | (b.g << 8) | b.b;
}
float4 UnpackColour(uint v)
{
    return float4((v >> 16) & 255, (v >> 8) & 255, v & 255, (v >> 24) & 255) / 255.0;
}

// Schlick's Fresnel approximation.
float3 FresnelSchlick(float3 f0, float cosTheta)
{
    float k = pow(1.0 - saturate(cosTheta), 5.0);
    return f0 + (1.0 - f0) * k;
}

#define THREAD_GROUP_SIZE 64
#define MAX_THREAD_GROUPS 65535

#endif
#endif
