// Includes the renderer's ray, noise, filtering, spherical-harmonics and
// stream headers and writes values the header test checks against references.
#include "RaytracePrimitivesShader.h"
#include "SimplexNoise.h"
#include "WorleyNoiseShader.h"
#include "PerlinShader.h"
#include "FastPerlinShader.h"
#include "FastBicubicFilter.h"
#include "SphericalHarmonicsFunctions.h"
#include "ShaderStreams.h"

RWStructuredBuffer<float4> Out;

static const float3 kPerlinPoints[4] = {float3(0.5, 0.5, 0.5), float3(1.3, 2.7, 0.4), float3(-3.2, 0.75, 9.9),
                                        float3(17.1, -4.6, 2.25)};

// Largest difference between an analytic gradient and central differences.
float SimplexGradientError(float3 p)
{
    float3 gradient;
    SimplexNoise3DGrad(p, gradient);
    const float h = 1e-3;
    float3 numeric = float3(SimplexNoise3D(p + float3(h, 0, 0)) - SimplexNoise3D(p - float3(h, 0, 0)),
                            SimplexNoise3D(p + float3(0, h, 0)) - SimplexNoise3D(p - float3(0, h, 0)),
                            SimplexNoise3D(p + float3(0, 0, h)) - SimplexNoise3D(p - float3(0, 0, h))) / (2.0 * h);
    float3 e = abs(numeric - gradient);
    return max(e.x, max(e.y, e.z));
}

float PerlinGradientError(float3 p)
{
    float3 gradient;
    PerlinNoiseGrad(p, gradient);
    const float h = 1e-3;
    float3 numeric = float3(PerlinNoise(p + float3(h, 0, 0)) - PerlinNoise(p - float3(h, 0, 0)),
                            PerlinNoise(p + float3(0, h, 0)) - PerlinNoise(p - float3(0, h, 0)),
                            PerlinNoise(p + float3(0, 0, h)) - PerlinNoise(p - float3(0, 0, h))) / (2.0 * h);
    float3 e = abs(numeric - gradient);
    return max(e.x, max(e.y, e.z));
}

[numthreads(1, 1, 1)]
void CS()
{
    Out[0] = float4(RayPlane(float3(0, 0, -5), float3(0, 0, 1), float3(0, 0, 1), 0),
                    RayBox(float3(-5, 0.5, 0.5), float3(1, 0, 0), float3(0, 0, 0), float3(1, 1, 1)),
                    RayBox(float3(0.5, 0.5, 0.5), float3(1, 0, 0), float3(0, 0, 0), float3(1, 1, 1)),
                    RaySphere(float3(0, 0, -5), float3(0, 0, 1), float3(0, 0, 0), 1));
    float2 hit, missed;
    float t = RayTriangle(float3(0.25, 0.25, -1), float3(0, 0, 1), float3(0, 0, 0), float3(1, 0, 0), float3(0, 1, 0), hit);
    Out[1] = float4(t, hit, RayTriangle(float3(2, 2, -1), float3(0, 0, 1), float3(0, 0, 0), float3(1, 0, 0),
                                        float3(0, 1, 0), missed));
    float3 nearest = ClosestPointOnTriangle(float3(2, 2, 0), float3(0, 0, 0), float3(1, 0, 0), float3(0, 1, 0));
    Out[2] = float4(nearest.xy, DistanceToTriangle(float3(0.25, 0.25, 3), float3(0, 0, 0), float3(1, 0, 0), float3(0, 1, 0)),
                    DistanceToSegment(float3(0, 1, 0), float3(-1, 0, 0), float3(1, 0, 0)));

    // Simplex: zero at the origin, bounded, and the 3D gradient is the
    // derivative.
    float largest = 0.0;
    for (int i = 0; i < 200; ++i) {
        float3 p = float3(i * 0.731, i * 0.377 - 20.0, i * 0.113 + 3.0);
        largest = max(largest, max(abs(SimplexNoise2D(p.xy)), max(abs(SimplexNoise3D(p)),
                                                                   abs(SimplexNoise4D(float4(p, i * 0.05))))));
    }
    Out[3] = float4(SimplexNoise2D(float2(0, 0)), SimplexNoise3D(float3(0, 0, 0)), SimplexNoise4D(float4(0, 0, 0, 0)),
                    largest);
    Out[4] = float4(max(SimplexGradientError(float3(0.37, 1.21, -2.7)), SimplexGradientError(float3(5.5, -0.25, 0.125))),
                    SimplexFbm3D(float3(0, 0, 0), 4, 2.0, 0.5), SimplexNoise3D(float3(0.37, 1.21, -2.7)),
                    abs(SimplexNoise3D(float3(0.37, 1.21, -2.7)) - SimplexNoise3D(float3(0.37, 1.21, -2.7) + 0.0001)));

    // Worley: zero at a feature point, the nearest never farther than the
    // second.
    float3 w2 = WorleyNoise2D(WorleyFeature2(int2(3, 4)));
    float3 w3 = WorleyNoise3D(WorleyFeature3(int3(-2, 7, 1)));
    float ordered = 1.0, idInRange = 1.0;
    for (int j = 0; j < 100; ++j) {
        float3 p = float3(j * 0.37, j * 0.91 - 30.0, j * 0.23);
        float3 a = WorleyNoise2D(p.xy), b = WorleyNoise3D(p);
        if (a.x > a.y || b.x > b.y) ordered = 0.0;
        if (a.z < 0.0 || a.z >= 1.0 || b.z < 0.0 || b.z >= 1.0) idInRange = 0.0;
    }
    Out[5] = float4(w2.x, w3.x, ordered, idInRange);

    Out[6] = float4(PerlinNoise(kPerlinPoints[0]), PerlinNoise(kPerlinPoints[1]), PerlinNoise(kPerlinPoints[2]),
                    PerlinNoise(kPerlinPoints[3]));
    Out[7] = float4(PerlinNoise(float3(3, 7, 11)), max(PerlinGradientError(float3(0.3, 0.6, 0.9)),
                                                       PerlinGradientError(kPerlinPoints[1])),
                    PerlinFbm(float3(2, 2, 2), 3, 2.0, 0.5), PerlinTurbulence(float3(4, 5, 6), 3, 2.0, 0.5));

    // The volume's texel at a lattice point, and the repeat every 8 units.
    Out[8] = FastNoise(float3(3, 5, 2));
    Out[9] = FastNoise(float3(11, -3, 10)) - FastNoise(float3(3, 5, 2));

    float2 offsets, weights;
    BSplineFold(0.3, offsets, weights);
    float4 w = BSplineWeights(0.3);
    Out[10] = BSplineWeights(0.0);
    Out[11] = float4(w.x + w.y + w.z + w.w, weights.x + weights.y, offsets);

    // Spherical harmonics: orthonormal over a Fibonacci sphere, the
    // addition theorem, and the irradiance of one light.
    const int N = 4096;
    float gram[SH_COEFFICIENTS * SH_COEFFICIENTS];
    for (int g = 0; g < SH_COEFFICIENTS * SH_COEFFICIENTS; ++g) gram[g] = 0.0;
    for (int k = 0; k < N; ++k) {
        float z = 1.0 - (2.0 * k + 1.0) / N;
        float r = sqrt(max(0.0, 1.0 - z * z));
        float phi = k * 2.399963230;
        float sh[SH_COEFFICIENTS];
        SHBasis(float3(r * cos(phi), r * sin(phi), z), sh);
        for (int a = 0; a < SH_COEFFICIENTS; ++a)
            for (int b = 0; b < SH_COEFFICIENTS; ++b) gram[a * SH_COEFFICIENTS + b] += sh[a] * sh[b];
    }
    float worst = 0.0;
    for (int e = 0; e < SH_COEFFICIENTS * SH_COEFFICIENTS; ++e) {
        float expected = (e / SH_COEFFICIENTS) == (e % SH_COEFFICIENTS) ? 1.0 : 0.0;
        worst = max(worst, abs(gram[e] * (12.566370614 / N) - expected));
    }
    float basis[SH_COEFFICIENTS];
    SHBasis(normalize(float3(0.3, -0.5, 0.8)), basis);
    float squares = 0.0;
    for (int s = 0; s < SH_COEFFICIENTS; ++s) squares += basis[s] * basis[s];
    float3 light[SH_COEFFICIENTS];
    for (int c = 0; c < SH_COEFFICIENTS; ++c) light[c] = float3(0, 0, 0);
    SHAddDirectionalLight(light, float3(0, 0, 2), float3(1, 0.5, 0.25));
    Out[12] = float4(worst, squares, SHEvaluateIrradiance(light, float3(0, 0, 1)).x,
                     SHEvaluateIrradiance(light, float3(0, 0, -1)).y);
    Out[13] = float4(SHEvaluate(light, float3(0, 0, 1)), 0);
    Out[14] = float4(UnpackStreamNormal(float4(1, 0.5, 0, 1)), STREAM_SOURCE_VERTEX_TEXCOORD);
}

technique11 Run { pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); } }
