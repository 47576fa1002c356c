// What the deferred lighting and compositing effects share: the G-buffer and
// its per-sample copy, the tile buffers, the surface decoding and the light
// evaluation of one light record.
//
// Tiles are 8 x 8 pixels. Tile classification gives every tile with content
// a record (DeferredTileInfo, 14 words) and every pixel of it a run of
// sample slots: slot = (record x 64 + pixel) x samples + sample. A pixel
// whose samples are all alike keeps one slot (count 1); an edge pixel keeps
// one per sample. Each slot holds the sample's surface (depth, normal,
// albedo with the material index, specular values) and its accumulated
// lighting as three half floats, with the sample's ambient occlusion as a
// fourth.
#ifndef TESS_DEFERRED_LIGHTING_COMMON_H
#define TESS_DEFERRED_LIGHTING_COMMON_H

#include "DeferredLightingStructures.h"
#include "ShadingModels.h"

// ---- camera and layer
float4x4 ViewProjectionInverse : VIEWPROJINVERSE;
float4x4 ViewInverse : VIEWINVERSE;
float3 EyePosition : EYEPOSITION;
float2 LayerSize : RENDERLAYERSIZE;
uint LinearSpaceLighting : LINEARSPACELIGHTING;
// How much of the surface colour the layer's lighting takes (0: lit as
// white, as a light bake wants it) and the share of its specular light.
float RenderLayerAlbedoColourBlend : RENDERLAYERALBEDOCOLOURBLEND = 1.0;
float RenderLayerSpecularScale : RENDERLAYERSPECULARSCALE = 1.0;

// ---- G-buffer, one sample or multisampled
Texture2D ColourBuffer : COLOURBUFFER;
Texture2D NormalBuffer : NORMALBUFFER;
Texture2D SpecularBuffer : SPECULARBUFFER;
Texture2D BakedLightingBuffer : BAKEDLIGHTINGBUFFER;
Texture2D DepthBuffer : DEPTHBUFFER;
Texture2DMS<float4> ColourBufferMS : COLOURBUFFERMS;
Texture2DMS<float4> NormalBufferMS : NORMALBUFFERMS;
Texture2DMS<float4> SpecularBufferMS : SPECULARBUFFERMS;
Texture2DMS<float4> BakedLightingBufferMS : BAKEDLIGHTINGBUFFERMS;
Texture2DMS<float> DepthBufferMS : DEPTHBUFFERMS;

// Every buffer has an element type of its own (one block per type in GL).
struct SampleSurface { uint4 Value; };
struct SampleLighting { uint2 Value; };
struct PixelSamples { uint2 Value; };
struct TileWord { uint Value; };
struct SampleCountWord { uint Value; };
struct MaterialRecord { MaterialProperties Value; };

// ---- material records
StructuredBuffer<MaterialProperties> Materials : MATERIALPARAMETERSBUFFER;

MaterialProperties LoadMaterial(uint index)
{
    uint count, stride;
    Materials.GetDimensions(count, stride);
    return Materials[min(index, count > 0 ? count - 1 : 0)];
}

// ---- packing
uint PackNormal(float3 n)
{
    // Octahedral, 16 bits a component.
    n /= max(abs(n.x) + abs(n.y) + abs(n.z), 1e-6);
    float2 e = n.z >= 0.0 ? n.xy : (1.0 - abs(n.yx)) * float2(n.x >= 0.0 ? 1.0 : -1.0, n.y >= 0.0 ? 1.0 : -1.0);
    uint2 q = uint2(saturate(e * 0.5 + 0.5) * 65535.0 + 0.5);
    return q.x | (q.y << 16);
}
float3 UnpackNormal(uint v)
{
    float2 e = float2(v & 0xFFFF, v >> 16) / 65535.0 * 2.0 - 1.0;
    float3 n = float3(e, 1.0 - abs(e.x) - abs(e.y));
    float t = saturate(-n.z);
    n.x += n.x >= 0.0 ? -t : t;
    n.y += n.y >= 0.0 ? -t : t;
    return normalize(n);
}
uint PackUnorm4(float4 c)
{
    uint4 b = uint4(saturate(c) * 255.0 + 0.5);
    return b.x | (b.y << 8) | (b.z << 16) | (b.w << 24);
}
float4 UnpackUnorm4(uint v)
{
    return float4(v & 255, (v >> 8) & 255, (v >> 16) & 255, v >> 24) / 255.0;
}
uint2 PackLighting(float3 c)
{
    return uint2(f32tof16(c.r) | (f32tof16(c.g) << 16), f32tof16(c.b));
}
float3 UnpackLighting(uint2 v)
{
    return float3(f16tof32(v.x & 0xFFFF), f16tof32(v.x >> 16), f16tof32(v.y & 0xFFFF));
}
// The fourth half of a lighting slot is the ambient occlusion of the sample
// (0 leaves the ambient light whole, 1 removes it); PackLighting writes 0.
float AmbientVisibility(uint2 v) { return saturate(1.0 - f16tof32(v.y >> 16)); }
uint2 WithAmbientVisibility(uint2 v, float visibility)
{
    return uint2(v.x, (v.y & 0xFFFFu) | (f32tof16(1.0 - saturate(visibility)) << 16));
}

// ---- one sample of the G-buffer
struct GBufferSample {
    float depth;
    float4 colour;
    float4 normal;
    float4 specular;
};

GBufferSample LoadGBuffer1(int2 pixel)
{
    GBufferSample g;
    int3 t = int3(pixel, 0);
    g.depth = DepthBuffer.Load(t).r;
    g.colour = ColourBuffer.Load(t);
    g.normal = NormalBuffer.Load(t);
    g.specular = SpecularBuffer.Load(t);
    return g;
}
GBufferSample LoadGBufferMS(int2 pixel, uint s)
{
    GBufferSample g;
    g.depth = DepthBufferMS.Load(pixel, s).r;
    g.colour = ColourBufferMS.Load(pixel, s);
    g.normal = NormalBufferMS.Load(pixel, s);
    g.specular = SpecularBufferMS.Load(pixel, s);
    return g;
}

bool HasContent(GBufferSample g) { return g.depth < 1.0; }

// The per-sample surface record of a G-buffer sample: depth, world normal,
// albedo (a = material index / 255), specular values.
uint4 EncodeSurface(GBufferSample g)
{
    float3 world = normalize(mul(float4(g.normal.xyz, 0.0), ViewInverse).xyz);
    float4 albedo = float4(g.colour.rgb, g.normal.w);
    return uint4(asuint(g.depth), PackNormal(world), PackUnorm4(albedo), PackUnorm4(g.specular));
}

bool SameSurface(uint4 a, uint4 b)
{
    return abs(asfloat(a.x) - asfloat(b.x)) < 1e-5 && a.y == b.y && a.z == b.z && a.w == b.w;
}

struct DecodedSurface {
    SurfaceInfo s;
    float depth;
    uint material;
    float emissive;
};

float3 WorldPosition(float2 pixelCentre, float depth)
{
    float2 ndc = float2(pixelCentre.x / LayerSize.x * 2.0 - 1.0, 1.0 - pixelCentre.y / LayerSize.y * 2.0);
    float4 world = mul(float4(ndc, depth, 1.0), ViewProjectionInverse);
    return world.xyz / world.w;
}

// A layer drawn through a UV layout rather than a projection hands over its
// samples' world positions in a buffer of their own (single-sampled).
uint DeferredUsesPositionBuffer : DEFERREDUSESPOSITIONBUFFER = 0;
Texture2D<float4> DeferredPositionBuffer : DEFERREDPOSITIONBUFFER;

float3 SampleWorldPosition(uint2 pixel, float depth)
{
    if (DeferredUsesPositionBuffer != 0)
        return DeferredPositionBuffer.Load(int3(pixel, 0)).xyz;
    return WorldPosition(float2(pixel) + 0.5, depth);
}

DecodedSurface DecodeSurface(uint4 v, uint2 pixel)
{
    DecodedSurface d;
    d.depth = asfloat(v.x);
    float4 albedo = UnpackUnorm4(v.z);
    float4 specular = UnpackUnorm4(v.w);
    d.s.position = SampleWorldPosition(pixel, d.depth);
    d.s.normal = UnpackNormal(v.y);
    d.s.view = normalize(EyePosition - d.s.position);
    d.s.albedo = lerp(float3(1, 1, 1), albedo.rgb, RenderLayerAlbedoColourBlend);
    d.s.roughness = specular.r;
    d.s.metallicness = specular.g;
    d.s.specularity = specular.b * RenderLayerSpecularScale;
    d.material = (v.z >> 24) & 255;
    d.emissive = specular.a;
    return d;
}


// ---- light evaluation
float SpotCone(DeferredLight light, float3 l)
{
    if (light.m_flags & DEFERRED_LIGHT_FLAG_NO_CONE_ATTENUATION)
        return 1.0;
    float cosAngle = dot(-l, light.m_direction);
    float cone = saturate((cosAngle - light.m_coneAngleCosOuter) /
                          max(light.m_coneAngleCosInner - light.m_coneAngleCosOuter, 1e-4));
    return pow(cone, max(light.m_penumbraFalloffPower, 1e-3));
}

// Area lights of their own and those made from the polygons of a mesh.
bool IsAreaLight(DeferredLight light)
{
    return light.m_lightType == DEFERRED_LIGHT_AREA || light.m_lightType == DEFERRED_LIGHT_MESH_AREA;
}

// The point of a light's rectangle (its local x and y extents about its
// position) nearest to a world point.
float3 NearestOnLightRectangle(DeferredLight light, float3 p)
{
    float3 centre = light.m_position;
    float3 ax = normalize(float3(light.m_worldTransform[0][0], light.m_worldTransform[0][1], light.m_worldTransform[0][2]));
    float3 ay = normalize(float3(light.m_worldTransform[1][0], light.m_worldTransform[1][1], light.m_worldTransform[1][2]));
    float3 rel = p - centre;
    return centre + ax * clamp(dot(rel, ax), -light.m_areaLightScale.x, light.m_areaLightScale.x) +
           ay * clamp(dot(rel, ay), -light.m_areaLightScale.y, light.m_areaLightScale.y);
}

// Whether a world point lies behind an area light's plane: its local z
// below 0. The point's offset along the plane's normal (the cross of the
// local x and y axes) has the sign of local z times the sign of the
// transform's determinant, whatever its scale or shear.
bool BehindLightPlane(DeferredLight light, float3 p)
{
    float3 ax = float3(light.m_worldTransform[0][0], light.m_worldTransform[0][1], light.m_worldTransform[0][2]);
    float3 ay = float3(light.m_worldTransform[1][0], light.m_worldTransform[1][1], light.m_worldTransform[1][2]);
    float3 az = float3(light.m_worldTransform[2][0], light.m_worldTransform[2][1], light.m_worldTransform[2][2]);
    float3 normal = cross(ax, ay);
    return dot(p - light.m_position, normal) * dot(az, normal) < 0.0;
}

// Radiance leaving the surface towards the eye from one omni, spot or area
// light, before shadowing.
float3 EvaluateLight(DeferredLight light, SurfaceInfo s)
{
    uint flags = (light.m_flags & DEFERRED_LIGHT_FLAG_INVERSE_SQUARE) ? LIGHT_FLAG_INVERSE_SQUARE : 0u;
    float3 radiance = light.m_colour.rgb; // the brightness is in it already
    if (light.m_flags & DEFERRED_LIGHT_FLAG_DIRECTIONAL)
        return EvaluateBRDF(s, -light.m_direction, radiance);
    // A single-sided area light leaves what lies behind it dark.
    if (IsAreaLight(light) && (light.m_flags & DEFERRED_LIGHT_FLAG_SINGLE_SIDED) && BehindLightPlane(light, s.position))
        return float3(0.0, 0.0, 0.0);
    // The nearest point of an area light's rectangle stands for the whole
    // of it.
    float3 toLight = (IsAreaLight(light) ? NearestOnLightRectangle(light, s.position) : light.m_position) - s.position;
    float d = length(toLight);
    float3 l = toLight / max(d, 1e-4);
    float a = DistanceAttenuation(d, light.m_attenuationInner, light.m_attenuationOuter, light.m_falloffPower, flags);
    if (light.m_lightType == DEFERRED_LIGHT_SPOT)
        a *= SpotCone(light, l);
    return EvaluateBRDF(s, l, radiance * a);
}

// Whether the light can reach a box of world space (omni, spot and area
// lights reach as far as their range; a range of 0 reaches everywhere).
bool LightReachesBox(DeferredLight light, float3 boxMin, float3 boxMax)
{
    float range = light.m_attenuationOuter;
    if (range <= 0.0)
        return true;
    if (IsAreaLight(light))
        range += length(light.m_areaLightScale);
    float3 nearest = clamp(light.m_position, boxMin, boxMax);
    float3 delta = nearest - light.m_position;
    return dot(delta, delta) <= range * range;
}

#endif
