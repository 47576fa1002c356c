// Shadow factors of one point from a shadowed light's maps (1 lit, 0 in
// shadow), shared by the tile shadow buffers of layers and of point
// buffers:
// - spot and area lights: a 3 x 3 comparison of the depth map (the map's
//   own texture matrix holds the depth bias), from a point moved off the
//   surface along its normal by 1.5 map texels (and a millimetre), so that
//   a surface never shadows itself;
// - spot lights with variance maps: the exponential variance bound of both
//   warps, the smaller of the two;
// - omni lights: the cube face the direction falls on, compared with the
//   same face matrices that drew the cube, in distances along the face's
//   axis;
// - area lights with deep opacity shadows: the light that the layers in
//   front of the point let through, read from the transmittance volume
//   (filtered across texels and slices) at a slice and a half nearer the
//   light than the point, so that the point's own layer never counts.
#ifndef TESS_TILE_SHADOW_COMPARE_H
#define TESS_TILE_SHADOW_COMPARE_H

#include "ShadowMapSampling.h"
#include "DeepOpacityShadow.h"

Texture2D<float> ShadowMap : SHADOWMAPBUFFER;
Texture2D<float4> VarianceMap : VARIANCESHADOWMAPBUFFER;
Texture2DArray<float> PointShadowMap : POINTSHADOWMAPBUFFER;
Texture2DArray<float4> VariancePointMap : VARIANCEPOINTSHADOWMAPBUFFER;
float4x4 ShadowTransform;
float4x4 CubeFaceMatrices[6];
float3 LightPosition;
float2 PointNearFar;   // the cube projection's near and far planes
float PointDepthBias;  // a fraction of the distance from the light
float4 BackProject : LIGHTBACKPROJECTPROPERTIES;
float2 EvsmExponents : EVSMEXPONENTS;
uint ChannelShift;
Texture2D<float4> DeepShadowOpacity : DEEPOPAQUESHADOWMAP;
Texture3D<float> DeepShadowVolume : DEEPOPAQUESHADOWVOLUMETEXTURE;
SamplerState DeepShadowVolumeSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };


// A world position moved off its surface (normal n, not necessarily of
// unit length; zero for none) towards the outside by 1.5 texels of an
// N-texel-wide map of the transform (a texel's width in the world grows
// with the point's w) and a millimetre.
float3 OffsetFromSurface(float3 n, float3 world, uint mapWidth)
{
    float length2 = dot(n, n);
    if (length2 < 1e-8)
        return world;
    float4 s = mul(float4(world, 1.0), ShadowTransform);
    float3 across = float3(ShadowTransform[0][0], ShadowTransform[1][0], ShadowTransform[2][0]);
    float texel = abs(s.w) / max(float(mapWidth) * length(across), 1e-6);
    return world + n * rsqrt(length2) * (0.001 + 1.5 * texel);
}

// The map coordinates of a point moved off its surface (normal zero: not
// moved): x and y 0 to 1 across the map, z the biased depth; false where
// the map does not reach (the point is then lit).
bool MapCoordinates(float3 world, float3 normal, uint mapWidth, out float3 m)
{
    float4 s = mul(float4(OffsetFromSurface(normal, world, mapWidth), 1.0), ShadowTransform);
    m = float3(0.0, 0.0, 0.0);
    if (s.w <= 0.0)
        return false;
    m = s.xyz / s.w;
    return all(m.xy >= 0.0) && all(m.xy <= 1.0) && m.z <= 1.0;
}

float CompareMap(float3 world, float3 normal)
{
    uint w, h, levels;
    ShadowMap.GetDimensions(0, w, h, levels);
    float3 s;
    if (!MapCoordinates(world, normal, w, s))
        return 1.0;
    int2 centre = int2(s.xy * float2(w, h));
    float lit = 0.0;
    [unroll] for (int k = 0; k < 9; ++k) {
        int2 t = clamp(centre + int2(k % 3 - 1, k / 3 - 1), int2(0, 0), int2(w, h) - 1);
        lit += ShadowMap.Load(int3(t, 0)) < s.z ? 0.0 : 1.0;
    }
    return lit / 9.0;
}

float CompareVariance(float3 world)
{
    uint w, h, levels;
    VarianceMap.GetDimensions(0, w, h, levels);
    float3 s;
    if (!MapCoordinates(world, float3(0.0, 0.0, 0.0), w, s))
        return 1.0;
    float4 m = VarianceMap.Load(int3(clamp(int2(s.xy * float2(w, h)), int2(0, 0), int2(w, h) - 1), 0));
    return EvsmVisibility(m, LinearShadowDistance(s.z, BackProject), EvsmExponents);
}

// The cube face whose frustum holds the point (found through the matrices
// that drew the faces), the point's texel on a w x h face and its distance
// along the face's axis; false when no face holds it.
bool CubeFaceTexel(float3 world, uint w, uint h, out uint face, out int2 texel, out float distance)
{
    face = 0;
    texel = int2(0, 0);
    distance = 0.0;
    [unroll] for (uint f = 0; f < 6; ++f) {
        float4 c = mul(float4(world, 1.0), CubeFaceMatrices[f]);
        if (c.w <= 0.0)
            continue;
        float2 xy = c.xy / c.w;
        if (any(abs(xy) > 1.0))
            continue;
        float2 uv = xy * float2(0.5, -0.5) + 0.5;
        face = f;
        texel = clamp(int2(uv * float2(w, h)), int2(0, 0), int2(w, h) - 1);
        distance = c.w;
        return true;
    }
    return false;
}

float ComparePoint(float3 world)
{
    uint w, h, slices, levels, face;
    PointShadowMap.GetDimensions(0, w, h, slices, levels);
    int2 t;
    float distance;
    if (!CubeFaceTexel(world, w, h, face, t, distance))
        return 1.0;
    float stored = PointShadowMap.Load(int4(t, min(face, slices - 1), 0));
    if (stored >= 1.0)
        return 1.0;
    return CubeFaceDistance(stored, PointNearFar) < distance * (1.0 - PointDepthBias) ? 0.0 : 1.0;
}

// The same face choice over the omni light's variance maps: the distance
// along the face's axis over the far plane, warped, against the moments.
float ComparePointVariance(float3 world)
{
    uint w, h, slices, levels, face;
    VariancePointMap.GetDimensions(0, w, h, slices, levels);
    int2 t;
    float distance;
    if (!CubeFaceTexel(world, w, h, face, t, distance))
        return 1.0;
    float4 m = VariancePointMap.Load(int4(t, min(face, slices - 1), 0));
    return EvsmVisibility(m, saturate(distance * (1.0 - PointDepthBias) / max(PointNearFar.y, 1e-6)), EvsmExponents);
}

// The deep opacity target keeps each texel's nearest layer (r): a point in
// front of it is lit without a look at the volume.
float CompareDeepVolume(float3 world, float3 normal)
{
    uint w, h;
    DeepShadowOpacity.GetDimensions(w, h);
    float3 s;
    if (!MapCoordinates(world, normal, w, s))
        return 1.0;
    int2 texel = clamp(int2(s.xy * float2(w, h)), int2(0, 0), int2(w, h) - 1);
    if (s.z <= DeepShadowOpacity.Load(int3(texel, 0)).r)
        return 1.0;
    float depth = s.z - 1.5 / DEEP_SHADOW_SLICES;
    return saturate(DeepShadowVolume.SampleLevel(DeepShadowVolumeSampler, float3(s.xy, depth), 0));
}

#endif
