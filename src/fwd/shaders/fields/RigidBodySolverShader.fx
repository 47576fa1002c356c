// Rigid boxes on the GPU: gravity, a ground plane at y = 0, contacts between
// bodies found through a wrapped 64^3 grid of unit cells, and the coupling
// to a cloner's clones. Every per-body pass runs 64 threads a group; a
// thread past the live count (or past the buffer it works on) returns.
//
// Bodies are RigidBody records (RigidBodyShared.h): RigidBodyBuffer holds
// the state at the start of a substep, RWRigidBodyBuffer the new one.
// - "BeginStepRigidBodies": gravity and the ground response into the new
//   record (the rest copied);
// - "SolveRigidBodies": pushes each body out of its neighbours' boxes and
//   adds the contact forces (neighbours as they were at the substep's start);
// - "TimeStepRigidBodies": drag, angular damping, speed limit, then a
//   velocity-Verlet step of position and a body-frame rotation step;
// - "SolveAndTimeStepRigidBodies": the two above in one pass;
// - "CountGrid", "AllocateGrid", "InsertIntoGrid", "GenerateNeighbourList":
//   the broad phase (at most 15 neighbours with overlapping bounding
//   spheres per body); "CountGridAndBeginStep" counts and begins the step
//   in one pass;
// - "InitRigidBodies": the test scene, a lattice of unit boxes;
// - "InitRigidBodiesFromClones", "ReindexRigidBodies",
//   "UpdateRigidBodiesFromClones", "UpdateClonesFromRigidBodies": bodies
//   made from clones, matched again by clone index, and written back;
// - "VisualiseRigidBodies": every live body drawn as a box coloured by its
//   face normal.
// Every index read from a buffer is checked against that buffer's size.

#include "RigidBodyCommon.fxh"
#include "ShaderSharedStructures.h"
#include "QuaternionFunctions.h"
#include "MatrixInverse.h"

float4x4 ViewProjection : VIEWPROJECTION;
uint NumRigidBodies : NUMRIGIDBODIES;
float Mass : MASS;
float Gravity : GRAVITY;
float TimeDelta : TIMEDELTA;
float CloneBlendAmount : CLONEBLENDAMOUNT;
float4x4 ClonerNodeTransform : CLONERNODETRANSFORM;
uint InitialState : INITIALSTATE;
float WorldToGridScale : WORLDTOGRIDSCALE;
uint GridResolution : GRIDRESOLUTION;

RWStructuredBuffer<RigidBodyRecord> RWRigidBodyBuffer : RWRIGIDBODYBUFFER;
StructuredBuffer<RigidBodyRecord> RigidBodyBuffer : RIGIDBODYBUFFER;
StructuredBuffer<uint> RigidBodyCountBuffer : RIGIDBODYCOUNTBUFFER;
// The append counter of the clone-driven passes: element 0 counts the
// bodies written.
RWStructuredBuffer<uint> RWRigidBodyCountBuffer : RWRIGIDBODYCOUNTBUFFER;

RWStructuredBuffer<CloneInstanceRecord> RWCloneInstanceBuffer : RWCLONEINSTANCEBUFFER;
StructuredBuffer<CloneInstanceRecord> CloneInstanceBuffer : CLONEINSTANCEBUFFER;
StructuredBuffer<uint> CloneCountBuffer : CLONECOUNTBUFFER;
RWStructuredBuffer<uint> RWReindexBuffer : RWREINDEXBUFFER;
StructuredBuffer<uint> ReindexBuffer : REINDEXBUFFER;

RWStructuredBuffer<uint> RWGridCountBuffer : RWGRIDCOUNTBUFFER;
RWStructuredBuffer<uint2> RWGridOffsetCountBuffer : RWGRIDOFFSETCOUNTBUFFER;
StructuredBuffer<uint2> GridOffsetCountBuffer : GRIDOFFSETCOUNTBUFFER;
RWStructuredBuffer<uint> RWGridListBuffer : RWGRIDLISTBUFFER;
StructuredBuffer<uint> GridListBuffer : GRIDLISTBUFFER;
RWStructuredBuffer<uint> RWCounterBuffer : RWCOUNTERBUFFER;
RWStructuredBuffer<uint2> RWColliderOffsetCountBuffer : RWCOLLIDEROFFSETCOUNTBUFFER;
StructuredBuffer<uint2> ColliderOffsetCountBuffer : COLLIDEROFFSETCOUNTBUFFER;
RWStructuredBuffer<uint> RWColliderListBuffer : RWCOLLIDERLISTBUFFER;
StructuredBuffer<uint> ColliderListBuffer : COLLIDERLISTBUFFER;

BlendState NoBlend { BlendEnable[0] = FALSE; AlphaToCoverageEnable = FALSE; };
DepthStencilState DepthState { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; StencilEnable = FALSE; };
RasterizerState DefaultRasterState { CullMode = NONE; FillMode = SOLID; DepthBias = 0; ScissorEnable = FALSE; };

// ---- sizes and counts

uint RigidBodyCapacityIn() { uint n, s; RigidBodyBuffer.GetDimensions(n, s); return n; }
uint RigidBodyCapacityOut() { uint n, s; RWRigidBodyBuffer.GetDimensions(n, s); return n; }
uint RigidBodyLiveCount() { return RigidBodyCountBuffer[0]; }

// Bodies of the current buffer that are live and stored.
uint RigidBodyReadableCount() { return min(RigidBodyLiveCount(), RigidBodyCapacityIn()); }

// Live clones that the clone buffer holds.
uint RigidBodyCloneCount()
{
    uint n, s;
    CloneInstanceBuffer.GetDimensions(n, s);
    return min(CloneCountBuffer[0], n);
}

RigidBody LoadBody(uint i) { return UnpackRigidBody(RigidBodyBuffer[i]); }
RigidBody LoadNewBody(uint i) { return UnpackRigidBody(RWRigidBodyBuffer[i]); }
void StoreNewBody(uint i, RigidBody b) { RWRigidBodyBuffer[i] = PackRigidBody(b); }

bool RigidBodyFinite(RigidBody b)
{
    float s = dot(b.m_position, float3(1, 1, 1)) + dot(b.m_size, float3(1, 1, 1)) + dot(b.m_rotQuat, float4(1, 1, 1, 1));
    return !isnan(s) && !isinf(s);
}

// ---- the collision grid

// The inclusive cell range a body covers, at most 64 cells on each axis
// (the grid wraps, so more would only visit cells again). False for a body
// that takes no part: no radius or a position, size or orientation that is
// not finite.
bool RigidBodyCellRange(RigidBody b, out int3 lo, out int3 hi)
{
    lo = int3(0, 0, 0);
    hi = int3(-1, -1, -1);
    if (!(b.m_radius > 0.00001) || !RigidBodyFinite(b))
        return false;
    float3 mn = float3(3.0e38, 3.0e38, 3.0e38);
    float3 mx = -mn;
    [unroll] for (uint c = 0; c < 8; ++c) {
        float3 corner = float3((c & 1) ? 1.0 : -1.0, (c & 2) ? 1.0 : -1.0, (c & 4) ? 1.0 : -1.0);
        float3 p = b.m_position + RigidBodyRotate(b.m_rotQuat, b.m_size * corner);
        mn = min(mn, p);
        mx = max(mx, p);
    }
    const float limit = 1.0e9;
    lo = int3(clamp(mn * WorldToGridScale, -limit, limit));
    hi = int3(clamp(mx * WorldToGridScale, -limit, limit));
    int last = int(GridResolution) - 1;
    hi = min(hi, lo + int3(last, last, last));
    return true;
}

uint RigidBodyCellIndex(int3 c)
{
    uint mask = GridResolution - 1;
    uint3 w = uint3(c) & mask;
    return (w.z * GridResolution + w.y) * GridResolution + w.x;
}

uint GridListCapacity() { uint n, s; GridListBuffer.GetDimensions(n, s); return n; }

// Each cell the body's box overlaps counts it once.
void CountBodyIntoGrid(RigidBody b)
{
    int3 lo, hi;
    if (!RigidBodyCellRange(b, lo, hi))
        return;
    uint cells, stride;
    RWGridCountBuffer.GetDimensions(cells, stride);
    for (int z = lo.z; z <= hi.z; ++z)
        for (int y = lo.y; y <= hi.y; ++y)
            for (int x = lo.x; x <= hi.x; ++x) {
                uint cell = RigidBodyCellIndex(int3(x, y, z));
                if (cell < cells)
                    InterlockedAdd(RWGridCountBuffer[cell], 1);
            }
}

[numthreads(64, 1, 1)]
void CountGridCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i < RigidBodyReadableCount())
        CountBodyIntoGrid(LoadBody(i));
}

// Each thread gives RIGID_BODY_ALLOCATE_RUN cells their places with one
// reservation for all of them (a group's threads take neighbouring cells
// side by side), and sets their counts back to 0 for the insertion to
// count again.
[numthreads(64, 1, 1)]
void AllocateGridCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint cells, stride, counts;
    RWGridOffsetCountBuffer.GetDimensions(cells, stride);
    RWGridCountBuffer.GetDimensions(counts, stride);
    cells = min(min(cells, counts), GridResolution * GridResolution * GridResolution);
    uint first = group.x * 64 * RIGID_BODY_ALLOCATE_RUN + thread.x;
    uint total = 0;
    for (uint k = 0; k < RIGID_BODY_ALLOCATE_RUN; ++k) {
        uint c = first + k * 64;
        if (c < cells)
            total += RWGridCountBuffer[c];
    }
    uint offset = 0;
    if (total > 0)
        InterlockedAdd(RWCounterBuffer[0], total, offset);
    for (uint k = 0; k < RIGID_BODY_ALLOCATE_RUN; ++k) {
        uint c = first + k * 64;
        if (c >= cells)
            break;
        uint n = RWGridCountBuffer[c];
        RWGridOffsetCountBuffer[c] = uint2(n > 0 ? offset : 0, n);
        offset += n;
        RWGridCountBuffer[c] = 0;
    }
}

[numthreads(64, 1, 1)]
void InsertIntoGridCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= RigidBodyReadableCount())
        return;
    int3 lo, hi;
    if (!RigidBodyCellRange(LoadBody(i), lo, hi))
        return;
    uint cells, stride, listSize;
    RWGridCountBuffer.GetDimensions(cells, stride);
    RWGridListBuffer.GetDimensions(listSize, stride);
    for (int z = lo.z; z <= hi.z; ++z)
        for (int y = lo.y; y <= hi.y; ++y)
            for (int x = lo.x; x <= hi.x; ++x) {
                uint cell = RigidBodyCellIndex(int3(x, y, z));
                if (cell >= cells)
                    continue;
                uint slot;
                InterlockedAdd(RWGridCountBuffer[cell], 1, slot);
                uint entry = GridOffsetCountBuffer[cell].x + slot;
                // Entries past the list are dropped: those bodies miss each
                // other in that cell.
                if (entry < listSize)
                    RWGridListBuffer[entry] = i;
            }
}

[numthreads(64, 1, 1)]
void GenerateNeighbourListCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint offsets, stride;
    RWColliderOffsetCountBuffer.GetDimensions(offsets, stride);
    if (i >= RigidBodyReadableCount() || i >= offsets)
        return;
    RigidBody b = LoadBody(i);
    int3 lo, hi;
    if (!RigidBodyCellRange(b, lo, hi)) {
        RWColliderOffsetCountBuffer[i] = uint2(0, 0);
        return;
    }
    uint listSize = GridListCapacity();
    uint bodies = RigidBodyReadableCount();
    uint cells;
    GridOffsetCountBuffer.GetDimensions(cells, stride);
    uint found[RIGID_BODY_MAX_NEIGHBOURS];
    uint count = 0;
    for (int z = lo.z; z <= hi.z && count < RIGID_BODY_MAX_NEIGHBOURS; ++z)
        for (int y = lo.y; y <= hi.y && count < RIGID_BODY_MAX_NEIGHBOURS; ++y)
            for (int x = lo.x; x <= hi.x && count < RIGID_BODY_MAX_NEIGHBOURS; ++x) {
                uint cell = RigidBodyCellIndex(int3(x, y, z));
                if (cell >= cells)
                    continue;
                uint2 oc = GridOffsetCountBuffer[cell];
                for (uint k = 0; k < oc.y && count < RIGID_BODY_MAX_NEIGHBOURS; ++k) {
                    uint entry = oc.x + k;
                    if (entry >= listSize)
                        break;
                    uint j = GridListBuffer[entry];
                    if (j == i || j >= bodies)
                        continue;
                    RigidBody o = LoadBody(j);
                    if (!(length(b.m_position - o.m_position) < b.m_radius + o.m_radius))
                        continue;
                    bool known = false;
                    for (uint n = 0; n < count; ++n)
                        known = known || found[n] == j;
                    if (!known)
                        found[count++] = j;
                }
            }
    uint base = 0;
    if (count > 0)
        InterlockedAdd(RWCounterBuffer[0], count, base);
    uint listCapacity;
    RWColliderListBuffer.GetDimensions(listCapacity, stride);
    count = base < listCapacity ? min(count, listCapacity - base) : 0;
    for (uint n = 0; n < count; ++n)
        RWColliderListBuffer[base + n] = found[n];
    RWColliderOffsetCountBuffer[i] = uint2(base, count);
}

// ---- the step

// True when no surface sample of the box can lie at or below y = 0.01: its
// lowest point stands above that by more than the rounding of a sample's
// position (a box that is not finite is never clear).
bool RigidBodyClearOfGround(RigidBody b)
{
    float3 ex = RigidBodyRotate(b.m_rotQuat, float3(b.m_size.x, 0, 0));
    float3 ey = RigidBodyRotate(b.m_rotQuat, float3(0, b.m_size.y, 0));
    float3 ez = RigidBodyRotate(b.m_rotQuat, float3(0, 0, b.m_size.z));
    float reach = abs(ex.y) + abs(ey.y) + abs(ez.y);
    float scale = abs(b.m_position.y) + length(ex) + length(ey) + length(ez);
    return b.m_position.y - reach - 0.0001 * scale - 0.00001 > 0.01;
}

// Gravity and the ground response (the rest of the body kept).
RigidBody BeginStepBody(RigidBody b)
{
    b.m_force = float3(0, -Mass * Gravity, 0);
    b.m_torque = RIGID_BODY_TORQUE_BIAS;
    float3 sum = float3(0, 0, 0);
    float weight = 0.0;
    uint samples = RigidBodyClearOfGround(b) ? 0 : RIGID_BODY_SAMPLES;
    for (uint k = 0; k < samples; ++k) {
        float3 p = RigidBodySample(b, k);
        if (p.y <= 0.01) {
            float w = 0.01 - p.y;
            sum += p * w;
            weight += w;
        }
    }
    if (weight > 0.0) {
        float3 c = sum / weight;
        if (c.y < 0.0) {
            // Both the stop and the push out of the ground are scaled by the
            // mass, so that every body, light or heavy, comes to rest alike.
            float F = Mass * (max(-b.m_velocity.y, 0.0) - 0.5 * c.y) / TimeDelta;
            float3 f = float3(0, 0.5 * F, 0);
            b.m_force = float3(0, -Mass * Gravity + 0.5 * F, 0);
            b.m_torque = Mass * cross(c - b.m_position, f) + RIGID_BODY_TORQUE_BIAS;
            b.m_velocity *= 0.995;
            b.m_angularVelocity *= 0.995;
            b.m_flags &= ~uint(RIGID_BODY_FLAG_INITIAL_STATE);
        }
    }
    return b;
}

[numthreads(64, 1, 1)]
void BeginStepRigidBodiesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i < RigidBodyReadableCount() && i < RigidBodyCapacityOut())
        StoreNewBody(i, BeginStepBody(LoadBody(i)));
}

// "CountGrid" and "BeginStepRigidBodies" in one pass (both read the bodies
// at the substep's start only).
[numthreads(64, 1, 1)]
void CountGridAndBeginStepCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= RigidBodyReadableCount())
        return;
    RigidBody b = LoadBody(i);
    CountBodyIntoGrid(b);
    if (i < RigidBodyCapacityOut())
        StoreNewBody(i, BeginStepBody(b));
}

// Body i pushed out of its neighbours' boxes with the contact forces added
// (neighbours as they were at the substep's start).
RigidBody SolveBody(uint i, RigidBody b)
{
    uint stride, listSize;
    ColliderListBuffer.GetDimensions(listSize, stride);
    uint bodies = RigidBodyReadableCount();
    uint2 oc = ColliderOffsetCountBuffer[i];
    uint count = min(oc.y, RIGID_BODY_MAX_NEIGHBOURS);
    for (uint n = 0; n < count; ++n) {
        if (oc.x + n >= listSize)
            break;
        uint j = ColliderListBuffer[oc.x + n];
        if (j >= bodies)
            continue;
        RigidBody o = LoadBody(j);
        float m = 100000000.0;
        float3 sum = float3(0, 0, 0);
        float weight = 0.0;
        for (uint k = 0; k < RIGID_BODY_SAMPLES; ++k) {
            float3 p = RigidBodySample(b, k);
            float d = RigidBodyBoxDistance(p, o.m_position, o.m_rotQuat, o.m_size);
            m = min(m, d);
            if (d < 0.0) {
                sum += p * -d;
                weight += -d;
            }
        }
        if (!(m < 0.0))
            continue;
        float3 c = weight > 0.0 ? sum / weight : float3(0, 0, 0);
        float3 cl = RigidBodyRotateBack(o.m_rotQuat, c - o.m_position);
        float3 il = RigidBodyRotateBack(o.m_rotQuat, b.m_position - o.m_position);
        float3 normal;
        if (length(il) < 1e-6) {
            // Coincident centres have no side: the lower index goes to -x,
            // the higher to +x, so that the two part.
            normal = float3(i < j ? -1.0 : 1.0, 0, 0);
        } else {
            // A contact at the body's own centre has no direction: take the
            // way from the neighbour's centre out to the body instead.
            float3 dir = RigidBodySafeNormalize(cl - il, normalize(il));
            float3 axis = RigidBodyFaceAxis(il, dir, o.m_size, length(cl - il) > 1e-12 ? cl : il);
            normal = RigidBodySafeNormalize(RigidBodyRotate(o.m_rotQuat, axis), float3(0, 1, 0));
        }
        float s = max(dot(o.m_velocity - b.m_velocity, normal), 0.0);
        float3 f = normal * s * Mass / TimeDelta;
        b.m_force += f;
        b.m_torque += Mass * cross(c - b.m_position, f);
        b.m_position -= normal * m;
        b.m_flags &= ~uint(RIGID_BODY_FLAG_INITIAL_STATE);
    }
    return b;
}

// Drag, angular damping, speed limit, then the velocity-Verlet step.
RigidBody TimeStepBody(RigidBody b)
{
    float dt = TimeDelta;
    float3 v = b.m_velocity;
    float speed = length(v);
    float3 force = b.m_force - 0.15 * Mass * speed * v;
    float4 q = b.m_rotQuat;
    float3 w = b.m_angularVelocity;
    float3 torque = b.m_torque - 2.0 * length(q) * RigidBodyRotate(q, w);
    if (speed > 130.0)
        v = v * (130.0 / speed);
    float3 a = force / Mass;
    float3 half = v + 0.5 * a * dt;
    b.m_position += half * dt;
    b.m_velocity = half + 0.5 * a * dt;

    float3 tb = RigidBodyRotateBack(q, torque);
    float3 wHalf = w + 0.05 * tb * dt;
    float3 turn = wHalf * dt;
    float theta = length(turn);
    // Below a tiny angle the body keeps its orientation: the axis of a
    // vanishing turn is undefined.
    if (theta > 1e-9) {
        float s, c;
        sincos(0.5 * theta, s, c);
        q = QuaternionMultiply(q, float4(turn / theta * s, c));
    }
    b.m_rotQuat = QuaternionNormalise(q);
    b.m_angularVelocity = wHalf + 0.05 * tb * dt;
    b.m_force = float3(0, 0, 0);
    b.m_torque = RIGID_BODY_TORQUE_BIAS;
    return b;
}

uint ColliderOffsetCount()
{
    uint offsets, stride;
    ColliderOffsetCountBuffer.GetDimensions(offsets, stride);
    return offsets;
}

[numthreads(64, 1, 1)]
void SolveRigidBodiesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= RigidBodyReadableCount() || i >= RigidBodyCapacityOut() || i >= ColliderOffsetCount())
        return;
    StoreNewBody(i, SolveBody(i, LoadNewBody(i)));
}

[numthreads(64, 1, 1)]
void TimeStepRigidBodiesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= RigidBodyReadableCount() || i >= RigidBodyCapacityOut())
        return;
    StoreNewBody(i, TimeStepBody(LoadNewBody(i)));
}

// "SolveRigidBodies" and then "TimeStepRigidBodies" in one pass.
[numthreads(64, 1, 1)]
void SolveAndTimeStepRigidBodiesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= RigidBodyReadableCount() || i >= RigidBodyCapacityOut())
        return;
    RigidBody b = LoadNewBody(i);
    if (i < ColliderOffsetCount())
        b = SolveBody(i, b);
    StoreNewBody(i, TimeStepBody(b));
}

// ---- the test scene

float RigidBodyHash(uint m)
{
    m = m ^ (m << 13);
    return float((m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu) / 2147483648.0;
}

[numthreads(64, 1, 1)]
void InitRigidBodiesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= NumRigidBodies || i >= RigidBodyCapacityOut())
        return;
    float N = float(max(NumRigidBodies, 1u));
    uint n = max(uint(exp2(log2(N) * 0.3333) + 0.5), 1u);
    uint3 g = uint3(i % n, (i / n) % n, i / n / n);
    RigidBody b;
    b.m_position = float3(2.0 * g.x - (n - 1.0) + RigidBodyHash(17u * i), 2.0 * g.y + 5.0,
                          2.0 * g.z - 2.0 * n - 8.0 + RigidBodyHash(23u * i + 3u));
    b.m_velocity = float3(0, 0, 0);
    b.m_angularVelocity = float3(0, 0, 0);
    b.m_force = float3(0, 0, 0);
    b.m_torque = float3(0, 0, 0);
    b.m_rotQuat = float4(0, 0, 0, 1);
    b.m_size = float3(0.5, 0.5, 0.5);
    b.m_radius = 0.866025388;
    b.m_group = 0;
    b.m_flags = 0;
    b.m_id = i;
    StoreNewBody(i, b);
}

// ---- clones

// Clone c as a body at rest: world position through its parent and the
// cloner, orientation from its quaternion or its Euler angles, half
// extents its scale.
RigidBody RigidBodyFromClone(CloneInstance r, uint c)
{
    RigidBody b;
    float4 local = mul(float4(r.m_position, 1.0), r.m_parentTransform);
    b.m_position = mul(local, ClonerNodeTransform).xyz;
    b.m_rotQuat = (r.m_clonedObjectIndexAndFlags & CLONE_USE_QUATERNION_ROTATION) != 0
                      ? QuaternionNormalise(r.m_rotQuat)
                      : QuaternionFromEuler(r.m_rotation);
    b.m_size = r.m_scale;
    b.m_radius = length(r.m_scale);
    b.m_velocity = float3(0, 0, 0);
    b.m_angularVelocity = float3(0, 0, 0);
    b.m_force = float3(0, 0, 0);
    b.m_torque = float3(0, 0, 0);
    b.m_group = 0;
    b.m_flags = 0;
    b.m_id = c;
    return b;
}

// The next slot of the new buffer, or false when it is full.
bool AppendBody(RigidBody b)
{
    uint slot;
    InterlockedAdd(RWRigidBodyCountBuffer[0], 1, slot);
    if (slot >= RigidBodyCapacityOut())
        return false;
    StoreNewBody(slot, b);
    return true;
}

[numthreads(64, 1, 1)]
void InitRigidBodiesFromClonesCS(uint3 id : SV_DispatchThreadID)
{
    uint c = id.x;
    if (c >= RigidBodyCloneCount() || c >= RigidBodyCapacityOut())
        return;
    RigidBody b = RigidBodyFromClone(UnpackCloneInstance(CloneInstanceBuffer[c]), c);
    b.m_flags = InitialState != 0 ? RIGID_BODY_FLAG_INITIAL_STATE : 0;
    AppendBody(b);
}

[numthreads(64, 1, 1)]
void ReindexRigidBodiesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= RigidBodyReadableCount())
        return;
    uint size, stride;
    RWReindexBuffer.GetDimensions(size, stride);
    uint c = UnpackRigidBody(RigidBodyBuffer[i]).m_id;
    if (c < size)
        RWReindexBuffer[c] = i;
}

[numthreads(64, 1, 1)]
void UpdateRigidBodiesFromClonesCS(uint3 id : SV_DispatchThreadID)
{
    uint c = id.x;
    if (c >= RigidBodyCloneCount() || c >= RigidBodyCapacityOut())
        return;
    uint size, stride;
    ReindexBuffer.GetDimensions(size, stride);
    RigidBody b = RigidBodyFromClone(UnpackCloneInstance(CloneInstanceBuffer[c]), c);
    uint j = c < size ? ReindexBuffer[c] : RIGID_BODY_NO_BODY;
    if (j != RIGID_BODY_NO_BODY && j < RigidBodyReadableCount()) {
        RigidBody old = LoadBody(j);
        b.m_velocity = old.m_velocity;
        b.m_angularVelocity = old.m_angularVelocity;
        b.m_group = old.m_group;
        b.m_flags = old.m_flags;
        if ((old.m_flags & RIGID_BODY_FLAG_INITIAL_STATE) == 0) {
            b.m_position = old.m_position;
            b.m_rotQuat = old.m_rotQuat;
        }
    }
    AppendBody(b);
}

// Euler angles (x, y, z) of a unit quaternion in the clones' convention:
// q = qY(y) qX(x) qZ(z), that is z applied first, then x, then y.
float3 CloneEulerFromQuaternion(float4 q)
{
    float x = q.x, y = q.y, z = q.z, w = q.w;
    float r02 = 2.0 * (x * z + w * y);
    float r22 = 1.0 - 2.0 * (x * x + y * y);
    float r10 = 2.0 * (x * y + w * z);
    float r11 = 1.0 - 2.0 * (x * x + z * z);
    float r12 = 2.0 * (y * z - w * x);
    float pitch = asin(clamp(-r12, -1.0, 1.0));
    if (abs(r12) > 0.999999) {
        // Looking straight up or down: the bank folds into the heading.
        float r00 = 1.0 - 2.0 * (y * y + z * z);
        float r20 = 2.0 * (x * z - w * y);
        return float3(pitch, atan2(-r20, r00), 0.0);
    }
    return float3(pitch, atan2(r02, r22), atan2(r10, r11));
}

[numthreads(64, 1, 1)]
void UpdateClonesFromRigidBodiesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= RigidBodyReadableCount())
        return;
    uint clones, stride;
    RWCloneInstanceBuffer.GetDimensions(clones, stride);
    RigidBody b = LoadBody(i);
    uint c = b.m_id;
    if (c >= min(CloneCountBuffer[0], clones))
        return;
    CloneInstance r = UnpackCloneInstance(RWCloneInstanceBuffer[c]);
    float4x4 M = mul(r.m_parentTransform, ClonerNodeTransform);
    float4 local = mul(float4(b.m_position, 1.0), MatrixInverse(M));
    r.m_position = local.xyz / (abs(local.w) > 1e-20 ? local.w : 1.0);
    r.m_rotQuat = b.m_rotQuat;
    r.m_clonedObjectIndexAndFlags |= CLONE_USE_QUATERNION_ROTATION;
    r.m_rotation = CloneEulerFromQuaternion(b.m_rotQuat);
    RWCloneInstanceBuffer[c] = PackCloneInstance(r);
}

// ---- drawing

struct RigidBodyVertexOut {
    float4 position : SV_Position;
    float3 world : TEXCOORD0;
};

RigidBodyVertexOut VisualiseRigidBodiesVS(float3 position : POSITION, uint instance : SV_InstanceID)
{
    RigidBodyVertexOut o;
    o.world = float3(0, 0, 0);
    o.position = float4(0, 0, -2, 1); // behind the near plane: bodies past the count are not drawn
    if (instance >= RigidBodyReadableCount())
        return o;
    RigidBody b = LoadBody(instance);
    o.world = b.m_position + RigidBodyRotate(b.m_rotQuat, b.m_size * position);
    o.position = mul(float4(o.world, 1.0), ViewProjection);
    return o;
}

float4 VisualiseRigidBodiesPS(RigidBodyVertexOut i) : SV_Target0
{
    float3 n = RigidBodySafeNormalize(cross(ddx_coarse(i.world), ddy_coarse(i.world)), float3(0, 0, 1));
    return float4(0.5 * n + 0.5, 1.0);
}

// The same colour as light of the surface's own, for the G-buffer pass.
GBufferOutput VisualiseRigidBodiesGBufferPS(RigidBodyVertexOut i)
{
    GBufferOutput o = (GBufferOutput)0;
    o.bakedLighting = VisualiseRigidBodiesPS(i);
    o.colour = float4(0, 0, 0, 0);
    o.normal = float4(0.5, 0.5, 1.0, 0.0);
    return o;
}

#define RIGID_BODY_COMPUTE(name, cs) \
    technique11 name { pass p0 { SetComputeShader(CompileShader(cs_5_0, cs())); } }

RIGID_BODY_COMPUTE(InitRigidBodies, InitRigidBodiesCS)
RIGID_BODY_COMPUTE(InitRigidBodiesFromClones, InitRigidBodiesFromClonesCS)
RIGID_BODY_COMPUTE(UpdateRigidBodiesFromClones, UpdateRigidBodiesFromClonesCS)
RIGID_BODY_COMPUTE(UpdateClonesFromRigidBodies, UpdateClonesFromRigidBodiesCS)
RIGID_BODY_COMPUTE(BeginStepRigidBodies, BeginStepRigidBodiesCS)
RIGID_BODY_COMPUTE(TimeStepRigidBodies, TimeStepRigidBodiesCS)
RIGID_BODY_COMPUTE(SolveRigidBodies, SolveRigidBodiesCS)
RIGID_BODY_COMPUTE(SolveAndTimeStepRigidBodies, SolveAndTimeStepRigidBodiesCS)
RIGID_BODY_COMPUTE(CountGrid, CountGridCS)
RIGID_BODY_COMPUTE(CountGridAndBeginStep, CountGridAndBeginStepCS)
RIGID_BODY_COMPUTE(AllocateGrid, AllocateGridCS)
RIGID_BODY_COMPUTE(InsertIntoGrid, InsertIntoGridCS)
RIGID_BODY_COMPUTE(GenerateNeighbourList, GenerateNeighbourListCS)
RIGID_BODY_COMPUTE(ReindexRigidBodies, ReindexRigidBodiesCS)

technique11 VisualiseRigidBodies
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, VisualiseRigidBodiesVS()));
        SetPixelShader(CompileShader(ps_5_0, VisualiseRigidBodiesPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

technique11 VisualiseRigidBodiesGBuffer
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, VisualiseRigidBodiesVS()));
        SetPixelShader(CompileShader(ps_5_0, VisualiseRigidBodiesGBufferPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}
