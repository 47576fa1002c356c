// Object collision affector: in the collision stage each particle whose
// motion of the step crosses a triangle of the triangle octree, or starts
// within its radius of one, is put back where it was before the step,
// lifted off the surface (on the side it came from) to its radius, and given the step's velocity with the normal part
// reflected (restitution COLLISIONVELOCITYSCALE). The search runs in the
// octree's grid space over the fine cells near the motion's box. A hit can
// raise the linked event: change emitter (1), have the target emitter
// start a particle at it (2 and 4; the particle survives), or deposit the
// particle's colour on the struck triangle's light-cache entry and halve
// it (3).
//
// Every index read from a buffer is bounded before use; emit-list entries
// and free slots stop at the list's size and the respawn count.

#include "ShaderSharedStructures.h"
#include "TriangleOctreeIntersection.h"
#include "ParticleRespawnSlots.fxh"

uint AffectorEmitterMask0 : AFFECTOREMITTERMASK0;
uint AffectorEmitterMask1 : AFFECTOREMITTERMASK1;
uint MaxNumParticles : MAXNUMPARTICLES;
float TimeDelta : TIMEDELTA;
uint CollisionEventType : COLLISIONEVENTTYPE;
uint CollisionEventEmitter : COLLISIONEVENTEMITTER;
float CollisionVelocityScale : COLLISIONVELOCITYSCALE;
float ParticleCollisionRadius : PARTICLECOLLISIONRADIUS;

struct ObjectCollisionParticle { float4 v; };
struct ObjectCollisionColour { uint2 v; };
struct ObjectCollisionEmitEntry { uint2 v; }; // (free slot to fill, source particle)
struct ObjectCollisionLight { uint4 v; };
struct ObjectCollisionDrawCall { uint v; };

StructuredBuffer<ObjectCollisionParticle> PreviousPositionLifeBuffer : PREVIOUSPOSITIONLIFEBUFFER;
RWStructuredBuffer<ObjectCollisionParticle> RWPositionLifeBuffer : RWPOSITIONLIFEBUFFER;
RWStructuredBuffer<ObjectCollisionParticle> RWVelocityTimeBuffer : RWVELOCITYTIMEBUFFER;
RWStructuredBuffer<ParticlePropertiesElement> RWPropertyBuffer : RWPROPERTYBUFFER;
RWStructuredBuffer<ObjectCollisionColour> RWColourBuffer : RWCOLOURBUFFER;
RWStructuredBuffer<ObjectCollisionEmitEntry> RWCollisionEmitIndexBuffer : RWCOLLISIONEMITINDEXBUFFER;
// Per captured triangle: red, green and blue x 2048 and 4096 per hit.
RWStructuredBuffer<ObjectCollisionLight> RWTriangleLightCache : RWTRIANGLELIGHTCACHE;

#define OBJECT_COLLISION_CHANGE_EMITTER 1u
#define OBJECT_COLLISION_EMIT_NEW 2u
#define OBJECT_COLLISION_LIGHT_HIT_TRIANGLES 3u
#define OBJECT_COLLISION_EMIT_NEW_AND_KILL 4u

bool ObjectCollisionSelects(uint emitter)
{
    uint word = emitter >= 32u ? AffectorEmitterMask1 : AffectorEmitterMask0;
    return ((word >> (emitter & 31u)) & 1u) != 0u;
}

float4 ObjectCollisionUnpackColour(uint2 p)
{
    return float4(f16tof32(p.x & 0xFFFF), f16tof32(p.y & 0xFFFF), f16tof32(p.x >> 16), f16tof32(p.y >> 16));
}

uint2 ObjectCollisionPackColour(float4 c)
{
    return uint2(f32tof16(c.x) | (f32tof16(c.z) << 16), f32tof16(c.y) | (f32tof16(c.w) << 16));
}

[numthreads(64, 1, 1)]
void ApplyCollisionsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint n, s;
    uint count = MaxNumParticles;
    RWPositionLifeBuffer.GetDimensions(n, s);
    count = min(count, n);
    PreviousPositionLifeBuffer.GetDimensions(n, s);
    count = min(count, n);
    RWVelocityTimeBuffer.GetDimensions(n, s);
    count = min(count, n);
    RWPropertyBuffer.GetDimensions(n, s);
    count = min(count, n);
    if (i >= count)
        return;
    ParticlePropertiesElement property = RWPropertyBuffer[i];
    uint emitter = property.m_materialIndex & 255u;
    float4 current = RWPositionLifeBuffer[i].v;
    float4 vt = RWVelocityTimeBuffer[i].v;
    float3 p0 = PreviousPositionLifeBuffer[i].v.xyz, p1 = current.xyz;
    float ratio = vt.w != 0.0 ? current.w / vt.w : 1.0;
    if (!ObjectCollisionSelects(emitter) || !(length(p1 - p0) > 0.000001) || !(current.w > 0.0) || !(ratio < 0.995))
        return;

    float radius = max(ParticleCollisionRadius, 0.0);
    float3 g0 = mul(float4(p0, 1.0), WorldToGridTransform).xyz;
    float3 g1 = mul(float4(p1, 1.0), WorldToGridTransform).xyz;
    float rg = length(mul(float4(radius * 0.57735 * float3(1.0, 1.0, 1.0), 0.0), WorldToGridTransform).xyz);
    float limit = 1.01 * rg + 0.002;
    uint brick = max(OctreeBrickSize, 1u);
    float fine = float(VoxelResolution.x * brick);
    float3 lo = saturate(min(g0, g1) - rg) * fine;
    float3 hi = saturate(max(g0, g1) + rg) * fine;
    int3 top = int3(VoxelResolution) - 1;
    int3 first = clamp(int3(lo) / int(brick), int3(0, 0, 0), top);
    int3 last = clamp(int3(hi) / int(brick), int3(0, 0, 0), top);
    uint triangles, listed, lights;
    TriangleBuffer.GetDimensions(triangles, s);
    CellTriangleIndexBuffer.GetDimensions(listed, s);
    RWTriangleLightCache.GetDimensions(lights, s);

    bool kept = false;
    float3 nearest = g0, normal = float3(0.0, 1.0, 0.0);
    uint struck = 0u;
    for (int z = first.z; z <= last.z; ++z)
        for (int y = first.y; y <= last.y; ++y)
            for (int x = first.x; x <= last.x; ++x) {
                uint location = OctreeBrickLocation(int3(x, y, z));
                if (location == OCTREE_EMPTY_BRICK)
                    continue;
                for (uint c = 0u; c < 64u; ++c) {
                    uint3 v = uint3(c & 3u, (c >> 2) & 3u, (c >> 4) & 3u);
                    uint3 cell = uint3(x, y, z) * brick + v;
                    float3 cellLo = float3(cell) / fine;
                    // Cells near the step's motion (not only its start,
                    // which a fast particle leaves far behind).
                    if (any(cellLo > max(g0, g1) + limit) || any(cellLo + 1.0 / fine < min(g0, g1) - limit))
                        continue;
                    uint offset, entries;
                    OctreeCellTriangles(OctreeBrickTexel(cell, location, brick), offset, entries);
                    for (uint k = 0u; k < entries; ++k) {
                        if (offset + k >= listed)
                            break;
                        uint index = OctreeListedTriangle(offset + k);
                        if (index >= triangles)
                            continue;
                        TriangleData t = OctreeTriangle(index);
                        // A motion that crosses the triangle touches it
                        // where it crosses; else the nearest point to
                        // where the particle was.
                        float2 weights;
                        float crossing = RayTriangle(g0, g1 - g0, t.m_v0, t.m_v1, t.m_v2, weights);
                        bool crosses = crossing >= 0.0 && crossing <= 1.0;
                        float3 q = crosses ? g0 + crossing * (g1 - g0) : ClosestPointOnTriangle(g0, t.m_v0, t.m_v1, t.m_v2);
                        float d = crosses ? 0.0 : length(q - g0);
                        float3 face = cross(t.m_v1 - t.m_v0, t.m_v2 - t.m_v0);
                        if (d < limit && dot(face, face) > 0.0) {
                            limit = d;
                            nearest = q;
                            struck = index;
                            normal = normalize(face);
                            kept = true;
                        }
                    }
                }
            }
    if (!kept || !(limit < rg))
        return;

    // Back in world space; normals turn by the inverse transpose of
    // grid-to-world (the box may be scaled unevenly).
    float3 q = mul(float4(nearest, 1.0), GridToWorldTransform).xyz;
    float3 N = normalize(mul(WorldToGridTransform, float4(normal, 0.0)).xyz);
    // The side the particle came from.
    if (dot(N, p0 - q) < 0.0)
        N = -N;
    float lift = max(radius - (dot(N, p0 - q) - 0.0001), 0.0);
    float3 position = p0 + lift * N;
    float3 v = TimeDelta > 0.0 ? (p1 - p0) / TimeDelta : float3(0.0, 0.0, 0.0);
    float vn = min(dot(N, v), 0.0);
    v = v - (1.0 + CollisionVelocityScale) * vn * N;
    RWPositionLifeBuffer[i].v = float4(position, current.w);
    RWVelocityTimeBuffer[i].v = float4(v, vt.w);

    if (CollisionEventType == OBJECT_COLLISION_CHANGE_EMITTER) {
        property.m_materialIndex = (property.m_materialIndex & ~255u) | (CollisionEventEmitter & 255u);
        RWPropertyBuffer[i] = property;
    } else if (CollisionEventType == OBJECT_COLLISION_EMIT_NEW || CollisionEventType == OBJECT_COLLISION_EMIT_NEW_AND_KILL) {
        uint entriesLeft;
        RWCollisionEmitIndexBuffer.GetDimensions(entriesLeft, s);
        if (entriesLeft > 0u && length(v) > 0.05 && ratio > 0.05 && ratio < 0.95 && emitter != (CollisionEventEmitter & 255u)
            && !NoteSlotAsks(i, 1u)) {
            uint slot = TakeFreeSlot(MaxNumParticles);
            if (slot > 0u && slot < MaxNumParticles && slot < 1048576u) {
                uint entry = RWCollisionEmitIndexBuffer.IncrementCounter();
                if (entry < entriesLeft)
                    RWCollisionEmitIndexBuffer[entry].v = uint2(slot, i);
            }
        }
    } else if (CollisionEventType == OBJECT_COLLISION_LIGHT_HIT_TRIANGLES) {
        uint colours;
        RWColourBuffer.GetDimensions(colours, s);
        if (i < colours) {
            float4 colour = ObjectCollisionUnpackColour(RWColourBuffer[i].v);
            if (0.333 * (colour.r + colour.g + colour.b + colour.a) > 0.001) {
                if (struck < lights) {
                    uint previous;
                    InterlockedAdd(RWTriangleLightCache[struck].v.x, uint(max(colour.r, 0.0) * 2048.0), previous);
                    InterlockedAdd(RWTriangleLightCache[struck].v.y, uint(max(colour.g, 0.0) * 2048.0), previous);
                    InterlockedAdd(RWTriangleLightCache[struck].v.z, uint(max(colour.b, 0.0) * 2048.0), previous);
                    InterlockedAdd(RWTriangleLightCache[struck].v.w, 4096u, previous);
                }
                RWColourBuffer[i].v = ObjectCollisionPackColour(colour * 0.5);
            }
        }
    }
}

technique11 ApplyCollisions { pass p0 { SetComputeShader(CompileShader(cs_5_0, ApplyCollisionsCS())); } }
