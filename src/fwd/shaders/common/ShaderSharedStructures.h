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
#include <cstddef>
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


// ---- Clone records
//
// One clone of a cloner as the generation kernels write it and the effectors
// change it (184 bytes, members packed without padding). The position,
// rotation and scale are in the cloner's space; the rotation is Euler angles
// in radians (x pitch, y heading, z bank). The clone index of a record is
// m_index + m_parentIndex. m_parentTransform is stored row by row, in the
// engine's row-vector order (not transposed like the constant records above).
#define CLONE_OBJECT_MASK 0xffff
#define CLONE_USE_QUATERNION_ROTATION (1 << 16)
// Set by a writer whose m_parentTransform is the identity, so that readers
// of the matrices may leave its 16 words unread; a writer that changes the
// parent transform of a record it copies clears it.
#define CLONE_PARENT_IDENTITY (1 << 17)
#define CLONE_KILLED_INDEX 0xFFFFFFFF
#define CLONE_INSTANCE_WORDS 46

struct CloneInstance {
    float4x4 m_parentTransform;
    float3 m_position;
    float3 m_rotation;
    float3 m_scale;
    uint m_clonedObjectIndexAndFlags;
    uint m_parentIndex;
    uint m_index;
    float4 m_colour;
    float4 m_rotQuat;
    float3 m_origPosition;
    float3 m_origRotation;
    float3 m_origScale;
    uint m_pad;
};

// ---- GPU particles
// Records of a particle system's material table ("ParticleMaterialBuffer");
// every index a kernel reads is bounded below this count. Record 0 is the
// reserved one.
#define PARTICLE_MAX_MATERIALS 64
// Entries of the per-emitter count buffers.
#define PARTICLE_MAX_EMITTER_COUNTS 256

// Per particle (PROPERTYBUFFER): the low 8 bits of m_materialIndex name
// the emitter's material record.
struct ParticlePropertiesElement {
    uint m_materialIndex;
    uint m_lineIndex;
    uint m_spawnCount;
    uint m_trailSourceParticleIndex;
};

// One material record as the kernels read it (48 bytes). Fade times are
// fractions of a particle's life.
struct ParticleMaterial {
    float4 m_colour;
    float m_diffuse;
    float m_emissiveness;
    float m_glossiness;
    float m_particleSize;
    float m_fadeInTime;
    float m_fadeOutTime;
    float m_emitterLife;
    float m_fadePower;
};

// ---- Particle mesh data
//
// One mesh vertex as particle passes read it (48 bytes): the position in the
// layer's space, the vertex colour word, the fertilizer value, the object
// within the mesh data's list and the vertex within its layer.
#define kMaxParticleMeshSkinBones 256
#define kMaxParticleMeshObjects 128
#define kMaxParticleMeshMaterials 256

struct ParticleMeshVertex {
    float3 m_position;
    uint m_colour;
    float2 m_uv;
    uint m_indices;
    uint m_weights;
    float m_fertilizerValue;
    uint m_objectIndex;
    uint m_materialIndex;
    uint m_originalVertexIndex;
};

// Three vertices and a point between them (u in the low, v in the high 16
// bits, half floats): a + (b - a) u + (c - a) v.
struct ParticleMeshTriangle {
    uint m_vertices[3];
    uint m_barycentric;
};

struct ParticleSkinElement {
    uint m_indices;
    uint m_weights;
};

// Transposed matrices; the fertilizer time per object, -100 when absent.
struct ParticleMeshTransformBuffer {
    float4x4 m_skinTransforms[kMaxParticleMeshSkinBones];
    float4x4 m_objectTransforms[kMaxParticleMeshObjects];
    float4 m_objectFertilizerTimeRows[32]; // four times to a row
};

struct ParticleMeshMaterial {
    float4 m_colour;
    float m_diffuse;
    float m_emissiveness;
    float m_glossiness;
    float m_colourFunctionWeight;
    float m_textureAmount;
    uint m_textureIndex;
    uint m_pad0;
    uint m_pad1;
};

struct ParticleMeshMaterialBuffer {
    ParticleMeshMaterial m_materials[kMaxParticleMeshMaterials];
};

#ifdef __cplusplus
static_assert(sizeof(ParticleMeshVertex) == 48 && offsetof(ParticleMeshVertex, m_fertilizerValue) == 32 &&
              offsetof(ParticleMeshVertex, m_originalVertexIndex) == 44);
static_assert(sizeof(ParticleMeshTriangle) == 16 && sizeof(ParticleSkinElement) == 8);
static_assert(sizeof(ParticleMeshTransformBuffer) == 25088 &&
              offsetof(ParticleMeshTransformBuffer, m_objectTransforms) == 16384 &&
              offsetof(ParticleMeshTransformBuffer, m_objectFertilizerTimeRows) == 24576);
static_assert(sizeof(ParticleMeshMaterial) == 48 && sizeof(ParticleMeshMaterialBuffer) == 12288);
#endif

#ifdef __cplusplus
static_assert(sizeof(MaterialProperties) == 144);
static_assert(sizeof(ParticlePropertiesElement) == 16 && sizeof(ParticleMaterial) == 48);
static_assert(offsetof(ParticleMaterial, m_fadeInTime) == 32 && offsetof(ParticleMaterial, m_fadePower) == 44);
static_assert(sizeof(DirectionalLight) == 32);
static_assert(sizeof(PointLight) == 48);
static_assert(sizeof(SpotLight) == 144);
static_assert(sizeof(AreaLight) == 112);
static_assert(sizeof(ForwardLightingConstantBufferStruct) == 5024);
static_assert(sizeof(CloneInstance) == 184 && sizeof(CloneInstance) == CLONE_INSTANCE_WORDS * 4);
static_assert(offsetof(CloneInstance, m_position) == 64 && offsetof(CloneInstance, m_colour) == 112 &&
              offsetof(CloneInstance, m_origPosition) == 144 && offsetof(CloneInstance, m_pad) == 180);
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

// Clone records in a structured buffer. OpenGL's storage-buffer layout would
// place a float3 behind a float3 on a 16-byte boundary, so the buffers hold
// the record as its 46 words (stride 184 on both sides) and kernels move
// records in and out of registers with these two.
struct CloneInstanceRecord {
    uint m_words[CLONE_INSTANCE_WORDS];
};

float3 CloneWords3(CloneInstanceRecord w, uint i)
{
    return asfloat(uint3(w.m_words[i], w.m_words[i + 1], w.m_words[i + 2]));
}
float4 CloneWords4(CloneInstanceRecord w, uint i)
{
    return asfloat(uint4(w.m_words[i], w.m_words[i + 1], w.m_words[i + 2], w.m_words[i + 3]));
}

CloneInstance UnpackCloneInstance(CloneInstanceRecord w)
{
    CloneInstance r;
    r.m_parentTransform = float4x4(CloneWords4(w, 0), CloneWords4(w, 4), CloneWords4(w, 8), CloneWords4(w, 12));
    r.m_position = CloneWords3(w, 16);
    r.m_rotation = CloneWords3(w, 19);
    r.m_scale = CloneWords3(w, 22);
    r.m_clonedObjectIndexAndFlags = w.m_words[25];
    r.m_parentIndex = w.m_words[26];
    r.m_index = w.m_words[27];
    r.m_colour = CloneWords4(w, 28);
    r.m_rotQuat = CloneWords4(w, 32);
    r.m_origPosition = CloneWords3(w, 36);
    r.m_origRotation = CloneWords3(w, 39);
    r.m_origScale = CloneWords3(w, 42);
    r.m_pad = w.m_words[45];
    return r;
}

void CloneSetWords3(inout CloneInstanceRecord w, uint i, float3 v)
{
    uint3 u = asuint(v);
    w.m_words[i] = u.x;
    w.m_words[i + 1] = u.y;
    w.m_words[i + 2] = u.z;
}
void CloneSetWords4(inout CloneInstanceRecord w, uint i, float4 v)
{
    uint4 u = asuint(v);
    w.m_words[i] = u.x;
    w.m_words[i + 1] = u.y;
    w.m_words[i + 2] = u.z;
    w.m_words[i + 3] = u.w;
}

CloneInstanceRecord PackCloneInstance(CloneInstance r)
{
    CloneInstanceRecord w;
    CloneSetWords4(w, 0, r.m_parentTransform[0]);
    CloneSetWords4(w, 4, r.m_parentTransform[1]);
    CloneSetWords4(w, 8, r.m_parentTransform[2]);
    CloneSetWords4(w, 12, r.m_parentTransform[3]);
    CloneSetWords3(w, 16, r.m_position);
    CloneSetWords3(w, 19, r.m_rotation);
    CloneSetWords3(w, 22, r.m_scale);
    w.m_words[25] = r.m_clonedObjectIndexAndFlags;
    w.m_words[26] = r.m_parentIndex;
    w.m_words[27] = r.m_index;
    CloneSetWords4(w, 28, r.m_colour);
    CloneSetWords4(w, 32, r.m_rotQuat);
    CloneSetWords3(w, 36, r.m_origPosition);
    CloneSetWords3(w, 39, r.m_origRotation);
    CloneSetWords3(w, 42, r.m_origScale);
    w.m_words[45] = r.m_pad;
    return w;
}

#define THREAD_GROUP_SIZE 64
#define MAX_THREAD_GROUPS 65535

// The deferred renderer's G-buffer, as every opaque surface writes it:
// target 0 the colour with the object index (k / 255) in alpha, target 1
// the view-space normal with the material record's index (k / 255) in
// alpha, target 2 roughness, metallicness and specularity, target 3 the
// light the surface gives off by itself. While velocities are asked for
// (MOTION_BLUR), target 4 takes the sample's screen velocity
// (ScreenVelocity); a UV layout keeps target 4 for its positions.
#if defined(MOTION_BLUR) && !defined(USE_UV_CAMERA)
#define GBUFFER_VELOCITY
#endif
struct GBufferOutput {
    float4 colour : SV_Target0;
    float4 normal : SV_Target1;
    float4 specular : SV_Target2;
    float4 bakedLighting : SV_Target3;
#ifdef USE_UV_CAMERA
    float4 uvPosition : SV_Target4;
#endif
#ifdef GBUFFER_VELOCITY
    float4 velocity : SV_Target4;
#endif
};

// The screen velocity of a surface point: where it is in normalised device
// coordinates less where it was the frame before (x right, y up; a point
// behind either eye does not move).
float4 ScreenVelocity(float4 currentClip, float4 previousClip)
{
    if (currentClip.w <= 0.0 || previousClip.w <= 0.0)
        return float4(0, 0, 0, 0);
    return float4(currentClip.xy / currentClip.w - previousClip.xy / previousClip.w, 0, 0);
}

// An object or material index as the G-buffer stores it.
float PackMaterialId(int index)
{
    return (uint)clamp(index, 0, MAX_MATERIAL_RECORDS - 1) / 255.0;
}

// One G-buffer sample. The normal is in view space; the ids come packed by
// PackMaterialId; the position is the surface's in world space (kept for
// writers that record it). The baked colour times the emissiveness is the
// light the surface gives off by itself.
GBufferOutput OutputGBuffer(float4 colour, float3 pos, float3 normal, float objectId, float materialId,
                            float3 bakedDiffuseColour, float glossMapValue, float roughnessMapValue,
                            float metallicnessMapValue, float emissivenessMapValue)
{
    GBufferOutput o;
    o.colour = float4(colour.rgb, objectId);
    o.normal = float4(normal, materialId);
    o.specular = float4(roughnessMapValue, metallicnessMapValue, glossMapValue, 0.0);
    o.bakedLighting = float4(bakedDiffuseColour * emissivenessMapValue, 0.0);
#ifdef USE_UV_CAMERA
    // Seen through a UV layout, positions cannot be rebuilt from depth.
    o.uvPosition = float4(pos, 1.0);
#endif
#ifdef GBUFFER_VELOCITY
    o.velocity = float4(0, 0, 0, 0);
#endif
    return o;
}

#endif
#endif
