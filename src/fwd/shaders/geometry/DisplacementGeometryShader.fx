// The slice geometry's generator: an object's polygons cut into bands
// across the slice frame and displaced.
//
// A point p of the object lies at u = (p x CUTINVERSETRANSFORM).z x
// SLICESCALE across the slice frame. Every whole step of u starts a slice;
// its first SLICETHICKNESS (0.0001 .. 0.9999) of the step is solid, the rest
// is the gap up to the next slice. SubdividePolygons, one thread per
// polygon, fans the polygon into triangles and cuts every triangle at the
// band borders it crosses (at most kBands pieces a triangle; the last piece
// takes what is left), so that every piece lies in one solid band or one
// gap. Solid pieces are pushed along their face normal by EXTRUDEAMOUNT
// times the displacement source's value at the piece's centre (1 without a
// source). Gap pieces stay where they are, or are dropped while
// CUTSVISIBLE is 1, which opens the cuts.
//
// Every piece writes its own three vertices (so its face normal is its
// vertices' normal) and one triangle of indices. RWCOUNTERBUFFER counts
// the vertices reserved (word 0) and the triangles written (word 1); a
// piece whose vertices would pass the position buffer's end, or whose
// indices would pass the index buffer's, is dropped. GenerateIndexCount
// then writes the index count (word 0) and the triangle count (word 1)
// into RWINDEXCOUNTERBUFFER for the draw.

#include "MappingShaderDefs.h"
#include "MappingSamplerShaderDefs.h"

#define kBands 16

struct DgFloat4 { float4 v; };
struct DgUint { uint v; };
struct DgUint2 { uint2 v; };

StructuredBuffer<DgFloat4> DgPositions : POSITIONBUFFER;
StructuredBuffer<DgUint2> DgPolygonList : POLYGONLISTBUFFER;
StructuredBuffer<DgUint> DgPolygonIndices : POLYGONINDEXBUFFER;
uint DgNumPolygons : NUMPOLYGONS;
uint DgCutsVisible : CUTSVISIBLE;
float4x4 DgCutTransform : CUTTRANSFORM;
float4x4 DgCutInverseTransform : CUTINVERSETRANSFORM;
float DgExtrudeAmount : EXTRUDEAMOUNT;
float DgSliceThickness : SLICETHICKNESS;
float DgSliceScale : SLICESCALE;

RWStructuredBuffer<DgFloat4> DgOutPositions : RWPOSITIONBUFFER;
RWStructuredBuffer<DgFloat4> DgOutNormals : RWNORMALBUFFER;
RWStructuredBuffer<DgUint> DgCounter : RWCOUNTERBUFFER;
RWStructuredBuffer<DgUint> DgIndexCounter : RWINDEXCOUNTERBUFFER;
RWStructuredBuffer<DgUint> DgOutIndices : RWINDEXBUFFER;
StructuredBuffer<DgUint> DgCounterIn : COUNTERBUFFER;

float DgBandCoordinate(float3 p)
{
    return mul(float4(p, 1.0), DgCutInverseTransform).z * DgSliceScale;
}

float3 DgPoint(uint polygonCorner)
{
    uint count, stride;
    DgPolygonIndices.GetDimensions(count, stride);
    uint pointIndex = DgPolygonIndices[min(polygonCorner, count - 1)].v;
    DgPositions.GetDimensions(count, stride);
    return DgPositions[min(pointIndex, count - 1)].v.xyz;
}

// The part of the polygon p[0..n) where lo <= u (keep above) or u <= hi.
void DgClip(inout float3 p[5], inout float u[5], inout uint n, float limit, float side)
{
    float3 q[5] = {p[0], p[0], p[0], p[0], p[0]};
    float w[5] = {u[0], u[0], u[0], u[0], u[0]};
    uint m = 0;
    for (uint i = 0; i < n; ++i) {
        uint j = (i + 1) % n;
        float di = (u[i] - limit) * side, dj = (u[j] - limit) * side;
        if (di >= 0.0 && m < 5) {
            q[m] = p[i];
            w[m] = u[i];
            ++m;
        }
        if ((di >= 0.0) != (dj >= 0.0) && m < 5) {
            float t = di / (di - dj);
            q[m] = lerp(p[i], p[j], t);
            w[m] = lerp(u[i], u[j], t);
            ++m;
        }
    }
    for (uint k = 0; k < 5; ++k) {
        p[k] = q[k];
        u[k] = w[k];
    }
    n = m;
}

void DgEmitTriangle(float3 a, float3 b, float3 c, float3 normal)
{
    uint positions, indices, stride;
    DgOutPositions.GetDimensions(positions, stride);
    DgOutIndices.GetDimensions(indices, stride);
    uint base;
    InterlockedAdd(DgCounter[0].v, 3, base);
    if (base + 3 > positions) return;
    uint slot;
    InterlockedAdd(DgCounter[1].v, 1, slot);
    if (slot * 3 + 3 > indices) return;
    DgOutPositions[base].v = float4(a, 1.0);
    DgOutPositions[base + 1].v = float4(b, 1.0);
    DgOutPositions[base + 2].v = float4(c, 1.0);
    for (uint k = 0; k < 3; ++k) {
        DgOutNormals[base + k].v = float4(normal, 0.0);
        DgOutIndices[slot * 3 + k].v = base + k;
    }
}

// The piece of the triangle between the band coordinates lo and hi.
void DgEmitPiece(float3 a, float3 b, float3 c, float ua, float ub, float uc, float lo, float hi, float3 normal,
                 uint polygon)
{
    float3 p[5];
    float u[5];
    p[0] = a; p[1] = b; p[2] = c; p[3] = c; p[4] = c;
    u[0] = ua; u[1] = ub; u[2] = uc; u[3] = uc; u[4] = uc;
    uint n = 3;
    DgClip(p, u, n, lo, 1.0);
    DgClip(p, u, n, hi, -1.0);
    if (n < 3) return;
    float middle = 0.5 * (lo + hi);
    bool solid = frac(middle) < DgSliceThickness;
    if (!solid && DgCutsVisible != 0) return;
    float3 offset = float3(0.0, 0.0, 0.0);
    if (solid) {
        float3 centre = (p[0] + p[1] + p[2]) / 3.0;
        float amount = SampleMappingImage(EvaluateMapping(centre, normal, float2(0.0, 0.0), polygon));
        offset = normal * (DgExtrudeAmount * amount);
    }
    for (uint k = 2; k < n; ++k) DgEmitTriangle(p[0] + offset, p[k - 1] + offset, p[k] + offset, normal);
}

[numthreads(64, 1, 1)]
void SubdividePolygonsCS(uint3 id : SV_DispatchThreadID)
{
    uint listCount, stride;
    DgPolygonList.GetDimensions(listCount, stride);
    if (id.x >= DgNumPolygons || id.x >= listCount) return;
    uint2 polygon = DgPolygonList[id.x].v;
    // A polygon of more corners than any modeller writes is not fanned.
    if (polygon.y < 3 || polygon.y > 64) return;
    float3 a = DgPoint(polygon.x);
    float ua = DgBandCoordinate(a);
    for (uint corner = 2; corner < polygon.y; ++corner) {
        float3 b = DgPoint(polygon.x + corner - 1), c = DgPoint(polygon.x + corner);
        float3 cr = cross(b - a, c - a);
        float area = length(cr);
        if (!(area > 1e-12)) continue;
        float3 normal = cr / area;
        float ub = DgBandCoordinate(b), uc = DgBandCoordinate(c);
        float low = min(ua, min(ub, uc)), high = max(ua, max(ub, uc));
        // The borders inside (low, high): k and k + thickness for whole k.
        float lo = low;
        float k = floor(low);
        uint pieces = 0;
        for (uint step = 0; step < 2 * kBands + 2 && pieces < kBands - 1; ++step) {
            float border = (step & 1) == 0 ? k : k + DgSliceThickness;
            if ((step & 1) == 1) k += 1.0;
            if (border <= lo) continue;
            if (border >= high) break;
            DgEmitPiece(a, b, c, ua, ub, uc, lo, border, normal, id.x);
            lo = border;
            ++pieces;
        }
        DgEmitPiece(a, b, c, ua, ub, uc, lo, high, normal, id.x);
    }
}

[numthreads(1, 1, 1)]
void GenerateIndexCountCS(uint3 id : SV_DispatchThreadID)
{
    uint indices, stride;
    DgOutIndices.GetDimensions(indices, stride);
    uint triangles = min(DgCounterIn[1].v, indices / 3);
    DgIndexCounter[0].v = triangles * 3;
    DgIndexCounter[1].v = triangles;
}

technique11 SubdividePolygons { pass p0 { SetComputeShader(CompileShader(cs_5_0, SubdividePolygonsCS())); } }
technique11 GenerateIndexCount { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateIndexCountCS())); } }
