// Hash randoms and value noise. Hashes are integer (PCG-style), so the same
// input gives the same value on every GPU; noise functions answer -1..1.
#ifndef SHADER_RANDOM_H
#define SHADER_RANDOM_H

uint HashUInt(uint v)
{
    uint state = v * 747796405u + 2891336453u;
    uint word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
    return (word >> 22u) ^ word;
}

uint HashUInt3(uint3 v) { return HashUInt(v.x ^ HashUInt(v.y ^ HashUInt(v.z))); }

// 0..1.
float RandomFloat(uint v) { return float(HashUInt(v)) * (1.0 / 4294967296.0); }
float RandomFloat3(int3 cell) { return float(HashUInt3(uint3(cell))) * (1.0 / 4294967296.0); }

float ValueNoise(float3 p)
{
    int3 i = int3(floor(p));
    float3 f = frac(p);
    float3 u = f * f * (3.0 - 2.0 * f);
    float n000 = RandomFloat3(i), n100 = RandomFloat3(i + int3(1, 0, 0));
    float n010 = RandomFloat3(i + int3(0, 1, 0)), n110 = RandomFloat3(i + int3(1, 1, 0));
    float n001 = RandomFloat3(i + int3(0, 0, 1)), n101 = RandomFloat3(i + int3(1, 0, 1));
    float n011 = RandomFloat3(i + int3(0, 1, 1)), n111 = RandomFloat3(i + int3(1, 1, 1));
    float v = lerp(lerp(lerp(n000, n100, u.x), lerp(n010, n110, u.x), u.y),
                   lerp(lerp(n001, n101, u.x), lerp(n011, n111, u.x), u.y), u.z);
    return v * 2.0 - 1.0;
}

// Value noise that repeats every period cells on each axis.
float LoopedValueNoise(float3 p, int3 period)
{
    int3 i = int3(floor(p));
    float3 f = frac(p);
    float3 u = f * f * (3.0 - 2.0 * f);
    int3 q = max(period, int3(1, 1, 1));
    int3 a = ((i % q) + q) % q, b = (((i + 1) % q) + q) % q;
    float v = lerp(lerp(lerp(RandomFloat3(int3(a.x, a.y, a.z)), RandomFloat3(int3(b.x, a.y, a.z)), u.x),
                        lerp(RandomFloat3(int3(a.x, b.y, a.z)), RandomFloat3(int3(b.x, b.y, a.z)), u.x), u.y),
                   lerp(lerp(RandomFloat3(int3(a.x, a.y, b.z)), RandomFloat3(int3(b.x, a.y, b.z)), u.x),
                        lerp(RandomFloat3(int3(a.x, b.y, b.z)), RandomFloat3(int3(b.x, b.y, b.z)), u.x), u.y),
                   u.z);
    return v * 2.0 - 1.0;
}

float ValueFbm(float3 p, int octaves, float lacunarity, float gain)
{
    float sum = 0.0, amplitude = 0.5;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * ValueNoise(p);
        p *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

float ValueTurbulence(float3 p, int octaves, float lacunarity, float gain)
{
    float sum = 0.0, amplitude = 0.5;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * abs(ValueNoise(p));
        p *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

float ValueRidgedMultifractal(float3 p, int octaves, float lacunarity, float gain, float offset)
{
    float sum = 0.0, amplitude = 0.5, weight = 1.0;
    for (int i = 0; i < octaves; ++i) {
        float n = offset - abs(ValueNoise(p));
        n *= n * weight;
        weight = saturate(n * 2.0);
        sum += n * amplitude;
        p *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

// The names the shading nodes' helpers call. HashNoise hashes a float by its
// bits (0..1); Fbm, Turbulence and RidgedMf are the value-noise sums above
// with octaves doubling in frequency and halving in amplitude (RidgedMf
// takes its own lacunarity and gain). Everything rests on the integer hash,
// so the tests mirror these exactly on the CPU.
float HashNoise(float v) { return RandomFloat(asuint(v)); }

float Fbm(float3 p, int octaves) { return ValueFbm(p, octaves, 2.0, 0.5); }

float Turbulence(float3 p, int octaves) { return ValueTurbulence(p, octaves, 2.0, 0.5); }

float RidgedMf(float3 p, int octaves, float lacunarity, float gain, float offset)
{
    return ValueRidgedMultifractal(p, octaves, lacunarity, gain, offset);
}

// The integer lattice hash the cloners number their random values with:
// n = (n << 13) ^ n, then (n (n n 15731 + 789221) + 1376312589) & 0x7fffffff,
// wrapping in 32 bits.
uint IRand(uint n)
{
    n = (n << 13) ^ n;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
}

// 0..1 from IRand.
float NormalisedRand(uint n) { return float(IRand(n)) * (1.0 / 2147483647.0); }

// The signed form of the lattice hash, for code that numbers things with
// ints (the meshing Voronoi cells): the same bits, never negative.
int IRand(int n)
{
    return int(IRand(uint(n)));
}

// A fractal sum of the value noise above with the first octave at full
// amplitude: octaves of lacunarity-times the frequency, gain-times the
// amplitude. About -2..2 for the defaults.
float FbmHashNoise(float3 p, int octaves, float lacunarity = 2.0, float gain = 0.5)
{
    float sum = 0.0, amplitude = 1.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * ValueNoise(p);
        p *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

// A unit direction spread evenly over the sphere, from a seed: the height
// (z) and the angle around z come from two hashes of the seed.
float3 GenerateRandomisedDirection(uint seed)
{
    float z = RandomFloat(seed * 2u + 1u) * 2.0 - 1.0;
    float angle = RandomFloat(seed * 2u + 2u) * 6.28318530718;
    float r = sqrt(saturate(1.0 - z * z));
    return float3(r * cos(angle), r * sin(angle), z);
}

#endif
