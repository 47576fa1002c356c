// What the two ambient-occlusion effects share: the deferred renderer's tile
// records of the layer, the sample slots of one pixel of a record (bounded
// by the record's own slot space, 64 pixels x the layer's samples, and by
// the buffers), the view depth of a stored depth and the ambient half of a
// lighting slot. One thread per pixel of an 8 x 8 tile.
#ifndef TESS_AMBIENT_OCCLUSION_TILES_FXH
#define TESS_AMBIENT_OCCLUSION_TILES_FXH

#include "DeferredLightingCommon.h"

StructuredBuffer<TileWord> AoTileInfo : DEFERREDTILEINFOBUFFER;
ByteAddressBuffer AoTileCount : DEFERREDTILEINFOCOUNTBUFFER;
StructuredBuffer<PixelSamples> AoPixelSamples : PIXELSAMPLEINFOBUFFER;
StructuredBuffer<SampleSurface> AoSurfaces : SAMPLESURFACEBUFFER;
RWStructuredBuffer<SampleLighting> AoLighting : RWLIGHTINGMSAABUFFER;
float4x4 AoView : VIEW;
float4x4 AoProjection : PROJECTION;
float4x4 AoProjectionInverse : PROJECTIONINVERSE;
uint AoLayerSamples : RENDERLAYERNUMMULTISAMPLES;
// For override effects: the objects the node is limited to.
uint AffectingObjectMask : AFFECTINGOBJECTMASK;

uint AoTileRecords()
{
    uint words, stride;
    AoTileInfo.GetDimensions(words, stride);
    return min(AoTileCount.Load(0), words / DEFERRED_TILE_INFO_WORDS);
}

// The slots of pixel gi of the record: false past the records. Each record
// owns the slots [offset, offset + 64 x samples); a pixel's run is cut to
// that space and to the buffers, so no thread reads another tile's slots
// or past the end.
bool AoPixelSlots(uint record, uint gi, out uint2 pixel, out uint first, out uint count)
{
    pixel = uint2(0, 0);
    first = 0;
    count = 0;
    if (record >= AoTileRecords() || gi >= DEFERRED_TILE_PIXELS)
        return false;
    uint base = record * DEFERRED_TILE_INFO_WORDS;
    pixel = uint2(AoTileInfo[base + 8].Value, AoTileInfo[base + 9].Value) +
            uint2(gi % DEFERRED_TILE_SIZE, gi / DEFERRED_TILE_SIZE);
    uint pixels, pstride, slots, lstride, surfaces, sstride;
    AoPixelSamples.GetDimensions(pixels, pstride);
    AoLighting.GetDimensions(slots, lstride);
    AoSurfaces.GetDimensions(surfaces, sstride);
    uint index = record * DEFERRED_TILE_PIXELS + gi;
    if (index >= pixels)
        return false;
    uint2 run = AoPixelSamples[index].Value;
    uint spaceFirst = AoTileInfo[base + 10].Value;
    uint spaceEnd = min(spaceFirst + DEFERRED_TILE_PIXELS * clamp(AoLayerSamples, 1u, 16u), min(slots, surfaces));
    if (run.x < spaceFirst || run.x >= spaceEnd)
        return false;
    first = run.x;
    count = min(run.y, spaceEnd - run.x);
    return true;
}

// The view-space position of a stored depth under a pixel position in
// [0, 1]^2 (v down): through the inverse projection, so perspective and
// orthographic cameras alike.
float3 AoViewPosition(float2 uv, float depth)
{
    float4 v = mul(float4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, depth, 1.0), AoProjectionInverse);
    return v.xyz / v.w;
}

// The slot's light times f, its ambient half kept.
uint2 AoScaleLight(uint2 v, float f)
{
    uint2 scaled = PackLighting(UnpackLighting(v) * f);
    return uint2(scaled.x, (scaled.y & 0xFFFFu) | (v.y & 0xFFFF0000u));
}

#endif
