// What the generated shading code of a material's shading nodes calls: the
// hash and noise functions, the sampler the nodes' textures are read with
// and the evaluation functions of the pattern nodes.
#ifndef PROCEDURAL_SHADER_HELPERS_H
#define PROCEDURAL_SHADER_HELPERS_H

#include "ShaderRandom.h"

SamplerState ProceduralShadingNodeLinearWrapSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = WRAP;
    AddressV = WRAP;
};

// The smallest line width, screen-space rate, ramp length and headroom
// above a threshold the helpers divide by: degenerate settings give a hard
// edge instead of infinities and NaNs.
static const float ProceduralHelperEpsilon = 1e-5;

// Grid lines on the integer coordinates of each axis, width in cell units:
// 1 in cell interiors, 1 - contrast on the lines, with an edge whose
// softness follows the screen-space rate (hardness sharpens it).
float EvaluateGrid1(float pos, float width, float contrast, float hardness)
{
    pos = frac(pos + 1000.0) * 2.0 - 1.0;
    float a = (1.0 - width) - saturate(abs(pos));
    float g = max(length(ddx(a)) + length(ddy(a)), ProceduralHelperEpsilon);
    a = saturate(a * (hardness * 0.1) / (max(width, ProceduralHelperEpsilon) * g));
    return a * contrast + (1.0 - contrast);
}

// The generated call passes the whole transformed coordinate; the
// one-axis grid takes its x (vectors do not narrow to a scalar here).
float EvaluateGrid1(float4 pos, float width, float contrast, float hardness)
{
    return EvaluateGrid1(pos.x, width, contrast, hardness);
}

float EvaluateGrid2(float2 pos, float width, float contrast, float hardness)
{
    pos = frac(pos + 1000.0) * 2.0 - 1.0;
    float2 a = (1.0 - width) - saturate(abs(pos));
    float g = max(length(ddx(a)) + length(ddy(a)), ProceduralHelperEpsilon);
    a = saturate(a * (hardness * 0.1) / (max(width, ProceduralHelperEpsilon) * g));
    return min(a.x, a.y) * contrast + (1.0 - contrast);
}

float EvaluateGrid3(float3 pos, float width, float contrast, float hardness)
{
    pos = frac(pos + 1000.0) * 2.0 - 1.0;
    float3 a = (1.0 - width) - saturate(abs(pos));
    float g = max(length(ddx(a)) + length(ddy(a)), ProceduralHelperEpsilon);
    a = saturate(a * (hardness * 0.1) / (max(width, ProceduralHelperEpsilon) * g));
    return min(a.x, min(a.y, a.z)) * contrast + (1.0 - contrast);
}

// 0 up to minPos, 1 from maxPos, a power curve between; equal positions
// step at minPos.
float EvaluateGradientFunc(float pos, float minPos, float maxPos, float power)
{
    float range = maxPos - minPos;
    if (abs(range) < ProceduralHelperEpsilon) range = ProceduralHelperEpsilon;
    return pow(saturate((pos - minPos) / range), power);
}

// Sparse cells of size 1 / noiseScale: a cell is lit when its random value
// is below amount, with a random brightness of 0.1..1 times intensity.
float EvaluateNoiseFunc(float3 pos, float amount, float intensity, float noiseScale)
{
    pos = round(pos * noiseScale) / noiseScale;
    float cellIntensity = HashNoise(pos.x * 11.7 + pos.y * 27.0 + pos.z * 47.0);
    float cellValue = HashNoise(pos.x * 1.2 + pos.y * 123.0 + pos.z + 17.4);
    return (cellValue < amount ? 1.0 : 0.0) * (cellIntensity * 0.9 + 0.1) * intensity;
}

// The shared tail of the fractal patterns: values under the threshold
// become 0, the rest stretch to 0..1 and follow the power ramp.
float FractalNoiseRamp(float v, float threshold, float powerRamp)
{
    v = abs(v);
    v = max(v - threshold, 0.0) / max(1.0 - threshold, ProceduralHelperEpsilon);
    return pow(v, powerRamp);
}

float EvaluateFractalNoiseFbm(float3 pos, float threshold, float powerRamp, float noiseScale, int numOctaves)
{
    return FractalNoiseRamp(Fbm(pos * noiseScale, numOctaves), threshold, powerRamp);
}

float EvaluateFractalNoiseTurbulence(float3 pos, float threshold, float powerRamp, float noiseScale, int numOctaves)
{
    return FractalNoiseRamp(Turbulence(pos * noiseScale, numOctaves) * 0.5, threshold, powerRamp);
}

float EvaluateFractalNoiseRidgedMf(float3 pos, float threshold, float powerRamp, float noiseScale, float offset,
                                   int numOctaves)
{
    return FractalNoiseRamp(RidgedMf(pos * noiseScale, numOctaves, 2.0, 0.5, offset), threshold, powerRamp);
}

float EvaluateFractalNoiseMarble(float3 pos, float threshold, float powerRamp, float noiseScale, float offset,
                                 int numOctaves)
{
    float f = Fbm(pos * noiseScale, numOctaves);
    float3 p = pos * 10.0;
    return FractalNoiseRamp(sin(p.x + p.y + p.z + f * offset), threshold, powerRamp);
}

#endif
