// Simplex noise in two, three (with its gradient) and four dimensions, and
// their fractal sums. Values lie in about [-1, 1]; the noise is 0 on the
// lattice's corners. Gradients come from a hash of the corner, so no
// texture is needed.
#ifndef SIMPLEX_NOISE_H
#define SIMPLEX_NOISE_H

#include "ShaderRandom.h"

uint SimplexHash2(int2 c) { return HashUInt(uint(c.x) * 0x8da6b343u ^ uint(c.y) * 0xd8163841u); }
uint SimplexHash3(int3 c) { return HashUInt(uint(c.x) * 0x8da6b343u ^ uint(c.y) * 0xd8163841u ^ uint(c.z) * 0xcb1ab31fu); }
uint SimplexHash4(int4 c)
{
    return HashUInt(uint(c.x) * 0x8da6b343u ^ uint(c.y) * 0xd8163841u ^ uint(c.z) * 0xcb1ab31fu ^
                       uint(c.w) * 0x165667b1u);
}

// Twelve edge directions in 2D (the unit circle at 30 degrees steps).
float2 SimplexGradient2(uint h)
{
    float angle = float(h % 12u) * 0.52359877559;
    return float2(cos(angle), sin(angle));
}

// The twelve cube-edge directions.
float3 SimplexGradient3(uint h)
{
    uint k = h % 12u;
    float a = (k & 1u) != 0u ? -1.0 : 1.0;
    float b = (k & 2u) != 0u ? -1.0 : 1.0;
    if (k < 4u) return float3(a, b, 0);
    if (k < 8u) return float3(a, 0, b);
    return float3(0, a, b);
}

// The 32 directions with one zero component and the others ±1.
float4 SimplexGradient4(uint h)
{
    uint k = h % 32u;
    uint zero = k >> 3;
    float a = (k & 1u) != 0u ? -1.0 : 1.0;
    float b = (k & 2u) != 0u ? -1.0 : 1.0;
    float c = (k & 4u) != 0u ? -1.0 : 1.0;
    if (zero == 0u) return float4(0, a, b, c);
    if (zero == 1u) return float4(a, 0, b, c);
    if (zero == 2u) return float4(a, b, 0, c);
    return float4(a, b, c, 0);
}

float SimplexNoise2D(float2 p)
{
    const float F2 = 0.36602540378; // (sqrt(3) - 1) / 2
    const float G2 = 0.21132486540; // (3 - sqrt(3)) / 6
    float2 cellF = floor(p + (p.x + p.y) * F2);
    int2 cell = int2(cellF);
    float2 x0 = p - (cellF - (cellF.x + cellF.y) * G2);
    int2 step1 = x0.x > x0.y ? int2(1, 0) : int2(0, 1);
    float2 x1 = x0 - float2(step1) + G2;
    float2 x2 = x0 - 1.0 + 2.0 * G2;
    float n = 0.0;
    float t = 0.5 - dot(x0, x0);
    if (t > 0.0) { t *= t; n += t * t * dot(SimplexGradient2(SimplexHash2(cell)), x0); }
    t = 0.5 - dot(x1, x1);
    if (t > 0.0) { t *= t; n += t * t * dot(SimplexGradient2(SimplexHash2(cell + step1)), x1); }
    t = 0.5 - dot(x2, x2);
    if (t > 0.0) { t *= t; n += t * t * dot(SimplexGradient2(SimplexHash2(cell + int2(1, 1))), x2); }
    return 70.0 * n;
}

// 3D simplex noise; gradient receives the noise's analytic derivative.
float SimplexNoise3DGrad(float3 p, out float3 gradient)
{
    const float F3 = 1.0 / 3.0;
    const float G3 = 1.0 / 6.0;
    float3 cellF = floor(p + (p.x + p.y + p.z) * F3);
    int3 cell = int3(cellF);
    float3 x0 = p - (cellF - (cellF.x + cellF.y + cellF.z) * G3);
    // The simplex the point lies in, by the order of its components (ties
    // broken towards x, then y, so that equal components still pick three
    // distinct corners).
    int3 step1, step2;
    if (x0.x >= x0.y) {
        if (x0.y >= x0.z) { step1 = int3(1, 0, 0); step2 = int3(1, 1, 0); }
        else if (x0.x >= x0.z) { step1 = int3(1, 0, 0); step2 = int3(1, 0, 1); }
        else { step1 = int3(0, 0, 1); step2 = int3(1, 0, 1); }
    } else {
        if (x0.y < x0.z) { step1 = int3(0, 0, 1); step2 = int3(0, 1, 1); }
        else if (x0.x < x0.z) { step1 = int3(0, 1, 0); step2 = int3(0, 1, 1); }
        else { step1 = int3(0, 1, 0); step2 = int3(1, 1, 0); }
    }
    float3 offsets[4] = {x0, x0 - float3(step1) + G3, x0 - float3(step2) + 2.0 * G3, x0 - 1.0 + 3.0 * G3};
    int3 corners[4] = {cell, cell + step1, cell + step2, cell + int3(1, 1, 1)};
    float n = 0.0;
    gradient = float3(0, 0, 0);
    [unroll] for (int i = 0; i < 4; ++i) {
        float3 x = offsets[i];
        float t = 0.6 - dot(x, x);
        if (t > 0.0) {
            float3 grad = SimplexGradient3(SimplexHash3(corners[i]));
            float d = dot(grad, x);
            float t2 = t * t;
            n += t2 * t2 * d;
            gradient += t2 * t2 * grad - 8.0 * t2 * t * d * x;
        }
    }
    gradient *= 32.0;
    return 32.0 * n;
}

float SimplexNoise3D(float3 p)
{
    float3 gradient;
    return SimplexNoise3DGrad(p, gradient);
}

float SimplexNoise4D(float4 p)
{
    const float F4 = 0.30901699437; // (sqrt(5) - 1) / 4
    const float G4 = 0.13819660113; // (5 - sqrt(5)) / 20
    float4 cellF = floor(p + dot(p, float4(1, 1, 1, 1)) * F4);
    int4 cell = int4(cellF);
    float4 x0 = p - (cellF - dot(cellF, float4(1, 1, 1, 1)) * G4);
    // Rank each component: how many others it exceeds.
    float4 rank;
    rank.x = float(x0.x > x0.y) + float(x0.x > x0.z) + float(x0.x > x0.w);
    rank.y = float(x0.y >= x0.x) + float(x0.y > x0.z) + float(x0.y > x0.w);
    rank.z = float(x0.z >= x0.x) + float(x0.z >= x0.y) + float(x0.z > x0.w);
    rank.w = float(x0.w >= x0.x) + float(x0.w >= x0.y) + float(x0.w >= x0.z);
    int4 step1 = int4(step(3.0, rank));
    int4 step2 = int4(step(2.0, rank));
    int4 step3 = int4(step(1.0, rank));
    float4 offsets[5] = {x0, x0 - float4(step1) + G4, x0 - float4(step2) + 2.0 * G4, x0 - float4(step3) + 3.0 * G4,
                         x0 - 1.0 + 4.0 * G4};
    int4 corners[5] = {cell, cell + step1, cell + step2, cell + step3, cell + int4(1, 1, 1, 1)};
    float n = 0.0;
    [unroll] for (int i = 0; i < 5; ++i) {
        float4 x = offsets[i];
        float t = 0.6 - dot(x, x);
        if (t > 0.0) {
            t *= t;
            n += t * t * dot(SimplexGradient4(SimplexHash4(corners[i])), x);
        }
    }
    return 27.0 * n;
}

float SimplexFbm3D(float3 p, int octaves, float lacunarity, float gain)
{
    float sum = 0.0, amplitude = 1.0, frequency = 1.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * SimplexNoise3D(p * frequency);
        frequency *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

float SimplexFbm2D(float2 p, int octaves, float lacunarity, float gain)
{
    float sum = 0.0, amplitude = 1.0, frequency = 1.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * SimplexNoise2D(p * frequency);
        frequency *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

float SimplexTurbulence3D(float3 p, int octaves, float lacunarity, float gain)
{
    float sum = 0.0, amplitude = 1.0, frequency = 1.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * abs(SimplexNoise3D(p * frequency));
        frequency *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

// The fractal sums the generated meshing code calls: three-dimensional
// simplex noise, and four-dimensional (time-evolving in w).
float FbmSnoise3(float3 p, int octaves, float lacunarity = 2.0, float gain = 0.5)
{
    return SimplexFbm3D(p, octaves, lacunarity, gain);
}

float FbmSnoise4(float4 p, int octaves, float lacunarity = 2.0, float gain = 0.5)
{
    float sum = 0.0, amplitude = 1.0, frequency = 1.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * SimplexNoise4D(p * frequency);
        frequency *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

#endif
