// The sky light's evaluation at one surface, shared by the pixel effect
// (DeferredLighting.fx) and the point-buffer effect
// (DeferredLightingBuffers.fx). Needs ShadingModels.h's SurfaceInfo.
//
// The sky's sample directions (in the sky node's space, +y up) each light
// a surface by the environment's colour there, times the cosine to the
// surface's normal, unless the direction's depth map - one cell of the
// sky's atlas, seen from the dome - has a caster in front of it. A few
// jittered comparisons per direction (more for brighter directions) soften
// the shadow edge. Surfaces facing down get more weight than those facing
// the pole, as the dome's lower rim is nearer to them, blended back by the
// vertical weight.
//
// The omnidirectional sky: directions over the whole sphere, drawn in
// proportion to the environment's brightness, each weighed by the inverse
// of that weight and coloured from the sample colour buffer; a direction is
// shadowed where its imperfect map (a slice of splatted surface points)
// holds a point between the surface and the sky.
#ifndef SKY_LIGHT_EVALUATION_H
#define SKY_LIGHT_EVALUATION_H

struct SkyTransform { float4 c0, c1, c2, c3; };
struct SkyPosition { float4 Value; };
struct SkyColour { float4 Value; };
StructuredBuffer<SkyTransform> SkySampleTransforms : SKYSAMPLETRANSFORMBUFFER;
StructuredBuffer<SkyPosition> SkySamplePositions : SKYSAMPLEPOSITIONBUFFER;
StructuredBuffer<SkyColour> SkySampleColours : SKYSAMPLECOLOURBUFFER;
Texture2D<float> SkyShadowAtlas : SKYSHADOWMAPATLASTEXTURE;
Texture2DArray<float> SkyImperfectShadowMaps : SKYIMPERFECTSHADOWMAPATLAS;
Texture2DArray<float4> SkyEnvironment : SKYCUBEENVMAP;
uint NumSkyShadowMaps : NUMSKYSHADOWMAPS;
uint NumSkyShadowMapsX : NUMSKYSHADOWMAPSX;
uint SkyShadowMapSize : SKYSHADOWMAPSIZE;
float2 InvSkyShadowMapSampleSize : INVSKYSHADOWMAPSAMPLESIZE;
float SkyDomeVerticalWeight : SKYDOMEVERTICALWEIGHT;
float SkyBrightness : SKYBRIGHTNESS;
float4x4 WorldToSky : WORLDTOSKY;
uint SkyAffectingObjectMask : SKYAFFECTINGOBJECTMASK;
SamplerState EnvironmentSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

float SkyRandom(inout uint n)
{
    n = (n << 13) ^ n;
    uint v = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    n += 1u;
    return float(v) / 2147483648.0;
}

// Whether the sky reaches an object of the given index (its bit, index
// mod 32, of the affected-object mask).
bool SkyReachesObjectIndex(uint index)
{
    return SkyAffectingObjectMask == 0xFFFFFFFFu || (SkyAffectingObjectMask & (1u << (index & 31u))) != 0;
}

// The environment's colour towards a direction: the face of the major
// axis (+x, -x, +y, -y, +z, -z), its level 4 or the last it has.
float3 SkyEnvironmentColour(float3 d)
{
    float3 a = abs(d);
    uint face;
    float2 uv;
    if (a.x >= a.y && a.x >= a.z) {
        face = d.x > 0.0 ? 0 : 1;
        uv = float2(d.x > 0.0 ? -d.z : d.z, -d.y) / a.x;
    } else if (a.y >= a.z) {
        face = d.y > 0.0 ? 2 : 3;
        uv = float2(d.x, d.y > 0.0 ? d.z : -d.z) / a.y;
    } else {
        face = d.z > 0.0 ? 4 : 5;
        uv = float2(d.z > 0.0 ? d.x : -d.x, -d.y) / a.z;
    }
    uint w, h, slices, levels;
    SkyEnvironment.GetDimensions(0, w, h, slices, levels);
    return SkyEnvironment.SampleLevel(EnvironmentSampler, float3(uv * 0.5 + 0.5, min(face, max(slices, 1u) - 1)),
                                      min(4.0, float(max(levels, 1u) - 1))).rgb;
}

float SkyShadow(uint i, float3 world, float3 normal, float3 colour, inout uint seed)
{
    uint w, h, levels;
    SkyShadowAtlas.GetDimensions(0, w, h, levels);
    SkyTransform t = SkySampleTransforms[i];
    // Moved off its surface by 1.5 map texels (the map's scale is in the
    // transform), so that a surface does not shadow itself.
    float texel = 1.0 / max(float(SkyShadowMapSize) * length(t.c0.xyz), 1e-6);
    float4 p = float4(world + normal * (1.5 * texel), 1.0);
    float4 s = float4(dot(p, t.c0), dot(p, t.c1), dot(p, t.c2), dot(p, t.c3));
    s.xyz /= max(abs(s.w), 1e-6) * (s.w < 0.0 ? -1.0 : 1.0);
    uint columns = max(NumSkyShadowMapsX, 1u);
    float2 cell = float2(i % columns, i / columns);
    float reference = s.z - 0.0005;
    uint taps = (uint)clamp(dot(colour, float3(1, 1, 1)), 1.0, 10.0);
    float lit = 0.0;
    for (uint k = 0; k < taps; ++k) {
        float2 jitter = (float2(SkyRandom(seed), SkyRandom(seed)) * 2.0 - 1.0) * 0.01;
        float2 uv = (saturate(s.xy + jitter) + cell) * InvSkyShadowMapSampleSize;
        int2 texel = clamp(int2(uv * float2(w, h)), int2(0, 0), int2(w, h) - 1);
        lit += SkyShadowAtlas.Load(int3(texel, 0)) < reference ? 0.0 : 1.0;
    }
    return lit / float(taps);
}

float SkyImperfectShadow(uint i, float3 world, float3 normal, float3 colour, inout uint seed)
{
    uint w, h, slices, levels;
    SkyImperfectShadowMaps.GetDimensions(0, w, h, slices, levels);
    if (i >= slices)
        return 1.0;
    SkyTransform t = SkySampleTransforms[i];
    float3 p = mul((float3x3)WorldToSky, world + normal * (3.0 / max(float(w), 1.0) / max(length(t.c0.xyz), 1e-6)) -
                                             WorldToSky[3].xyz);
    float3 s = float3(dot(p, t.c0.xyz), dot(p, t.c1.xyz), dot(p, t.c2.xyz));
    float reference = s.z * 0.5 + 0.4999;
    uint taps = (uint)clamp(dot(colour, float3(1, 1, 1)), 1.0, 10.0);
    float lit = 0.0;
    for (uint k = 0; k < taps; ++k) {
        float2 jitter = (float2(SkyRandom(seed), SkyRandom(seed)) * 2.0 - 1.0) * 0.01;
        float2 uv = saturate(s.xy * 0.5 + 0.5 + jitter);
        int2 texel = clamp(int2(uv * float2(w, h)), int2(0, 0), int2(w, h) - 1);
        lit += SkyImperfectShadowMaps.Load(int4(texel, i, 0)) < reference ? 0.0 : 1.0;
    }
    return lit / float(taps);
}

// The light the sky gives a surface, through the atlas of its depth maps.
float3 SkyLightAt(SurfaceInfo s, uint seed)
{
    uint transforms, positions, stride;
    SkySampleTransforms.GetDimensions(transforms, stride);
    SkySamplePositions.GetDimensions(positions, stride);
    uint n = min(NumSkyShadowMaps, min(transforms, positions));
    float3 normal = normalize(mul((float3x3)WorldToSky, s.normal));
    float3 sum = float3(0, 0, 0);
    float samples = 0.001;
    for (uint i = 0; i < n; ++i) {
        float3 l = normalize(SkySamplePositions[i].Value.xyz);
        float w = saturate(dot(l, normal));
        float3 c = SkyEnvironmentColour(l);
        if (w > 0.0001)
            c *= SkyShadow(i, s.position, s.normal, c * w, seed);
        sum += c * w;
        samples += 1.0;
    }
    float t = max(normal.y * 0.5 + 0.5, 0.0);
    float h = 1.0 / ((t * 0.8 + 0.2) * (t * 0.8 + 0.2));
    float g = h + SkyDomeVerticalWeight * (1.0 - h);
    return sum * g / samples * SkyBrightness * s.albedo * (1.0 - saturate(s.metallicness));
}

// The light the omnidirectional sky gives a surface, through its imperfect
// shadow maps.
float3 OmnidirectionalSkyLightAt(SurfaceInfo s, uint seed)
{
    uint transforms, positions, colours, stride;
    SkySampleTransforms.GetDimensions(transforms, stride);
    SkySamplePositions.GetDimensions(positions, stride);
    SkySampleColours.GetDimensions(colours, stride);
    uint n = min(NumSkyShadowMaps, min(transforms, min(positions, colours)));
    float3 normal = normalize(mul((float3x3)WorldToSky, s.normal));
    float3 sum = float3(0, 0, 0);
    float samples = 0.001;
    for (uint i = 0; i < n; ++i) {
        float4 position = SkySamplePositions[i].Value;
        float3 l = normalize(position.xyz);
        float w = saturate(dot(l, normal)) / max(position.w, 1e-6);
        float3 c = SkySampleColours[i].Value.rgb;
        if (w > 0.0001)
            c *= SkyImperfectShadow(i, s.position, s.normal, c * w, seed);
        sum += c * w;
        samples += 1.0;
    }
    return sum / samples * SkyBrightness * s.albedo * (1.0 - saturate(s.metallicness));
}

#endif
