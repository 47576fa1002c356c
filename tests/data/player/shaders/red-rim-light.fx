// A document's own lighting effect: the renderer's tiled lighting with a
// rim light that adds red to every lit pixel of every tile.
#include "DeferredLighting.fx"

[numthreads(64, 1, 1)]
void EveryTileCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x < TileRecordCount() && id.x < JobCapacity())
        AppendJob(uint4(id.x, 1, 0, 0));
}

[numthreads(8, 8, 1)]
void RedRimCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint mask;
    uint record = JobRecord(group.x, mask);
    uint2 pixel;
    uint first, count;
    if (mask == 0 || !PixelSlots(record, gi, pixel, first, count))
        return;
    for (uint k = 0; k < count; ++k) {
        DecodedSurface d;
        if (LitSurface(first + k, pixel, d))
            AddLight(first + k, float3(8, 0, 0));
    }
}

COMPUTE_TECHNIQUE(AnalyseRimLightingTiles, EveryTileCS)
COMPUTE_TECHNIQUE(GenerateRimLighting, RedRimCS)
