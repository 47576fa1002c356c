// Ray collision affector: after integration, each particle's motion of the
// step (previous to current position) is traced again in up to ten
// sub-steps against the object collision database. A sub-step that comes
// within the particle's radius of a triangle puts the particle on the
// surface, reflects the velocity's normal part with the restitution
// factor, adds the surface's own velocity, and reflects the rest of the
// sub-step. A particle that hit something can raise the linked event:
// change emitter (1), or have the target emitter start a particle at it
// (2), the particle dying too (4).
//
// Every index read from a buffer is bounded before use; emit-list entries
// and free slots stop at the list's size and the respawn count.

#include "ShaderSharedStructures.h"
#include "ObjectCollisionDatabaseCommon.fxh"
#include "ParticleRespawnSlots.fxh"

uint AffectorEmitterMask0 : AFFECTOREMITTERMASK0;
uint AffectorEmitterMask1 : AFFECTOREMITTERMASK1;
uint MaxNumParticles : MAXNUMPARTICLES;
float TimeDelta : TIMEDELTA;
uint CollisionEventType : COLLISIONEVENTTYPE;
uint CollisionEventEmitter : COLLISIONEVENTEMITTER;
uint FlipNormals : FLIPNORMALS;
uint DoubleSidedNormals : DOUBLESIDEDNORMALS;
float CollisionVelocityScale : COLLISIONVELOCITYSCALE;
float PointCollisionRadius : POINTCOLLISIONRADIUS;

struct CollisionParticleElement { float4 v; };
struct CollisionEmitEntry { uint2 v; }; // (free slot to fill, source particle)

StructuredBuffer<CollisionParticleElement> PreviousPositionLifeBuffer : PREVIOUSPOSITIONLIFEBUFFER;
RWStructuredBuffer<CollisionParticleElement> RWPositionLifeBuffer : RWPOSITIONLIFEBUFFER;
RWStructuredBuffer<CollisionParticleElement> RWVelocityTimeBuffer : RWVELOCITYTIMEBUFFER;
RWStructuredBuffer<ParticlePropertiesElement> RWPropertyBuffer : RWPROPERTYBUFFER;
RWStructuredBuffer<CollisionEmitEntry> RWCollisionEmitIndexBuffer : RWCOLLISIONEMITINDEXBUFFER;

#define COLLISION_EVENT_CHANGE_EMITTER 1u
#define COLLISION_EVENT_EMIT_NEW 2u
#define COLLISION_EVENT_EMIT_NEW_AND_KILL 4u

bool CollisionSelectsEmitter(uint emitter)
{
    uint word = emitter >= 32u ? AffectorEmitterMask1 : AffectorEmitterMask0;
    return ((word >> (emitter & 31u)) & 1u) != 0u;
}

// Appends (free slot, particle) for the target emitter while slots and
// list entries last (in deterministic mode the ask is only noted).
void CollisionRequestParticle(uint particle)
{
    uint entries, stride;
    RWCollisionEmitIndexBuffer.GetDimensions(entries, stride);
    if (entries == 0u || NoteSlotAsks(particle, 1u))
        return;
    uint slot = TakeFreeSlot(MaxNumParticles);
    if (slot == 0u || slot >= MaxNumParticles)
        return;
    uint entry = RWCollisionEmitIndexBuffer.IncrementCounter();
    if (entry < entries)
        RWCollisionEmitIndexBuffer[entry].v = uint2(slot, particle);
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
    if (!CollisionSelectsEmitter(property.m_materialIndex & 255u))
        return;
    float3 p0 = PreviousPositionLifeBuffer[i].v.xyz;
    float4 current = RWPositionLifeBuffer[i].v;
    float4 vt = RWVelocityTimeBuffer[i].v;
    float3 v = vt.xyz;
    float3 p1 = current.xyz;

    uint steps = clamp(uint(length(p1 - p0) * 10.0), 1u, 10u);
    float3 d = (p1 - p0) / float(steps);
    float3 p = p0;
    bool hit = false;
    int top = int(LevelSize) - 1;
    for (uint k = 0u; k < steps; ++k) {
        float stepLength = length(d);
        if (!(stepLength > 0.00001)) {
            p += d;
            continue;
        }
        float3 dir = d / stepLength;
        float L = min(stepLength, 0.1);
        float3 advanced = p + dir * L;
        float r = L + PointCollisionRadius;
        float R = r + 0.005;

        int3 first = clamp(int3(floor(CollisionCellCoordinates(p - R, LevelSize))), int3(0, 0, 0), int3(top, top, top));
        int3 last = clamp(int3(floor(CollisionCellCoordinates(p + R, LevelSize))), int3(0, 0, 0), int3(top, top, top));
        float nearest = 100000000.0;
        float3 nearestPoint = p;
        float weightSum = 0.0;
        float3 normalSum = float3(0.0, 0.0, 0.0);
        float3 velocitySum = float3(0.0, 0.0, 0.0);
        for (int z = first.z; z <= last.z; ++z)
            for (int y = first.y; y <= last.y; ++y)
                for (int x = first.x; x <= last.x; ++x) {
                    uint2 list = CollisionCellList(int3(x, y, z));
                    for (uint e = 0u; e < list.y; ++e) {
                        CollisionTriangle t = CollisionTriangleAt(CollisionListedTriangle(list.x + e));
                        float3 normal = CollisionTriangleNormal(t);
                        if (FlipNormals != 0u)
                            normal = -normal;
                        if (DoubleSidedNormals == 0u && dot(normal, dir) > 0.0)
                            continue;
                        float3 q = CollisionClosestPointOnTriangle(p, t);
                        float distance = length(q - p);
                        if (distance > R)
                            continue;
                        float w = saturate(1.0 - distance / R);
                        weightSum += w;
                        normalSum += normal * w;
                        velocitySum += t.velocity * w;
                        if (distance < nearest) {
                            nearest = distance;
                            nearestPoint = q;
                        }
                    }
                }
        if (nearest < r) {
            float normalLength = length(normalSum);
            float3 N = weightSum > 0.0 && normalLength > 0.0 ? normalSum / normalLength : normalSum;
            float3 V = weightSum > 0.0 ? velocitySum / weightSum : float3(0.0, 0.0, 0.0);
            if (DoubleSidedNormals != 0u && dot(N, p - nearestPoint) < 0.0)
                N = -N;
            float along = dot(N, (p + d) - nearestPoint) - PointCollisionRadius;
            float3 placed = p + dir * along + 0.001 * N;
            float vn = min(dot(N, v), 0.0);
            v = v - (1.0 + CollisionVelocityScale) * vn * N;
            float k = saturate(1000.0 * dot(V, -dir));
            v = v + k * V;
            float dn = min(dot(N, d), 0.0);
            d = d - 2.0 * dn * N + k * V;
            p = placed;
            hit = true;
        } else {
            p = advanced;
        }
    }

    float life = current.w;
    if (hit) {
        uint emitter = property.m_materialIndex & 255u;
        if (CollisionEventType == COLLISION_EVENT_CHANGE_EMITTER) {
            property.m_materialIndex = (property.m_materialIndex & ~255u) | (CollisionEventEmitter & 255u);
        } else if (CollisionEventType == COLLISION_EVENT_EMIT_NEW
                   || CollisionEventType == COLLISION_EVENT_EMIT_NEW_AND_KILL) {
            float ratio = vt.w != 0.0 ? life / vt.w : 0.0;
            if (ratio > 0.01 && ratio < 0.99 && emitter != (CollisionEventEmitter & 255u))
                CollisionRequestParticle(i);
            if (CollisionEventType == COLLISION_EVENT_EMIT_NEW_AND_KILL)
                life = -1.0;
        }
        RWPropertyBuffer[i] = property;
    }
    RWVelocityTimeBuffer[i].v = float4(v, vt.w);
    RWPositionLifeBuffer[i].v = float4(p, life);
}

technique11 ApplyCollisions { pass p0 { SetComputeShader(CompileShader(cs_5_0, ApplyCollisionsCS())); } }
