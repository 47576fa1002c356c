// The effector kernels. One thread per record slot, 64 per group, dispatched
// indirectly from the record count; each kernel reads a record, leaves a
// removed one alone, weighs it by the falloff and writes it back in place.

#include "CloneAffectorsCommon.fxh"

// Randomise effector: a per-clone fraction of the effector's values, from
// the clone index and the seed (stable from frame to frame).
uint UseUniformScale : USEUNIFORMSCALE;
uint Seed : SEED;

// Target effector: maps clone positions into the target's space.
float4x4 CloneTargetTransform : CLONETARGETTRANSFORM;
uint InvertDirection : INVERTDIRECTION;

bool LoadClone(uint t, out CloneInstance r)
{
    r = (CloneInstance)0;
    if (!CloneRecordInRange(t))
        return false;
    CLONE_RECORD_LOAD(r, RWCloneInstanceBuffer, t);
    return r.m_index != CLONE_KILLED_INDEX;
}

[numthreads(64, 1, 1)]
void ApplyPlainEffectorCS(uint3 id : SV_DispatchThreadID)
{
    CloneInstance r;
    if (!LoadCloneChannels(id.x, r))
        return;
    float f = CloneFalloffWeightOf(id.x, r);
    ApplyCloneTransRotScale(r, AffectorTranslation, AffectorRotation, AffectorScale, f);
    StoreCloneChannels(id.x, r, AffectorChannelsActive);
}

[numthreads(64, 1, 1)]
void ApplyRandomEffectorCS(uint3 id : SV_DispatchThreadID)
{
    CloneInstance r;
    if (!LoadCloneChannels(id.x, r))
        return;
    uint n = Seed + 9 * r.m_index;
    float3 t = AffectorTranslation * CloneRandomTriple(n, -1.0, 1.0);
    float3 o = AffectorRotation * CloneRandomTriple(n + 3, 0.0, 1.0);
    float3 s = AffectorScale
               * (UseUniformScale != 0 ? CloneRandomValue(n + 6, 0.0, 1.0).xxx : CloneRandomTriple(n + 6, 0.0, 1.0));
    float f = CloneFalloffWeightOf(id.x, r);
    ApplyCloneTransRotScale(r, t, o, s, f);
    StoreCloneChannels(id.x, r, AffectorChannelsActive);
}

// Turns clones to face the target: only the rotation changes. The target's
// apply modes are add, blend (1) and replace.
[numthreads(64, 1, 1)]
void ApplyTargetEffectorCS(uint3 id : SV_DispatchThreadID)
{
    CloneInstance r;
    if (!LoadClone(id.x, r))
        return;
    float3 c = ClonePosition(r);
    float3 u = mul(float4(c, 1.0), CloneTargetTransform).xyz;
    float l = length(u);
    float3 d = l > 0.000001 ? u / l : float3(0, 0, 1);
    float pitch = InvertDirection != 0 ? -asin(d.y) : asin(d.y);
    float heading = InvertDirection != 0 ? atan2(d.x, d.z) : atan2(-d.x, -d.z);
    float f = CloneFalloffWeight(c);
    float3 x = r.m_rotation;
    bool p = (AffectorChannelsActive & 1) != 0;
    bool h = (AffectorChannelsActive & 2) != 0;
    bool b = (AffectorChannelsActive & 4) != 0;
    if (AffectorChannelApplyModeRotation == 1) {
        if (p) x.x = lerp(x.x, pitch, f);
        if (h) x.y = lerp(x.y, heading, f);
        if (b) x.z = lerp(x.z, 0.0, f);
    } else if (AffectorChannelApplyModeRotation == 2) {
        if (p) x.x = pitch * f;
        if (h) x.y = heading * f;
        if (b) x.z = 0.0;
    } else {
        if (p) x.x += pitch * f;
        if (h) x.y += heading * f;
    }
    r.m_rotation = lerp(r.m_rotation, x, BlendAmount);
    StoreCloneChannels(id.x, r, CHANNEL_ROTATION);
}

technique11 ApplyPlainEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyPlainEffectorCS())); } }
technique11 ApplyRandomEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyRandomEffectorCS())); } }
technique11 ApplyTargetEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyTargetEffectorCS())); } }

#include "CloneAffectorsSignalKernels.fxh"

// After the signal effectors' kernels, whose values these use.
#include "CloneAffectorsRampKillRipple.fxh"
