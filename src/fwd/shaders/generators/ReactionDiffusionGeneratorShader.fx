// The reaction-diffusion generator: a Gray-Scott simulation on a state of
// two half floats per texel, A (the substrate) and B (the catalyst), shown
// as 1 - A. The feed rate grows down the image and the kill rate across it,
// so that one image shows spots, stripes and waves side by side.
//
// SeedRD2D fills the state with noise; each UpdateRD2D is one step:
//   L  = 0.5 (diagonal neighbours) + (edge neighbours) - 6 centre
//   dA = 0.07 L.A - A B^2 + F (1 - A)       F = 0.05 v
//   dB = 0.035 L.B + A B^2 - (F + K) B      K = 0.025 + 0.05 u
//   (A, B) = saturate((A, B) + 2 (dA, dB))
// Neighbours wrap around the state's borders (modulo its size, whatever
// the size), so the left and right, top and bottom borders join.

#include "PatternGeneratorCommon.fxh"

float3 CellScale : CELLSCALE;
float Hardness : HARDNESS;
float4 PlasmaColour : PLASMACOLOUR;
float BlendAmount : BLENDAMOUNT;
float PaletteAnimationOffset : PALETTEANIMATIONOFFSET;
float2 StateSize : RDSIZEM1;
Texture2D StateTexture : RDTEXTURE2D;

SamplerState StateSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

// The simulation passes cover their state with one triangle; they read
// only the pixel position.
float4 StateVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2(float((id << 1) & 2u), float(id & 2u));
    return float4(corner * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
}

float4 SeedRD2DPS(float4 position : SV_Position) : SV_Target
{
    // The pixel centre's uv, exactly.
    float2 uv = position.xy / StateSize;
    float s = sin(41.0 * uv.x + 289.0 * uv.y);
    return float4(frac(2097152.0 * s), frac(262144.0 * s), 0.0, 1.0);
}

// The state at p + offset, wrapped around the state's size; a previous
// state of another size is read within its own bounds.
float2 StateAt(int2 p, int2 offset, int2 size, int2 previous)
{
    int2 q = int2((uint2(p + offset + size)) % uint2(size));
    q = min(q, previous - 1);
    return StateTexture.Load(int3(q, 0)).xy;
}

float4 UpdateRD2DPS(float4 position : SV_Position) : SV_Target
{
    int2 size = max(int2(StateSize), int2(1, 1));
    uint previousWidth, previousHeight;
    StateTexture.GetDimensions(previousWidth, previousHeight);
    int2 previous = max(int2(previousWidth, previousHeight), int2(1, 1));
    int2 p = int2(position.xy);
    float2 uv = position.xy / StateSize;

    float2 centre = StateAt(p, int2(0, 0), size, previous);
    float2 diagonal = StateAt(p, int2(-1, -1), size, previous) + StateAt(p, int2(1, -1), size, previous) +
                      StateAt(p, int2(-1, 1), size, previous) + StateAt(p, int2(1, 1), size, previous);
    float2 edge = StateAt(p, int2(0, -1), size, previous) + StateAt(p, int2(-1, 0), size, previous) +
                  StateAt(p, int2(1, 0), size, previous) + StateAt(p, int2(0, 1), size, previous);
    float2 laplacian = 0.5 * diagonal + edge - 6.0 * centre;

    float a = centre.x, b = centre.y;
    float feed = 0.05 * uv.y;
    float kill = 0.025 + 0.05 * uv.x;
    float reaction = a * b * b;
    float da = 0.07 * laplacian.x - reaction + feed * (1.0 - a);
    float db = 0.035 * laplacian.y + reaction - (feed + kill) * b;
    return float4(saturate(float2(a, b) + 2.0 * float2(da, db)), 0.0, 1.0);
}

float4 EmitCells2DPS(PatternVertex v) : SV_Target
{
    float value = 1.0 - StateTexture.SampleLevel(StateSampler, v.uv, 0).x;
    return PatternOutput(value, PlasmaColour, BlendAmount, PaletteAnimationOffset);
}

// A volume gets one constant: the output rule at value 0.
float4 EmitCells3DPS(PatternVolumeTarget v) : SV_Target
{
    return PatternOutput(0.0, PlasmaColour, BlendAmount, PaletteAnimationOffset);
}

technique11 SeedRD2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, StateVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, SeedRD2DPS()));
        SetBlendState(NoBlending, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}

technique11 UpdateRD2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, StateVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, UpdateRD2DPS()));
        SetBlendState(NoBlending, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}

technique11 EmitCells2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, PatternDownVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, EmitCells2DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}

technique11 EmitCells3D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, PatternVolumeDownVS()));
        SetGeometryShader(CompileShader(gs_5_0, PatternVolumeGS()));
        SetPixelShader(CompileShader(ps_5_0, EmitCells3DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}
