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
// The layer's baked shadows (1 lit, 0 shadowed) when it holds them this
// frame; lights that apply baked shadows are scaled by them.
uint BakedShadowsEnabled : BAKEDSHADOWSENABLED;
Texture2D<float4> LayerBakedShadows : BAKEDSHADOWBUFFER;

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

// The layer's baked shadow at the pixel, blended in by amount (0 leaves
// the light whole).
float BakedShadow(uint2 pixel, float amount)
{
    if (BakedShadowsEnabled == 0 || amount <= 0.0)
        return 1.0;
    uint w, h;
    LayerBakedShadows.GetDimensions(w, h);
    if (w == 0 || h == 0)
        return 1.0;
    return lerp(1.0, LayerBakedShadows.Load(int3(min(pixel, uint2(w - 1, h - 1)), 0)).r, saturate(amount));
}

float LightBakedShadow(uint2 pixel, DeferredLight light)
{
    return BakedShadow(pixel, (light.m_flags & DEFERRED_LIGHT_FLAG_BAKED_SHADOWS) ? 1.0 : 0.0);
}

bool LitSurface(uint slot, uint2 pixel, out DecodedSurface d)
{
    d = DecodeSurface(SampleSurfaces[slot].Value, pixel);
    return d.depth < 1.0 && (LoadMaterial(d.material).m_flag & MATERIAL_FLAG_LIT) != 0;
}

// Whether the light reaches the object drawn in slot k of a pixel's run of
// count slots: a light leaves out the objects whose bits its mask lacks
// (objects whose light from it is baked). The G-buffer colour's alpha
// holds the object index (k / 255); a pixel of one slot reads sample 0.
uint GBufferSampleCount : GBUFFERSAMPLECOUNT = 1;

bool LightReachesSlot(DeferredLight light, uint2 pixel, uint k, uint count)
{
    if (light.m_affectedObjectsMask == 0xFFFFFFFFu)
        return true;
    const uint s = count > 1 ? min(k, max(GBufferSampleCount, 1u) - 1) : 0;
    const float a = GBufferSampleCount > 1 ? ColourBufferMS.Load(int2(pixel), s).a : ColourBuffer.Load(int3(pixel, 0)).a;
    const uint index = (uint)(saturate(a) * 255.0 + 0.5);
    return (light.m_affectedObjectsMask & (1u << (index & 31u))) != 0;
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
            if ((mask & (1u << i)) && LightReachesSlot(DeferredLights[i], pixel, k, count))
                sum += EvaluateLight(DeferredLights[i], d.s) * LightBakedShadow(pixel, DeferredLights[i]);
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
            sum += EvaluateBRDF(d.s, -light.m_direction, light.m_colour.rgb) *
                   BakedShadow(pixel, light.m_shadowFadeAmount);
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

// The relative intensity a light with a photometric profile gives off
// towards a point: its look-up holds texel j at j * 180 / 1024 degrees from
// the light's axis. 1 without a profile.
float IESProfile(DeferredLight light, float3 world)
{
    if ((light.m_flags & DEFERRED_LIGHT_FLAG_IES) == 0)
        return 1.0;
    float3 towards = world - light.m_position;
    float len = length(towards);
    if (len < 1e-6)
        return 1.0;
    float cosAngle = clamp(dot(towards / len, normalize(light.m_direction)), -1.0, 1.0);
    float degrees = acos(cosAngle) * (180.0 / 3.14159265);
    float u = degrees / 180.0 + 0.5 / 1024.0;
    return IESLookupTexture.SampleLevel(ProjectionSampler, float2(u, 0.5), 0).r;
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
    float shadow = ShadowFactor(pixel, light) * LightBakedShadow(pixel, light);
    for (uint k = 0; k < count; ++k) {
        DecodedSurface d;
        if (LitSurface(first + k, pixel, d) && LightReachesSlot(light, pixel, k, count))
            AddLight(first + k, EvaluateLight(light, d.s) * shadow * ProjectedColour(d.s.position) *
                                    IESProfile(light, d.s.position));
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
            if ((mask & (1u << i)) && LightReachesSlot(DeferredLightBatch[i], pixel, k, count))
                sum += EvaluateLight(DeferredLightBatch[i], d.s) * ShadowFactor(pixel, DeferredLightBatch[i]) *
                       LightBakedShadow(pixel, DeferredLightBatch[i]);
        AddLight(first + k, sum);
    }
}

// ---- lights generated from geometry
// A multi-point or mesh area light node hands over its frame's list of
// lights and their count; a tile is visited when any light of the list
// reaches it, and each of its pixels sums every light of the list.
#include "GpuLightList.h"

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
            sum += EvaluateLight(GPULightBuffer[i], d.s) * IESProfile(GPULightBuffer[i], d.s.position);
        AddLight(first + k, sum);
    }
}

// ---- sky light
// The evaluation is SkyLightEvaluation.h's; here a pixel's samples, each
// reached by the sky when the object drawn there is among the sky's
// objects (the G-buffer colour's alpha holds its object index, k / 255).
#include "SkyLightEvaluation.h"
uint SkyGBufferSamples : SKYGBUFFERSAMPLES;

bool SkyReachesObject(uint2 pixel, uint k)
{
    if (SkyAffectingObjectMask == 0xFFFFFFFFu)
        return true;
    float a = SkyGBufferSamples > 1 ? ColourBufferMS.Load(int2(pixel), min(k, SkyGBufferSamples - 1)).a
                                    : ColourBuffer.Load(int3(pixel, 0)).a;
    return SkyReachesObjectIndex((uint)(saturate(a) * 255.0 + 0.5));
}

// One thread per pixel of a tile record, the omnidirectional sky or not.
void SkyLightPixel(uint record, uint gi, bool omnidirectional)
{
    uint2 pixel;
    uint first, count;
    if (record >= TileRecordCount() || !PixelSlots(record, gi, pixel, first, count))
        return;
    for (uint k = 0; k < count; ++k) {
        DecodedSurface d;
        if (!LitSurface(first + k, pixel, d) || !SkyReachesObject(pixel, count > 1 ? k : 0))
            continue;
        uint seed = (pixel.x * 1973u + pixel.y * 9277u + k * 26699u) | 1u;
        AddLight(first + k, omnidirectional ? OmnidirectionalSkyLightAt(d.s, seed) : SkyLightAt(d.s, seed));
    }
}

[numthreads(8, 8, 1)]
void SkyLightCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    SkyLightPixel(group.x, gi, false);
}

[numthreads(8, 8, 1)]
void SkyLightOmnidirectionalCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    SkyLightPixel(group.x, gi, true);
}

// ---- baked samples
// A sample whose bake holds chosen lights (specular alpha 0.5) takes the
// live light of the other lights, not that of the layer's lighting jobs
// (bounce light, whose light is in the bake). Its lights' sum is kept
// before the jobs run and put back after.
RWStructuredBuffer<SampleLighting> KeptLighting : RWKEPTLIGHTINGBUFFER;

bool BakedSlot(uint slot)
{
    const float emissive = UnpackUnorm4(SampleSurfaces[slot].Value.w).a;
    return emissive > 0.25 && emissive < 0.75;
}

void BakedSlots(uint record, uint gi, bool keep)
{
    uint2 pixel;
    uint first, count;
    if (record >= TileRecordCount() || !PixelSlots(record, gi, pixel, first, count))
        return;
    uint kept, stride;
    KeptLighting.GetDimensions(kept, stride);
    for (uint k = 0; k < count; ++k) {
        const uint slot = first + k;
        if (slot >= kept || !BakedSlot(slot))
            continue;
        if (keep)
            KeptLighting[slot].Value = Lighting[slot].Value;
        else
            Lighting[slot].Value = KeptLighting[slot].Value;
    }
}

[numthreads(8, 8, 1)]
void KeepBakedSampleLightingCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex) { BakedSlots(group.x, gi, true); }

[numthreads(8, 8, 1)]
void RestoreBakedSampleLightingCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex) { BakedSlots(group.x, gi, false); }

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
COMPUTE_TECHNIQUE(KeepBakedSampleLighting, KeepBakedSampleLightingCS)
COMPUTE_TECHNIQUE(RestoreBakedSampleLighting, RestoreBakedSampleLightingCS)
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
