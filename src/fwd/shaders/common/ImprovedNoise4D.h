// Improved gradient noise in four dimensions (the 2002 scheme): fade
// 6t^5 - 15t^4 + 10t^3, lattice coordinates wrapped at 256 and hashed
// through the shared permutation texture, gradients from the 32 four-
// dimensional directions of the gradient texture (bytes mapped to -1..1).
// About -1..1.
#ifndef IMPROVED_NOISE_4D_H
#define IMPROVED_NOISE_4D_H

Texture2D<float4> NoisePermutation : PERMTEXTURE;
Texture2D<float4> NoiseGradients4D : GRADTEXTURE4D;

int NoisePerm(int i)
{
    return int(round(NoisePermutation.Load(int3(i & 255, 0, 0)).x * 255.0));
}

float NoiseCorner4(int hash, float4 offset)
{
    float4 g = round(NoiseGradients4D.Load(int3(hash & 31, 0, 0)) * 255.0 / 127.5 - 1.0);
    return dot(g, offset);
}

float4 NoiseFade4(float4 t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

float ImprovedNoise4(float4 p)
{
    float4 cell = floor(p);
    float4 f = p - cell;
    int4 c = int4(cell) & 255;
    float4 u = NoiseFade4(f);
    // Corners blended along x, then y, then z, then w.
    float alongZ[2];
    [unroll] for (int l = 0; l < 2; ++l) {
        float alongY[2];
        [unroll] for (int k = 0; k < 2; ++k) {
            float alongX[2];
            [unroll] for (int j = 0; j < 2; ++j) {
                float corner[2];
                [unroll] for (int i = 0; i < 2; ++i) {
                    int hx = NoisePerm(c.x + i) + c.y;
                    int hy = NoisePerm(hx + j) + c.z;
                    int hz = NoisePerm(hy + k) + c.w;
                    corner[i] = NoiseCorner4(NoisePerm(hz + l), f - float4(i, j, k, l));
                }
                alongX[j] = lerp(corner[0], corner[1], u.x);
            }
            alongY[k] = lerp(alongX[0], alongX[1], u.y);
        }
        alongZ[l] = lerp(alongY[0], alongY[1], u.z);
    }
    return lerp(alongZ[0], alongZ[1], u.w);
}

#endif
