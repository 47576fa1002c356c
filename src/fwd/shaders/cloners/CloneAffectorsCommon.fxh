// What every effector kernel shares: the record buffer it changes in place,
// the falloff weight of a clone, and the way an effector's translation,
// rotation and scale are applied to a record with that weight.
//
// Row vectors throughout: a point p maps to mul(p, M).
#ifndef CLONE_AFFECTORS_COMMON_FXH
#define CLONE_AFFECTORS_COMMON_FXH

#include "ShaderSharedStructures.h"
#include "CloneRecordWords.fxh"

#define FALLOFF_INFINITE 0
#define FALLOFF_BOX 1
#define FALLOFF_CAPSULE 2
#define FALLOFF_CONE 3
#define FALLOFF_CYLINDER 4
#define FALLOFF_LINEAR 5
#define FALLOFF_SPHERE 6
#define FALLOFF_SPLINE 7
#define FALLOFF_TORUS 8
#define FALLOFF_PROCEDURAL 9

#define SPACE_EFFECTOR 0
#define SPACE_CLONER 1
#define SPACE_OBJECT 2

#define APPLY_ADD 0
#define APPLY_MULTIPLY 1
#define APPLY_REPLACE 2

#define CHANNEL_POSITION 1
#define CHANNEL_ROTATION 2
#define CHANNEL_SCALE 4

RWStructuredBuffer<CloneInstanceRecord> RWCloneInstanceBuffer : RWCLONEINSTANCEBUFFER;
StructuredBuffer<uint> CloneCountBuffer : CLONECOUNTBUFFER;

float4x4 EffectorWorldTransform : EFFECTORWORLDTRANSFORM;
float4x4 CloneFalloffTransform : CLONEFALLOFFTRANSFORM;
float3 AffectorTranslation : AFFECTORTRANSLATION;
float3 AffectorRotation : AFFECTORROTATION; // pitch, heading, bank
float3 AffectorScale : AFFECTORSCALE;
uint AffectorChannelsActive : AFFECTORCHANNELSACTIVE;
uint AffectorChannelApplyModePosition : AFFECTORCHANNELAPPLYMODEPOSITION;
uint AffectorChannelApplyModeRotation : AFFECTORCHANNELAPPLYMODEROTATION;
uint AffectorChannelApplyModeScale : AFFECTORCHANNELAPPLYMODESCALE;
uint CloneFalloffMode : CLONEFALLOFFMODE;
float3 LinearFalloffAxis : LINEARFALLOFFAXIS;
uint InvertFalloff : INVERTFALLOFF;
uint SpaceMode : SPACEMODE;
float3 InvLinearFalloffSize : INVLINEARFALLOFFSIZE;
float InnerFalloff : INNERFALLOFF;
float FalloffPower : FALLOFFPOWER;
float BlendAmount : BLENDAMOUNT;

// True for a thread that has a record: below the record count and inside
// the buffer (the dispatch covers whole groups of 64).
bool CloneRecordInRange(uint t)
{
    uint capacity, stride;
    RWCloneInstanceBuffer.GetDimensions(capacity, stride);
    return t < capacity && t < CloneCountBuffer[0];
}

// Rz(bank) * Rx(pitch) * Ry(heading) of angles (pitch, heading, bank).
float3x3 CloneRotationMatrix(float3 angles)
{
    float3 c = cos(angles);
    float3 s = sin(angles);
    float3x3 rx = float3x3(1, 0, 0, 0, c.x, s.x, 0, -s.x, c.x);
    float3x3 ry = float3x3(c.y, 0, -s.y, 0, 1, 0, s.y, 0, c.y);
    float3x3 rz = float3x3(c.z, s.z, 0, -s.z, c.z, 0, 0, 0, 1);
    return mul(mul(rz, rx), ry);
}

// Words of record t: a kernel reads only the words it uses.
uint CloneWord(uint t, uint k) { return CLONE_RECORD_WORD(RWCloneInstanceBuffer, t, k); }
float3 CloneFloat3(uint t, uint k) { return CLONE_RECORD_FLOAT3(RWCloneInstanceBuffer, t, k); }
float4 CloneFloat4(uint t, uint k) { return CLONE_RECORD_FLOAT4(RWCloneInstanceBuffer, t, k); }

// What a kernel that changes the channels reads of record t: its index and
// position, and the rotation, scale and generated values only where the
// active channels and their apply modes use them (the rest stay zero). False
// for a thread without a record or a removed one. A plain effector that
// moves its clones so reads 4 of the record's 46 words.
bool LoadCloneChannels(uint t, out CloneInstance r)
{
    r = (CloneInstance)0;
    if (!CloneRecordInRange(t))
        return false;
    r.m_index = CloneWord(t, 27);
    if (r.m_index == CLONE_KILLED_INDEX)
        return false;
    bool position = (AffectorChannelsActive & CHANNEL_POSITION) != 0;
    bool rotation = (AffectorChannelsActive & CHANNEL_ROTATION) != 0;
    bool scale = (AffectorChannelsActive & CHANNEL_SCALE) != 0;
    r.m_position = CloneFloat3(t, 16);
    if (rotation || (position && SpaceMode == SPACE_OBJECT))
        r.m_rotation = CloneFloat3(t, 19);
    if (scale)
        r.m_scale = CloneFloat3(t, 22);
    if (position && AffectorChannelApplyModePosition == APPLY_REPLACE)
        r.m_origPosition = CloneFloat3(t, 36);
    if (rotation && AffectorChannelApplyModeRotation == APPLY_REPLACE)
        r.m_origRotation = CloneFloat3(t, 39);
    if (scale && AffectorChannelApplyModeScale == APPLY_REPLACE)
        r.m_origScale = CloneFloat3(t, 42);
    return true;
}

// ClonePosition of record t as LoadCloneChannels read it: the parent
// transform is read here, only outside the cloner space mode.
float3 ClonePlace(uint t, CloneInstance r)
{
    if (SpaceMode == SPACE_CLONER)
        return r.m_position;
    float4x4 parent = float4x4(CloneFloat4(t, 0), CloneFloat4(t, 4), CloneFloat4(t, 8), CloneFloat4(t, 12));
    return mul(float4(r.m_position, 1.0), parent).xyz;
}

// Where the clone is, in the space the falloff transform starts from: the
// cloner's space with the parent transform applied, or the record's own
// position in cloner space mode.
float3 ClonePosition(CloneInstance r)
{
    if (SpaceMode == SPACE_CLONER)
        return r.m_position;
    return mul(float4(r.m_position, 1.0), r.m_parentTransform).xyz;
}

// 1 inside the inner region, fading to 0 at the falloff's edge, inverted
// and shaped by the power; 1 everywhere for shapes that have no kernel.
float CloneFalloffWeight(float3 c)
{
    float3 q = mul(float4(c, 1.0), CloneFalloffTransform).xyz;
    float v;
    if (CloneFalloffMode == FALLOFF_LINEAR) {
        float inverse = dot(abs(LinearFalloffAxis), InvLinearFalloffSize);
        v = max(max(dot(LinearFalloffAxis, q), 0.0) - InnerFalloff, 0.0) * inverse;
    } else if (CloneFalloffMode == FALLOFF_SPHERE) {
        v = max(length(q) - InnerFalloff, 0.0) * InvLinearFalloffSize.x;
    } else if (CloneFalloffMode == FALLOFF_BOX) {
        float3 a = max(abs(q) - InnerFalloff, 0.0) * InvLinearFalloffSize;
        v = max(a.x, max(a.y, a.z));
    } else if (CloneFalloffMode == FALLOFF_PROCEDURAL) {
#ifdef USE_GENERATED_SHADER
        float d = EvaluateDistanceFieldLinear(c);
#else
        float d = length(q);
#endif
        v = max(d - InnerFalloff, 0.0) * InvLinearFalloffSize.x;
    } else {
        return 1.0;
    }
    float f = saturate(1.0 - v);
    if (InvertFalloff != 0)
        f = 1.0 - f;
    return pow(f, FalloffPower);
}

// CloneFalloffWeight of record t's place, read only for a shape that has a
// kernel (every other weighs 1).
float CloneFalloffWeightOf(uint t, CloneInstance r)
{
    if (CloneFalloffMode != FALLOFF_LINEAR && CloneFalloffMode != FALLOFF_SPHERE && CloneFalloffMode != FALLOFF_BOX
        && CloneFalloffMode != FALLOFF_PROCEDURAL)
        return 1.0;
    return CloneFalloffWeight(ClonePlace(t, r));
}

// One channel under an apply mode: add the effector's value, multiply by
// it, or move towards the generated value plus it; weighted by f.
float3 ApplyCloneChannel(float3 x, float3 original, float3 value, float f, uint mode)
{
    if (mode == APPLY_MULTIPLY)
        return x * lerp(float3(1, 1, 1), value, f);
    if (mode == APPLY_REPLACE)
        return lerp(x, original + value, f);
    return x + value * f;
}

// Rotation, then scale, then position (whose direction may depend on the
// rotation just made), each blended by BlendAmount.
void ApplyCloneTransRotScale(inout CloneInstance r, float3 t, float3 o, float3 s, float f)
{
    if (AffectorChannelsActive & CHANNEL_ROTATION) {
        float3 x = ApplyCloneChannel(r.m_rotation, r.m_origRotation, o, f, AffectorChannelApplyModeRotation);
        r.m_rotation = lerp(r.m_rotation, x, BlendAmount);
    }
    if (AffectorChannelsActive & CHANNEL_SCALE) {
        float3 x = ApplyCloneChannel(r.m_scale, r.m_origScale, s, f, AffectorChannelApplyModeScale);
        r.m_scale = lerp(r.m_scale, x, BlendAmount);
    }
    if (AffectorChannelsActive & CHANNEL_POSITION) {
        if (SpaceMode == SPACE_OBJECT)
            t = mul(t, CloneRotationMatrix(r.m_rotation));
        else if (SpaceMode == SPACE_EFFECTOR)
            t = mul(float4(t, 0.0), EffectorWorldTransform).xyz;
        float3 x = ApplyCloneChannel(r.m_position, r.m_origPosition, t, f, AffectorChannelApplyModePosition);
        r.m_position = lerp(r.m_position, x, BlendAmount);
    }
}

// Writes back what ApplyCloneTransRotScale may change: the words of the
// active channels only (a record is 46 words; an effector that moves its
// clones changes three of them).
void StoreCloneChannels(uint t, CloneInstance r, uint channels)
{
    if (channels & CHANNEL_POSITION) {
        uint3 p = asuint(r.m_position);
        RWCloneInstanceBuffer[t].m_words[16] = p.x;
        RWCloneInstanceBuffer[t].m_words[17] = p.y;
        RWCloneInstanceBuffer[t].m_words[18] = p.z;
    }
    if (channels & CHANNEL_ROTATION) {
        uint3 o = asuint(r.m_rotation);
        RWCloneInstanceBuffer[t].m_words[19] = o.x;
        RWCloneInstanceBuffer[t].m_words[20] = o.y;
        RWCloneInstanceBuffer[t].m_words[21] = o.z;
    }
    if (channels & CHANNEL_SCALE) {
        uint3 s = asuint(r.m_scale);
        RWCloneInstanceBuffer[t].m_words[22] = s.x;
        RWCloneInstanceBuffer[t].m_words[23] = s.y;
        RWCloneInstanceBuffer[t].m_words[24] = s.z;
    }
}

// The effectors' random numbers: a hash of n, and values in [a, b] from it.
uint CloneRandomHash(uint n)
{
    uint h = (n ^ 12345391u) * 2654435769u;
    h = h ^ (h << 6) ^ (h >> 26);
    h = h * 2654435769u;
    h = h + ((h << 5) ^ (h >> 12));
    return h;
}

float CloneRandomValue(uint n, float a, float b)
{
    return a + (b - a) * (float(CloneRandomHash(n)) / float(0xFFFFFFFFu));
}

float3 CloneRandomTriple(uint n, float a, float b)
{
    return float3(CloneRandomValue(n, a, b), CloneRandomValue(n + 1, a, b), CloneRandomValue(n + 2, a, b));
}

#endif
