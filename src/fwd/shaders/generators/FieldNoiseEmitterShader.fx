// The fractal noise generator: octaves of improved gradient noise.
//   2D: q = (u aspect.x, v aspect.y, time + 0.5) x scale (v grows upwards),
//       p = q moved by WORLD, 3D noise
//   3D: q = uvw x aspect x scale moved by WORLD, w = (time + 0.5) x scale,
//       4D noise of (p, w)
//   sum = sum over the octaves of 0.5 gain^i noise(p lacunarity^i)
//   v = sum + 0.5, 0 below the threshold
// Output, with a = AMOUNT and c = NOISECOLOUR:
//   a linked colour ramp       ramp at (v, 0.5), its alpha x a
//   blend mode "Multiply"      1 + a (c v - 1) in all four channels
//   modes that blend by alpha  (c.rgb, c.a v a)
//   the other modes            (c.rgb v a, c.a)
// The 3D noise reads the 2D permutation and permuted-gradient textures; the
// 4D noise hashes through the 1D permutation texture and takes its corner
// gradients from the 32 four-dimensional directions (hash mod 32).
#include "PatternGeneratorStages.fxh"
#include "PerlinShader.h"

float4x4 World : WORLD;
float Amount : AMOUNT;
float NoiseScale : NOISESCALE;
float NoiseThreshold : NOISETHRESHOLD;
float Lacunarity : LACUNARITY;
float Gain : GAIN;
float AnimationSpeed : ANIMATIONSPEED;
int NumOctaves : NUMOCTAVES;
float4 NoiseColour : NOISECOLOUR;
float GenerationTime : GENERATIONTIME;
float3 NoiseAspect : NOISEASPECT;
float4 BaseColour : BASECOLOUR;
int UseColourRamp : USECOLOURRAMP;
int BlendModeUsesAlpha : BLENDMODEUSESALPHA;
int BlendModeMultiply : BLENDMODEMLTIPLY;
Texture2D ColourRampTexture : COLOURRAMPTEXTURE;
#include "ImprovedNoise4D.h"

float FractalValue(float sum)
{
    float v = sum + 0.5;
    return v < NoiseThreshold ? 0.0 : v;
}

float4 FractalOutput(float v)
{
    if (UseColourRamp != 0) {
        float4 ramp = ColourRampTexture.SampleLevel(PatternRampSampler, float2(v, 0.5), 0);
        return float4(ramp.rgb, ramp.a * Amount);
    }
    if (BlendModeMultiply != 0) return 1.0 + Amount * (NoiseColour * v - 1.0);
    if (BlendModeUsesAlpha != 0) return float4(NoiseColour.rgb, NoiseColour.a * v * Amount);
    return float4(NoiseColour.rgb * v * Amount, NoiseColour.a);
}

float4 EmitNoise2DPS(PatternVertex v) : SV_Target
{
    float3 q = float3(v.uv.x * NoiseAspect.x, v.uv.y * NoiseAspect.y, GenerationTime + 0.5) * NoiseScale;
    float3 p = mul(float4(q, 1.0), World).xyz;
    float sum = 0.0, frequency = 1.0, amplitude = 0.5;
    for (int i = 0; i < NumOctaves; ++i) {
        sum += amplitude * PerlinNoise(p * frequency);
        frequency *= Lacunarity;
        amplitude *= Gain;
    }
    return FractalOutput(FractalValue(sum));
}

float4 EmitNoise3DPS(PatternVolumeTarget v) : SV_Target
{
    float3 q = (v.uvw * NoiseAspect) * NoiseScale;
    float4 p = float4(mul(float4(q, 1.0), World).xyz, (GenerationTime + 0.5) * NoiseScale);
    float sum = 0.0, frequency = 1.0, amplitude = 0.5;
    for (int i = 0; i < NumOctaves; ++i) {
        sum += amplitude * ImprovedNoise4(p * frequency);
        frequency *= Lacunarity;
        amplitude *= Gain;
    }
    return FractalOutput(FractalValue(sum));
}

technique11 EmitNoise2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, PatternUpVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, EmitNoise2DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}

technique11 EmitNoise3D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, PatternVolumeUpVS()));
        SetGeometryShader(CompileShader(gs_5_0, PatternVolumeGS()));
        SetPixelShader(CompileShader(ps_5_0, EmitNoise3DPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PatternNoDepth, 0);
        SetRasterizerState(PatternNoCull);
    }
}
