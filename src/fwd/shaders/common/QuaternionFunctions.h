// Quaternions as float4 (x, y, z, w), w the scalar part.
#ifndef QUATERNION_FUNCTIONS_H
#define QUATERNION_FUNCTIONS_H

float4 QuaternionIdentity() { return float4(0, 0, 0, 1); }

float4 QuaternionMultiply(float4 a, float4 b)
{
    return float4(a.w * b.xyz + b.w * a.xyz + cross(a.xyz, b.xyz), a.w * b.w - dot(a.xyz, b.xyz));
}

float4 QuaternionConjugate(float4 q) { return float4(-q.xyz, q.w); }

float4 QuaternionNormalise(float4 q)
{
    float len = length(q);
    return len > 0.0 ? q / len : QuaternionIdentity();
}

// The rotation by angle (radians) about a unit axis.
float4 QuaternionFromAxisAngle(float3 axis, float angle)
{
    float s, c;
    sincos(angle * 0.5, s, c);
    return float4(axis * s, c);
}

// The rotation of the Euler angles (pitch about x, heading about y, bank
// about z), applied as bank, then pitch, then heading.
float4 QuaternionFromEuler(float3 angles)
{
    float4 qx = QuaternionFromAxisAngle(float3(1, 0, 0), angles.x);
    float4 qy = QuaternionFromAxisAngle(float3(0, 1, 0), angles.y);
    float4 qz = QuaternionFromAxisAngle(float3(0, 0, 1), angles.z);
    return QuaternionMultiply(qy, QuaternionMultiply(qx, qz));
}

float3 QuaternionRotateDirection(float4 q, float3 v)
{
    float3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}

float3 QuaternionRotatePoint(float4 q, float3 p, float3 centre)
{
    return centre + QuaternionRotateDirection(q, p - centre);
}

// The rotation as a row-vector matrix (mul(v, m) rotates v).
float3x3 QuaternionToMatrix(float4 q)
{
    float3 x = QuaternionRotateDirection(q, float3(1, 0, 0));
    float3 y = QuaternionRotateDirection(q, float3(0, 1, 0));
    float3 z = QuaternionRotateDirection(q, float3(0, 0, 1));
    return float3x3(x, y, z);
}

// A point (as an offset from the origin) rotated by the quaternion rot.
float3 RotatePointByQuaternion(float3 pos, float4 rot)
{
    return QuaternionRotateDirection(rot, pos);
}

#endif
