// The GPU record of one rigid box and the limits of the rigid-body solver,
// read by both the engine (C++) and the rigid-body effects (HLSL).
//
// A record is 104 bytes without padding. OpenGL's storage-buffer layout
// would move a float3 behind a float3 to a 16-byte boundary, so the effects
// hold records as their 26 words and move one in and out of registers with
// UnpackRigidBody / PackRigidBody.
#ifndef TESS_RIGID_BODY_SHARED_H
#define TESS_RIGID_BODY_SHARED_H

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
namespace Tessarine::Fwd::ShaderShared {
struct RigidBodyFloat3 { float x, y, z; };
struct RigidBodyFloat4 { float x, y, z, w; };
#define RB_FLOAT3 RigidBodyFloat3
#define RB_FLOAT4 RigidBodyFloat4
#define RB_UINT uint32_t
#else
#define RB_FLOAT3 float3
#define RB_FLOAT4 float4
#define RB_UINT uint
#endif

#define RIGID_BODY_WORDS 26
// m_flags: the body still follows its clone; its first contact clears it.
#define RIGID_BODY_FLAG_INITIAL_STATE 4
// Surface samples of a box: an 8 x 8 grid on each of its six faces.
#define RIGID_BODY_SAMPLES 384
// The collision grid: cells per axis (coordinates wrap), entries of the
// grid list, neighbours kept per body and list slots per body.
#define RIGID_BODY_GRID_RESOLUTION 64
#define RIGID_BODY_GRID_CELLS (64 * 64 * 64)
#define RIGID_BODY_GRID_LIST_SIZE 4194304
// Cells the grid allocation gives their places to per thread.
#define RIGID_BODY_ALLOCATE_RUN 64
#define RIGID_BODY_MAX_NEIGHBOURS 15
#define RIGID_BODY_NEIGHBOUR_SLOTS 16
// Clone indices the reindex buffer maps (and so the most bodies a cloner's
// clones become).
#define RIGID_BODY_REINDEX_SIZE 1048576
#define RIGID_BODY_NO_BODY 0xFFFFFFFF

struct RigidBody {
    RB_FLOAT3 m_position;        // centre, world space
    RB_FLOAT3 m_velocity;        // world units per second
    RB_FLOAT3 m_angularVelocity; // body frame, radians per second
    RB_FLOAT3 m_force;           // this substep's, world space
    RB_FLOAT3 m_torque;          // this substep's, world space
    RB_FLOAT4 m_rotQuat;         // (x, y, z, w)
    RB_FLOAT3 m_size;            // half extents
    float m_radius;              // bounding sphere
    RB_UINT m_group;
    RB_UINT m_flags;
    RB_UINT m_id;                // the clone (or scene slot) the body belongs to
};

#ifdef __cplusplus
static_assert(sizeof(RigidBody) == RIGID_BODY_WORDS * 4 && offsetof(RigidBody, m_rotQuat) == 60 &&
              offsetof(RigidBody, m_size) == 76 && offsetof(RigidBody, m_radius) == 88 &&
              offsetof(RigidBody, m_id) == 100);
} // namespace Tessarine::Fwd::ShaderShared
#else

struct RigidBodyRecord {
    uint m_words[RIGID_BODY_WORDS];
};

float3 RigidBodyWords3(RigidBodyRecord w, uint i)
{
    return asfloat(uint3(w.m_words[i], w.m_words[i + 1], w.m_words[i + 2]));
}

RigidBody UnpackRigidBody(RigidBodyRecord w)
{
    RigidBody b;
    b.m_position = RigidBodyWords3(w, 0);
    b.m_velocity = RigidBodyWords3(w, 3);
    b.m_angularVelocity = RigidBodyWords3(w, 6);
    b.m_force = RigidBodyWords3(w, 9);
    b.m_torque = RigidBodyWords3(w, 12);
    b.m_rotQuat = asfloat(uint4(w.m_words[15], w.m_words[16], w.m_words[17], w.m_words[18]));
    b.m_size = RigidBodyWords3(w, 19);
    b.m_radius = asfloat(w.m_words[22]);
    b.m_group = w.m_words[23];
    b.m_flags = w.m_words[24];
    b.m_id = w.m_words[25];
    return b;
}

void RigidBodySetWords3(inout RigidBodyRecord w, uint i, float3 v)
{
    uint3 u = asuint(v);
    w.m_words[i] = u.x;
    w.m_words[i + 1] = u.y;
    w.m_words[i + 2] = u.z;
}

RigidBodyRecord PackRigidBody(RigidBody b)
{
    RigidBodyRecord w;
    RigidBodySetWords3(w, 0, b.m_position);
    RigidBodySetWords3(w, 3, b.m_velocity);
    RigidBodySetWords3(w, 6, b.m_angularVelocity);
    RigidBodySetWords3(w, 9, b.m_force);
    RigidBodySetWords3(w, 12, b.m_torque);
    uint4 q = asuint(b.m_rotQuat);
    w.m_words[15] = q.x;
    w.m_words[16] = q.y;
    w.m_words[17] = q.z;
    w.m_words[18] = q.w;
    RigidBodySetWords3(w, 19, b.m_size);
    w.m_words[22] = asuint(b.m_radius);
    w.m_words[23] = b.m_group;
    w.m_words[24] = b.m_flags;
    w.m_words[25] = b.m_id;
    return w;
}

#endif
#undef RB_FLOAT3
#undef RB_FLOAT4
#undef RB_UINT
#endif
