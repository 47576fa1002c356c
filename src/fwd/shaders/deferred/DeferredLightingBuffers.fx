// Tiled light evaluation over a buffer of points instead of the pixels of a
// layer (light baking, point-based global illumination). Points go in tiles
// of 256: "GenerateTileData" writes one tile record per tile (the world
// bounds of its points, its first point and count) and the record count;
// the visible-tiles passes (64 threads, one per tile record) append the
// tiles a light reaches as for pixels; the evaluation passes (256 threads,
// one per point of a tile) add each point's light into its packed entry of
// the output (three half floats, as the layer's lighting buffer holds).
//
// Points are DeferredGBufferSample records, or PBGIPoint records when
// USEPBGIBUFFER is set. Shadowed lights read their factor from the word of
// their point in the tile shadow buffer, their 8-bit channel selected by the
// light's channel shift; the shadow-tile techniques write those words, one
// light's channel at a time, from the light's maps (TileShadowCompare.h). Every index read from a buffer is clamped to its
// length; a job list never holds more entries than it has room for.
#include "DeferredLightingCommon.h"
#include "TileShadowCompare.h"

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

uint AffectingTiledLightMask : AFFECTINGTILEDLIGHTMASK;
uint NumLightsInBatch : NUMLIGHTSINBATCH;
float ShadowIntScale : SHADOWINTSCALE;
uint ShadowIntMask : SHADOWINTMASK;
uint TileShadowsEnabled : TILESHADOWSENABLED;
uint UsePBGIBuffer : USEPBGIBUFFER;
float4 AmbientColour : AMBIENTCOLOUR;

struct PointWords { uint4 a; uint4 b; uint4 c; };
struct PBGIWords { uint4 Value; };
struct ShadowWord { uint Value; };
StructuredBuffer<PointWords> PointGBuffer : DEFERREDGBUFFER;
StructuredBuffer<PBGIWords> PBGIGBuffer : DEFERREDPBGIGBUFFER;
ByteAddressBuffer PointCount : POINTCOUNTBUFFER;
StructuredBuffer<ShadowWord> TileShadowWords : TILESHADOWBUFFER;

RWStructuredBuffer<TileWord> TileInfoOut : RWDEFERREDTILEINFOBUFFER;
RWByteAddressBuffer TileCountOut : RWCOUNTERBUFFER;
StructuredBuffer<TileWord> TileInfo : DEFERREDTILEINFOBUFFER;
ByteAddressBuffer TileCount : DEFERREDTILEINFOCOUNTBUFFER;
RWStructuredBuffer<SampleLighting> Lighting : RWLIGHTINGMSAABUFFER;
struct LightTileJobOut { uint4 Value; };
struct LightTileJob { uint4 Value; };
AppendStructuredBuffer<LightTileJobOut> LightTileJobsOut : RWLIGHTTILEJOBBUFFER;
StructuredBuffer<LightTileJob> LightTileJobs : LIGHTTILEJOBBUFFER;

#include "GpuLightList.h"

// ---- points

// The number of points to light: the count buffer's, within the output
// and the point buffer.
uint PointTotal()
{
    uint outputs, stride, points;
    Lighting.GetDimensions(outputs, stride);
    if (UsePBGIBuffer != 0)
        PBGIGBuffer.GetDimensions(points, stride);
    else
        PointGBuffer.GetDimensions(points, stride);
    return min(PointCount.Load(0), min(outputs, points));
}

float4 UnpackHalf4(uint2 v)
{
    return float4(f16tof32(v.x & 0xFFFF), f16tof32(v.x >> 16), f16tof32(v.y & 0xFFFF), f16tof32(v.y >> 16));
}

float3 PointPosition(uint i)
{
    if (UsePBGIBuffer != 0)
        return UnpackHalf4(PBGIGBuffer[i].Value.xy).xyz;
    return asfloat(PointGBuffer[i].a.xyz);
}

// The point's surface; false for a point whose material is not lit.
bool PointSurface(uint i, out SurfaceInfo s)
{
    if (UsePBGIBuffer != 0) {
        uint4 p = PBGIGBuffer[i].Value;
        s.position = UnpackHalf4(p.xy).xyz;
        s.albedo = UnpackUnorm4(p.z).rgb;
        s.normal = UnpackNormal(p.w);
        s.roughness = 1.0;
        s.metallicness = 0.0;
        s.specularity = 0.0;
    } else {
        PointWords p = PointGBuffer[i];
        s.position = asfloat(p.a.xyz);
        s.normal = normalize(asfloat(p.b.xyz));
        s.albedo = UnpackHalf4(p.c.xy).rgb;
        float4 specular = UnpackHalf4(p.c.zw);
        s.roughness = specular.r;
        s.metallicness = specular.g;
        s.specularity = specular.b;
        // A point of a material that is not lit takes no light; points of
        // materials the manager does not list do.
        uint materials, mstride;
        Materials.GetDimensions(materials, mstride);
        if (p.a.w < materials && (Materials[p.a.w].m_flag & MATERIAL_FLAG_LIT) == 0) {
            s.view = float3(0, 0, 1);
            return false;
        }
    }
    s.view = normalize(EyePosition - s.position);
    return true;
}

void AddLight(uint i, float3 light)
{
    Lighting[i].Value = PackLighting(UnpackLighting(Lighting[i].Value) + light);
}

// ---- tile records

groupshared float3 g_min[DEFERRED_POINT_TILE_SIZE];
groupshared float3 g_max[DEFERRED_POINT_TILE_SIZE];

[numthreads(DEFERRED_POINT_TILE_SIZE, 1, 1)]
void GenerateTileDataCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint tile = group.x;
    uint first = tile * DEFERRED_POINT_TILE_SIZE;
    uint total = PointTotal();
    uint words, stride;
    TileInfoOut.GetDimensions(words, stride);
    uint i = first + gi;
    float3 p = i < total ? PointPosition(i) : float3(0, 0, 0);
    g_min[gi] = i < total ? p : float3(1e30, 1e30, 1e30);
    g_max[gi] = i < total ? p : float3(-1e30, -1e30, -1e30);
    GroupMemoryBarrierWithGroupSync();
    for (uint step = DEFERRED_POINT_TILE_SIZE / 2; step > 0; step >>= 1) {
        if (gi < step) {
            g_min[gi] = min(g_min[gi], g_min[gi + step]);
            g_max[gi] = max(g_max[gi], g_max[gi + step]);
        }
        GroupMemoryBarrierWithGroupSync();
    }
    if (gi != 0 || first >= total || (tile + 1) * DEFERRED_TILE_INFO_WORDS > words)
        return;
    // Record r is tile r: every tile below the count holds points.
    uint base = tile * DEFERRED_TILE_INFO_WORDS;
    float3 lo = g_min[0], hi = g_max[0];
    uint values[DEFERRED_TILE_INFO_WORDS] = {asuint(lo.x), asuint(lo.y), asuint(lo.z), asuint(hi.x), asuint(hi.y),
                                              asuint(hi.z), asuint(0.0), asuint(1.0), 0, 0, first,
                                              min(DEFERRED_POINT_TILE_SIZE, total - first), DEFERRED_TILE_LIT, 0};
    for (uint w = 0; w < DEFERRED_TILE_INFO_WORDS; ++w)
        TileInfoOut[base + w].Value = values[w];
    uint previous;
    TileCountOut.InterlockedMax(0, tile + 1, previous);
}

uint TileRecordCount()
{
    uint words, stride;
    TileInfo.GetDimensions(words, stride);
    return min(TileCount.Load(0), words / DEFERRED_TILE_INFO_WORDS);
}
uint TileWordAt(uint record, uint word) { return TileInfo[record * DEFERRED_TILE_INFO_WORDS + word].Value; }
float3 TileMin(uint r) { return asfloat(uint3(TileWordAt(r, 0), TileWordAt(r, 1), TileWordAt(r, 2))); }
float3 TileMax(uint r) { return asfloat(uint3(TileWordAt(r, 3), TileWordAt(r, 4), TileWordAt(r, 5))); }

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

// The point of thread gi in a tile record; false past the tile's points.
bool TilePoint(uint record, uint gi, out uint i)
{
    i = TileWordAt(record, 10) + gi;
    return gi < TileWordAt(record, 11) && i < PointTotal();
}

uint JobRecord(uint job, out uint mask)
{
    uint count, stride;
    LightTileJobs.GetDimensions(count, stride);
    uint4 j = LightTileJobs[min(job, count > 0 ? count - 1 : 0)].Value;
    mask = job < count ? j.y : 0;
    return min(j.x, max(TileRecordCount(), 1u) - 1);
}

// ---- visible tiles

[numthreads(64, 1, 1)]
void VisibleLightsPerTileCS(uint3 id : SV_DispatchThreadID)
{
    uint record = id.x;
    if (record >= TileRecordCount() || record >= JobCapacity())
        return;
    float3 lo = TileMin(record), hi = TileMax(record);
    uint mask = 0;
    uint n = min(NumDeferredLights, (uint)DEFERRED_LIGHTS_PER_BATCH);
    for (uint i = 0; i < n; ++i)
        if ((AffectingTiledLightMask & (1u << i)) && LightReachesBox(DeferredLights[i], lo, hi))
            mask |= 1u << i;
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

// ---- evaluation

float ShadowFactor(uint i, DeferredLight light)
{
    uint words, stride;
    TileShadowWords.GetDimensions(words, stride);
    if (TileShadowsEnabled == 0 || i >= words)
        return 1.0;
    uint shift = (light.m_flags >> DEFERRED_LIGHT_SHADOW_CHANNEL_SHIFT) & 31;
    float v = float((TileShadowWords[i].Value >> shift) & ShadowIntMask) * ShadowIntScale;
    return lerp(1.0, v, saturate(light.m_shadowAmount));
}

[numthreads(DEFERRED_POINT_TILE_SIZE, 1, 1)]
void GenerateLightingCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint mask, i;
    uint record = JobRecord(group.x, mask);
    SurfaceInfo s;
    if (mask == 0 || !TilePoint(record, gi, i) || !PointSurface(i, s))
        return;
    float3 sum = float3(0, 0, 0);
    uint n = min(NumDeferredLights, (uint)DEFERRED_LIGHTS_PER_BATCH);
    for (uint k = 0; k < n; ++k)
        if (mask & (1u << k))
            sum += EvaluateLight(DeferredLights[k], s);
    AddLight(i, sum);
}

[numthreads(DEFERRED_POINT_TILE_SIZE, 1, 1)]
void DirectionalLightsCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint record = group.x, i;
    SurfaceInfo s;
    if (record >= TileRecordCount() || !TilePoint(record, gi, i) || !PointSurface(i, s))
        return;
    float3 sum = float3(0, 0, 0);
    uint n = min(NumDirectionalLights, (uint)DEFERRED_MAX_DIRECTIONAL_LIGHTS);
    for (uint k = 0; k < n; ++k)
        sum += EvaluateBRDF(s, -DirectionalLights[k].m_direction, DirectionalLights[k].m_colour.rgb);
    AddLight(i, sum);
}

// The sum of the frame's ambient colours on the point's albedo.
[numthreads(DEFERRED_POINT_TILE_SIZE, 1, 1)]
void AmbientLightsCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint record = group.x, i;
    SurfaceInfo s;
    if (record >= TileRecordCount() || !TilePoint(record, gi, i) || !PointSurface(i, s))
        return;
    AddLight(i, AmbientColour.rgb * s.albedo);
}

[numthreads(DEFERRED_POINT_TILE_SIZE, 1, 1)]
void SingleLightCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint mask, i;
    uint record = JobRecord(group.x, mask);
    SurfaceInfo s;
    if (mask == 0 || !TilePoint(record, gi, i) || !PointSurface(i, s))
        return;
    DeferredLight light = CurrentDeferredLight;
    AddLight(i, EvaluateLight(light, s) * ShadowFactor(i, light));
}

[numthreads(DEFERRED_POINT_TILE_SIZE, 1, 1)]
void LightBatchCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint mask, i;
    uint record = JobRecord(group.x, mask);
    SurfaceInfo s;
    if (mask == 0 || !TilePoint(record, gi, i) || !PointSurface(i, s))
        return;
    float3 sum = float3(0, 0, 0);
    uint n = min(NumLightsInBatch, (uint)DEFERRED_SHADOWED_LIGHTS_PER_BATCH);
    for (uint k = 0; k < n; ++k)
        if (mask & (1u << k))
            sum += EvaluateLight(DeferredLightBatch[k], s) * ShadowFactor(i, DeferredLightBatch[k]);
    AddLight(i, sum);
}

[numthreads(DEFERRED_POINT_TILE_SIZE, 1, 1)]
void GpuLightsCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint mask, i;
    uint record = JobRecord(group.x, mask);
    SurfaceInfo s;
    if (mask == 0 || !TilePoint(record, gi, i) || !PointSurface(i, s))
        return;
    float3 sum = float3(0, 0, 0);
    uint n = GpuLightCount();
    for (uint k = 0; k < n; ++k)
        sum += EvaluateLight(GPULightBuffer[k], s);
    AddLight(i, sum);
}

// ---- sky light
// SkyLightEvaluation.h's sky at every point, one group per 256 points of
// the count. Full point records carry the index of their object for the
// sky's object mask; PBGI points carry none, and every sky reaches them.
#include "SkyLightEvaluation.h"

void SkyLightPoint(uint group, uint gi, bool omnidirectional)
{
    uint i = group * DEFERRED_POINT_TILE_SIZE + gi;
    SurfaceInfo s;
    if (i >= PointTotal() || !PointSurface(i, s))
        return;
    if (UsePBGIBuffer == 0 && !SkyReachesObjectIndex(PointGBuffer[i].b.w))
        return;
    uint seed = (i * 1973u + 26699u) | 1u;
    AddLight(i, omnidirectional ? OmnidirectionalSkyLightAt(s, seed) : SkyLightAt(s, seed));
}

[numthreads(DEFERRED_POINT_TILE_SIZE, 1, 1)]
void SkyLightCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    SkyLightPoint(group.x, gi, false);
}

[numthreads(DEFERRED_POINT_TILE_SIZE, 1, 1)]
void SkyLightOmnidirectionalCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    SkyLightPoint(group.x, gi, true);
}

// ---- shadow words

RWStructuredBuffer<ShadowWord> TileShadowWordsOut : RWTILESHADOWBUFFER;

void StoreShadow(uint i, float visibility)
{
    uint words, stride;
    TileShadowWordsOut.GetDimensions(words, stride);
    if (i >= words)
        return;
    uint previous;
    InterlockedOr(TileShadowWordsOut[i].Value, (uint)(saturate(visibility) * 255.0 + 0.5) << (ChannelShift & 31),
                  previous);
}

// The point of thread gi of a light-tile job, with its surface.
bool ShadowPoint(uint job, uint gi, out uint i, out SurfaceInfo s)
{
    uint mask;
    uint record = JobRecord(job, mask);
    i = 0;
    s = (SurfaceInfo)0;
    return mask != 0 && TilePoint(record, gi, i) && PointSurface(i, s);
}

[numthreads(DEFERRED_POINT_TILE_SIZE, 1, 1)]
void SpotShadowCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint i;
    SurfaceInfo s;
    if (ShadowPoint(group.x, gi, i, s))
        StoreShadow(i, CompareMap(s.position, s.normal));
}

[numthreads(DEFERRED_POINT_TILE_SIZE, 1, 1)]
void SpotVarianceShadowCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint i;
    SurfaceInfo s;
    if (ShadowPoint(group.x, gi, i, s))
        StoreShadow(i, CompareVariance(s.position));
}

[numthreads(DEFERRED_POINT_TILE_SIZE, 1, 1)]
void AreaDeepVolumeShadowCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint i;
    SurfaceInfo s;
    if (ShadowPoint(group.x, gi, i, s))
        StoreShadow(i, CompareDeepVolume(s.position, s.normal));
}

[numthreads(DEFERRED_POINT_TILE_SIZE, 1, 1)]
void PointShadowCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint i;
    SurfaceInfo s;
    if (ShadowPoint(group.x, gi, i, s))
        StoreShadow(i, ComparePoint(s.position));
}

[numthreads(DEFERRED_POINT_TILE_SIZE, 1, 1)]
void PointVarianceShadowCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint i;
    SurfaceInfo s;
    if (ShadowPoint(group.x, gi, i, s))
        StoreShadow(i, ComparePointVariance(s.position));
}

#define COMPUTE_TECHNIQUE(NAME, FUNCTION) \
    technique11 NAME { pass P0 { SetComputeShader(CompileShader(cs_5_0, FUNCTION())); } }

COMPUTE_TECHNIQUE(GenerateTileData, GenerateTileDataCS)
COMPUTE_TECHNIQUE(EvaluateVisibleLightsPerTile, VisibleLightsPerTileCS)
COMPUTE_TECHNIQUE(GenerateLighting, GenerateLightingCS)
COMPUTE_TECHNIQUE(GenerateLightingAreaLights, GenerateLightingCS)
COMPUTE_TECHNIQUE(EvaluateUnshadowedDirectionalLights, DirectionalLightsCS)
COMPUTE_TECHNIQUE(EvaluateUnshadowedAmbientLights, AmbientLightsCS)
COMPUTE_TECHNIQUE(EvaluateVisibleTilesForLight, VisibleTilesForLightCS)
COMPUTE_TECHNIQUE(EvaluateVisibleTilesForShadowSpotLight, VisibleTilesForLightCS)
COMPUTE_TECHNIQUE(EvaluatePointLightPBLTiles, SingleLightCS)
COMPUTE_TECHNIQUE(EvaluateSpotLightPBLTiles, SingleLightCS)
COMPUTE_TECHNIQUE(EvaluateAreaLightPBLTiles, SingleLightCS)
COMPUTE_TECHNIQUE(EvaluateVisibleLightBatchTiles, VisibleLightBatchTilesCS)
COMPUTE_TECHNIQUE(EvaluateLightBatchPBL, LightBatchCS)
COMPUTE_TECHNIQUE(EvaluateVisibleTilesForMultiPointLight, VisibleTilesForGpuLightsCS)
COMPUTE_TECHNIQUE(EvaluateVisibleTilesForMeshAreaLight, VisibleTilesForGpuLightsCS)
COMPUTE_TECHNIQUE(EvaluateMultiPointLightTiles, GpuLightsCS)
COMPUTE_TECHNIQUE(EvaluateMeshAreaLightTiles, GpuLightsCS)
COMPUTE_TECHNIQUE(EvaluateSkyLighting, SkyLightCS)
COMPUTE_TECHNIQUE(EvaluateSkyLightingOmnidirectional, SkyLightOmnidirectionalCS)
COMPUTE_TECHNIQUE(EvaluateSpotLightShadowTiles, SpotShadowCS)
COMPUTE_TECHNIQUE(EvaluateSpotLightVarianceShadowTiles, SpotVarianceShadowCS)
COMPUTE_TECHNIQUE(EvaluateAreaLightShadowTiles, SpotShadowCS)
COMPUTE_TECHNIQUE(EvaluateAreaLightDeepVolumeShadowTiles, AreaDeepVolumeShadowCS)
COMPUTE_TECHNIQUE(EvaluatePointLightShadowTiles, PointShadowCS)
COMPUTE_TECHNIQUE(EvaluatePointLightVarianceShadowTiles, PointVarianceShadowCS)
