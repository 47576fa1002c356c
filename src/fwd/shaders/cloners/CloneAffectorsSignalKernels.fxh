// The effectors that shape clones by a signal: a sine wave ("Sine"), a grid
// of steps ("Quantise"), an image ("Image"), a sound spectrum ("FFT") and
// fractal noise ("Turbulence"). Included by CloneAffectorsShader.fx after
// its own kernels (LoadClone, the common variables).
#ifndef CLONE_AFFECTORS_SIGNAL_KERNELS_FXH
#define CLONE_AFFECTORS_SIGNAL_KERNELS_FXH

#include "LatticeValueNoise.h"
#include "SimplexNoise4D.fxh"

#define DIRECTION_LINEAR 0
#define DIRECTION_RADIAL 1
#define DIRECTION_SPHERICAL 2

// Sine and FFT: the wave's direction mapping and value shaping.
float3 SineWeights : SINEWEIGHTS;
float SineTime : SINETIME;
uint SineScaleBiasEnabled : SINESCALEBIASENABLED;
uint UseAbsValueEnabled : USEABSVALUEENABLED;
uint AffectorDirection : AFFECTORDIRECTION;

// Image: the picture, how clones map into it (the context's mapping state,
// bound at the dispatch), and how much of its colour they take.
Texture2D<float4> EffectorImage : EFFECTORIMAGE;
float ColourBlendAmount : COLOURBLENDAMOUNT;
int MappingType : MAPPINGTYPE;
int MappingSourceChannel : MAPPINGSOURCECHANNEL;
float4x4 MappingTransform : MAPPINGTRANSFORM;
float2 MappingUVScale : UVSCALE;
float2 MappingUVOffset : UVOFFSET;

SamplerState EffectorImageSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

// FFT: 16 bands across, 32 moments down (the newest first).
Texture2D<float> FFTLookupTexture : FFTLOOKUPTEXTURE;
float FFTLookupScale : FFTLOOKUPSCALE;

SamplerState FFTLookupSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Wrap;
    AddressV = Wrap;
};

// Turbulence: the fractal's octaves and the noise's place in time.
uint NumOctaves : NUMOCTAVES;
float Gain : GAIN;
float Lacunarity : LACUNARITY;
float NoiseScale : NOISESCALE;
float AnimationTime : ANIMATIONTIME;

// atan2 with the angle 0 at the origin (where the GPU's is undefined).
float PhaseAngle(float y, float x) { return x == 0.0 && y == 0.0 ? 0.0 : atan2(y, x); }

float3 CloneFalloffPosition(float3 c) { return mul(float4(c, 1.0), CloneFalloffTransform).xyz; }

// The phase position of a falloff-space point: the point itself, (angle
// about z, distance from z, z) or (angle about z, distance, angle from z).
float3 DirectionPhasePosition(float3 q)
{
    if (AffectorDirection == DIRECTION_RADIAL) {
        float r = length(q.xy);
        float2 d = r > 0.001 ? q.xy / r : float2(0, 1);
        return float3(atan2(d.y, d.x), r, q.z);
    }
    if (AffectorDirection == DIRECTION_SPHERICAL) {
        float r = length(q);
        float3 e = r > 0.0001 ? q / r : float3(0, 1, 0);
        return float3(PhaseAngle(e.y, e.x), r, acos(clamp(e.z, -1.0, 1.0)));
    }
    return q;
}

// The effector translation turned into the direction's frame: radial moves
// away from the z axis (T.x) and across it (T.y); spherical away from the
// centre (T.x).
float3 DirectionTranslation(float3 q, float3 t)
{
    if (AffectorDirection == DIRECTION_RADIAL) {
        float r = length(q.xy);
        float2 d = r > 0.0001 ? q.xy / r : float2(0, 0);
        return float3(t.x * d.x + t.y * d.y, t.x * d.y + t.y * d.x, t.z);
    }
    if (AffectorDirection == DIRECTION_SPHERICAL) {
        float r = length(q);
        float3 e = r > 0.0001 ? q / r : float3(0, 0, 0);
        return t.x * e;
    }
    return t;
}

float ShapeWaveValue(float v)
{
    if (SineScaleBiasEnabled != 0)
        v = v * 0.5 + 0.5;
    if (UseAbsValueEnabled != 0)
        v = abs(v);
    return v;
}

[numthreads(64, 1, 1)]
void ApplySineEffectorCS(uint3 id : SV_DispatchThreadID)
{
    CloneInstance r;
    if (!LoadCloneChannels(id.x, r))
        return;
    float3 c = ClonePlace(id.x, r);
    float3 q = CloneFalloffPosition(c);
    float f = CloneFalloffWeight(c);
    float v = ShapeWaveValue(sin(dot(DirectionPhasePosition(q), SineWeights) + SineTime));
    ApplyCloneTransRotScale(r, DirectionTranslation(q, AffectorTranslation) * v, AffectorRotation * v,
                            AffectorScale * abs(v), f);
    StoreCloneChannels(id.x, r, AffectorChannelsActive);
}

// The integer nearest to x, a half going to the even neighbour.
float RoundHalfToEven(float x)
{
    float r = floor(x + 0.5);
    if (r - x == 0.5 && fmod(abs(r), 2.0) == 1.0)
        r -= 1.0;
    return r;
}

float3 RoundHalfToEven3(float3 x) { return float3(RoundHalfToEven(x.x), RoundHalfToEven(x.y), RoundHalfToEven(x.z)); }

// Snaps each value to a whole number of its channel's step (the effector
// values carry the steps, never below 0.0001). In "Replace" mode a channel
// moves towards the snapped value itself, not the generated value plus it.
[numthreads(64, 1, 1)]
void ApplyQuantiseEffectorCS(uint3 id : SV_DispatchThreadID)
{
    CloneInstance r;
    if (!LoadClone(id.x, r))
        return;
    float f = CloneFalloffWeight(ClonePosition(r));
    float3 p = RoundHalfToEven3(r.m_position * (1.0 / AffectorTranslation)) * AffectorTranslation;
    float3 o = RoundHalfToEven3(r.m_rotation * (1.0 / AffectorRotation)) * AffectorRotation;
    float3 s = RoundHalfToEven3(r.m_scale * (1.0 / AffectorScale)) * AffectorScale;
    float3 origPosition = r.m_origPosition;
    float3 origRotation = r.m_origRotation;
    float3 origScale = r.m_origScale;
    r.m_origPosition = float3(0, 0, 0);
    r.m_origRotation = float3(0, 0, 0);
    r.m_origScale = float3(0, 0, 0);
    ApplyCloneTransRotScale(r, p, o, s, f);
    r.m_origPosition = origPosition;
    r.m_origRotation = origRotation;
    r.m_origScale = origScale;
    RWCloneInstanceBuffer[id.x] = PackCloneInstance(r);
}

// Image coordinates of a clone: cubic, spherical, perspective or planar
// projection through the mapping transform, then scaled and offset.
float2 EffectorImageUV(float3 q, float3 c)
{
    float3 source = MappingSourceChannel == 1 ? c : q;
    float4 m = mul(float4(source, 1.0), MappingTransform);
    float2 uv;
    if (MappingType == 2) {
        float3 a = abs(m.xyz);
        if (a.x > a.y && a.x > a.z)
            uv = m.zy * 0.5 + 0.5;
        else if (a.y > a.x && a.y > a.z)
            uv = m.xz * 0.5 + 0.5;
        else
            uv = m.xy * 0.5 + 0.5;
    } else if (MappingType == 3) {
        float l = length(m.xyz);
        float3 n = l > 0.0 ? m.xyz / l : float3(0, 0, 1);
        uv = float2(atan2(n.x, n.z) * 0.1591549430918953 + 0.5, 0.5 - asin(n.y) * 0.31830988618379);
    } else if (MappingType == 5) {
        // A point on the projection's plane would divide by 0.
        float w = abs(m.w) >= 0.0001 ? m.w : (m.w < 0.0 ? -0.0001 : 0.0001);
        uv = m.xy / w * 0.5 + 0.5;
    } else {
        uv = m.xy * 0.5 + 0.5;
    }
    return uv * MappingUVScale + MappingUVOffset;
}

[numthreads(64, 1, 1)]
void ApplyImageEffectorCS(uint3 id : SV_DispatchThreadID)
{
    CloneInstance r;
    if (!LoadClone(id.x, r))
        return;
    float3 c = ClonePosition(r);
    float3 q = CloneFalloffPosition(c);
    float f = CloneFalloffWeight(c);
    float4 t = EffectorImage.SampleLevel(EffectorImageSampler, EffectorImageUV(q, c), 0);
    float w = (t.r + t.g + t.b) * 0.333 * t.a;
    ApplyCloneTransRotScale(r, AffectorTranslation * w, AffectorRotation * w, AffectorScale * w, f);
    r.m_colour = r.m_colour + (t - r.m_colour) * saturate(ColourBlendAmount * f);
    RWCloneInstanceBuffer[id.x] = PackCloneInstance(r);
}

[numthreads(64, 1, 1)]
void ApplyFFTEffectorCS(uint3 id : SV_DispatchThreadID)
{
    CloneInstance r;
    if (!LoadCloneChannels(id.x, r))
        return;
    float3 c = ClonePlace(id.x, r);
    float3 q = CloneFalloffPosition(c);
    float f = CloneFalloffWeight(c);
    float3 p = DirectionPhasePosition(q) * FFTLookupScale;
    float g = FFTLookupTexture.SampleLevel(FFTLookupSampler, p.xz, 0);
    g = ShapeWaveValue(g * (1.0 - 0.3 * LatticeTurbulence4(p)));
    ApplyCloneTransRotScale(r, DirectionTranslation(q, AffectorTranslation) * g, AffectorRotation * g,
                            AffectorScale * abs(g), f);
    StoreCloneChannels(id.x, r, AffectorChannelsActive);
}

// Octaves of four-dimensional simplex noise, the first at half amplitude.
float TurbulenceFractal(float4 p)
{
    float sum = 0.0;
    float frequency = 1.0;
    float amplitude = 0.5;
    uint octaves = clamp(NumOctaves, 1u, 8u);
    for (uint i = 0u; i < octaves; ++i) {
        sum += SimplexSum4D(p * frequency) * 49.0 * amplitude;
        frequency *= Lacunarity;
        amplitude *= Gain;
    }
    return sum;
}

// Removed clones are moved too (their mark stays): the noise is read at the
// clone's own position, not the falloff position.
[numthreads(64, 1, 1)]
void ApplyTurbulenceEffectorCS(uint3 id : SV_DispatchThreadID)
{
    if (!CloneRecordInRange(id.x))
        return;
    CloneInstance r;
    CLONE_RECORD_LOAD(r, RWCloneInstanceBuffer, id.x);
    float3 c = ClonePosition(r);
    float f = CloneFalloffWeight(c);
    float4 p = float4(c * NoiseScale, AnimationTime);
    float a = TurbulenceFractal(p);
    float b = TurbulenceFractal(p + float4(0.3, 0.7, 0.5, 0.2));
    float e = TurbulenceFractal(p + float4(0.7, 0.3, 0.8, 0.6));
    float3 n = float3(a, b, e);
    ApplyCloneTransRotScale(r, AffectorTranslation * n, AffectorRotation * n,
                            AffectorScale * (UseUniformScale != 0 ? float3(a, a, a) : n), f);
    StoreCloneChannels(id.x, r, AffectorChannelsActive);
}

technique11 ApplySineEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplySineEffectorCS())); } }
technique11 ApplyQuantiseEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyQuantiseEffectorCS())); } }
technique11 ApplyImageEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyImageEffectorCS())); } }
technique11 ApplyFFTEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyFFTEffectorCS())); } }
technique11 ApplyTurbulenceEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyTurbulenceEffectorCS())); } }

#endif
