// Edge junctions and contours. Junctions are edge pixels from which at
// least two separate branches of edge leave (sampled on a circle of the
// junction radius); contour points are all pixels of a thresholded image,
// each linked to one neighbour along the contour, and the links are then
// thinned where a contour runs straight. Point buffers as in the feature
// header; links live in an edge buffer of eight slots per point
// (EDGEBUFFER) with the slots used per point in EDGECOUNTBUFFER.

#ifndef VISION_PROCESSING_CONTOURS_FXH
#define VISION_PROCESSING_CONTOURS_FXH

#define CONTOUR_LINKS 8u
#define CONTOUR_EDGE_ON 0.2

RWStructuredBuffer<uint> RWEdgeBuffer : RWEDGEBUFFER;
StructuredBuffer<uint> EdgeBuffer : EDGEBUFFER;
RWStructuredBuffer<uint> RWEdgeCountBuffer : RWEDGECOUNTBUFFER;
StructuredBuffer<uint> EdgeCountBuffer : EDGECOUNTBUFFER;

// ---- edge junctions

// The edge value (red) at a pixel-space offset from a pixel centre,
// bilinear, clamped to the image.
float ContourEdgeAt(float2 centre, float2 offset, float2 size)
{
    return EdgeTexture.SampleLevel(LinearClamp, (centre + offset) / size, 0).r;
}

// Directions every 5 degrees over half a turn; each is a line through the
// pixel, hit when both samples on one side (at half the radius and at the
// radius) lie on an edge. A hit starts a new branch when it is more than
// the angle threshold past the last hit and short of the first hit's
// opposite direction; the weight sums the branches' edge values and counts
// only where two branches or more meet.
float EvaluateEdgeCircleWeightPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const int2 size = VisionTextureSize(EdgeTexture);
    if (!(EdgeTexture.Load(int3(p, 0)).r > CONTOUR_EDGE_ON)) return 0;
    const float2 centre = float2(p) + 0.5;
    const float2 extent = float2(size);
    float first = -1.0;
    float last = -1000.0;
    int branches = 0;
    float sum = 0;
    for (int step = 0; step < 36; ++step) {
        const float theta = step * 5.0;
        const float radians = theta * 0.017453292519943295;
        const float2 d = float2(sin(radians), cos(radians)) * Threshold;
        const float ahead = ContourEdgeAt(centre, d * 0.5, extent);
        const float aheadFar = ContourEdgeAt(centre, d, extent);
        const float behind = ContourEdgeAt(centre, -d * 0.5, extent);
        const float behindFar = ContourEdgeAt(centre, -d, extent);
        const bool hit = (ahead > CONTOUR_EDGE_ON && aheadFar > CONTOUR_EDGE_ON)
                         || (behind > CONTOUR_EDGE_ON && behindFar > CONTOUR_EDGE_ON);
        if (!hit) continue;
        if (first < 0) first = theta;
        if (theta - last > AngleThreshold && first + 180.0 - theta > AngleThreshold) {
            ++branches;
            sum += max(ahead + aheadFar, behind + behindFar);
        }
        last = theta;
    }
    return branches >= 2 ? sum : 0;
}

// A junction: a weight above the threshold that no neighbour's exceeds,
// inside the regions (all when none).
uint ExtractEdgeJunctionCornersPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const int2 size = VisionTextureSize(EdgeTexture);
    const float w = EdgeTexture.Load(int3(p, 0)).r;
    if (!(w > Threshold) || !(w > 0)) return FEATURE_NONE;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int2 q = p + int2(dx, dy);
            if ((dx == 0 && dy == 0) || any(q < 0) || any(q >= size)) continue;
            if (EdgeTexture.Load(int3(q, 0)).r > w) return FEATURE_NONE;
        }
    const float2 centre = float2(p) + 0.5;
    if (!FeatureInsideRegions(centre, size)) return FEATURE_NONE;
    return FeatureAppend(centre);
}

// ---- contours

// Every pixel whose red exceeds the threshold, its centre strictly inside
// the image's outer pixel centres.
uint GetAllPointsPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const int2 size = VisionTextureSize(InputTexture);
    const float2 centre = float2(p) + 0.5;
    if (!(InputTexture.Load(int3(p, 0)).r > Threshold)) return FEATURE_NONE;
    if (!(centre.x > 0 && centre.y > 0 && centre.x < size.x - 1 && centre.y < size.y - 1)) return FEATURE_NONE;
    return FeatureAppend(centre);
}

// The point at a pixel of the index image, or none (outside the image, no
// point, an index past the counted points).
uint ContourPointAt(int2 q, int2 size, uint count)
{
    if (any(q < 0) || any(q >= size)) return FEATURE_NONE;
    const uint j = SegmentationIndexTexture.Load(int3(q, 0));
    return j < count ? j : FEATURE_NONE;
}

// Each point links to the first point above, right, below right or above
// right of it.
[numthreads(64, 1, 1)]
void ConnectPointsOnContoursCS(uint3 id : SV_DispatchThreadID)
{
    const uint i = id.x;
    const uint count = min(PointCountBuffer[0], PointCapacity);
    if (i >= count) return;
    const float2 pt = CornerBuffer[i];
    if (!FeaturePointValid(pt)) return;
    const int2 size = SegmentIndexSize(SegmentationIndexTexture);
    const int2 p = int2(pt);
    const int2 offsets[4] = {int2(0, -1), int2(1, 0), int2(1, 1), int2(1, -1)};
    for (int k = 0; k < 4; ++k) {
        const uint j = ContourPointAt(p + offsets[k], size, count);
        if (j == FEATURE_NONE) continue;
        uint n;
        InterlockedAdd(RWEdgeCountBuffer[i], 1u, n);
        if (n < CONTOUR_LINKS) RWEdgeBuffer[i * CONTOUR_LINKS + n] = j;
        return;
    }
}

// The first link of a point, or none.
uint ContourFirstLink(uint a, uint count)
{
    if (a >= count || RWEdgeCountBuffer[a] == 0u) return FEATURE_NONE;
    const uint j = RWEdgeBuffer[a * CONTOUR_LINKS];
    return j < count ? j : FEATURE_NONE;
}

// Pass k of sixteen (BASERANDOMVALUE): thread t walks from point 16t + k
// along first links and skips every point that lies on the straight line
// from the start to the point after it.
[numthreads(64, 1, 1)]
void SimplifyEdgesOnContoursCS(uint3 id : SV_DispatchThreadID)
{
    const uint count = min(PointCountBuffer[0], PointCapacity);
    const uint a = id.x * 16u + uint(BaseRandomValue & 15);
    if (a >= count) return;
    const float2 start = CornerBuffer[a];
    if (!FeaturePointValid(start)) return;
    uint cur = a;
    for (int step = 0; step < 16; ++step) {
        const uint next = ContourFirstLink(cur, count);
        if (next == FEATURE_NONE) return;
        const uint next2 = ContourFirstLink(next, count);
        if (next2 == FEATURE_NONE) return;
        const float2 toNext = CornerBuffer[next] - start;
        const float2 toNext2 = CornerBuffer[next2] - start;
        const bool straight = dot(toNext, toNext) > 0 && dot(toNext2, toNext2) > 0
                              && dot(normalize(toNext), normalize(toNext2)) > 0.9;
        if (straight) {
            RWEdgeCountBuffer[next] = 0u;
            RWEdgeBuffer[cur * CONTOUR_LINKS] = next2;
            cur = next2;
        } else {
            cur = next;
        }
    }
}

// ---- drawing the links: one instance per counted point, two vertices for
// each of its eight link slots; unused slots collapse behind the near plane.

struct ContourEdgeVertex {
    float4 position : SV_Position;
    float4 colour : COLOR0;
};

ContourEdgeVertex VisualiseContourEdgesVS(uint vertex : SV_VertexID, uint instance : SV_InstanceID)
{
    ContourEdgeVertex o;
    o.position = float4(0, 0, -1, 1);
    o.colour = float4(0, 0, 0, 0);
    const uint count = min(PointCountBuffer[0], PointCapacity);
    const uint link = vertex / 2u;
    if (instance >= count) return o;
    const float2 from = CornerBuffer[instance];
    if (!FeaturePointValid(from) || link >= min(EdgeCountBuffer[instance], CONTOUR_LINKS)) return o;
    const uint j = EdgeBuffer[instance * CONTOUR_LINKS + link];
    if (j >= count || !FeaturePointValid(CornerBuffer[j])) return o;
    const float2 size = float2(VisionTextureSize(InputTexture));
    const float2 p = (vertex & 1u) != 0u ? CornerBuffer[j] : from;
    o.position = float4(2.0 * p.x / size.x - 1.0, 1.0 - 2.0 * p.y / size.y, 0, 1);
    o.colour = lerp(PointColour, float4(1, 0, 0, 1), saturate(from.x / size.x));
    return o;
}

float4 VisualiseContourEdgesPS(ContourEdgeVertex v) : SV_Target { return v.colour; }

technique11 EvaluateEdgeCircleWeight { VISION_PASS(EvaluateEdgeCircleWeightPS, NoBlend) }
technique11 ExtractEdgeJunctionCorners { VISION_PASS(ExtractEdgeJunctionCornersPS, NoBlend) }
technique11 GetAllPoints { VISION_PASS(GetAllPointsPS, NoBlend) }
technique11 ConnectPointsOnContours { VISION_COMPUTE_PASS(ConnectPointsOnContoursCS) }
technique11 SimplifyEdgesOnContours { VISION_COMPUTE_PASS(SimplifyEdgesOnContoursCS) }
technique11 VisualiseContourEdges {
    pass p0 {
        SetVertexShader(CompileShader(vs_5_0, VisualiseContourEdgesVS()));
        SetPixelShader(CompileShader(ps_5_0, VisualiseContourEdgesPS()));
        SetBlendState(AdditiveBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}

#endif
