// The grid generator: lines at the integer coordinates of the node's space
// (WORLDINVERSE brings the image into it; the image spans 20 cells along
// its longer side at unit scale).
//   q = 20 x (uv x aspect) - 1 (v grows downwards), p = q in node space
//   per axis: f = 2 fract(p) - 1 (-1 and 1 at the cell edges),
//     s = saturate(((1 - width) - |f|) x hardness / width): 1 inside the
//     cell, 0 on the line; a width of 0 or less draws no line (s = 1)
//   m = s.x below 2 axes, min(s.x, s.y) at 2, min over x, y, z from 3 (3D)
//   value = 1 - contrast x (1 - m)
// Output as the gradient generator's, with GRIDCOLOUR.
#include "PatternGeneratorStages.fxh"

float4x4 WorldInverse : WORLDINVERSE;
float GridLineWidth : GRIDLINEWIDTH;
float Contrast : CONTRAST;
float Hardness : HARDNESS;
float4 GridColour : GRIDCOLOUR;
float BlendAmount : BLENDAMOUNT;
int GridDimension : GRIDDIMENSION;
float3 NoiseAspect : NOISEASPECT;
float4 BaseColour : BASECOLOUR;
int UseColourRamp : USECOLOURRAMP;
int BlendModeUsesAlpha : BLENDMODEUSESALPHA;
Texture2D ColourRampTexture : COLOURRAMPTEXTURE;

float3 GridCellInterior(float3 p)
{
    if (!(GridLineWidth > 0.0)) return float3(1.0, 1.0, 1.0);
    float3 f = 2.0 * frac(p) - 1.0;
    return saturate(((1.0 - GridLineWidth) - abs(f)) * Hardness / GridLineWidth);
}

float4 GridOutput(float m)
{
    float value = 1.0 - Contrast * (1.0 - m);
    if (UseColourRamp != 0) {
        float4 ramp = ColourRampTexture.SampleLevel(PatternRampSampler, float2(value, 0.5), 0);
        return float4(ramp.rgb, ramp.a * BlendAmount);
    }
    if (BlendModeUsesAlpha != 0) return float4(GridColour.rgb, GridColour.a * value * BlendAmount);
    return float4(GridColour.rgb * value * BlendAmount, GridColour.a);
}

float4 EmitGrid2DPS(PatternVertex v) : SV_Target
{
    float2 q = 20.0 * (v.uv * NoiseAspect.xy) - 1.0;
    float4 p = mul(float4(q, 0.0, 1.0), WorldInverse);
    float3 s = GridCellInterior(p.xyz);
    return GridOutput(min(GridDimension, 2) < 2 ? s.x : min(s.x, s.y));
}

float4 EmitGrid3DPS(PatternVolumeTarget v) : SV_Target
{
    float3 q = 20.0 * (v.uvw * NoiseAspect) - 1.0;
    float4 p = mul(float4(q, 1.0), WorldInverse);
    float3 s = GridCellInterior(p.xyz);
    float m = GridDimension < 2 ? s.x : GridDimension == 2 ? min(s.x, s.y) : min(min(s.x, s.y), s.z);
    return GridOutput(m);
}

technique11 EmitGrid2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, PatternDownVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, EmitGrid2DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}

technique11 EmitGrid3D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, PatternVolumeDownVS()));
        SetGeometryShader(CompileShader(gs_5_0, PatternVolumeGS()));
        SetPixelShader(CompileShader(ps_5_0, EmitGrid3DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}
