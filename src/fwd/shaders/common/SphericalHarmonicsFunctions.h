// Real spherical harmonics up to band 4 (25 coefficients, index l(l+1)+m),
// orthonormal over the sphere. A directional light projects to its
// direction's basis scaled by its colour; evaluating a set of coefficients
// in a direction gives back the function, and the irradiance form
// convolves it with the clamped cosine first.
#ifndef SPHERICAL_HARMONICS_FUNCTIONS_H
#define SPHERICAL_HARMONICS_FUNCTIONS_H

#define SH_COEFFICIENTS 25

// The basis in the unit direction d.
void SHBasis(float3 d, out float sh[SH_COEFFICIENTS])
{
    float x = d.x, y = d.y, z = d.z;
    float x2 = x * x, y2 = y * y, z2 = z * z;
    sh[0] = 0.282094792;
    sh[1] = 0.488602512 * y;
    sh[2] = 0.488602512 * z;
    sh[3] = 0.488602512 * x;
    sh[4] = 1.092548431 * x * y;
    sh[5] = 1.092548431 * y * z;
    sh[6] = 0.315391565 * (3.0 * z2 - 1.0);
    sh[7] = 1.092548431 * x * z;
    sh[8] = 0.546274215 * (x2 - y2);
    sh[9] = 0.590043590 * y * (3.0 * x2 - y2);
    sh[10] = 2.890611442 * x * y * z;
    sh[11] = 0.457045799 * y * (5.0 * z2 - 1.0);
    sh[12] = 0.373176333 * z * (5.0 * z2 - 3.0);
    sh[13] = 0.457045799 * x * (5.0 * z2 - 1.0);
    sh[14] = 1.445305721 * z * (x2 - y2);
    sh[15] = 0.590043590 * x * (x2 - 3.0 * y2);
    sh[16] = 2.503342942 * x * y * (x2 - y2);
    sh[17] = 1.770130769 * y * z * (3.0 * x2 - y2);
    sh[18] = 0.946174696 * x * y * (7.0 * z2 - 1.0);
    sh[19] = 0.669046544 * y * z * (7.0 * z2 - 3.0);
    sh[20] = 0.105785547 * (35.0 * z2 * z2 - 30.0 * z2 + 3.0);
    sh[21] = 0.669046544 * x * z * (7.0 * z2 - 3.0);
    sh[22] = 0.473087348 * (x2 - y2) * (7.0 * z2 - 1.0);
    sh[23] = 1.770130769 * x * z * (x2 - 3.0 * y2);
    sh[24] = 0.625835735 * (x2 * (x2 - 3.0 * y2) - y2 * (3.0 * x2 - y2));
}

// The band of a coefficient index.
int SHBand(int i) { return i < 1 ? 0 : (i < 4 ? 1 : (i < 9 ? 2 : (i < 16 ? 3 : 4))); }

// Adds a directional light of the colour arriving from the direction (the
// direction towards the light).
void SHAddDirectionalLight(inout float3 coefficients[SH_COEFFICIENTS], float3 direction, float3 colour)
{
    float sh[SH_COEFFICIENTS];
    SHBasis(normalize(direction), sh);
    [unroll] for (int i = 0; i < SH_COEFFICIENTS; ++i) coefficients[i] += colour * sh[i];
}

float3 SHEvaluate(float3 coefficients[SH_COEFFICIENTS], float3 direction)
{
    float sh[SH_COEFFICIENTS];
    SHBasis(normalize(direction), sh);
    float3 sum = float3(0, 0, 0);
    [unroll] for (int i = 0; i < SH_COEFFICIENTS; ++i) sum += coefficients[i] * sh[i];
    return sum;
}

// The clamped-cosine convolution's factor of a band: pi, 2pi/3, pi/4, 0,
// -pi/24.
float SHCosineLobe(int band)
{
    const float lobe[5] = {3.141592654, 2.094395102, 0.785398163, 0.0, -0.130899694};
    return lobe[band];
}

// Irradiance arriving at a surface of the normal: the lighting convolved
// with the clamped cosine.
float3 SHEvaluateIrradiance(float3 coefficients[SH_COEFFICIENTS], float3 normal)
{
    float sh[SH_COEFFICIENTS];
    SHBasis(normalize(normal), sh);
    float3 sum = float3(0, 0, 0);
    [unroll] for (int i = 0; i < SH_COEFFICIENTS; ++i) sum += coefficients[i] * sh[i] * SHCosineLobe(SHBand(i));
    return sum;
}

#endif
