// Improved Perlin noise in three dimensions from the renderer's shared
// lookup textures: PERMTEXTURE2D holds, for the lattice column (x, y), the
// four hashed corner rows (P[A], P[A+1], P[B], P[B+1]) with A = P[x] + y and
// B = P[x+1] + y, and PERMGRADTEXTURE the corner gradient of a hash. So one
// 2D read and eight 1D reads make a sample, and the values are those of the
// reference improved noise with the same permutation. Values lie in about
// [-1, 1] and are 0 on the lattice.
#ifndef PERLIN_SHADER_H
#define PERLIN_SHADER_H

Texture2D<float4> PerlinPermutation2D : PERMTEXTURE2D;
Texture2D<float4> PerlinPermutedGradients : PERMGRADTEXTURE;

float3 PerlinFade(float3 t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
float3 PerlinFadeDerivative(float3 t) { return 30.0 * t * t * (t * (t - 2.0) + 1.0); }

// The gradient of a hashed corner: its components are -1, 0 or 1, stored
// as bytes, so rounding recovers them exactly.
float3 PerlinGradient(float hash)
{
    float3 stored = PerlinPermutedGradients.Load(int3(int(hash) & 255, 0, 0)).xyz * 255.0;
    return round(stored / 127.5 - 1.0);
}

float4 PerlinCornerRows(int2 column)
{
    return round(PerlinPermutation2D.Load(int3(column & 255, 0)) * 255.0);
}

// Noise and its analytic gradient.
float PerlinNoiseGrad(float3 p, out float3 gradient)
{
    float3 cell = floor(p);
    float3 f = p - cell;
    int3 c = int3(cell) & 255;
    float4 rows = PerlinCornerRows(c.xy) + float(c.z); // AA, AB, BA, BB
    float3 g000 = PerlinGradient(rows.x), g100 = PerlinGradient(rows.z);
    float3 g010 = PerlinGradient(rows.y), g110 = PerlinGradient(rows.w);
    float3 g001 = PerlinGradient(rows.x + 1.0), g101 = PerlinGradient(rows.z + 1.0);
    float3 g011 = PerlinGradient(rows.y + 1.0), g111 = PerlinGradient(rows.w + 1.0);
    float n000 = dot(g000, f), n100 = dot(g100, f - float3(1, 0, 0));
    float n010 = dot(g010, f - float3(0, 1, 0)), n110 = dot(g110, f - float3(1, 1, 0));
    float n001 = dot(g001, f - float3(0, 0, 1)), n101 = dot(g101, f - float3(1, 0, 1));
    float n011 = dot(g011, f - float3(0, 1, 1)), n111 = dot(g111, f - float3(1, 1, 1));
    float3 u = PerlinFade(f), du = PerlinFadeDerivative(f);
    // Trilinear blend written as a polynomial in u, so it differentiates.
    float k0 = n000, k1 = n100 - n000, k2 = n010 - n000, k3 = n001 - n000;
    float k4 = n000 - n100 - n010 + n110, k5 = n000 - n010 - n001 + n011, k6 = n000 - n100 - n001 + n101;
    float k7 = -n000 + n100 + n010 - n110 + n001 - n101 - n011 + n111;
    float3 g0 = g000, g1 = g100 - g000, g2 = g010 - g000, g3 = g001 - g000;
    float3 g4 = g000 - g100 - g010 + g110, g5 = g000 - g010 - g001 + g011, g6 = g000 - g100 - g001 + g101;
    float3 g7 = -g000 + g100 + g010 - g110 + g001 - g101 - g011 + g111;
    gradient = g0 + u.x * g1 + u.y * g2 + u.z * g3 + u.x * u.y * g4 + u.y * u.z * g5 + u.z * u.x * g6 +
               u.x * u.y * u.z * g7 +
               du * float3(k1 + k4 * u.y + k6 * u.z + k7 * u.y * u.z, k2 + k5 * u.z + k4 * u.x + k7 * u.z * u.x,
                           k3 + k6 * u.x + k5 * u.y + k7 * u.x * u.y);
    return k0 + k1 * u.x + k2 * u.y + k3 * u.z + k4 * u.x * u.y + k5 * u.y * u.z + k6 * u.z * u.x +
           k7 * u.x * u.y * u.z;
}

float PerlinNoise(float3 p)
{
    float3 gradient;
    return PerlinNoiseGrad(p, gradient);
}

float PerlinFbm(float3 p, int octaves, float lacunarity, float gain)
{
    float sum = 0.0, amplitude = 1.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * PerlinNoise(p);
        p *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

float PerlinTurbulence(float3 p, int octaves, float lacunarity, float gain)
{
    float sum = 0.0, amplitude = 1.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * abs(PerlinNoise(p));
        p *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

// Ridged multifractal: each octave's ridge (offset - |noise|)² weighted by
// the previous one.
float PerlinRidged(float3 p, int octaves, float lacunarity, float gain, float offset)
{
    float sum = 0.0, amplitude = 1.0, weight = 1.0;
    for (int i = 0; i < octaves; ++i) {
        float ridge = offset - abs(PerlinNoise(p));
        ridge *= ridge * weight;
        sum += ridge * amplitude;
        weight = saturate(ridge * 2.0);
        p *= lacunarity;
        amplitude *= gain;
    }
    return sum;
}

#endif
