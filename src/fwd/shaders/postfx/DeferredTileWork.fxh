// What the effects that work on a deferred layer's samples after its lights
// share: the tile records, sample surfaces and per-sample lighting, the
// active-tile list, the sample slots of a pixel of a listed tile and the
// object index of a sample (the colour target's alpha x 255).
#ifndef DEFERRED_TILE_WORK_FXH
#define DEFERRED_TILE_WORK_FXH

#include "DeferredLightingCommon.h"

StructuredBuffer<TileWord> WorkTileInfo : DEFERREDTILEINFOBUFFER;
ByteAddressBuffer WorkTileCount : DEFERREDTILEINFOCOUNTBUFFER;
StructuredBuffer<PixelSamples> WorkPixelSamples : PIXELSAMPLEINFOBUFFER;
StructuredBuffer<SampleSurface> WorkSurfaces : SAMPLESURFACEBUFFER;
RWStructuredBuffer<SampleLighting> WorkLighting : RWLIGHTINGMSAABUFFER;
struct ActiveTileWord { uint Value; };
AppendStructuredBuffer<ActiveTileWord> ActiveTilesOut : RWACTIVETILEBUFFER;
StructuredBuffer<ActiveTileWord> ActiveTiles : ACTIVETILEBUFFER;
uint GBufferSamples : GBUFFERSAMPLECOUNT = 1;
uint AffectingObjectMask : AFFECTINGOBJECTMASK = 0xFFFFFFFF;

uint WorkRecordCount()
{
    uint words, stride;
    WorkTileInfo.GetDimensions(words, stride);
    return min(WorkTileCount.Load(0), words / DEFERRED_TILE_INFO_WORDS);
}

uint2 WorkTileOrigin(uint record)
{
    return uint2(WorkTileInfo[record * DEFERRED_TILE_INFO_WORDS + 8].Value,
                 WorkTileInfo[record * DEFERRED_TILE_INFO_WORDS + 9].Value);
}

// The first slot and the slot count of a pixel of a record, the count
// bounded by the lighting buffer.
uint2 WorkPixelSlots(uint record, uint pixelInTile)
{
    uint n, stride;
    WorkPixelSamples.GetDimensions(n, stride);
    uint index = record * DEFERRED_TILE_PIXELS + pixelInTile;
    uint2 info = index < n ? WorkPixelSamples[index].Value : uint2(0, 0);
    uint slots, lstride;
    WorkLighting.GetDimensions(slots, lstride);
    return uint2(info.x, info.x < slots ? min(info.y, slots - info.x) : 0);
}

// The listed record of a group, or false past the list.
bool WorkActiveRecord(uint group, out uint record)
{
    uint active, stride;
    ActiveTiles.GetDimensions(active, stride);
    record = group < active ? ActiveTiles[group].Value : 0;
    return group < active;
}

// Whether any pixel of the record holds a sample of material with the flag.
bool WorkRecordHasMaterial(uint record, uint flag)
{
    for (uint p = 0; p < DEFERRED_TILE_PIXELS; ++p) {
        uint2 slots = WorkPixelSlots(record, p);
        for (uint k = 0; k < slots.y; ++k) {
            uint4 v = WorkSurfaces[slots.x + k].Value;
            if (asfloat(v.x) < 1.0 && (LoadMaterial((v.z >> 24) & 255).m_flag & flag) != 0)
                return true;
        }
    }
    return false;
}

// The object index of sample k of a pixel (sample 0 for a pixel of one slot).
uint WorkObjectIndex(uint2 pixel, uint k)
{
    float a = GBufferSamples > 1 ? ColourBufferMS.Load(int2(pixel), min(k, GBufferSamples - 1)).a
                                 : ColourBuffer.Load(int3(pixel, 0)).a;
    return uint(a * 255.0 + 0.5);
}

bool WorkObjectSelected(uint index)
{
    return AffectingObjectMask == 0xFFFFFFFFu || (AffectingObjectMask & (1u << (index & 31u))) != 0;
}

void WorkAddLighting(uint slot, float3 light)
{
    WorkLighting[slot].Value = PackLighting(UnpackLighting(WorkLighting[slot].Value) + max(light, 0.0));
}

#endif
