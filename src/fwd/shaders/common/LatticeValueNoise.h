// Value noise over the integer lattice: each corner's value comes from the
// classic integer hash of i.x + 57 i.y + 113 i.z (32-bit wrapping), in
// -1..1; a point blends its cell's eight corners by u^2 (3 - 2u).
#ifndef LATTICE_VALUE_NOISE_H
#define LATTICE_VALUE_NOISE_H

// 0 .. 2^31 - 1.
int LatticeHash(int n)
{
    n = (n << 13) ^ n;
    return (n * (n * n * 15731 + 789221) + 1376312589) & 0x7fffffff;
}

float LatticeValue(int3 i) { return 1.0 - float(LatticeHash(i.x + 57 * i.y + 113 * i.z)) / 1073741824.0; }

float LatticeValueNoise(float3 p)
{
    int3 i = int3(floor(p));
    float3 f = p - floor(p);
    float3 u = f * f * (3.0 - 2.0 * f);
    float x00 = lerp(LatticeValue(i), LatticeValue(i + int3(1, 0, 0)), u.x);
    float x10 = lerp(LatticeValue(i + int3(0, 1, 0)), LatticeValue(i + int3(1, 1, 0)), u.x);
    float x01 = lerp(LatticeValue(i + int3(0, 0, 1)), LatticeValue(i + int3(1, 0, 1)), u.x);
    float x11 = lerp(LatticeValue(i + int3(0, 1, 1)), LatticeValue(i + int3(1, 1, 1)), u.x);
    return lerp(lerp(x00, x10, u.y), lerp(x01, x11, u.y), u.z);
}

// |n(p)| + |0.5 n(2p)| + |0.25 n(4p)| + |0.125 n(8p)|: 0 .. 1.875.
float LatticeTurbulence4(float3 p)
{
    float sum = 0.0;
    float amplitude = 1.0;
    [unroll] for (int i = 0; i < 4; ++i) {
        sum += abs(LatticeValueNoise(p)) * amplitude;
        p *= 2.0;
        amplitude *= 0.5;
    }
    return sum;
}

#endif
