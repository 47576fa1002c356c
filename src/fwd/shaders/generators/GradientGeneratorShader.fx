// The gradient generator: a ramp over the distance d of each point from the
// origin of the node's space (WORLDINVERSE brings the image into it).
//   q = 2 x (uv x aspect) - 1 (v grows downwards), p = q in node space
//   d: mode 0 |p.y|, 1 |p.xyz|, 2 p.y clamped to 0..1,
//      3 atan2(p.y, p.x) / 2 pi + 0.5; other modes radial
//   g = saturate((d - inner) / (outer - inner)) ^ power
//   value = g inverted, else 1 - g
// Output, with a = BLENDAMOUNT (clamped to 0..1 by the node):
//   a linked colour ramp       ramp at (value, 0.5), its alpha x a
//   modes that blend by alpha  (colour.rgb, colour.a x value x a)
//   the other modes            (colour.rgb x value x a, colour.a)
#include "PatternGeneratorStages.fxh"

float4x4 WorldInverse : WORLDINVERSE;
float InnerRange : INNERRANGE;
float OuterRange : OUTERRANGE;
float FalloffPower : FALLOFFPOWER;
float4 GradientColour : GRADIENTCOLOUR;
float BlendAmount : BLENDAMOUNT;
int GradientMode : GRADIENTMODE;
int InvertGradient : INVERTGRADIENT;
float3 NoiseAspect : NOISEASPECT;
float4 BaseColour : BASECOLOUR;
int UseColourRamp : USECOLOURRAMP;
int BlendModeUsesAlpha : BLENDMODEUSESALPHA;
Texture2D ColourRampTexture : COLOURRAMPTEXTURE;

static const float GradientPi = 3.14159265;

float GradientValue(float3 p)
{
    float d;
    if (GradientMode == 0) d = abs(p.y);
    else if (GradientMode == 2) d = saturate(p.y);
    else if (GradientMode == 3) d = atan2(p.y, p.x) / (2.0 * GradientPi) + 0.5;
    else d = length(p);
    float g = pow(saturate((d - InnerRange) / (OuterRange - InnerRange)), FalloffPower);
    return InvertGradient != 0 ? g : 1.0 - g;
}

float4 GradientOutput(float value)
{
    if (UseColourRamp != 0) {
        float4 ramp = ColourRampTexture.SampleLevel(PatternRampSampler, float2(value, 0.5), 0);
        return float4(ramp.rgb, ramp.a * BlendAmount);
    }
    if (BlendModeUsesAlpha != 0) return float4(GradientColour.rgb, GradientColour.a * value * BlendAmount);
    return float4(GradientColour.rgb * value * BlendAmount, GradientColour.a);
}

float4 EmitGradient2DPS(PatternVertex v) : SV_Target
{
    float2 q = 2.0 * (v.uv * NoiseAspect.xy) - 1.0;
    float4 p = mul(float4(q, 0.0, 1.0), WorldInverse);
    return GradientOutput(GradientValue(p.xyz));
}

float4 EmitGradient3DPS(PatternVolumeTarget v) : SV_Target
{
    float3 q = 2.0 * (v.uvw * NoiseAspect) - 1.0;
    float4 p = mul(float4(q, 1.0), WorldInverse);
    return GradientOutput(GradientValue(p.xyz));
}

technique11 EmitGradient2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, PatternDownVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, EmitGradient2DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}

technique11 EmitGradient3D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, PatternVolumeDownVS()));
        SetGeometryShader(CompileShader(gs_5_0, PatternVolumeGS()));
        SetPixelShader(CompileShader(ps_5_0, EmitGradient3DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}
