// What the rigid-body effects share: body records in and out of a buffer,
// quaternion rotation, the surface samples of a box, the signed distance to
// a box and the face normal of a contact.
#ifndef RIGID_BODY_COMMON_FXH
#define RIGID_BODY_COMMON_FXH

#include "RigidBodyShared.h"

#define RIGID_BODY_TORQUE_BIAS float3(0.00001, 0.00001, 0.00001)

// q v q*.
float3 RigidBodyRotate(float4 q, float3 v)
{
    return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v);
}

float3 RigidBodyRotateBack(float4 q, float3 v)
{
    return RigidBodyRotate(float4(-q.xyz, q.w), v);
}

// A direction of unit length; the fallback when v has (almost) none.
float3 RigidBodySafeNormalize(float3 v, float3 fallback)
{
    float len = length(v);
    return len > 1e-12 && len < 3.0e38 ? v / len : fallback;
}

// Sample k (0..383) of an 8 x 8 grid on each face, in the box's own frame
// scaled to its half extents.
float3 RigidBodyLocalSample(uint k)
{
    float a = float(k & 7);
    float b = float((k >> 3) & 7);
    float s = (k & 64) != 0 ? -1.0 : 1.0;
    uint f = k >> 7;
    float u = -1.0 + 2.0 * a / 7.0;
    float w = -1.0 + 2.0 * b / 7.0;
    if (f == 0)
        return float3(s, u, w);
    if (f == 1)
        return float3(u, s, w);
    return float3(u, w, s);
}

float3 RigidBodySample(RigidBody b, uint k)
{
    return b.m_position + RigidBodyRotate(b.m_rotQuat, b.m_size * RigidBodyLocalSample(k));
}

// Signed distance from a point in a box's frame to the box of half extents h.
float RigidBodyBoxDistanceLocal(float3 l, float3 h)
{
    float3 e = abs(l) - h;
    return length(max(e, 0.0)) + min(max(e.x, max(e.y, e.z)), 0.0);
}

float RigidBodyBoxDistance(float3 p, float3 c, float4 q, float3 h)
{
    return RigidBodyBoxDistanceLocal(RigidBodyRotateBack(q, p - c), h);
}

// 1 / v per axis, a zero component taken as a tiny one of its sign, so that
// a ray along an axis gives infinite (not undefined) slab distances.
float3 RigidBodySafeReciprocal(float3 v)
{
    float3 s = float3(v.x < 0.0 ? -1.0 : 1.0, v.y < 0.0 ? -1.0 : 1.0, v.z < 0.0 ? -1.0 : 1.0);
    return 1.0 / (s * max(abs(v), 1e-20));
}

// The face of a box of half extents h that the ray from o along dir (unit)
// leaves through: its outward axis in the box's frame, signed by the side of
// the point `side` on that axis.
float3 RigidBodyFaceAxis(float3 o, float3 dir, float3 h, float3 side)
{
    float3 inv = RigidBodySafeReciprocal(dir);
    float3 t0 = (h - o) * inv;
    float3 t1 = (-h - o) * inv;
    float3 tm = min(t0, t1);
    float t = max(tm.x, max(tm.y, tm.z));
    float3 g = abs((o + t * dir) / max(h, 1e-20));
    float3 axis;
    if (g.y < g.x)
        axis = g.z < g.x ? float3(1, 0, 0) : float3(0, 0, 1);
    else
        axis = g.z < g.y ? float3(0, 1, 0) : float3(0, 0, 1);
    return dot(side, axis) > 0.0 ? axis : -axis;
}

#endif
