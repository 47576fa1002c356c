// Contacts of rigid bodies with a collider placed by World: a sphere of
// Radius ("ApplySphere"), a box of half extents Size ("ApplyBox") or the xz
// plane of the collider's frame, bodies kept on its +y side ("ApplyPlane").
// For every live body of RWRigidBodyBuffer near the shape, the 384 surface
// samples give the deepest penetration m and a weighted contact point; the
// body is pushed out along the shape's normal by m, takes the force that
// cancels its approach towards the collider's own motion at the contact
// (none for a static collider, Mode 0), and its velocities are damped by
// 0.995. The first contact clears the initial-state flag.

#include "RigidBodyCommon.fxh"

float4x4 World : WORLD;
float4x4 PreviousWorld : PREVIOUSWORLD;
float4x4 WorldInverse : WORLDINVERSE;
float Radius : RADIUS;
float CullRadius : CULLRADIUS;
float3 Size : SIZE;
float Mass : MASS;
float TimeDelta : TIMEDELTA;
int Mode : MODE;

RWStructuredBuffer<RigidBodyRecord> RWRigidBodyBuffer : RWRIGIDBODYBUFFER;
StructuredBuffer<uint> RigidBodyCountBuffer : RIGIDBODYCOUNTBUFFER;

#define COLLIDER_SPHERE 0
#define COLLIDER_PLANE 1
#define COLLIDER_BOX 2

float3 ColliderLocal(float3 p) { return mul(float4(p, 1.0), WorldInverse).xyz; }

float ColliderDistance(float3 l, uint shape)
{
    if (shape == COLLIDER_SPHERE)
        return length(l) - Radius;
    if (shape == COLLIDER_PLANE)
        return l.y;
    return RigidBodyBoxDistanceLocal(l, Size);
}

float3 ColliderNormal(float3 lc, uint shape)
{
    float3 axis;
    if (shape == COLLIDER_SPHERE)
        axis = RigidBodySafeNormalize(lc, float3(0, 1, 0));
    else if (shape == COLLIDER_PLANE)
        axis = float3(0, 1, 0);
    else
        axis = RigidBodyFaceAxis(float3(0, 0, 0), RigidBodySafeNormalize(lc, float3(0, 1, 0)), Size, lc);
    return RigidBodySafeNormalize(mul(axis, (float3x3)World), float3(0, 1, 0));
}

void ApplyCollider(uint i, uint shape)
{
    uint capacity, stride;
    RWRigidBodyBuffer.GetDimensions(capacity, stride);
    if (i >= min(capacity, RigidBodyCountBuffer[0]))
        return;
    RigidBody b = UnpackRigidBody(RWRigidBodyBuffer[i]);
    float3 centre = ColliderLocal(b.m_position);
    float reach = shape == COLLIDER_PLANE ? abs(centre.y) : length(centre);
    if (!(reach < b.m_radius + CullRadius))
        return;
    float m = 1000000.0;
    float3 sum = float3(0, 0, 0);
    float weight = 0.0;
    for (uint k = 0; k < RIGID_BODY_SAMPLES; ++k) {
        float3 p = RigidBodySample(b, k);
        float d = ColliderDistance(ColliderLocal(p), shape);
        m = min(m, d);
        if (d < 0.001) {
            sum += p * (0.001 - d);
            weight += 0.001 - d;
        }
    }
    if (!(m < 0.0))
        return;
    float3 c = weight > 0.0 ? sum / weight : float3(1000000.0, 1000000.0, 1000000.0);
    float3 lc = ColliderLocal(c);
    float3 n = ColliderNormal(lc, shape);
    float3 vc = float3(0, 0, 0);
    if (Mode != 0)
        vc = (c - mul(float4(lc, 1.0), PreviousWorld).xyz) / TimeDelta;
    float3 f = n * max(dot(vc - b.m_velocity, n), 0.0) * Mass / TimeDelta;
    b.m_force += f;
    b.m_torque += Mass * cross(c - b.m_position, f);
    b.m_position -= n * m;
    b.m_velocity *= 0.995;
    b.m_angularVelocity *= 0.995;
    b.m_flags &= ~uint(RIGID_BODY_FLAG_INITIAL_STATE);
    RWRigidBodyBuffer[i] = PackRigidBody(b);
}

[numthreads(64, 1, 1)]
void ApplySphereCS(uint3 id : SV_DispatchThreadID) { ApplyCollider(id.x, COLLIDER_SPHERE); }

[numthreads(64, 1, 1)]
void ApplyBoxCS(uint3 id : SV_DispatchThreadID) { ApplyCollider(id.x, COLLIDER_BOX); }

[numthreads(64, 1, 1)]
void ApplyPlaneCS(uint3 id : SV_DispatchThreadID) { ApplyCollider(id.x, COLLIDER_PLANE); }

technique11 ApplySphere { pass p0 { SetComputeShader(CompileShader(cs_5_0, ApplySphereCS())); } }
technique11 ApplyBox { pass p0 { SetComputeShader(CompileShader(cs_5_0, ApplyBoxCS())); } }
technique11 ApplyPlane { pass p0 { SetComputeShader(CompileShader(cs_5_0, ApplyPlaneCS())); } }

#include "RigidBodyArrow.fxh"
