// Feature points: Shi-Tomasi corners of the smoothed structure tensor,
// reduced to the best-scoring corner within a minimum distance, and
// thresholded edge points. A point buffer holds (x, y) in pixels (pixel
// centres at +0.5) behind a hidden counter; elements past the last point
// read as 0xFFFFFFFF (not a number), so a point is one with x >= 0, y >= 0.
// Appends past the capacity (POINTCAPACITY) are dropped, and every count
// handed on is clamped to it.

#ifndef VISION_PROCESSING_FEATURES_FXH
#define VISION_PROCESSING_FEATURES_FXH

#define FEATURE_NONE 0xFFFFFFFFu

uint PointCapacity : POINTCAPACITY;
RWStructuredBuffer<float2> RWCornerBuffer : RWCORNERBUFFER;
StructuredBuffer<float2> CornerBuffer : CORNERBUFFER;
RWStructuredBuffer<float> RWFeatureScoreBuffer : RWFEATURESCOREBUFFER;
StructuredBuffer<float> FeatureScoreBuffer : FEATURESCOREBUFFER;
RWStructuredBuffer<uint> RWFeatureStatusBuffer : RWFEATURESTATUSBUFFER;
StructuredBuffer<uint> FeatureStatusBuffer : FEATURESTATUSBUFFER;
RWStructuredBuffer<uint> RWPointCountBuffer : RWPOINTCOUNTBUFFER;
StructuredBuffer<uint> PointCountBuffer : POINTCOUNTBUFFER;
RWStructuredBuffer<uint> RWDispatchBuffer : RWDISPATCHBUFFER;

int FeatureHash(int n)
{
    const int m = (n << 13) ^ n;
    return (m * (m * m * 15731 + 789221) + 1376312589) & 0x7FFFFFFF;
}

bool FeaturePointValid(float2 p) { return p.x >= 0 && p.y >= 0; }

// Inside at least one region, or no regions at all; p in pixels.
bool FeatureInsideRegions(float2 p, int2 size)
{
    if (NumRegionRecords <= 0) return true;
    const float2 q = float2(2.0 * p.x / size.x - 1.0, 1.0 - 2.0 * p.y / size.y);
    for (int r = 0; r < min(NumRegionRecords, VISION_REGION_RECORDS); ++r) {
        const int2 record = VisionRegionRecord(r);
        bool inside = record.y > 0;
        for (int j = 0; j < record.y && inside; ++j) {
            const float2 a = RegionPoints[clamp(record.x + j, 0, VISION_REGION_POINTS - 1)].xy;
            const float2 b = RegionPoints[clamp(record.x + (j + 1) % record.y, 0, VISION_REGION_POINTS - 1)].xy;
            const float2 d = q - a;
            const float2 e = b - a;
            if (d.x * e.y - d.y * e.x < 0) inside = false;
        }
        if (inside) return true;
    }
    return false;
}

// Appends a point unless the buffer is full; its index, or none.
uint FeatureAppend(float2 p)
{
    const uint i = RWCornerBuffer.IncrementCounter();
    if (i >= PointCapacity) return FEATURE_NONE;
    RWCornerBuffer[i] = p;
    return i;
}

// Gradient products (gx * gx, gx * gy, gy * gy, 1) of rgb weighted by luminance.
float4 EdgeDetectEigenValuesPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const int2 size = VisionTextureSize(InputTexture);
    const int k = KernelWidth;
    const float3 w = float3(0.57, 0.28, 0.15);
    const float gx = 5.0 * dot(abs(InputTexture.Load(int3(VisionClampPixel(p + int2(k, 0), size), 0)).rgb
                                   - InputTexture.Load(int3(VisionClampPixel(p - int2(k, 0), size), 0)).rgb), w);
    const float gy = 5.0 * dot(abs(InputTexture.Load(int3(VisionClampPixel(p + int2(0, k), size), 0)).rgb
                                   - InputTexture.Load(int3(VisionClampPixel(p - int2(0, k), size), 0)).rgb), w);
    return float4(gx * gx, gx * gy, gy * gy, 1);
}

float FeatureMinEigenValue(int2 p, int2 size)
{
    const float3 t = InputTexture.Load(int3(VisionClampPixel(p, size), 0)).rgb;
    const float h = (t.x - t.z) * 0.5;
    return (t.x + t.z) * 0.5 - sqrt(h * h + t.y * t.y);
}

// A local maximum of the smaller eigenvalue above the threshold. Equal
// neighbours (a step edge gives a two-pixel plateau) are broken by order:
// the pixel must beat the neighbours after it and match those before it,
// so a plateau keeps its last pixel.
uint ExtractCornersPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const int2 size = VisionTextureSize(InputTexture);
    const float l = FeatureMinEigenValue(p, size);
    if (!(l > Threshold) || !(l > 0)) return FEATURE_NONE;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const int2 q = p + int2(dx, dy);
            if (any(q < 0) || any(q >= size)) continue;
            const float n = FeatureMinEigenValue(q, size);
            const bool before = dy < 0 || (dy == 0 && dx < 0);
            if (n > l || (!before && n == l)) return FEATURE_NONE;
        }
    const float2 centre = float2(p) + 0.5;
    if (!FeatureInsideRegions(centre, size)) return FEATURE_NONE;
    const int seed = int(centre.y * size.x + centre.x + BaseRandomValue);
    const float2 jitter = float2(FeatureHash(2 * seed), FeatureHash(2 * seed + 1)) * ResultScale * exp2(-31.0);
    return FeatureAppend(centre + jitter);
}

// A pixel whose red exceeds the threshold and every neighbour's counted
// value (only those above the threshold count); equal neighbours are
// broken by order as for corners.
uint ExtractThresholdedPointsPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const int2 size = VisionTextureSize(InputTexture);
    const float value = InputTexture.Load(int3(p, 0)).r;
    if (!(value > Threshold) || !(value > 0)) return FEATURE_NONE;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const int2 q = p + int2(dx, dy);
            if (any(q < 0) || any(q >= size)) continue;
            const float n = InputTexture.Load(int3(q, 0)).r;
            const bool before = dy < 0 || (dy == 0 && dx < 0);
            if (n > Threshold && (n > value || (!before && n == value))) return FEATURE_NONE;
        }
    return FeatureAppend(float2(p) + 0.5);
}

// The appended count clamped to the capacity, written back, and the
// dispatch arguments of one thread per point, 64 to a group.
[numthreads(1, 1, 1)]
void ClampPointCountCS(uint3 id : SV_DispatchThreadID)
{
    const uint n = min(RWPointCountBuffer[0], PointCapacity);
    RWPointCountBuffer[0] = n;
    RWDispatchBuffer[0] = (n + 63u) / 64u;
    RWDispatchBuffer[1] = 1u;
    RWDispatchBuffer[2] = 1u;
    RWDispatchBuffer[3] = 0u;
}

// Contrast of the 9 x 9 window around the point, plus a small random part
// that keeps equal scores apart.
[numthreads(64, 1, 1)]
void EvaluateCornerWeightingScoreCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (i >= PointCountBuffer[0]) return;
    const float2 pt = CornerBuffer[i];
    if (!FeaturePointValid(pt)) {
        RWFeatureScoreBuffer[i] = 0;
        return;
    }
    const int2 size = VisionTextureSize(InputTexture);
    const int2 c = int2(pt);
    float3 low = float3(1, 1, 1);
    float3 high = float3(0, 0, 0);
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const int2 q = c + int2(dx, dy);
            if (any(q < 0) || any(q >= size)) continue;
            const float3 s = InputTexture.Load(int3(q, 0)).rgb;
            low = min(low, s);
            high = max(high, s);
        }
    RWFeatureScoreBuffer[i] = 10.0 * length(max(high - low, 0)) + FeatureHash(c.y * size.x + c.x) * exp2(-31.0);
}

// One round of the reduction: a point near an accepted one is rejected, a
// point no undecided neighbour beats is accepted.
[numthreads(64, 1, 1)]
void ReduceCornersIterativeCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (i >= PointCountBuffer[0]) return;
    uint status = FeatureStatusBuffer[i];
    const float2 pt = CornerBuffer[i];
    if (status == 0u && !FeaturePointValid(pt)) status = 1u;
    if (status == 0u) {
        const int2 size = SegmentIndexSize(SegmentationIndexTexture);
        const int r = int(ceil(MinimumDistance));
        const int2 c = int2(pt);
        const int2 low = max(c - r, int2(0, 0));
        const int2 high = min(c + r, size - 1);
        const float score = FeatureScoreBuffer[i];
        bool rejected = false;
        bool beaten = false;
        for (int y = low.y; y <= high.y && !rejected; ++y)
            for (int x = low.x; x <= high.x; ++x) {
                if (length(float2(x, y) + 0.5 - pt) >= MinimumDistance) continue;
                const uint j = SegmentationIndexTexture.Load(int3(x, y, 0));
                if (j == FEATURE_NONE || j == i || j >= PointCapacity) continue;
                const uint other = FeatureStatusBuffer[j];
                if (other == 2u) {
                    rejected = true;
                    break;
                }
                if (other == 0u && FeatureScoreBuffer[j] > score) beaten = true;
            }
        status = rejected ? 1u : (beaten ? 0u : 2u);
    }
    RWFeatureStatusBuffer[i] = status;
}

[numthreads(64, 1, 1)]
void OutputReducedCornersCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (i >= PointCountBuffer[0] || FeatureStatusBuffer[i] != 2u) return;
    FeatureAppend(CornerBuffer[i]);
}

// The thresholded points whose score exceeds the minimum distance.
[numthreads(64, 1, 1)]
void FindGoodCornersCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    if (i >= PointCountBuffer[0] || i >= PointCapacity) return;
    const float2 pt = CornerBuffer[i];
    if (FeaturePointValid(pt) && FeatureScoreBuffer[i] > MinimumDistance) FeatureAppend(pt);
}

// The points as quads of half size (0.01 / 1.77, 0.01) in clip space,
// coloured from POINTCOLOUR to red by their score, summed where they
// overlap. Drawn per pixel over the counted points.
float4 VisualiseFeaturePointsPS(PassVertex v) : SV_Target
{
    const int2 size = VisionTextureSize(InputTexture);
    const float2 halfSize = float2(0.005649718, 0.01) * float2(size) * 0.5;
    const float2 pixel = v.uv * float2(size);
    const uint n = min(PointCountBuffer[0], PointCapacity);
    float4 colour = float4(0, 0, 0, 0);
    for (uint i = 0; i < n; ++i) {
        const float2 p = CornerBuffer[i];
        if (!FeaturePointValid(p)) continue;
        if (all(abs(pixel - p) <= max(halfSize, 0.5)))
            colour += lerp(PointColour, float4(1, 0, 0, 1), saturate(FeatureScoreBuffer[i]));
    }
    return colour;
}

technique11 VisualiseFeaturePoints { VISION_PASS(VisualiseFeaturePointsPS, AdditiveBlend) }
technique11 EdgeDetectEigenValues { VISION_PASS(EdgeDetectEigenValuesPS, NoBlend) }
technique11 ExtractCorners { VISION_PASS(ExtractCornersPS, NoBlend) }
technique11 ExtractThresholdedPoints { VISION_PASS(ExtractThresholdedPointsPS, NoBlend) }
technique11 ClampPointCount { VISION_COMPUTE_PASS(ClampPointCountCS) }
technique11 EvaluateCornerWeightingScore { VISION_COMPUTE_PASS(EvaluateCornerWeightingScoreCS) }
technique11 ReduceCornersIterative { VISION_COMPUTE_PASS(ReduceCornersIterativeCS) }
technique11 OutputReducedCorners { VISION_COMPUTE_PASS(OutputReducedCornersCS) }
technique11 FindGoodCorners { VISION_COMPUTE_PASS(FindGoodCornersCS) }

#endif
