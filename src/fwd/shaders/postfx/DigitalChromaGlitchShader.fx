// Digital chroma glitch: glitched blocks are displaced by the sum of the
// overlapping glitches' offsets and their colour channels split: red one
// way and green and blue a quarter the other ("CopyToScreen"), dark and
// light mixed ("CopyToScreenLumSplit") or no split ("CopyToScreenAll").
#define GLITCH_VALUE float
#include "DigitalBlockGlitchCommon.fxh"

RWTexture2D<int> RWBlockInfoXTexture : RWBLOCKINFOXTEXTURE;
RWTexture2D<int> RWBlockInfoYTexture : RWBLOCKINFOYTEXTURE;
Texture2D<int> BlockInfoXTexture : BLOCKINFOXTEXTURE;
Texture2D<int> BlockInfoYTexture : BLOCKINFOYTEXTURE;
float GlitchLevelBlend : GLITCHLEVELBLEND;

float GlitchNewValue(uint k)
{
    return float(GlitchHash(17u * k + 3u)) * (1.0 / 1073741824.0) - 1.0;
}

void GlitchMarkBlock(uint2 block, float value)
{
    const float d = value * DisplaceAmount;
    InterlockedAdd(RWBlockInfoXTexture[block], int(d * 100.0));
    InterlockedAdd(RWBlockInfoYTexture[block], int(d * 20.0));
}

// The input at p, and the held frame at p + d and p - d / 4 (A and B);
// false where the block is not displaced.
bool ChromaGlitchSamples(int2 p, out float4 c, out float4 a, out float4 b)
{
    c = InputBuffer.Load(int3(p, 0));
    const uint edge = max(BlockSizeInt, 1u);
    const int3 block = int3(uint2(p) / edge, 0);
    const int2 d = int2(BlockInfoXTexture.Load(block), BlockInfoYTexture.Load(block));
    a = c;
    b = c;
    if (d.x == 0 && d.y == 0) return false;
    a = GlitchHeldAt(p + d);
    b = GlitchHeldAt(p - d / 4);
    return true;
}

float4 CopyToScreenPS(PostProcessVertex input) : SV_Target
{
    float4 c, a, b;
    if (!ChromaGlitchSamples(int2(input.position.xy), c, a, b)) return PostProcessBlend(c, c);
    return PostProcessBlend(c, float4(a.r, b.g, b.b, c.a));
}

float4 CopyToScreenLumSplitPS(PostProcessVertex input) : SV_Target
{
    float4 c, a, b;
    if (!ChromaGlitchSamples(int2(input.position.xy), c, a, b)) return PostProcessBlend(c, c);
    return PostProcessBlend(c, float4(lerp(a.rgb, b.rgb, GlitchLevelBlend), c.a));
}

float4 CopyToScreenAllPS(PostProcessVertex input) : SV_Target
{
    float4 c, a, b;
    if (!ChromaGlitchSamples(int2(input.position.xy), c, a, b)) return PostProcessBlend(c, c);
    return PostProcessBlend(c, float4(a.rgb, c.a));
}

technique11 CopyToScreen { POST_PROCESS_PASS(CopyToScreenPS) }
technique11 CopyToScreenLumSplit { POST_PROCESS_PASS(CopyToScreenLumSplitPS) }
technique11 CopyToScreenAll { POST_PROCESS_PASS(CopyToScreenAllPS) }
