// Noise shading: fractal improved Perlin noise in four dimensions (space
// or life in three, time in the fourth) modulates the shading colour
// inside a radial falloff around the reference frame. Octaves are summed
// with amplitudes 0.5, 0.5 Gain, ... and frequencies 1, Lacunarity, ...;
// the sum times IntensityScale, saturated, weights NoiseColour (see
// ShadingBlend) or scales the alpha (mode 4, no falloff there either).

#include "ParticleShadingCommon.fxh"
#include "ImprovedNoise4D.h"

float4x4 PositionTransform : POSITIONTRANSFORM;
uint ColourBlendMode : COLOURBLENDMODE;
float ColourBlendAmount : COLOURBLENDAMOUNT;
float Radius : RADIUS;
float InnerRadius : INNERRADIUS;
float FalloffPower : FALLOFFPOWER;
float NoiseScale : NOISESCALE;
float AnimationRate : ANIMATIONRATE;
float Gain : GAIN;
float Lacunarity : LACUNARITY;
uint NumOctaves : NUMOCTAVES;
float IntensityScale : INTENSITYSCALE;
uint InputChannel : INPUTCHANNEL;
float4 NoiseColour : NOISECOLOUR;
float CurrentTime : CURRENTTIME;

// More octaves than this add nothing a half float can show.
#define NOISE_SHADING_MAX_OCTAVES 16u

uint NoiseShadingHash(uint n)
{
    n = (n << 13) ^ n;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

[numthreads(64, 1, 1)]
void GenerateAffectorColoursCS(uint3 id : SV_DispatchThreadID)
{
    uint index = ShadingParticleIndex(id);
    if (!ShadingTakesParticle(index))
        return;
    float3 p = PositionLifeBuffer[index].xyz + ShadingDisplacement(index);
    float3 q = mul(float4(p, 1.0), PositionTransform).xyz;
    float f = ShadingRadialFalloff(length(q), InnerRadius, Radius, FalloffPower);
    float life = PositionLifeBuffer[index].w;
    float3 v = q;
    if (InputChannel == 1u) v = float3(life, life, life);
    else if (InputChannel == 2u) v = (life + float(NoiseShadingHash(index)) * (10.0 / 2147483648.0)).xxx;
    float4 x = float4(v * NoiseScale, AnimationRate * CurrentTime);
    float sum = 0.0, frequency = 1.0, amplitude = 0.5;
    uint octaves = clamp(NumOctaves, 1u, NOISE_SHADING_MAX_OCTAVES);
    for (uint o = 0; o < octaves; ++o) {
        sum += amplitude * ImprovedNoise4(x * frequency);
        frequency *= Lacunarity;
        amplitude *= Gain;
    }
    float n = saturate(sum * IntensityScale);
    float4 s = LoadShadedColour(index);
    float a = ColourBlendAmount;
    float alpha = s.a * (1.0 + f * a * (n - 1.0));
    if (ColourBlendMode == 3u)
        s.rgb = s.rgb + (NoiseColour.rgb - s.rgb) * n * f * a;
    else
        s = ShadingBlend(s, n * NoiseColour.rgb, f * a, ColourBlendMode, alpha);
    StoreShadedColour(index, s);
}

technique11 GenerateAffectorColours
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorColoursCS())); }
}
