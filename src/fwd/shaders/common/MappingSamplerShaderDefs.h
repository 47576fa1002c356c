// Sampling what a mapping points into: nothing (1), sparse noise, fractal
// value noise or an image, as one scalar in 0..1, then thresholded. Image
// samples are smoothed by a 7 x 7 neighbourhood weighted by how close each
// value is to the centre's, so edges stay sharp.
#ifndef MAPPING_SAMPLER_SHADER_DEFS_H
#define MAPPING_SAMPLER_SHADER_DEFS_H

#include "LatticeValueNoise.h"

#define MAPPING_IMAGE_NONE 0
#define MAPPING_IMAGE_NOISE 1
#define MAPPING_IMAGE_FRACTAL 2
#define MAPPING_IMAGE_TEXTURE 4

int MappingImageType : MAPPINGIMAGETYPE;
Texture2D<float4> MappingImageTexture : MAPPINGIMAGETEXTURE;
float MappingImageThreshold : MAPPINGIMAGETHRESHOLD;
float MappingImageRamp : MAPPINGIMAGERAMP;
float MappingNoiseScale : MAPPINGNOISESCALE;
float MappingNoiseAmount : MAPPINGNOISEAMOUNT;
float MappingNoiseAnimationTime : MAPPINGNOISEANIMATIONTIME;
float4x4 MappingNoiseTransform : MAPPINGNOISETRANSFORM;
int MappingNoiseOctaves : MAPPINGNOISEOCTAVES;

SamplerState MappingImageSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Wrap;
    AddressV = Wrap;
};

float MappingSineHash(float n) { return frac(sin(n) * 43758.5453); }

// Grey of a texel, weighted by its alpha.
float MappingImageGrey(float4 t) { return (t.r + t.g + t.b) * 0.3333 * t.a; }

// The image's value at uv, smoothed across similar neighbours.
float SampleMappingTexture(float2 uv)
{
    uint width, height;
    MappingImageTexture.GetDimensions(width, height);
    float2 texel = 1.0 / float2(max(width, 1u), max(height, 1u));
    float centre = MappingImageGrey(MappingImageTexture.SampleLevel(MappingImageSampler, uv, 0));
    float sum = centre, weight = 1.0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            float v = MappingImageGrey(MappingImageTexture.SampleLevel(MappingImageSampler, uv + float2(dx, dy) * texel, 0));
            float d = saturate(abs(v - centre) / 0.15);
            float w = 1.0 - d * d;
            sum += v * w;
            weight += w;
        }
    return sum / weight;
}

float SampleMappingNoise(float3 m, float scale, float amount)
{
    float3 p = round(m * scale) / scale;
    float intensity = MappingSineHash(p.x * 11.7 + p.y * 27.0 + p.z * 47.0);
    float value = MappingSineHash(p.x * 1.2 + p.y * 123.0 + p.z + 17.4);
    return (value < amount ? 1.0 : 0.0) * (0.9 * intensity + 0.1);
}

float SampleMappingFractal(float3 m, float scale, float animationTime, float4x4 transform, int octaves)
{
    float3 p = mul(float4((m + float3(0.0, 0.0, 0.5 + animationTime)) * scale, 1.0), transform).xyz;
    float sum = 0.0, amplitude = 0.5, frequency = 1.0;
    for (int i = 0; i < octaves && i < 16; ++i) {
        sum += amplitude * LatticeValueNoise(p * frequency);
        amplitude *= 0.5;
        frequency *= 2.0;
    }
    return abs(0.5 * sum);
}

// What the threshold and ramp leave of a sampled value.
float MappingImageLevel(float r, float threshold, float ramp)
{
    return pow(max(r - threshold, 0.0) / max(1.0 - threshold, 1e-6), ramp);
}

// The scalar the bound MAPPINGIMAGE* and MAPPINGNOISE* variables give a
// mapped point.
float SampleMappingImage(float3 m)
{
    float r = 1.0;
    if (MappingImageType == MAPPING_IMAGE_TEXTURE) r = SampleMappingTexture(m.xy);
    else if (MappingImageType == MAPPING_IMAGE_NOISE) r = SampleMappingNoise(m, MappingNoiseScale, MappingNoiseAmount);
    else if (MappingImageType == MAPPING_IMAGE_FRACTAL)
        r = SampleMappingFractal(m, MappingNoiseScale, MappingNoiseAnimationTime, MappingNoiseTransform,
                                 MappingNoiseOctaves);
    return MappingImageLevel(r, MappingImageThreshold, MappingImageRamp);
}

#endif
