// Cheap smooth noise from the renderer's 8 x 8 x 8 random volume
// (NOISE3DTEXTURE, four independent values in [0, 1) per texel): the
// texels around a point are blended with the quintic fade and the volume
// repeats every 8 units. FastNoise answers four independent noises in
// [-1, 1]; the fractal sums use the first.
#ifndef FAST_PERLIN_SHADER_H
#define FAST_PERLIN_SHADER_H

Texture3D<float4> FastNoiseVolume : NOISE3DTEXTURE;

float4 FastNoiseTexel(int3 c) { return FastNoiseVolume.Load(int4(c & 7, 0)); }

float4 FastNoise(float3 p)
{
    float3 cell = floor(p);
    float3 f = p - cell;
    int3 c = int3(cell);
    float3 u = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    float4 x00 = lerp(FastNoiseTexel(c), FastNoiseTexel(c + int3(1, 0, 0)), u.x);
    float4 x10 = lerp(FastNoiseTexel(c + int3(0, 1, 0)), FastNoiseTexel(c + int3(1, 1, 0)), u.x);
    float4 x01 = lerp(FastNoiseTexel(c + int3(0, 0, 1)), FastNoiseTexel(c + int3(1, 0, 1)), u.x);
    float4 x11 = lerp(FastNoiseTexel(c + int3(0, 1, 1)), FastNoiseTexel(c + int3(1, 1, 1)), u.x);
    return lerp(lerp(x00, x10, u.y), lerp(x01, x11, u.y), u.z) * 2.0 - 1.0;
}

float FastFbm(float3 p, int octaves, float lacunarity, float gain)
{
    float sum = 0.0, amplitude = 1.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * FastNoise(p).x;
        p *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

float FastTurbulence(float3 p, int octaves, float lacunarity, float gain)
{
    float sum = 0.0, amplitude = 1.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * abs(FastNoise(p).x);
        p *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

// The fractal sum of the texture noise under the name the generated
// meshing code calls.
float FbmTexture(float3 p, int octaves, float lacunarity = 2.0, float gain = 0.5)
{
    return FastFbm(p, octaves, lacunarity, gain);
}

#endif
