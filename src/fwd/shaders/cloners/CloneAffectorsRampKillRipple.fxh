// The colour ramp, kill box and ripple effector kernels and their
// techniques (included by CloneAffectorsShader.fx after its own kernels and
// after the signal effectors', whose shared values and direction mapping
// they use).
#ifndef CLONE_AFFECTORS_RAMP_KILL_RIPPLE_FXH
#define CLONE_AFFECTORS_RAMP_KILL_RIPPLE_FXH

#include "SimplexNoise4D.fxh"

#include "CloneAffectorsSignalKernels.fxh"

// Colour ramp effector.
uint SourceChannel : SOURCECHANNEL;
uint ModulateFunction : MODULATEFUNCTION;
float SourceScale : SOURCESCALE;
float SourceOffset : SOURCEOFFSET;

// Ripple effector.
float RippleSpeed : RIPPLESPEED;
float RipplePeakPower : RIPPLEPEAKPOWER;
float RippleScale : RIPPLESCALE;
float RippleRepeatRate : RIPPLEREPEATRATE;

// The integer hash of n as a value in [0, 1].
float CloneIntegerHash01(uint n)
{
    n = (n << 13) ^ n;
    n = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
    return float(n) * (1.0 / 2147483647.0);
}

// Four octaves of 4D simplex noise: the frequency from 1 (times the
// lacunarity per octave), the amplitude from 0.5 (times the gain).
float ColourRampFractalNoise(float4 p)
{
    float sum = 0.0, amplitude = 0.5, frequency = 1.0;
    for (int i = 0; i < 4; ++i) {
        sum += SimplexSum4D(p * frequency) * 49.0 * amplitude;
        frequency *= Lacunarity;
        amplitude *= Gain;
    }
    return sum;
}

// The number a clone looks its ramp colour up by, before scale and offset.
float ColourRampSource(CloneInstance r, float3 c, float3 q)
{
    switch (SourceChannel) {
    case 0: return q.x;
    case 1: return q.y;
    case 2: return q.z;
    case 3: return length(q);
    case 4: return length(r.m_scale) / sqrt(3.0);
    case 5: return 2.0 * abs(ColourRampFractalNoise(float4(c * NoiseScale, AnimationTime)));
    case 6: return float(r.m_index) * 0.01;
    case 7: return CloneIntegerHash01(r.m_index * 3u + 17u);
    default: return 0.0;
    }
}

[numthreads(64, 1, 1)]
void ApplyColourRampEffectorCS(uint3 id : SV_DispatchThreadID)
{
    CloneInstance r;
    if (!LoadClone(id.x, r))
        return;
    float3 c = ClonePosition(r);
    float3 q = CloneFalloffPosition(c);
    float f = CloneFalloffWeight(c);
    float s = ColourRampSource(r, c, q) * SourceScale + SourceOffset;
    if (ModulateFunction == 0)
        s = saturate(s);
    else if (ModulateFunction == 1)
        s = frac(s);
    else if (ModulateFunction == 2)
        s = sin(s) * 0.5 + 0.5;
    float4 ramp = EffectorImage.SampleLevel(EffectorImageSampler, float2(s, 0.0), 0);
    float w = (ramp.r + ramp.g + ramp.b) * 0.333 * ramp.a;
    ApplyCloneTransRotScale(r, AffectorTranslation * w, AffectorRotation * w, AffectorScale * w, f);
    r.m_colour += (ramp - r.m_colour) * saturate(ColourBlendAmount * f);
    RWCloneInstanceBuffer[id.x] = PackCloneInstance(r);
}

// Marks every clone inside the falloff as killed; nothing else changes.
[numthreads(64, 1, 1)]
void ApplyKillBoxEffectorCS(uint3 id : SV_DispatchThreadID)
{
    CloneInstance r;
    if (!LoadClone(id.x, r))
        return;
    if (CloneFalloffWeight(ClonePosition(r)) > 0.0001)
        RWCloneInstanceBuffer[id.x].m_words[27] = CLONE_KILLED_INDEX;
}

// The ripple amount at distance d and time t: four delayed waves, each
// fading between its rings.
float RippleAmount(float d, float t)
{
    const float starts[4] = {0.0, 0.25, 0.5, 0.75};
    const float scales[4] = {4.0, 2.0, 1.0, 0.5};
    const float sharpness[4] = {1.0, 0.9, 0.8, 0.6};
    // Repeat rate x speed divides: kept at least 1e-4 in magnitude.
    float period = RippleRepeatRate * RippleSpeed;
    if (abs(period) < 0.0001)
        period = period < 0.0 ? -0.0001 : 0.0001;
    float amount = 0.0;
    [unroll] for (int i = 0; i < 4; ++i) {
        float radius = max(t - starts[i], 0.0) * RippleSpeed;
        float wave = cos((d + radius * RippleSpeed) * 6.23 * scales[i] * RippleScale);
        float fade = saturate(1.0 - abs(sin(((radius - d) / period) * 3.141)));
        float power = sharpness[i] * RipplePeakPower;
        amount += wave * (power > 0.0 ? pow(fade, power) : 1.0);
    }
    return amount;
}

[numthreads(64, 1, 1)]
void ApplyRippleEffectorCS(uint3 id : SV_DispatchThreadID)
{
    CloneInstance r;
    if (!LoadCloneChannels(id.x, r))
        return;
    float3 c = ClonePlace(id.x, r);
    float3 p = CloneFalloffPosition(c);
    float f = CloneFalloffWeight(c);
    float a = RippleAmount(length(DirectionPhasePosition(p)), AnimationTime);
    float3 t = DirectionTranslation(p, AffectorTranslation);
    ApplyCloneTransRotScale(r, t * a, AffectorRotation * a, AffectorScale * abs(a), f);
    StoreCloneChannels(id.x, r, AffectorChannelsActive);
}

technique11 ApplyColourRampEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyColourRampEffectorCS())); } }
technique11 ApplyKillBoxEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyKillBoxEffectorCS())); } }
technique11 ApplyRippleEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyRippleEffectorCS())); } }

#endif
