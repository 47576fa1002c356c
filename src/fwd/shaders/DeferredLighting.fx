// Tiled light evaluation of the deferred renderer. Every technique works on
// the tile records and sample slots of tile classification (see
// DeferredLightingCommon.h) and adds light into the per-sample lighting
// buffer:
//   visible-tiles passes (64 threads, one per tile record) append one job
//   (record, light mask) per tile that a light reaches;
//   evaluation passes (8 x 8 threads, one group per job or tile record, one
//   thread per pixel) light every sample slot of their pixel.
// Every index read from a buffer is clamped to that buffer's length, and a
// job list never holds more entries than it has room for.
#include "DeferredLightingCommon.h"

cbuffer DeferredLightBuffer
{
    DeferredLight DeferredLights[DEFERRED_MAX_LIGHTS_PER_BUFFER];
    uint NumDeferredLights;
};

cbuffer DirectionalLightBuffer
{
    DeferredDirectionalLight DirectionalLights[DEFERRED_MAX_DIRECTIONAL_LIGHTS];
    uint NumDirectionalLights;
};

cbuffer CurrentLightBuffer
{
    DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;
};

cbuffer LightBatchBuffer
{
    DeferredLight DeferredLightBatch[DEFERRED_SHADOWED_LIGHTS_PER_BATCH] : DEFERREDLIGHTBATCH;
};

cbuffer PoissonSamplesBuffer
{
    float4 PoissonSamples[64];
};

uint AffectingTiledLightMask : AFFECTINGTILEDLIGHTMASK;
uint NumLightsInBatch : NUMLIGHTSINBATCH;
float ShadowIntScale : SHADOWINTSCALE;
uint ShadowIntMask : SHADOWINTMASK;
uint TileShadowsEnabled : TILESHADOWSENABLED;
Texture2D TileShadowBuffer : TILESHADOWBUFFER;

// The image a single light projects (its "Projection Image") and its IES
// profile, bound for the light being evaluated.
Texture2D ProjectLightTexture : PROJECTLIGHTTEXTURE;
Texture2D IESLookupTexture : IESLOOKUPTEXTURE;
uint ProjectedTextureEnabled : PROJECTEDTEXTUREENABLED;
float4x4 TextureProjectionTransform : TEXTUREPROJECTIONTRANSFORM;
float TextureProjectionAmount : TEXTUREPROJECTIONAMOUNT;
SamplerState ProjectionSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

StructuredBuffer<TileWord> TileInfo : DEFERREDTILEINFOBUFFER;
ByteAddressBuffer TileCount : DEFERREDTILEINFOCOUNTBUFFER;
StructuredBuffer<PixelSamples> PixelSampleInfo : PIXELSAMPLEINFOBUFFER;
StructuredBuffer<SampleSurface> SampleSurfaces : SAMPLESURFACEBUFFER;
RWStructuredBuffer<SampleLighting> Lighting : RWLIGHTINGMSAABUFFER;
struct LightTileJobOut { uint4 Value; };
struct LightTileJob { uint4 Value; };
AppendStructuredBuffer<LightTileJobOut> LightTileJobsOut : RWLIGHTTILEJOBBUFFER;
StructuredBuffer<LightTileJob> LightTileJobs : LIGHTTILEJOBBUFFER;

uint TileRecordCount()
{
    uint words, stride;
    TileInfo.GetDimensions(words, stride);
    return min(TileCount.Load(0), words / DEFERRED_TILE_INFO_WORDS);
}
uint TileWordAt(uint record, uint word) { return TileInfo[record * DEFERRED_TILE_INFO_WORDS + word].Value; }
float3 TileMin(uint r) { return asfloat(uint3(TileWordAt(r, 0), TileWordAt(r, 1), TileWordAt(r, 2))); }
float3 TileMax(uint r) { return asfloat(uint3(TileWordAt(r, 3), TileWordAt(r, 4), TileWordAt(r, 5))); }
uint2 TilePixel(uint r) { return uint2(TileWordAt(r, 8), TileWordAt(r, 9)); }

// Room for as many jobs as the layer has tiles: a visible-tiles pass adds
// at most one job per tile record, and never more than the list holds.
uint JobCapacity()
{
    uint words, stride;
    TileInfo.GetDimensions(words, stride);
    return words / DEFERRED_TILE_INFO_WORDS;
}

void AppendJob(uint4 job)
{
    LightTileJobOut j;
    j.Value = job;
    LightTileJobsOut.Append(j);
}

// ---- light masks

uint BatchMaskForTile(uint record)
{
    float3 lo = TileMin(record), hi = TileMax(record);
    uint mask = 0;
    uint n = min(NumDeferredLights, (uint)DEFERRED_LIGHTS_PER_BATCH);
    for (uint i = 0; i < n; ++i)
        if ((AffectingTiledLightMask & (1u << i)) && LightReachesBox(DeferredLights[i], lo, hi))
            mask |= 1u << i;
    return mask;
}

[numthreads(64, 1, 1)]
void VisibleLightsPerTileCS(uint3 id : SV_DispatchThreadID)
{
    uint record = id.x;
    if (record >= TileRecordCount() || record >= JobCapacity())
        return;
    uint mask = BatchMaskForTile(record);
    if (mask != 0)
        AppendJob(uint4(record, mask, 0, 0));
}

[numthreads(64, 1, 1)]
void VisibleTilesForLightCS(uint3 id : SV_DispatchThreadID)
{
    uint record = id.x;
    if (record >= TileRecordCount() || record >= JobCapacity())
        return;
    if (LightReachesBox(CurrentDeferredLight, TileMin(record), TileMax(record)))
        AppendJob(uint4(record, 1, 0, 0));
}

[numthreads(64, 1, 1)]
void VisibleLightBatchTilesCS(uint3 id : SV_DispatchThreadID)
{
    uint record = id.x;
    if (record >= TileRecordCount() || record >= JobCapacity())
        return;
    uint mask = 0;
    uint n = min(NumLightsInBatch, (uint)DEFERRED_SHADOWED_LIGHTS_PER_BATCH);
    for (uint i = 0; i < n; ++i)
        if (LightReachesBox(DeferredLightBatch[i], TileMin(record), TileMax(record)))
            mask |= 1u << i;
    if (mask != 0)
        AppendJob(uint4(record, mask, 0, 0));
}

// ---- evaluation

uint JobRecord(uint job, out uint mask)
{
    uint count, stride;
    LightTileJobs.GetDimensions(count, stride);
    uint4 j = LightTileJobs[min(job, count > 0 ? count - 1 : 0)].Value;
    mask = job < count ? j.y : 0;
    return j.x;
}

// The pixel of thread gi in a tile record, and its run of sample slots.
bool PixelSlots(uint record, uint gi, out uint2 pixel, out uint first, out uint count)
{
    pixel = TilePixel(record) + uint2(gi % DEFERRED_TILE_SIZE, gi / DEFERRED_TILE_SIZE);
    uint n, stride;
    PixelSampleInfo.GetDimensions(n, stride);
    uint index = record * DEFERRED_TILE_PIXELS + gi;
    uint2 info = index < n ? PixelSampleInfo[index].Value : uint2(0, 0);
    uint slots, lstride;
    Lighting.GetDimensions(slots, lstride);
    first = info.x;
    count = info.x < slots ? min(info.y, slots - info.x) : 0;
    return count > 0;
}

// The light's shadow factor: the 8-bit channel of the pixel's tile shadow
// word that the light's channel shift (m_flags bits 16 and up) names.
float ShadowFactor(uint2 pixel, DeferredLight light)
{
    if (TileShadowsEnabled == 0)
        return 1.0;
    float4 s = TileShadowBuffer.Load(int3(pixel, 0));
    uint channel = ((light.m_flags >> DEFERRED_LIGHT_SHADOW_CHANNEL_SHIFT) >> 3) & 3;
    float v = channel == 0 ? s.r : channel == 1 ? s.g : channel == 2 ? s.b : s.a;
    return lerp(1.0, v, saturate(light.m_shadowAmount));
}

bool LitSurface(uint slot, uint2 pixel, out DecodedSurface d)
{
    d = DecodeSurface(SampleSurfaces[slot].Value, pixel);
    return d.depth < 1.0 && (LoadMaterial(d.material).m_flag & MATERIAL_FLAG_LIT) != 0;
}

void AddLight(uint slot, float3 light)
{
    Lighting[slot].Value = PackLighting(UnpackLighting(Lighting[slot].Value) + light);
}

[numthreads(8, 8, 1)]
void GenerateLightingCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint mask;
    uint record = JobRecord(group.x, mask);
    uint2 pixel;
    uint first, count;
    if (mask == 0 || !PixelSlots(record, gi, pixel, first, count))
        return;
    uint n = min(NumDeferredLights, (uint)DEFERRED_LIGHTS_PER_BATCH);
    for (uint k = 0; k < count; ++k) {
        DecodedSurface d;
        if (!LitSurface(first + k, pixel, d))
            continue;
        float3 sum = float3(0, 0, 0);
        for (uint i = 0; i < n; ++i)
            if (mask & (1u << i))
                sum += EvaluateLight(DeferredLights[i], d.s);
        AddLight(first + k, sum);
    }
}

[numthreads(8, 8, 1)]
void DirectionalLightsCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint record = group.x;
    uint2 pixel;
    uint first, count;
    if (record >= TileRecordCount() || !PixelSlots(record, gi, pixel, first, count))
        return;
    uint n = min(NumDirectionalLights, (uint)DEFERRED_MAX_DIRECTIONAL_LIGHTS);
    for (uint k = 0; k < count; ++k) {
        DecodedSurface d;
        if (!LitSurface(first + k, pixel, d))
            continue;
        float3 sum = float3(0, 0, 0);
        for (uint i = 0; i < n; ++i) {
            DeferredDirectionalLight light = DirectionalLights[i];
            sum += EvaluateBRDF(d.s, -light.m_direction, light.m_colour.rgb);
        }
        AddLight(first + k, sum);
    }
}

// What the light's projected image lets through towards a point: the
// image's colour, blended in by the projection amount; nothing outside the
// image or behind the light.
float3 ProjectedColour(float3 world)
{
    if (ProjectedTextureEnabled == 0)
        return float3(1, 1, 1);
    float4 p = mul(float4(world, 1.0), TextureProjectionTransform);
    float2 uv = p.xy / max(p.w, 1e-6);
    float3 image = p.w > 0.0 && all(uv >= 0.0) && all(uv <= 1.0)
                       ? ProjectLightTexture.SampleLevel(ProjectionSampler, uv, 0).rgb
                       : float3(0, 0, 0);
    return lerp(float3(1, 1, 1), image, saturate(TextureProjectionAmount));
}

// One shadowed light (the current light) with its shadow factor from its
// channel of the tile shadow buffer.
[numthreads(8, 8, 1)]
void SingleLightCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint mask;
    uint record = JobRecord(group.x, mask);
    uint2 pixel;
    uint first, count;
    if (mask == 0 || !PixelSlots(record, gi, pixel, first, count))
        return;
    DeferredLight light = CurrentDeferredLight;
    float shadow = ShadowFactor(pixel, light);
    for (uint k = 0; k < count; ++k) {
        DecodedSurface d;
        if (LitSurface(first + k, pixel, d))
            AddLight(first + k, EvaluateLight(light, d.s) * shadow * ProjectedColour(d.s.position));
    }
}

// Up to four shadowed lights, each shadowed by its own channel.
[numthreads(8, 8, 1)]
void LightBatchCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint mask;
    uint record = JobRecord(group.x, mask);
    uint2 pixel;
    uint first, count;
    if (mask == 0 || !PixelSlots(record, gi, pixel, first, count))
        return;
    uint n = min(NumLightsInBatch, (uint)DEFERRED_SHADOWED_LIGHTS_PER_BATCH);
    for (uint k = 0; k < count; ++k) {
        DecodedSurface d;
        if (!LitSurface(first + k, pixel, d))
            continue;
        float3 sum = float3(0, 0, 0);
        for (uint i = 0; i < n; ++i)
            if (mask & (1u << i))
                sum += EvaluateLight(DeferredLightBatch[i], d.s) * ShadowFactor(pixel, DeferredLightBatch[i]);
        AddLight(first + k, sum);
    }
}

// ---- lights generated from geometry
// A multi-point or mesh area light node hands over its frame's list of
// lights and their count; a tile is visited when any light of the list
// reaches it, and each of its pixels sums every light of the list.
StructuredBuffer<DeferredLight> GPULightBuffer : GPULIGHTBUFFER;
struct LightCount { uint Value; };
StructuredBuffer<LightCount> GPULightCountBuffer : GPULIGHTCOUNTBUFFER;

uint GpuLightCount()
{
    uint lights, counts, stride;
    GPULightBuffer.GetDimensions(lights, stride);
    GPULightCountBuffer.GetDimensions(counts, stride);
    return counts > 0 ? min(GPULightCountBuffer[0].Value, lights) : 0;
}

[numthreads(64, 1, 1)]
void VisibleTilesForGpuLightsCS(uint3 id : SV_DispatchThreadID)
{
    uint record = id.x;
    if (record >= TileRecordCount() || record >= JobCapacity())
        return;
    float3 lo = TileMin(record), hi = TileMax(record);
    uint n = GpuLightCount();
    for (uint i = 0; i < n; ++i)
        if (LightReachesBox(GPULightBuffer[i], lo, hi)) {
            AppendJob(uint4(record, 1, 0, 0));
            return;
        }
}

[numthreads(8, 8, 1)]
void GpuLightsCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint mask;
    uint record = JobRecord(group.x, mask);
    uint2 pixel;
    uint first, count;
    if (mask == 0 || !PixelSlots(record, gi, pixel, first, count))
        return;
    uint n = GpuLightCount();
    for (uint k = 0; k < count; ++k) {
        DecodedSurface d;
        if (!LitSurface(first + k, pixel, d))
            continue;
        float3 sum = float3(0, 0, 0);
        for (uint i = 0; i < n; ++i)
            sum += EvaluateLight(GPULightBuffer[i], d.s);
        AddLight(first + k, sum);
    }
}

// ---- sky light
// The sky's sample directions (in the sky node's space, +y up) each light
// a sample by the environment's colour there, times the cosine to the
// sample's normal, unless the direction's depth map - one cell of the
// sky's atlas, seen from the dome - has a caster in front of it. A few
// jittered comparisons per direction (more for brighter directions) soften
// the shadow edge. Surfaces facing down get more weight than those facing
// the pole, as the dome's lower rim is nearer to them, blended back by the
// vertical weight.
struct SkyTransform { float4 c0, c1, c2, c3; };
struct SkyPosition { float4 Value; };
StructuredBuffer<SkyTransform> SkySampleTransforms : SKYSAMPLETRANSFORMBUFFER;
StructuredBuffer<SkyPosition> SkySamplePositions : SKYSAMPLEPOSITIONBUFFER;
Texture2D<float> SkyShadowAtlas : SKYSHADOWMAPATLASTEXTURE;
Texture2DArray<float4> SkyEnvironment : SKYCUBEENVMAP;
uint NumSkyShadowMaps : NUMSKYSHADOWMAPS;
uint NumSkyShadowMapsX : NUMSKYSHADOWMAPSX;
uint SkyShadowMapSize : SKYSHADOWMAPSIZE;
float2 InvSkyShadowMapSampleSize : INVSKYSHADOWMAPSAMPLESIZE;
float SkyDomeVerticalWeight : SKYDOMEVERTICALWEIGHT;
float SkyBrightness : SKYBRIGHTNESS;
float4x4 WorldToSky : WORLDTOSKY;
uint SkyAffectingObjectMask : SKYAFFECTINGOBJECTMASK;
uint SkyGBufferSamples : SKYGBUFFERSAMPLES;
SamplerState EnvironmentSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

float SkyRandom(inout uint n)
{
    n = (n << 13) ^ n;
    uint v = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    n += 1u;
    return float(v) / 2147483648.0;
}

// The environment's colour towards a direction: the face of the major
// axis (+x, -x, +y, -y, +z, -z), its level 4 or the last it has.
float3 SkyEnvironmentColour(float3 d)
{
    float3 a = abs(d);
    uint face;
    float2 uv;
    if (a.x >= a.y && a.x >= a.z) {
        face = d.x > 0.0 ? 0 : 1;
        uv = float2(d.x > 0.0 ? -d.z : d.z, -d.y) / a.x;
    } else if (a.y >= a.z) {
        face = d.y > 0.0 ? 2 : 3;
        uv = float2(d.x, d.y > 0.0 ? d.z : -d.z) / a.y;
    } else {
        face = d.z > 0.0 ? 4 : 5;
        uv = float2(d.z > 0.0 ? d.x : -d.x, -d.y) / a.z;
    }
    uint w, h, slices, levels;
    SkyEnvironment.GetDimensions(0, w, h, slices, levels);
    return SkyEnvironment.SampleLevel(EnvironmentSampler, float3(uv * 0.5 + 0.5, min(face, max(slices, 1u) - 1)),
                                      min(4.0, float(max(levels, 1u) - 1))).rgb;
}

float SkyShadow(uint i, float3 world, float3 normal, float3 colour, inout uint seed)
{
    uint w, h, levels;
    SkyShadowAtlas.GetDimensions(0, w, h, levels);
    SkyTransform t = SkySampleTransforms[i];
    // Moved off its surface by 1.5 map texels (the map's scale is in the
    // transform), so that a surface does not shadow itself.
    float texel = 1.0 / max(float(SkyShadowMapSize) * length(t.c0.xyz), 1e-6);
    float4 p = float4(world + normal * (1.5 * texel), 1.0);
    float4 s = float4(dot(p, t.c0), dot(p, t.c1), dot(p, t.c2), dot(p, t.c3));
    s.xyz /= max(abs(s.w), 1e-6) * (s.w < 0.0 ? -1.0 : 1.0);
    uint columns = max(NumSkyShadowMapsX, 1u);
    float2 cell = float2(i % columns, i / columns);
    float reference = s.z - 0.0005;
    uint taps = (uint)clamp(dot(colour, float3(1, 1, 1)), 1.0, 10.0);
    float lit = 0.0;
    for (uint k = 0; k < taps; ++k) {
        float2 jitter = (float2(SkyRandom(seed), SkyRandom(seed)) * 2.0 - 1.0) * 0.01;
        float2 uv = (saturate(s.xy + jitter) + cell) * InvSkyShadowMapSampleSize;
        int2 texel = clamp(int2(uv * float2(w, h)), int2(0, 0), int2(w, h) - 1);
        lit += SkyShadowAtlas.Load(int3(texel, 0)) < reference ? 0.0 : 1.0;
    }
    return lit / float(taps);
}

// Whether the sky reaches the object drawn in sample k of the pixel: the
// G-buffer colour's alpha holds its object index (k / 255).
bool SkyReachesObject(uint2 pixel, uint k)
{
    if (SkyAffectingObjectMask == 0xFFFFFFFFu)
        return true;
    float a = SkyGBufferSamples > 1 ? ColourBufferMS.Load(int2(pixel), min(k, SkyGBufferSamples - 1)).a
                                    : ColourBuffer.Load(int3(pixel, 0)).a;
    uint index = (uint)(saturate(a) * 255.0 + 0.5);
    return (SkyAffectingObjectMask & (1u << (index & 31u))) != 0;
}

[numthreads(8, 8, 1)]
void SkyLightCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint record = group.x;
    uint2 pixel;
    uint first, count;
    if (record >= TileRecordCount() || !PixelSlots(record, gi, pixel, first, count))
        return;
    uint transforms, positions, stride;
    SkySampleTransforms.GetDimensions(transforms, stride);
    SkySamplePositions.GetDimensions(positions, stride);
    uint n = min(NumSkyShadowMaps, min(transforms, positions));
    for (uint k = 0; k < count; ++k) {
        DecodedSurface d;
        if (!LitSurface(first + k, pixel, d) || !SkyReachesObject(pixel, count > 1 ? k : 0))
            continue;
        float3 normal = normalize(mul((float3x3)WorldToSky, d.s.normal));
        uint seed = (pixel.x * 1973u + pixel.y * 9277u + k * 26699u) | 1u;
        float3 sum = float3(0, 0, 0);
        float samples = 0.001;
        for (uint i = 0; i < n; ++i) {
            float3 l = normalize(SkySamplePositions[i].Value.xyz);
            float w = saturate(dot(l, normal));
            float3 c = SkyEnvironmentColour(l);
            if (w > 0.0001)
                c *= SkyShadow(i, d.s.position, d.s.normal, c * w, seed);
            sum += c * w;
            samples += 1.0;
        }
        float t = max(normal.y * 0.5 + 0.5, 0.0);
        float h = 1.0 / ((t * 0.8 + 0.2) * (t * 0.8 + 0.2));
        float g = h + SkyDomeVerticalWeight * (1.0 - h);
        float3 light = sum * g / samples * SkyBrightness * d.s.albedo * (1.0 - saturate(d.s.metallicness));
        AddLight(first + k, light);
    }
}

// The omnidirectional sky: directions over the whole sphere, drawn in
// proportion to the environment's brightness, each weighed by the inverse
// of that weight and coloured from the sample colour buffer; a direction is
// shadowed where its imperfect map (a slice of splatted surface points) holds
// a point between the sample and the sky.
struct SkyColour { float4 Value; };
StructuredBuffer<SkyColour> SkySampleColours : SKYSAMPLECOLOURBUFFER;
Texture2DArray<float> SkyImperfectShadowMaps : SKYIMPERFECTSHADOWMAPATLAS;

float SkyImperfectShadow(uint i, float3 world, float3 normal, float3 colour, inout uint seed)
{
    uint w, h, slices, levels;
    SkyImperfectShadowMaps.GetDimensions(0, w, h, slices, levels);
    if (i >= slices)
        return 1.0;
    SkyTransform t = SkySampleTransforms[i];
    float3 p = mul((float3x3)WorldToSky, world + normal * (3.0 / max(float(w), 1.0) / max(length(t.c0.xyz), 1e-6)) -
                                             WorldToSky[3].xyz);
    float3 s = float3(dot(p, t.c0.xyz), dot(p, t.c1.xyz), dot(p, t.c2.xyz));
    float reference = s.z * 0.5 + 0.4999;
    uint taps = (uint)clamp(dot(colour, float3(1, 1, 1)), 1.0, 10.0);
    float lit = 0.0;
    for (uint k = 0; k < taps; ++k) {
        float2 jitter = (float2(SkyRandom(seed), SkyRandom(seed)) * 2.0 - 1.0) * 0.01;
        float2 uv = saturate(s.xy * 0.5 + 0.5 + jitter);
        int2 texel = clamp(int2(uv * float2(w, h)), int2(0, 0), int2(w, h) - 1);
        lit += SkyImperfectShadowMaps.Load(int4(texel, i, 0)) < reference ? 0.0 : 1.0;
    }
    return lit / float(taps);
}

[numthreads(8, 8, 1)]
void SkyLightOmnidirectionalCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint record = group.x;
    uint2 pixel;
    uint first, count;
    if (record >= TileRecordCount() || !PixelSlots(record, gi, pixel, first, count))
        return;
    uint transforms, positions, colours, stride;
    SkySampleTransforms.GetDimensions(transforms, stride);
    SkySamplePositions.GetDimensions(positions, stride);
    SkySampleColours.GetDimensions(colours, stride);
    uint n = min(NumSkyShadowMaps, min(transforms, min(positions, colours)));
    for (uint k = 0; k < count; ++k) {
        DecodedSurface d;
        if (!LitSurface(first + k, pixel, d) || !SkyReachesObject(pixel, count > 1 ? k : 0))
            continue;
        float3 normal = normalize(mul((float3x3)WorldToSky, d.s.normal));
        uint seed = (pixel.x * 1973u + pixel.y * 9277u + k * 26699u) | 1u;
        float3 sum = float3(0, 0, 0);
        float samples = 0.001;
        for (uint i = 0; i < n; ++i) {
            float4 position = SkySamplePositions[i].Value;
            float3 l = normalize(position.xyz);
            float w = saturate(dot(l, normal)) / max(position.w, 1e-6);
            float3 c = SkySampleColours[i].Value.rgb;
            if (w > 0.0001)
                c *= SkyImperfectShadow(i, d.s.position, d.s.normal, c * w, seed);
            sum += c * w;
            samples += 1.0;
        }
        float3 light = sum / samples * SkyBrightness * d.s.albedo * (1.0 - saturate(d.s.metallicness));
        AddLight(first + k, light);
    }
}

#define COMPUTE_TECHNIQUE(NAME, FUNCTION) \
    technique11 NAME { pass P0 { SetComputeShader(CompileShader(cs_5_0, FUNCTION())); } }

COMPUTE_TECHNIQUE(EvaluateVisibleLightsPerTile, VisibleLightsPerTileCS)
COMPUTE_TECHNIQUE(GenerateLighting, GenerateLightingCS)
COMPUTE_TECHNIQUE(GenerateLightingAreaLights, GenerateLightingCS)
COMPUTE_TECHNIQUE(EvaluateUnshadowedDirectionalLights, DirectionalLightsCS)
COMPUTE_TECHNIQUE(EvaluateVisibleTilesForLight, VisibleTilesForLightCS)
COMPUTE_TECHNIQUE(EvaluateVisibleTilesForShadowSpotLight, VisibleTilesForLightCS)
COMPUTE_TECHNIQUE(EvaluatePointLightPBLTiles, SingleLightCS)
COMPUTE_TECHNIQUE(EvaluateSpotLightPBLTiles, SingleLightCS)
COMPUTE_TECHNIQUE(EvaluateAreaLightPBLTiles, SingleLightCS)
COMPUTE_TECHNIQUE(EvaluateVisibleLightBatchTiles, VisibleLightBatchTilesCS)
COMPUTE_TECHNIQUE(EvaluateLightBatchPBL, LightBatchCS)
COMPUTE_TECHNIQUE(EvaluateSkyLight, SkyLightCS)
COMPUTE_TECHNIQUE(EvaluateSkyLightOmnidirectional, SkyLightOmnidirectionalCS)
COMPUTE_TECHNIQUE(EvaluateVisibleTilesForMultiPointLight, VisibleTilesForGpuLightsCS)
COMPUTE_TECHNIQUE(EvaluateVisibleTilesForMeshAreaLight, VisibleTilesForGpuLightsCS)
COMPUTE_TECHNIQUE(EvaluateMultiPointLightTiles, GpuLightsCS)
COMPUTE_TECHNIQUE(EvaluateMeshAreaLightTiles, GpuLightsCS)

// ---- light scattering
// Single scattering in a uniform medium: along each pixel's eye ray, up to
// its surface (or past the light where there is none), every step adds the
// light that reaches it - attenuated as the light attenuates on surfaces and
// by the spot cone - times the light's scattering amount (the intensity
// squared) and the isotropic phase function 1 / (4 pi). No shadowing.
static const uint kScatteringSteps = 32;
static const float kIsotropicPhase = 0.0795775;

float3 InScattering(DeferredLight light, float3 eye, float3 ray, float distance)
{
    uint flags = (light.m_flags & DEFERRED_LIGHT_FLAG_INVERSE_SQUARE) ? LIGHT_FLAG_INVERSE_SQUARE : 0u;
    float step = distance / kScatteringSteps;
    float sum = 0.0;
    for (uint i = 0; i < kScatteringSteps; ++i) {
        float3 p = eye + ray * ((i + 0.5) * step);
        float3 toLight = light.m_position - p;
        float d = length(toLight);
        float a = DistanceAttenuation(d, light.m_attenuationInner, light.m_attenuationOuter, light.m_falloffPower,
                                      flags);
        if (light.m_lightType == DEFERRED_LIGHT_SPOT)
            a *= SpotCone(light, toLight / max(d, 1e-4));
        sum += a;
    }
    return light.m_colour.rgb * (sum * step * light.m_scatterAmount * kIsotropicPhase);
}

float4 ScatteringVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
}

float4 ScatteringPS(float4 position : SV_Position) : SV_Target
{
    float depth = DepthBuffer.Load(int3(position.xy, 0)).r;
    float3 far = WorldPosition(position.xy, depth < 1.0 ? depth : 0.999999);
    float3 ray = far - EyePosition;
    float surface = length(ray);
    ray /= max(surface, 1e-6);
    float3 sum = float3(0, 0, 0);
    uint n = min(NumDeferredLights, (uint)DEFERRED_LIGHTS_PER_BATCH);
    for (uint i = 0; i < n; ++i) {
        DeferredLight light = DeferredLights[i];
        // Without a surface the ray ends beyond the light's reach.
        float distance = depth < 1.0 ? surface
                                     : length(light.m_position - EyePosition) + max(light.m_attenuationOuter, 0.0);
        sum += InScattering(light, EyePosition, ray, distance);
    }
    return float4(sum, 0.0);
}

DepthStencilState ScatteringNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState ScatteringNoCull { CullMode = NONE; };
BlendState AdditiveBlendNoAlphaWrite
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = ONE;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ZERO;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
    RenderTargetWriteMask[0] = 7;
};

technique11 RenderScattering
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ScatteringVS()));
        SetPixelShader(CompileShader(ps_5_0, ScatteringPS()));
        SetDepthStencilState(ScatteringNoDepth, 0);
        SetBlendState(AdditiveBlendNoAlphaWrite, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(ScatteringNoCull);
    }
}
