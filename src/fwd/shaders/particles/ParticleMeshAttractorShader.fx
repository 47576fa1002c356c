// Mesh attractor: pulls each particle towards the nearest surface point of
// the linked objects, in proportion to its distance (a spring towards the
// surface), through the object collision database. The query point is the
// particle's position jittered by RANDOMNESS; the nearest point on any
// triangle listed in the 3 x 3 x 3 cells around it wins, and without one
// the nearest of the cell's closest-point entries at levels 0 to 2.
//
// A replacement effect also receives the first object's mesh buffers,
// STICKINESS, WEIGHT, AFFECTORBLENDMODE and the texture settings.

#include "ParticleAffectorCommon.fxh"
#include "ObjectCollisionDatabaseCommon.fxh"

float AffectorRadius : AFFECTORRADIUS;
float Randomness : RANDOMNESS;
float VelocityScale : VELOCITYSCALE;

[numthreads(64, 1, 1)]
void GenerateAffectorVelocitiesCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (!AffectorSlotInRange(i) || !AffectorSelectsParticle(i))
        return;
    float4 pl = PositionLifeBuffer[i];
    float3 jitter = float3(AffectorSignedRandom(AffectorHash(97u * i + 37u)),
                           AffectorSignedRandom(AffectorHash(197u * i + 1091u)),
                           AffectorSignedRandom(AffectorHash(297u * i + 98711u)));
    float3 q = pl.xyz + Randomness * jitter;
    int3 cell = CollisionCellOf(q, COLLISION_LEVEL_SIZE);

    // The fallback: coarsest level first, a finer entry only when nearer.
    float3 target = q;
    float best = 100000000.0;
    for (int level = 2; level >= 0; --level) {
        float4 entry = CollisionClosestPoint(cell >> level, uint(level));
        float d = length(entry.xyz - q);
        if (d < best) {
            best = d;
            target = entry.xyz;
        }
    }

    // The exact search around the cell.
    float nearest = 100000000.0;
    int top = int(COLLISION_LEVEL_SIZE) - 1;
    int3 first = max(cell - 1, int3(0, 0, 0));
    int3 last = min(cell + 1, int3(top, top, top));
    for (int z = first.z; z <= last.z; ++z)
        for (int y = first.y; y <= last.y; ++y)
            for (int x = first.x; x <= last.x; ++x) {
                uint2 list = CollisionCellList(int3(x, y, z));
                for (uint k = 0u; k < list.y; ++k) {
                    float3 p = CollisionClosestPointOnTriangle(q, CollisionTriangleAt(CollisionListedTriangle(list.x + k)));
                    float d = length(p - q);
                    if (d < nearest) {
                        nearest = d;
                        target = p;
                    }
                }
            }

    float w = AffectorLifeFactor(pl, VelocityTimeBuffer[i]) * saturate(1.0 - length(pl.xyz - target) / AffectorRadius);
    RWAffectorVelocityBuffer[i].xyz += (target - pl.xyz) * VelocityScale * w * TimeDelta;
}

technique11 GenerateAffectorVelocities { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorVelocitiesCS())); } }
