// Object distance field affector: a signed distance volume of the linked
// object (volume space [-1, 1]^3, texture coordinates v * 0.5 + 0.5)
// pulls particles onto the object's surface, pushes them away, streams
// them around it, or stops them passing through it. A sample d reads as
// d x SDFSCALE - SURFACEDISTANCETARGET (distances in volume units).

#include "ParticleAffectorCommon.fxh"

float AffectorRadius : AFFECTORRADIUS;
float CollisionVelocityScale : COLLISIONVELOCITYSCALE;
float SurfaceDistanceTarget : SURFACEDISTANCETARGET;
float IsInsideThreshold : ISINSIDETHRESHOLD;
float OnSurfaceVelocityScale : ONSURFACEVELOCITYSCALE;
float SDFScale : SDFSCALE;
float4x4 SDFToWorldTransform : SDFTOWORLDTRANSFORM;
float4x4 WorldToSDFTransform : WORLDTOSDFTRANSFORM;
float4x4 PrevWorldToSDFTransform : PREVWORLDTOSDFTRANSFORM;
float3 SDFSize : SDFSIZE;
float3 SDFInvSize : SDFINVSIZE;
float AttractDir : ATTRACTDIR;
float VelocityScale : VELOCITYSCALE;

Texture3D<float> SDFTexture : SDFTEXTURE;
SamplerState SDFSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };

RWStructuredBuffer<float4> RWPositionLifeBuffer : RWPOSITIONLIFEBUFFER;
RWStructuredBuffer<float4> RWVelocityTimeBuffer : RWVELOCITYTIMEBUFFER;
StructuredBuffer<float4> PreviousPositionLifeBuffer : PREVIOUSPOSITIONLIFEBUFFER;

float SDFSample(float3 u) { return SDFTexture.SampleLevel(SDFSampler, u, 0) * SDFScale - SurfaceDistanceTarget; }

// Central differences of the adjusted samples, 1.8 / resolution apart.
float3 SDFGradient(float3 u)
{
    float3 h = 1.8 * SDFInvSize;
    return float3(SDFSample(u + float3(h.x, 0, 0)) - SDFSample(u - float3(h.x, 0, 0)),
                  SDFSample(u + float3(0, h.y, 0)) - SDFSample(u - float3(0, h.y, 0)),
                  SDFSample(u + float3(0, 0, h.z)) - SDFSample(u - float3(0, 0, h.z)));
}

float3 SDFSafeNormalize(float3 v)
{
    float l = length(v);
    return l > 1e-20 ? v / l : float3(0.0, 0.0, 0.0);
}

// How far u lies outside [0, 1] on its worst axis (negative inside).
float SDFOutside(float3 u)
{
    float3 o = max(-u, u - 1.0);
    return max(o.x, max(o.y, o.z));
}

float3 SDFToVolume(float3 p, float4x4 worldToSdf) { return mul(float4(p, 1.0), worldToSdf).xyz * 0.5 + 0.5; }
float3 SDFToWorld(float3 u) { return mul(float4(2.0 * u - 1.0, 1.0), SDFToWorldTransform).xyz; }

// The target of a particle: a point of the surface found by walking the
// field from it, or, well outside the volume, the nearest point of the
// volume's box.
float3 SDFFindTarget(float3 position, out float3 u)
{
    u = SDFToVolume(position, WorldToSDFTransform);
    float o = SDFOutside(u);
    if (o > 0.0) {
        float3 c = (2.0 * u - 1.0) / (2.0 * o + 1.0);
        u = 0.01 + 0.98 * (c * 0.5 + 0.5);
    }
    if (o < 0.1) {
        float e = max(0.1 * o, 0.001);
        float d = SDFSample(u);
        float3 direction = SDFSafeNormalize(0.05 * SDFSafeNormalize(2.0 * u - 1.0) + 0.95 * SDFSafeNormalize(SDFGradient(u)));
        // The walk turns back when it moves away from the surface, on
        // either side of it (|d| grows).
        for (int k = 0; k < 20 && e < abs(d); ++k) {
            float next = SDFSample(u);
            if (abs(next) > abs(d))
                direction = -direction;
            u = saturate(u + direction * abs(next) * 0.5);
            d = next;
        }
    }
    return SDFToWorld(u);
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = AffectorParticleIndex(id);
    if (!AffectorSlotInRange(i) || !AffectorSelectsParticle(i))
        return;
    float4 pl = PositionLifeBuffer[i];
    float3 u;
    float3 v = SDFFindTarget(pl.xyz, u) - pl.xyz;
    float dist = length(v);
    float w = AffectorLifeFactor(pl, VelocityTimeBuffer[i]) * AffectorProceduralFactor(i) * saturate(1.0 - dist / AffectorRadius);
    if (w > 0.0 && dist > 0.00001)
        RWAffectorVelocityBuffer[i].xyz += (v / dist) * VelocityScale * w * TimeDelta * AttractDir;
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesContoursCS(uint3 id : SV_DispatchThreadID)
{
    uint i = AffectorParticleIndex(id);
    if (!AffectorSlotInRange(i) || !AffectorSelectsParticle(i))
        return;
    float4 pl = PositionLifeBuffer[i];
    float3 u;
    float3 v = SDFFindTarget(pl.xyz, u) - pl.xyz;
    float dist = length(v);
    float w = AffectorLifeFactor(pl, VelocityTimeBuffer[i]) * AffectorProceduralFactor(i) * saturate(1.0 - dist / AffectorRadius);
    // The horizontal tangent of the field: particles circle the object
    // about the vertical axis while drawn to its surface.
    float3 t = SDFSafeNormalize(cross(SDFGradient(u), float3(0.0, 1.0, 0.0)));
    float3 toward = dist > 0.00001 ? v / dist : float3(0.0, 0.0, 0.0);
    if (w > 0.0)
        RWAffectorVelocityBuffer[i].xyz += (0.5 * toward + t) * w * TimeDelta * VelocityScale;
}

[numthreads(64, 1, 1)]
void ApplyCollisionsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint n, s;
    RWPositionLifeBuffer.GetDimensions(n, s);
    uint count = min(MaxNumParticles, n);
    RWVelocityTimeBuffer.GetDimensions(n, s);
    count = min(count, n);
    PreviousPositionLifeBuffer.GetDimensions(n, s);
    count = min(count, n);
    PropertyBuffer.GetDimensions(n, s);
    count = min(count, n);
    if (i >= count || !AffectorSelectsParticle(i))
        return;
    float4 pl = RWPositionLifeBuffer[i];
    float3 previous = PreviousPositionLifeBuffer[i].xyz;
    float3 p0 = SDFToVolume(previous, PrevWorldToSDFTransform);
    float3 p1 = SDFToVolume(pl.xyz, WorldToSDFTransform);
    float3 m = p1 - p0;
    float moved = length(m);
    if (!(moved > 0.0) || !(SDFOutside(p1) < moved))
        return;
    float d = SDFSample(p1);
    if (!(d < 2.0 * moved))
        return;
    float3 along = m / moved;
    float3 q = p1 + 0.5 * d * along;
    float sum = d;
    for (int k = 0; k < 8; ++k) {
        float sk = SDFSample(q);
        q += 0.5 * sk * along;
        sum += sk;
    }
    float last = SDFSample(q);
    sum = 0.5 * (sum + last);
    if (!(sum < 1.1 * moved))
        return;
    q += 0.5 * last * along;
    float3 normal = SDFSafeNormalize(SDFGradient(q));
    q += 0.005 * SDFScale * normal;
    float3 r = along - 2.0 * dot(along, normal) * normal;
    if (dot(r, along) < 0.0) {
        float3 direction = SDFSafeNormalize(mul(float4(r, 0.0), SDFToWorldTransform).xyz);
        float speed = TimeDelta > 0.0 ? length(pl.xyz - previous) / TimeDelta : 0.0;
        float4 vt = RWVelocityTimeBuffer[i];
        RWVelocityTimeBuffer[i] = float4(direction * CollisionVelocityScale * speed, vt.w);
    }
    RWPositionLifeBuffer[i] = float4(SDFToWorld(q), pl.w);
}

technique11 GenerateAffectorVelocities { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorVelocitiesCS())); } }
technique11 GenerateAffectorVelocitiesContours { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorVelocitiesContoursCS())); } }
technique11 ApplyCollisions { pass p0 { SetComputeShader(CompileShader(cs_5_0, ApplyCollisionsCS())); } }
