// Digital colour blocks: glitched blocks show posterised, channel-masked,
// lifted and shifted copies of the frame held at the last refresh, their
// look picked by the bits the overlapping glitches exclusive-or together
// (equal overlaps cancel).
#define GLITCH_VALUE uint
#include "DigitalBlockGlitchCommon.fxh"

RWTexture2D<uint> RWBlockInfoTexture : RWBLOCKINFOTEXTURE;
Texture2D<uint> BlockInfoTexture : BLOCKINFOTEXTURE;
float4 CCMatrix[4] : CCMATRIX;

uint GlitchNewValue(uint k)
{
    return GlitchHash(13u * k + 7u);
}

void GlitchMarkBlock(uint2 block, uint value)
{
    InterlockedXor(RWBlockInfoTexture[block], value);
}

float4 CopyToScreenPS(PostProcessVertex input) : SV_Target
{
    const int2 p = int2(input.position.xy);
    const float4 c = InputBuffer.Load(int3(p, 0));
    const uint edge = max(BlockSizeInt, 1u);
    const uint v = BlockInfoTexture.Load(int3(uint2(p) / edge, 0));
    if (v == 0u) return PostProcessBlend(c, c);

    const uint i = (uint(p.y) / edge) * edge + uint(p.x) / edge;
    const int2 offset = int2(int(float(GlitchHash(17u * v + 3u)) * DisplaceAmount * 1000.0 / 4294967296.0),
                             int(float(GlitchHash(37u * v + 7u)) * DisplaceAmount * 200.0 / 4294967296.0));
    const float4 s = GlitchHeldAt(p + offset);
    const float q = exp2(float((v >> 16) & 7u)) + 1.0;
    const float r = float(GlitchHash(i)) * (1.0 / 1073741824.0) - 1.0;
    const float3 t = floor((s.rgb + 0.07 * r) * q * 0.8) / q;
    const float3 mask = float3((v >> 1) & 1u, (v >> 2) & 1u, (v >> 3) & 1u);
    float3 lift = 0.8 * float3((v >> 4) & 1u, (v >> 5) & 1u, (v >> 6) & 1u);
    if (((v >> 4) & 7u) == 7u) lift = float3(0, 0, 0);
    float3 colour = t * mask + lift;
    if ((v >> 7) & 1u) colour = frac(colour);
    if ((v >> 8) & 1u) colour = s.rgb;
    const float4 result = colour.r * CCMatrix[0] + colour.g * CCMatrix[1] + colour.b * CCMatrix[2] + CCMatrix[3];
    return PostProcessBlend(c, float4(result.rgb, c.a));
}

technique11 CopyToScreen { POST_PROCESS_PASS(CopyToScreenPS) }
