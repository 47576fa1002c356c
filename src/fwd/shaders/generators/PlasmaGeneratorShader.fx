// The plasma generator: sums of sines measured in the node's own space, in
// eight variants (MODE 0 to 7; other modes give 0). The image spans 20 units
// along its longer side; the node's transform moves, turns and scales the
// pattern, and its depth offset enters as z.

#include "PatternGeneratorCommon.fxh"

float Param0 : PARAM0;
float Param1 : PARAM1;
float Param2 : PARAM2;
float4 PlasmaColour : PLASMACOLOUR;
float BlendAmount : BLENDAMOUNT;
int Mode : MODE;
float PaletteAnimationOffset : PALETTEANIMATIONOFFSET;

float PlasmaValue(float3 q)
{
    float3 p = mul(float4(q, 1.0), WorldInverse).xyz;
    float x = p.x, y = p.y, z = p.z;
    float sx = 0.5 * sin(x) + 0.5;
    float sy = 0.5 * sin(y) + 0.5;
    float d = length(p);
    float r = 0.5 * sin(d * Param0 + 10.0 * Param1) + 0.5;
    float value = 0.0;
    if (Mode == 0) value = 0.4 * (sx + sy + 0.5 * sin(z) + 0.5);
    else if (Mode == 1) value = r;
    else if (Mode == 2) value = (sx + r) / 2.0;
    else if (Mode == 3) value = (r * sy + sx) / 2.0;
    else if (Mode == 4) value = 0.5 * sin(d * Param0 + x + 10.0 * Param1) + 0.5;
    else if (Mode == 5) value = 0.5 * cos(x / (0.2 * sin(y) + 0.8) + Param0) + 0.5;
    else if (Mode == 6) value = 0.5 * cos(x / (0.2 * sin(y / 2.0) + 0.8) + Param0) * sin(x + Param1) + 0.5;
    else if (Mode == 7) value = 0.5 * sin(sin(y) * Param0 + x) + 0.5;
    return min(value, 1.0);
}

float4 EmitPlasma2DPS(PatternVertex v) : SV_Target
{
    float2 q = 10.0 * (2.0 * (v.uv * NoiseAspect.xy) - 1.0);
    return PatternOutput(PlasmaValue(float3(q, 0.0)), PlasmaColour, BlendAmount, PaletteAnimationOffset);
}

float4 EmitPlasma3DPS(PatternVolumeTarget v) : SV_Target
{
    float3 q = 10.0 * (2.0 * (v.uvw * NoiseAspect) - 1.0);
    return PatternOutput(PlasmaValue(q), PlasmaColour, BlendAmount, PaletteAnimationOffset);
}

technique11 EmitPlasma2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, PatternDownVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, EmitPlasma2DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}

technique11 EmitPlasma3D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, PatternVolumeDownVS()));
        SetGeometryShader(CompileShader(gs_5_0, PatternVolumeGS()));
        SetPixelShader(CompileShader(ps_5_0, EmitPlasma3DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}
