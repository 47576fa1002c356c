// Tubes swept along splines. "GetSplineNodePoints" gathers the records of
// every source into one list; "GenerateVertices" puts a ring of
// NUMRADIALSEGMENTS vertices at each of NUMSPLINESEGMENTS + 1 places along
// the curve of row y (one row per source, which sweeps only its own records:
// SPLINEROWBUFFER holds each row's first record and count); "GenerateIndices"
// joins consecutive rings into quads and writes the triangle, line, polygon
// and winged-edge lists.
//
// The curve through record i is the cubic Hermite segment from its position
// (outgoing tangent) to its next position (incoming tangent); the first and
// the last two records of a node trail are straight. The scale blends the
// neighbouring records' scales Catmull-Rom; the head and tail of a trail
// fade by time (FADEHEADTIME before the newest record, FADETAILTIME after
// SPLINETAILTIME), scaling the radius and/or the colour's alpha. A radius
// of 2 segments is a flat ribbon facing its side vector. Every read and
// write is held inside its buffer.
#include "CloneSourceRecords.h"

StructuredBuffer<SplineStruct> SplineNodePoints : SPLINENODEBUFFER;
RWStructuredBuffer<SplineStruct> RWSplinePoints : RWSPLINEPOINTBUFFER;
StructuredBuffer<SplineStruct> SplinePoints : SPLINEPOINTBUFFER;
StructuredBuffer<uint2> SplineRows : SPLINEROWBUFFER;

RWStructuredBuffer<float4> RWPositions : RWPOSITIONBUFFER;
RWStructuredBuffer<float4> RWNormals : RWNORMALBUFFER;
RWStructuredBuffer<uint> RWColours : RWCOLOURBUFFER;
RWStructuredBuffer<float2> RWUVs : RWUVBUFFER;
RWStructuredBuffer<uint> RWLineIndices : RWLINEINDEXBUFFER;
RWStructuredBuffer<uint> RWTriangleIndices : RWTRIANGLEINDEXBUFFER;
RWStructuredBuffer<uint4> RWWingedEdges : RWWINGEDEDGEBUFFER;
RWStructuredBuffer<uint2> RWPolygons : RWPOLYOFFSETCOUNTBUFFER;

uint SplinePointOffset : SPLINEPOINTOFFSET;
uint InSplinePointOffset : INSPLINEPOINTOFFSET;
uint NumSplinePoints : NUMSPLINEPOINTS;
uint NumSplines : NUMSPLINES;
uint NumRadialSegments : NUMRADIALSEGMENTS;
uint NumSplineSegments : NUMSPLINESEGMENTS;
uint SplineLooping : SPLINELOOPING;
uint IsNodeTrail : ISNODETRAIL;
uint FadeScale : FADESCALE;
uint FadeAlpha : FADEALPHA;
float SplineRadius : SPLINERADIUS;
float FadeHeadTime : FADEHEADTIME;
float FadeTailTime : FADETAILTIME;
float SplineTailTime : SPLINETAILTIME;
float TimeDelta : TIMEDELTA;

#define TUBE_TOP_BIT 0x80000000u

[numthreads(64, 1, 1)]
void GetSplineNodePointsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (NumSplinePoints <= InSplinePointOffset || i >= NumSplinePoints - InSplinePointOffset)
        return;
    uint inCount, outCount, s;
    SplineNodePoints.GetDimensions(inCount, s);
    RWSplinePoints.GetDimensions(outCount, s);
    uint from = InSplinePointOffset + i, to = SplinePointOffset + i;
    if (from >= inCount || to >= outCount)
        return;
    RWSplinePoints[to] = SplineNodePoints[from];
}

// The rows' records: first and count, held inside the gathered list.
uint2 TubeRow(uint y)
{
    uint rows, total, s;
    SplineRows.GetDimensions(rows, s);
    SplinePoints.GetDimensions(total, s);
    total = min(total, NumSplinePoints);
    if (y >= rows)
        return uint2(0, 0);
    uint2 r = SplineRows[y];
    uint first = min(r.x, total);
    return uint2(first, min(r.y, total - first));
}

uint TubeSuccessor(uint m, uint p)
{
    if (m + 1u < p)
        return m + 1u;
    return SplineLooping != 0 ? (m + 1u) % p : p - 1u;
}

float3 TubeNormalise(float3 v)
{
    float l = length(v);
    return l > 0.0 ? v / l : v;
}

[numthreads(64, 1, 1)]
void GenerateVerticesCS(uint3 id : SV_DispatchThreadID)
{
    uint k = id.x, y = id.y;
    uint S = max(NumSplineSegments, 1u), R = max(NumRadialSegments, 1u);
    if (k > S || y >= NumSplines)
        return;
    uint2 row = TubeRow(y);
    uint P = row.y;
    uint vertexCount, stride;
    RWPositions.GetDimensions(vertexCount, stride);
    uint ring = (y * (S + 1u) + k) * R;
    if (P == 0u) {
        for (uint e = 0; e < R; ++e) {
            if (ring + e >= vertexCount)
                return;
            RWPositions[ring + e] = float4(0.0, 0.0, 0.0, 1.0);
            RWNormals[ring + e] = float4(0.0, 1.0, 0.0, 0.0);
            RWColours[ring + e] = 0u;
            RWUVs[ring + e] = float2(0.0, 0.0);
        }
        return;
    }

    float t = clamp(float(k) / float(S), 0.0, 0.99999);
    uint pieces = SplineLooping != 0 ? P : P - 1u;
    float u = t * float(pieces);
    uint i = uint(u);
    float f = u - float(i);
    i = SplineLooping != 0 ? i % P : min(i, P - 1u);
    uint next = TubeSuccessor(i, P);
    uint after = TubeSuccessor(next, P);
    uint before = i > 0u ? i - 1u : 0u;

    SplineStruct r = SplinePoints[row.x + i];
    float3 p0 = SplinePosition(r), p1 = SplineNextPosition(r);
    float3 m0 = SplineOutgoingTangent(r), m1 = SplineIncomingTangent(r);
    float3 C, D;
    if (IsNodeTrail != 0 && (i < 1u || i + 2u >= P)) {
        C = p0 + f * (p1 - p0);
        D = p1 - p0;
    } else {
        float f2 = f * f, f3 = f2 * f;
        C = (2.0 * f3 - 3.0 * f2 + 1.0) * p0 + (f3 - 2.0 * f2 + f) * m0 + (-2.0 * f3 + 3.0 * f2) * p1 +
            (f3 - f2) * m1;
        D = (6.0 * f2 - 6.0 * f) * p0 + (3.0 * f2 - 4.0 * f + 1.0) * m0 + (6.0 * f - 6.0 * f2) * p1 +
            (3.0 * f2 - 2.0 * f) * m1;
    }
    float3 T = TubeNormalise(D);

    SplineStruct rb = SplinePoints[row.x + before];
    SplineStruct rn = SplinePoints[row.x + next];
    SplineStruct ra = SplinePoints[row.x + after];
    float f2 = f * f, f3 = f2 * f;
    float3 sigma = (-0.5 * f3 + f2 - 0.5 * f) * SplineScale(rb) + (1.5 * f3 - 2.5 * f2 + 1.0) * SplineScale(r) +
                   (-1.5 * f3 + 2.0 * f2 + 0.5 * f) * SplineScale(rn) + (0.5 * f3 - 0.5 * f2) * SplineScale(ra);

    float tau = SplineTime(r) + f * (SplineTime(rn) - SplineTime(r));
    float3 U = TubeNormalise(lerp(SplineUp(r), SplineUp(rn), f));
    float3 N = TubeNormalise(cross(U, T));

    float newest = SplineTime(SplinePoints[row.x + P - 1u]);
    float head = saturate(max(newest - tau, 0.0) / FadeHeadTime);
    float tail = saturate(max(tau - SplineTailTime, 0.0) / FadeTailTime);
    float fade = head * tail;
    if (FadeScale != 0)
        sigma *= fade;
    uint colour = 0xFFFFFFFFu;
    if (FadeAlpha != 0)
        colour = 0x00FFFFFFu | (uint(255.0 * fade) << 24);

    for (uint j = 0; j < R; ++j) {
        uint v = ring + j;
        if (v >= vertexCount)
            return;
        float3 direction, normal;
        if (R == 2u) {
            direction = j == 0u ? -U : U;
            normal = N;
        } else {
            float a = float(j) * 6.28318530718 / float(R);
            direction = U * cos(a) + N * sin(a);
            normal = TubeNormalise(direction);
        }
        RWPositions[v] = float4(C + SplineRadius * (sigma * direction), 1.0);
        RWNormals[v] = float4(normal, 0.0);
        RWColours[v] = colour;
        RWUVs[v] = float2(float(j) / float(R), float(k) / float(S));
    }
}

[numthreads(64, 1, 1)]
void GenerateIndicesCS(uint3 id : SV_DispatchThreadID)
{
    uint k = id.x, y = id.y;
    uint S = max(NumSplineSegments, 1u), R = max(NumRadialSegments, 1u);
    if (k >= S || y >= NumSplines)
        return;
    uint n, s;
    RWTriangleIndices.GetDimensions(n, s);
    uint quads = n / 6u;
    RWLineIndices.GetDimensions(n, s);
    quads = min(quads, n / 4u);
    RWPolygons.GetDimensions(n, s);
    quads = min(quads, n / 2u);
    RWWingedEdges.GetDimensions(n, s);
    quads = min(quads, n / 2u);

    uint ringK = (y * (S + 1u) + k) * R;
    uint ringNext = ringK + R;
    uint ringPrevious = (y * (S + 1u) + (k == 0u ? S : k - 1u)) * R;
    for (uint j = 0; j < R; ++j) {
        uint q = (y * S + k) * R + j;
        if (q >= quads)
            return;
        uint j1 = (j + 1u) % R;
        uint a = ringK + j, d = ringK + j1, b = ringNext + j, c = ringNext + j1;
        uint ta = a, tb = b, tc = c, td = d;
        if (R == 2u && j == 1u)
            ta = tb = tc = td = 0u;
        RWTriangleIndices[6u * q] = ta;
        RWTriangleIndices[6u * q + 1u] = tb;
        RWTriangleIndices[6u * q + 2u] = td;
        RWTriangleIndices[6u * q + 3u] = td;
        RWTriangleIndices[6u * q + 4u] = tb;
        RWTriangleIndices[6u * q + 5u] = tc;
        RWLineIndices[4u * q] = a;
        RWLineIndices[4u * q + 1u] = d;
        RWLineIndices[4u * q + 2u] = a;
        RWLineIndices[4u * q + 3u] = b;
        RWPolygons[2u * q] = uint2(6u * q, 3u);
        RWPolygons[2u * q + 1u] = uint2(6u * q + 3u, 3u);
        RWWingedEdges[2u * q] = uint4(a, d, b | TUBE_TOP_BIT, ringPrevious + j);
        RWWingedEdges[2u * q + 1u] = uint4(a, b, (ringK + (j + R - 1u) % R) | TUBE_TOP_BIT, d);
    }
}

technique11 GetSplineNodePoints { pass P0 { SetComputeShader(CompileShader(cs_5_0, GetSplineNodePointsCS())); } }
technique11 GenerateVertices { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateVerticesCS())); } }
technique11 GenerateIndices { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateIndicesCS())); } }
