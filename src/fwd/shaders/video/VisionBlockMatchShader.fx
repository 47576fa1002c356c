// The block-match effect of the vision operations: feature points carried
// from the previous frame to the current one. Each point is predicted from
// its last motion (EstimatePointPositions), found again by matching a
// 14 x 14 patch over 11 x 11 candidates at one pyramid level per pass
// (BlockMatchFeaturePoints, one group of 64 threads per point), its step
// limited and its error kept (FinalisePointPositions), and optionally
// snapped to the nearest freshly detected point (GeneratePointLookup,
// FindNearestTargetPoints). Every pass skips points at or above the count
// in the first word of the count buffer.

#include "VisionProcessingCommon.fxh"

int DownsampleAmount : DOWNSAMPLEAMOUNT;
float DistanceBias : DISTANCEBIAS;
float MaxErrorThreshold : MAXERRORTHRESHOLD;
float MaxMoveDistancePerFrame : MAXMOVEDISTANCEPERFRAME;

Texture2D CurrentTexture : CURRENTTEXTURE;
Texture2D PreviousTexture : PREVIOUSTEXTURE;
Texture2D OpticalFlowTexture : OPTICALFLOWTEXTURE;
Texture2D<uint> PointLookupTexture : POINTLOOKUPTEXTURE;
RWTexture2D<uint> RWPointLookupTexture : RWPOINTLOOKUPTEXTURE;

StructuredBuffer<float2> FeaturePointBuffer : FEATUREPOINTBUFFER;
StructuredBuffer<float2> PreviousFeaturePointBuffer : PREVIOUSFEATUREPOINTBUFFER;
StructuredBuffer<float2> EstimatedFeaturePointBuffer : ESTIMATEDFEATUREPOINTBUFFER;
RWStructuredBuffer<float2> RWFeaturePointBuffer : RWFEATUREPOINTBUFFER;
StructuredBuffer<float> AccumulatedErrorBuffer : ACCUMULATEDERRORBUFFER;
RWStructuredBuffer<float> RWAccumulatedErrorBuffer : RWACCUMULATEDERRORBUFFER;
ByteAddressBuffer FeaturePointCountBuffer : FEATUREPOINTCOUNTBUFFER;

#define BLOCK_MATCH_THREADS 64
#define BLOCK_MATCH_CANDIDATES 121
#define BLOCK_MATCH_PATCH 225.0
#define BLOCK_MATCH_START_COST 1000000.0
#define BLOCK_MATCH_SNAP_RADIUS 15

// The count, never past the capacity of the points being written (every
// pass that reads the count writes them; the point buffers share it).
uint BlockMatchPointCount()
{
    uint capacity, stride;
    RWFeaturePointBuffer.GetDimensions(capacity, stride);
    return min(FeaturePointCountBuffer.Load(0), capacity);
}

// A texel of a level, its coordinates clamped to the level.
float3 BlockMatchTexel(Texture2D level, int2 position)
{
    uint width, height;
    level.GetDimensions(width, height);
    const int2 clamped = clamp(position, int2(0, 0), int2(int(width) - 1, int(height) - 1));
    return level.Load(int3(clamped, 0)).rgb;
}

[numthreads(64, 1, 1)]
void EstimatePointPositionsCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (i >= BlockMatchPointCount()) return;
    const float2 p = FeaturePointBuffer[i];
    const float2 q = PreviousFeaturePointBuffer[i];
    RWFeaturePointBuffer[i] = (q.x > 0.0 || q.y > 0.0) ? 2.0 * p - q : p;
}

groupshared float g_blockMatchCost[BLOCK_MATCH_THREADS];
groupshared float2 g_blockMatchPosition[BLOCK_MATCH_THREADS];

// The cost of matching the reference patch at a candidate of the current level.
float BlockMatchCost(int2 reference, float3 centre, float2 estimate, int2 candidate)
{
    float ssd = 0.0;
    [loop] for (int dy = -7; dy <= 6; ++dy) {
        [loop] for (int dx = -7; dx <= 6; ++dx) {
            const float3 d = BlockMatchTexel(PreviousTexture, reference + int2(dx, dy)) -
                             BlockMatchTexel(CurrentTexture, candidate + int2(dx, dy));
            ssd += dot(d, d);
        }
    }
    const float bias = 1.0 + length(estimate - float2(candidate)) * DistanceBias;
    return ssd * bias + 20.0 * length(centre - BlockMatchTexel(CurrentTexture, candidate));
}

[numthreads(64, 1, 1)]
void BlockMatchFeaturePointsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    const uint i = group.x;
    const uint t = thread.x;
    // Uniform across the group: either every thread returns or none does.
    if (i >= BlockMatchPointCount()) return;
    const float scale = float(1 << DownsampleAmount);
    const float2 p = FeaturePointBuffer[i] / scale;
    const float2 e = EstimatedFeaturePointBuffer[i] / scale;
    const int2 reference = int2(p);
    const float3 centre = BlockMatchTexel(PreviousTexture, reference);

    float bestCost = BLOCK_MATCH_START_COST;
    float2 bestPosition = e;
    [loop] for (uint c = t; c < BLOCK_MATCH_CANDIDATES; c += BLOCK_MATCH_THREADS) {
        const int2 candidate = int2(e + float2(float(c % 11) - 5.0, float(c / 11) - 5.0));
        const float cost = BlockMatchCost(reference, centre, e, candidate);
        if (cost < bestCost) {
            bestCost = cost;
            bestPosition = float2(candidate);
        }
    }
    g_blockMatchCost[t] = bestCost;
    g_blockMatchPosition[t] = bestPosition;
    GroupMemoryBarrierWithGroupSync();
    if (t != 0) return;
    float lowest = g_blockMatchCost[0];
    float2 position = g_blockMatchPosition[0];
    [loop] for (uint k = 1; k < BLOCK_MATCH_THREADS; ++k) {
        if (g_blockMatchCost[k] < lowest) {
            lowest = g_blockMatchCost[k];
            position = g_blockMatchPosition[k];
        }
    }
    if (lowest > MaxErrorThreshold * BLOCK_MATCH_PATCH) position = e;
    RWFeaturePointBuffer[i] = position * scale;
    RWAccumulatedErrorBuffer[i] = RWAccumulatedErrorBuffer[i] + lowest / BLOCK_MATCH_PATCH;
}

[numthreads(64, 1, 1)]
void FinalisePointPositionsCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (i >= BlockMatchPointCount()) return;
    const float2 o = FeaturePointBuffer[i];
    const float2 m = RWFeaturePointBuffer[i];
    const float2 step = m - o;
    const float distance = length(step);
    if (distance > MaxMoveDistancePerFrame) RWFeaturePointBuffer[i] = o + step / distance * MaxMoveDistancePerFrame;
    RWAccumulatedErrorBuffer[i] = max(RWAccumulatedErrorBuffer[i] * 0.95, AccumulatedErrorBuffer[i]);
}

[numthreads(64, 1, 1)]
void GeneratePointLookupCS(uint3 id : SV_DispatchThreadID)
{
    uint width, height, count, stride;
    RWPointLookupTexture.GetDimensions(width, height);
    EstimatedFeaturePointBuffer.GetDimensions(count, stride);
    const uint t = id.x;
    if (t >= count) return;
    const float2 position = EstimatedFeaturePointBuffer[t] + 0.5;
    // Unused slots are not numbers and fail both tests.
    if (!(position.x >= 0.0 && position.y >= 0.0)) return;
    const int2 pixel = int2(position);
    if (pixel.x < 0 || pixel.y < 0 || pixel.x >= int(width) || pixel.y >= int(height)) return;
    RWPointLookupTexture[pixel] = t;
}

[numthreads(64, 1, 1)]
void FindNearestTargetPointsCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (i >= BlockMatchPointCount()) return;
    uint width, height;
    PointLookupTexture.GetDimensions(width, height);
    const float2 q = RWFeaturePointBuffer[i];
    const int2 centre = int2(q + 0.5);
    const int2 low = max(centre - BLOCK_MATCH_SNAP_RADIUS, int2(0, 0));
    const int2 high = min(centre + BLOCK_MATCH_SNAP_RADIUS, int2(int(width) - 1, int(height) - 1));
    float bestDistance = 1e30;
    float2 best = q;
    [loop] for (int y = low.y; y <= high.y; ++y) {
        [loop] for (int x = low.x; x <= high.x; ++x) {
            const uint target = PointLookupTexture.Load(int3(x, y, 0));
            if (target == 0xFFFFFFFF) continue;
            const float2 candidate = EstimatedFeaturePointBuffer[target];
            const float distance = length(candidate - q);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = candidate;
            }
        }
    }
    RWFeaturePointBuffer[i] = best;
}

technique11 EstimatePointPositions { VISION_COMPUTE_PASS(EstimatePointPositionsCS) }
technique11 BlockMatchFeaturePoints { VISION_COMPUTE_PASS(BlockMatchFeaturePointsCS) }
technique11 FinalisePointPositions { VISION_COMPUTE_PASS(FinalisePointPositionsCS) }
technique11 GeneratePointLookup { VISION_COMPUTE_PASS(GeneratePointLookupCS) }
technique11 FindNearestTargetPoints { VISION_COMPUTE_PASS(FindNearestTargetPointsCS) }
