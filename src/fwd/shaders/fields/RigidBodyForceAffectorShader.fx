// A force on rigid bodies from an affector placed by World:
// - directional: along the affector's z axis;
// - repel / attract: away from its centre (attract arrives with a negated
//   Amount), none within 0.0001 of the centre;
// scaled by Amount and, for the spherical falloff, by a weight fading
// linearly from 1 at InnerRadius to 0 at OuterRadius (the width taken as
// at least 0.001). "ApplyForces" adds it to m_force of every live body of
// RWRigidBodyBuffer.

#include "RigidBodyCommon.fxh"

float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;
float InnerRadius : INNERRADIUS;
float OuterRadius : OUTERRADIUS;
float Amount : AMOUNT;
float TimeDelta : TIMEDELTA;
int ForceMode : FORCEMODE;
int FalloffMode : FALLOFFMODE;
float Randomness : RANDOMNESS;

RWStructuredBuffer<RigidBodyRecord> RWRigidBodyBuffer : RWRIGIDBODYBUFFER;
StructuredBuffer<uint> RigidBodyCountBuffer : RIGIDBODYCOUNTBUFFER;

float ForceFalloffWeight(float d)
{
    if (FalloffMode != 1)
        return 1.0;
    return 1.0 - saturate((d - InnerRadius) / max(OuterRadius - InnerRadius, 0.001));
}

[numthreads(64, 1, 1)]
void ApplyForcesCS(uint3 id : SV_DispatchThreadID)
{
    uint capacity, stride;
    RWRigidBodyBuffer.GetDimensions(capacity, stride);
    uint i = id.x;
    if (i >= min(capacity, RigidBodyCountBuffer[0]))
        return;
    RigidBody b = UnpackRigidBody(RWRigidBodyBuffer[i]);
    float3 local = mul(float4(b.m_position, 1.0), WorldInverse).xyz;
    float d = length(local);
    float w = ForceFalloffWeight(d);
    if (ForceMode == 0) {
        b.m_force += RigidBodySafeNormalize(World[2].xyz, float3(0, 0, 1)) * Amount * w;
    } else if (d > 0.0001) {
        float3 r = RigidBodySafeNormalize(mul(local / d, (float3x3)World), float3(0, 1, 0));
        b.m_force += r * Amount * w;
    }
    RWRigidBodyBuffer[i] = PackRigidBody(b);
}

technique11 ApplyForces { pass p0 { SetComputeShader(CompileShader(cs_5_0, ApplyForcesCS())); } }

#include "RigidBodyArrow.fxh"
