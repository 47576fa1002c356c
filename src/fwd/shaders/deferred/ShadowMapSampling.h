// Reading the deferred renderer's shadow maps: linear light distances from
// stored depths and the exponential variance bound. Shared by the tile
// shadow and the volumetric lighting effects.
#ifndef TESS_SHADOW_MAP_SAMPLING_H
#define TESS_SHADOW_MAP_SAMPLING_H

// A spot or area map's stored depth as the distance from the light over
// its far plane (0 to 1), through the map's back-projection values
// (far / (far - near), -near x far / (far - near), near, far).
float LinearShadowDistance(float depth, float4 backProject)
{
    if (depth >= 1.0)
        return 1.0;
    return saturate(backProject.y / (depth - backProject.x) / max(backProject.w, 1e-6));
}

// The distance along a cube face's axis of a depth the face stored.
float CubeFaceDistance(float depth, float2 nearFar)
{
    float n = nearFar.x, f = nearFar.y;
    return n * f / max(f - depth * (f - n), 1e-6);
}

// One-sided Chebyshev bound: the share of light past an occluder whose
// depth has these first two moments.
float Chebyshev(float2 moments, float value)
{
    if (value <= moments.x)
        return 1.0;
    float variance = max(moments.y - moments.x * moments.x, 1e-5 * moments.x * moments.x + 1e-12);
    float d = value - moments.x;
    return variance / (variance + d * d);
}

// Visibility of a point at a linear distance (0 to 1) against exponential
// variance moments (both warps): the smaller of the two bounds.
float EvsmVisibility(float4 moments, float distance, float2 exponents)
{
    float x = 2.0 * distance - 1.0;
    float positive = Chebyshev(moments.xy, exp(exponents.x * x));
    float negative = Chebyshev(moments.zw, -exp(-exponents.y * x));
    return min(positive, negative);
}

#endif
