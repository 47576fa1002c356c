// Spline attractor: every particle chases its own target on a spline. The
// target's spline time starts at a per-particle random point between the
// two time bounds (shifted by up to "Randomness" seconds) and moves on
// with the particle's age at the spline rate; past the end it wraps on a
// looping spline and stays at the last point otherwise. The pull fades
// with the distance to the affector radius and slows within 0.1 units of
// the target.

#include "ParticleAffectorCommon.fxh"
#include "CloneSourceRecords.h"

float SplineTimeMin : SPLINETIMEMIN;
float SplineTimeMax : SPLINETIMEMAX;
uint SplinePointCount : SPLINEPOINTCOUNT;
uint SplineLooping : SPLINELOOPING;
float SplineRate : SPLINERATE;
float AffectorRadius : AFFECTORRADIUS;
float VelocityScale : VELOCITYSCALE;
float Randomness : RANDOMNESS;

StructuredBuffer<SplineStruct> SplinePointBuffer : SPLINEPOINTBUFFER;

// The target of slot index at the given age, in particle space.
float3 SplineAffectorTarget(uint index, float age, uint count)
{
    float r1 = AffectorUnitRandom(AffectorHash(13u * index + 1337u));
    float r2 = AffectorSignedRandom(AffectorHash(index));
    float t = age * SplineRate + SplineTimeMin + r1 * (SplineTimeMax - SplineTimeMin) + r2 * Randomness;
    SplineStruct last = SplinePointBuffer[count - 1u];
    float lastTime = SplineTime(last), endTime = SplineNextTime(last);
    if (SplineLooping != 0u && t >= endTime) {
        float f = endTime != 0.0 ? t / endTime : 0.0;
        t = endTime * (f - trunc(f));
    } else {
        t = min(t, lastTime);
    }
    uint k = count - 1u;
    for (uint j = 0u; j + 1u < count; ++j) {
        if (t < SplineTime(SplinePointBuffer[j + 1u])) {
            k = j;
            break;
        }
    }
    SplineStruct s = SplinePointBuffer[k];
    float span = SplineNextTime(s) - SplineTime(s);
    // A segment without length in time sits at its start.
    float u = span != 0.0 ? (t - SplineTime(s)) / span : 0.0;
    float u2 = u * u, u3 = u2 * u;
    float3 p = (2.0 * u3 - 3.0 * u2 + 1.0) * SplinePosition(s) + (-2.0 * u3 + 3.0 * u2) * SplineNextPosition(s)
               + (u3 - 2.0 * u2 + u) * SplineOutgoingTangent(s) + (u3 - u2) * SplineIncomingTangent(s);
    return mul(float4(p, 1.0), World).xyz;
}

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint index = AffectorParticleIndex(id);
    uint points, stride;
    SplinePointBuffer.GetDimensions(points, stride);
    uint count = min(SplinePointCount, points);
    if (count == 0u || !AffectorSlotInRange(index) || !AffectorSelectsParticle(index))
        return;
    float4 positionLife = PositionLifeBuffer[index];
    float4 velocityTime = VelocityTimeBuffer[index];
    float3 target = SplineAffectorTarget(index, max(velocityTime.w - positionLife.w, 0.0), count);
    float3 v = target - positionLife.xyz;
    float dist = length(v);
    float falloff = AffectorRadius > 0.0 ? saturate(1.0 - dist / AffectorRadius) : 0.0;
    float w = AffectorLifeFactor(positionLife, velocityTime) * falloff * AffectorProceduralFactor(index);
    if (!(w > 0.0))
        return;
    float3 direction = dist > 0.00001 ? v / dist : float3(0.0, 0.0, 0.0);
    RWAffectorVelocityBuffer[index] += float4(direction * (VelocityScale * min(10.0 * dist, 1.0) * w * TimeDelta), 0.0);
}

technique11 GenerateAffectorVelocities
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorVelocitiesCS())); }
}
