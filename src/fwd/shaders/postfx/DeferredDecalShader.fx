// "Deferred Decal": a test pattern written into a deferred layer's
// per-sample lighting, after its lights and before its composition. Each
// sample's world position goes through INVDECALTRANSFORM into the decal's
// space l; with f = frac(8 l) - 0.5 per axis, samples where length(f) is
// 0.5 or more light up red (1, 0, 0): a red lattice around spheres of
// diameter 1/8 spaced 1/8 apart, untouched at the cells' centres. The
// decal's image, matrix and object mask are bound but do not shape the
// pattern.
//
// "AnalyseTiles" appends every tile record of the layer to the active-tile
// list; "ApplyDecal" runs one 8 x 8 group per active tile, a thread per
// pixel over the pixel's run of sample slots.

#include "DeferredLightingCommon.h"

float4x4 DecalTransform : DECALTRANSFORM;
float4x4 InvDecalTransform : INVDECALTRANSFORM;
uint AffectingObjectMask : AFFECTINGOBJECTMASK;
Texture2D DeferredDecalTexture : DEFERREDDECALTEXTURE;

StructuredBuffer<TileWord> DecalTileInfo : DEFERREDTILEINFOBUFFER;
ByteAddressBuffer DecalTileCount : DEFERREDTILEINFOCOUNTBUFFER;
StructuredBuffer<PixelSamples> DecalPixelSamples : PIXELSAMPLEINFOBUFFER;
StructuredBuffer<SampleSurface> DecalSurfaces : SAMPLESURFACEBUFFER;
RWStructuredBuffer<SampleLighting> DecalLighting : RWLIGHTINGMSAABUFFER;
struct ActiveTileWord { uint Value; };
AppendStructuredBuffer<ActiveTileWord> ActiveTilesOut : RWACTIVETILEBUFFER;
StructuredBuffer<ActiveTileWord> ActiveTiles : ACTIVETILEBUFFER;

uint DecalRecordCount()
{
    uint words, stride;
    DecalTileInfo.GetDimensions(words, stride);
    return min(DecalTileCount.Load(0), words / DEFERRED_TILE_INFO_WORDS);
}

[numthreads(64, 1, 1)]
void AnalyseTilesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= DecalRecordCount())
        return;
    ActiveTileWord w;
    w.Value = id.x;
    ActiveTilesOut.Append(w);
}

// Whether a world position lies on the lattice.
bool OnDecalLattice(float3 world)
{
    const float3 l = mul(float4(world, 1.0), InvDecalTransform).xyz;
    const float3 f = frac(8.0 * l) - 0.5;
    return length(f) >= 0.5;
}

[numthreads(8, 8, 1)]
void ApplyDecalCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint active, stride;
    ActiveTiles.GetDimensions(active, stride);
    if (group.x >= active)
        return;
    const uint record = ActiveTiles[group.x].Value;
    if (record >= DecalRecordCount())
        return;
    const uint2 pixel = uint2(DecalTileInfo[record * DEFERRED_TILE_INFO_WORDS + 8].Value,
                              DecalTileInfo[record * DEFERRED_TILE_INFO_WORDS + 9].Value) +
                        uint2(gi % DEFERRED_TILE_SIZE, gi / DEFERRED_TILE_SIZE);
    uint n, nstride;
    DecalPixelSamples.GetDimensions(n, nstride);
    const uint index = record * DEFERRED_TILE_PIXELS + gi;
    const uint2 info = index < n ? DecalPixelSamples[index].Value : uint2(0, 0);
    uint slots, lstride, surfaces, sstride;
    DecalLighting.GetDimensions(slots, lstride);
    DecalSurfaces.GetDimensions(surfaces, sstride);
    const uint limit = min(slots, surfaces);
    const uint count = info.x < limit ? min(info.y, limit - info.x) : 0;
    for (uint k = 0; k < count; ++k) {
        const uint slot = info.x + k;
        const DecodedSurface d = DecodeSurface(DecalSurfaces[slot].Value, pixel);
        if (d.depth >= 1.0 || !OnDecalLattice(d.s.position))
            continue;
        // Red, the fourth half kept.
        const uint2 old = DecalLighting[slot].Value;
        const uint2 red = PackLighting(float3(1.0, 0.0, 0.0));
        DecalLighting[slot].Value = uint2(red.x, (old.y & 0xFFFF0000u) | red.y);
    }
}

technique11 AnalyseTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, AnalyseTilesCS())); } }
technique11 ApplyDecal { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyDecalCS())); } }
