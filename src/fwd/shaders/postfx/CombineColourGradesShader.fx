// "Combine Colour Grades": an image holding every colour of a 32^3 lattice
// (or 1,024 greys) is run through the node's colour effects, copied into a
// look-up table and applied to the layer with one nearest-entry look-up per
// pixel, mixed with the input by the blend amount alone (all four channels
// of BlendAmount hold it).
#include "PostProcessCommon.h"

float InvLutSize : INVLUTSIZE;
uint LutSize : LUTSIZE;
uint LutTilesX : LUTTILESX;
uint LutTilesY : LUTTILESY;
float MaxRange : MAXRANGE;
float InvMaxRange : INVMAXRANGE;

Texture2D InputBuffer : INPUTBUFFER;
Texture2D ColourRenderTarget : COLOURRENDERTARGET;
Texture3D CubeLut3DTexture : CUBELUT3DTEXTURE;
Texture2D CubeLut1DTexture : CUBELUT1DTEXTURE;
RWTexture3D<float4> RWCubeLut3DTexture : RWCUBELUT3DTEXTURE;
RWTexture2D<float4> RWCubeLut1DTexture : RWCUBELUT1DTEXTURE;

SamplerState CombineGradesPointClamp {
    Filter = MIN_MAG_MIP_POINT;
    AddressU = CLAMP;
    AddressV = CLAMP;
    AddressW = CLAMP;
};

// Tiles of LutSize x LutSize, LutTilesX across: red along x, green along y,
// blue by tile.
float4 InitialiseColourTargetPS(PostProcessVertex v) : SV_Target
{
    const uint2 p = uint2(v.position.xy);
    const uint mask = LutSize - 1;
    const float3 index = float3(p.x & mask, p.y & mask, (p.y / LutSize) * LutTilesX + p.x / LutSize);
    return float4(index * InvLutSize * MaxRange, 1.0);
}

float4 InitialiseColourTarget1DPS(PostProcessVertex v) : SV_Target
{
    const uint2 p = uint2(v.position.xy);
    const float i = float(p.y * LutTilesX + p.x);
    return float4(float3(i, i, i) * InvLutSize * MaxRange, 1.0);
}

[numthreads(4, 4, 4)]
void CreateColourLookupCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= LutSize || id.y >= LutSize || id.z >= LutSize) return;
    const uint2 source = uint2((id.z & (LutTilesX - 1)) * LutSize + id.x, (id.z / LutTilesX) * LutSize + id.y);
    RWCubeLut3DTexture[id] = ColourRenderTarget.Load(int3(source, 0));
}

[numthreads(64, 1, 1)]
void CreateColourLookup1DCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= LutTilesX * LutTilesY) return;
    const uint2 source = uint2(id.x & (LutTilesX - 1), id.x / LutTilesX);
    RWCubeLut1DTexture[uint2(id.x, 0)] = ColourRenderTarget.Load(int3(source, 0));
}

float4 ApplyLut3DPS(PostProcessVertex v) : SV_Target
{
    const float4 c = InputBuffer.Load(int3(v.position.xy, 0));
    const float3 s = saturate(c.rgb * InvMaxRange);
    const float3 l = CubeLut3DTexture.SampleLevel(CombineGradesPointClamp, s, 0).rgb;
    return float4(c.rgb + BlendAmount.x * (l - c.rgb), c.a);
}

float4 ApplyLut1DPS(PostProcessVertex v) : SV_Target
{
    const float4 c = InputBuffer.Load(int3(v.position.xy, 0));
    const float3 s = saturate(c.rgb * InvMaxRange);
    const float y = 0.3086 * s.r + 0.6094 * s.g + 0.082 * s.b;
    const float3 l = CubeLut1DTexture.SampleLevel(CombineGradesPointClamp, float2(y, 0.0), 0).rgb;
    return float4(c.rgb + BlendAmount.x * (l - c.rgb), c.a);
}

technique11 InitialiseColourTarget { POST_PROCESS_PASS(InitialiseColourTargetPS) }
technique11 InitialiseColourTarget1D { POST_PROCESS_PASS(InitialiseColourTarget1DPS) }
technique11 CreateColourLookup { pass p0 { SetComputeShader(CompileShader(cs_5_0, CreateColourLookupCS())); } }
technique11 CreateColourLookup1D { pass p0 { SetComputeShader(CompileShader(cs_5_0, CreateColourLookup1DCS())); } }
technique11 ApplyLut3D { POST_PROCESS_PASS(ApplyLut3DPS) }
technique11 ApplyLut1D { POST_PROCESS_PASS(ApplyLut1DPS) }
