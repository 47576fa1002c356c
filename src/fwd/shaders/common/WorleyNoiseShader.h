// Worley (cellular) noise in two and three dimensions: one feature point
// per unit cell, placed by a hash of the cell. The answers are the
// distances to the nearest (x) and second-nearest (y) feature points, and
// the nearest point's cell hash in [0, 1) (z), for cell colouring.
#ifndef WORLEY_NOISE_SHADER_H
#define WORLEY_NOISE_SHADER_H

#include "ShaderRandom.h"

float WorleyUnit(uint v) { return float(HashUInt(v) >> 8) * (1.0 / 16777216.0); }

uint WorleyCellHash2(int2 c) { return HashUInt(uint(c.x) * 0x9e3779b1u ^ HashUInt(uint(c.y))); }
uint WorleyCellHash3(int3 c) { return HashUInt(uint(c.x) * 0x9e3779b1u ^ HashUInt(uint(c.y) ^ HashUInt(uint(c.z)))); }

// The feature point of a cell, inside the cell.
float2 WorleyFeature2(int2 c)
{
    uint h = WorleyCellHash2(c);
    return float2(c) + float2(WorleyUnit(h), WorleyUnit(h ^ 0x5bd1e995u));
}

float3 WorleyFeature3(int3 c)
{
    uint h = WorleyCellHash3(c);
    return float3(c) + float3(WorleyUnit(h), WorleyUnit(h ^ 0x5bd1e995u), WorleyUnit(h ^ 0x27d4eb2du));
}

float3 WorleyNoise2D(float2 p)
{
    int2 cell = int2(floor(p));
    float f1 = 1e9, f2 = 1e9, id = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            int2 c = cell + int2(x, y);
            float d = length(WorleyFeature2(c) - p);
            if (d < f1) {
                f2 = f1;
                f1 = d;
                id = WorleyUnit(WorleyCellHash2(c) ^ 0x68e31da4u);
            } else if (d < f2) {
                f2 = d;
            }
        }
    return float3(f1, f2, id);
}

float3 WorleyNoise3D(float3 p)
{
    int3 cell = int3(floor(p));
    float f1 = 1e9, f2 = 1e9, id = 0.0;
    for (int z = -1; z <= 1; ++z)
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) {
                int3 c = cell + int3(x, y, z);
                float d = length(WorleyFeature3(c) - p);
                if (d < f1) {
                    f2 = f1;
                    f1 = d;
                    id = WorleyUnit(WorleyCellHash3(c) ^ 0x68e31da4u);
                } else if (d < f2) {
                    f2 = d;
                }
            }
    return float3(f1, f2, id);
}

// Cellular noise with a chosen jitter: each unit cell's feature point lies
// at the cell's centre moved towards its hashed place by the jitter (0: a
// regular lattice of centres, 1: anywhere in the cell; clamped to 0..1 so
// that the 3 x 3 x 3 search stays exact). Answers the distances to the
// nearest (x) and second-nearest (y) points, Euclidean or Manhattan.
float2 Worley3D(float3 P, float jitter, bool manhattanDistance)
{
    float j = saturate(jitter);
    int3 cell = int3(floor(P));
    float f1 = 1e9, f2 = 1e9;
    for (int z = -1; z <= 1; ++z)
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) {
                int3 c = cell + int3(x, y, z);
                float3 centre = float3(c) + 0.5;
                float3 feature = centre + (WorleyFeature3(c) - centre) * j;
                float3 d = feature - P;
                float dist = manhattanDistance ? abs(d.x) + abs(d.y) + abs(d.z) : length(d);
                if (dist < f1) {
                    f2 = f1;
                    f1 = dist;
                } else if (dist < f2) {
                    f2 = dist;
                }
            }
    return float2(f1, f2);
}

#endif
