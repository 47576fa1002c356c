// The bounds of the live particles: each group of 64 threads covers 1024
// particle slots (16 a thread, strided by 64), reduces its threads' minima
// and maxima in group-shared memory, and thread 0 merges them into the
// bounds record by atomic maximum: -1000 x min.xyz, then 1000 x max.xyz,
// as integers (thousandths, clamped to the integer range). A group that saw
// no live particle writes nothing.

uint NumParticles : NUMPARTICLES;

struct BoundsPositionLifeElement { float4 v; };
struct BoundsRecordElement { int v; };

StructuredBuffer<BoundsPositionLifeElement> PositionLifeBuffer : POSITIONLIFEBUFFER;
RWStructuredBuffer<BoundsRecordElement> RWBoundingBoxBuffer : RWBOUNDINGBOXBUFFER;

#define BOUNDS_GROUP 64
#define BOUNDS_SLOTS_PER_THREAD 16
// The largest magnitude, in thousandths, that still converts to an integer.
#define BOUNDS_LIMIT 2147483000.0

groupshared float3 BoundsMin[BOUNDS_GROUP];
groupshared float3 BoundsMax[BOUNDS_GROUP];
groupshared uint BoundsSeen[BOUNDS_GROUP];

int BoundsToInteger(float thousandths)
{
    return int(clamp(thousandths, -BOUNDS_LIMIT, BOUNDS_LIMIT));
}

[numthreads(BOUNDS_GROUP, 1, 1)]
void GenerateBoundsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint count, stride;
    PositionLifeBuffer.GetDimensions(count, stride);
    count = min(count, NumParticles);
    float3 lo = float3(3.0e38, 3.0e38, 3.0e38);
    float3 hi = float3(-3.0e38, -3.0e38, -3.0e38);
    uint seen = 0u;
    uint first = group.x * (BOUNDS_GROUP * BOUNDS_SLOTS_PER_THREAD) + thread.x;
    for (uint k = 0u; k < BOUNDS_SLOTS_PER_THREAD; ++k) {
        uint i = first + k * BOUNDS_GROUP;
        if (i >= count)
            break;
        float4 pl = PositionLifeBuffer[i].v;
        if (pl.w > 0.0) {
            lo = min(lo, pl.xyz);
            hi = max(hi, pl.xyz);
            seen = 1u;
        }
    }
    BoundsMin[thread.x] = lo;
    BoundsMax[thread.x] = hi;
    BoundsSeen[thread.x] = seen;
    GroupMemoryBarrierWithGroupSync();
    [unroll] for (uint step = 1u; step < BOUNDS_GROUP; step *= 2u) {
        if ((thread.x & (2u * step - 1u)) == 0u) {
            BoundsMin[thread.x] = min(BoundsMin[thread.x], BoundsMin[thread.x + step]);
            BoundsMax[thread.x] = max(BoundsMax[thread.x], BoundsMax[thread.x + step]);
            BoundsSeen[thread.x] = BoundsSeen[thread.x] | BoundsSeen[thread.x + step];
        }
        GroupMemoryBarrierWithGroupSync();
    }
    uint elements;
    RWBoundingBoxBuffer.GetDimensions(elements, stride);
    if (thread.x != 0u || BoundsSeen[0] == 0u || elements < 6u)
        return;
    float3 m = BoundsMin[0] * -1000.0;
    float3 M = BoundsMax[0] * 1000.0;
    InterlockedMax(RWBoundingBoxBuffer[0].v, BoundsToInteger(m.x));
    InterlockedMax(RWBoundingBoxBuffer[1].v, BoundsToInteger(m.y));
    InterlockedMax(RWBoundingBoxBuffer[2].v, BoundsToInteger(m.z));
    InterlockedMax(RWBoundingBoxBuffer[3].v, BoundsToInteger(M.x));
    InterlockedMax(RWBoundingBoxBuffer[4].v, BoundsToInteger(M.y));
    InterlockedMax(RWBoundingBoxBuffer[5].v, BoundsToInteger(M.z));
}

technique11 GenerateBounds { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateBoundsCS())); } }
