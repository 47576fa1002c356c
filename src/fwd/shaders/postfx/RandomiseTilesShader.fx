// "Randomise Tiles": the image cut into a grid of tiles, each filled from
// another tile of the source displaced by whole tiles read per tile from
// two randomisation images (red of the X image, green of the Y image, times
// their ranges). With the delay active the effect is drawn once per delay:
// pass DelayIndex draws only the tiles whose delay image value (red, times
// DelayRange) is that delay, from the frame of that age, and the last pass
// of a cut-short run also takes the tiles of every longer delay. A gap of
// GapWidth - 1 dark columns and rows opens at each tile's top-left edge.
// Mixed with the frame at the pixel by the common post-process blend.
#include "PostProcessCommon.h"

float GapWidth : GAPWIDTH;
float RandomisationXRange : RANDOMISATIONXRANGE;
float RandomisationYRange : RANDOMISATIONYRANGE;
float DelayRange : DELAYRANGE;
int DelayActive : DELAYACTIVE;
int DelayIndex : DELAYINDEX;
int DelayLastIndex : DELAYLASTINDEX;
int ShowOffsets : SHOWOFFSETS;
uint TileSizeX : TILESIZEX;
uint TileSizeY : TILESIZEY;
uint NumTilesX : NUMTILESX;
uint NumTilesY : NUMTILESY;
uint NumTilesX2 : NUMTILESX2;
uint NumTilesY2 : NUMTILESY2;
uint UseAsAbsolutePositions : USEASABSOLUTEPOSITIONS;

Texture2D InputBuffer : INPUTBUFFER;
Texture2D RandomisationXTexture : RANDOMISATIONXTEXTURE;
Texture2D RandomisationYTexture : RANDOMISATIONYTEXTURE;
Texture2D DelayTexture : DELAYTEXTURE;

SamplerState TilesPointClamp { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };

// The texel at p, transparent black outside the image.
float4 TilesLoad(uint2 p)
{
    uint width, height;
    InputBuffer.GetDimensions(width, height);
    if (p.x >= width || p.y >= height) return float4(0, 0, 0, 0);
    return InputBuffer.Load(int3(p, 0));
}

float4 RandomiseTilesPS(PostProcessVertex v) : SV_Target
{
    const uint2 p = uint2(v.position.xy);
    const uint2 tileSize = max(uint2(TileSizeX, TileSizeY), uint2(1, 1));
    const uint2 tileCount = max(uint2(NumTilesX, NumTilesY), uint2(1, 1));
    const uint2 wholeTiles = max(uint2(NumTilesX2, NumTilesY2), uint2(1, 1));
    const uint2 tile = p / tileSize;
    const float2 t = float2(tile) / float2(tileCount);
    const float rx = RandomisationXTexture.SampleLevel(TilesPointClamp, t, 0).r;
    const float ry = RandomisationYTexture.SampleLevel(TilesPointClamp, t, 0).g;
    const float d = DelayTexture.SampleLevel(TilesPointClamp, t, 0).r;
    if (ShowOffsets != 0) return float4(rx, ry, d, 1);

    const uint2 local = p - tile * tileSize;
    const int2 offset = int2(rx * RandomisationXRange, ry * RandomisationYRange);
    const int k = int(d * DelayRange);
    if (DelayActive != 0 && (k < DelayIndex || k > DelayLastIndex)) discard;

    const uint2 source = (UseAsAbsolutePositions != 0 ? uint2(offset) : tile + uint2(offset)) % wholeTiles;
    const float4 fetched = TilesLoad(source * tileSize + local);
    const float2 gap = saturate(float2(local) + 1.0 - GapWidth);
    const float g = min(gap.x, gap.y);
    return PostProcessBlend(TilesLoad(p), float4(g * fetched.rgb, fetched.a));
}

technique11 RandomiseTiles { POST_PROCESS_PASS(RandomiseTilesPS) }
