// The combine step of "Combine Geometry": every source instance is copied,
// in item order, into shared buffers behind the instances before it. The
// running offsets live in GPU counters: the copy passes read them
// (VERTEXCOUNTBUFFER, INDEXCOUNTBUFFER) and one single-thread increment
// pass per item moves them on, each held at the combined capacity
// (MAXVERTEXCOUNT vertices, MAXTRIANGLECOUNT triangles) without wrapping,
// so nothing is written past the buffers and the draw never reads beyond
// them.
//
// Positions go into the world through SOURCEWORLD (and, for a cloned
// source, then through each clone's transform); normals and tangents
// through the matching 3 x 3 parts (a mirroring transform flips the
// tangent's handedness). Corners get per-corner normals and UVs (from the
// source's per-corner buffers when it has them, else from its vertices)
// and the source's tangents where it has them; a triangle that names a
// vertex past the capacity becomes degenerate. Missing source buffers are
// bound as a small stand-in and flagged off.
//
// CompleteCorners runs once after the copies over the combined triangles:
// it writes the corner list the draw reads (corner k drawn as vertex k),
// the three edges of every triangle as line pairs, and a tangent for the
// corners that came without one, from the triangle's positions and UVs
// (the direction of growing u, made perpendicular to the corner's normal;
// w = -1 where the UVs are mirrored). A triangle whose UVs span no area
// takes a tangent across the normal.
#include "CloneInstancing.h"

RWStructuredBuffer<float4> RWPositions : RWPOSITIONBUFFER;
RWStructuredBuffer<float4> RWNormals : RWNORMALBUFFER;
RWStructuredBuffer<float4> RWTangents : RWTANGENTBUFFER;
RWStructuredBuffer<uint> RWColours : RWCOLOURBUFFER;
RWStructuredBuffer<float2> RWUVs : RWUVBUFFER;
RWStructuredBuffer<float2> RWVertexUVs : RWVERTEXUVBUFFER;
RWStructuredBuffer<uint> RWIndices : RWINDEXSTRUCTUREDBUFFER;
RWStructuredBuffer<uint2> RWPolygons : RWPOLYGONOFFSETCOUNTBUFFER;
RWStructuredBuffer<uint> RWVertexCount : RWVERTEXCOUNTBUFFER;
RWStructuredBuffer<uint> RWIndexCount : RWINDEXCOUNTBUFFER;
RWStructuredBuffer<uint> RWTriangleCount : RWTRIANGLECOUNTBUFFER;
RWStructuredBuffer<uint> RWCornerList : RWCORNERLISTBUFFER;
RWStructuredBuffer<uint> RWLineIndices : RWLINEINDEXBUFFER;

StructuredBuffer<uint> VertexCountIn : VERTEXCOUNTBUFFER;
StructuredBuffer<uint> IndexCountIn : INDEXCOUNTBUFFER;
StructuredBuffer<uint> TriangleCountIn : TRIANGLECOUNTBUFFER;

StructuredBuffer<float4> SourcePositions : SOURCEPOSITIONBUFFER;
StructuredBuffer<float4> SourceVertexNormals : SOURCEVERTEXNORMALBUFFER;
StructuredBuffer<float4> SourceNormals : SOURCENORMALBUFFER;
StructuredBuffer<float4> SourceTangents : SOURCETANGENTBUFFER;
StructuredBuffer<uint> SourceColours : SOURCECOLOURBUFFER;
StructuredBuffer<float2> SourceUVs : SOURCEUVBUFFER;
StructuredBuffer<float2> SourceVertexUVs : SOURCEVERTEXUVBUFFER;
StructuredBuffer<uint> SourceVertexCountBuffer : SOURCEVERTEXCOUNTBUFFER;
StructuredBuffer<uint> SourceIndices : SOURCEINDEXSTRUCTUREDBUFFER;
StructuredBuffer<uint> CloneCount : CLONECOUNTBUFFER;
StructuredBuffer<CloneMatrix> CloneTransforms : CLONETRANSFORMBUFFER;

float4x4 SourceWorld : SOURCEWORLD;
uint SourceVertexCount : SOURCEVERTEXCOUNT;
uint SourcePolygonCount : SOURCEPOLYGONCOUNT;
uint SourceHasColours : SOURCEHASCOLOURS;
uint SourceHasVertexCountBuffer : SOURCEHASVERTEXCOUNTBUFFER;
uint SourceHasVertexNormals : SOURCEHASVERTEXNORMALS;
uint SourceHasCornerNormals : SOURCEHASCORNERNORMALS;
uint SourceHasCornerUVs : SOURCEHASCORNERUVS;
uint SourceHasTangents : SOURCEHASTANGENTS;
uint SourcePositionCapacity : SOURCEPOSITIONCAPACITY;
uint SourceHasVertexUVs : SOURCEHASVERTEXUVS;
uint MaxVertexCount : MAXVERTEXCOUNT;
uint MaxTriangleCount : MAXTRIANGLECOUNT;

// The source's vertices this frame: its GPU count when it has one, never
// more than its positions hold.
uint CombineSourceVertices()
{
    uint n = SourceVertexCount;
    if (SourceHasVertexCountBuffer != 0)
        n = SourceVertexCountBuffer[0];
    return min(n, SourcePositionCapacity);
}

uint CombineSourceTriangles()
{
    uint count, stride;
    SourceIndices.GetDimensions(count, stride);
    return min(SourcePolygonCount, count / 3);
}

// The clones drawn: the count word, never more than the transforms hold.
uint CombineClones()
{
    uint count, stride;
    CloneTransforms.GetDimensions(count, stride);
    return min(CloneCount[0], count);
}

float4x4 CombineCloneTransform(uint clone)
{
    uint cloneIndex;
    return CloneTransformOf(CloneTransforms[clone], cloneIndex);
}

float3 CombineDirection(float3 d, float4x4 world)
{
    float3 r = mul(d, (float3x3)world);
    float l = length(r);
    return l > 0.0 ? r / l : r;
}

void CombineCopyVertex(uint v, uint destination, float4x4 world)
{
    if (destination >= MaxVertexCount)
        return;
    RWPositions[destination] = float4(mul(float4(SourcePositions[v].xyz, 1.0), world).xyz, 1.0);
    RWColours[destination] = SourceHasColours != 0 ? SourceColours[v] : 0xFFFFFFFFu;
    RWVertexUVs[destination] = SourceHasVertexUVs != 0 ? SourceVertexUVs[v] : float2(0.0, 0.0);
}

void CombineCopyTriangle(uint j, uint corner, uint vertexBase, uint vertexCount, float4x4 world)
{
    if (corner >= MaxTriangleCount)
        return;
    uint destination = corner * 3;
    uint points[3];
    bool inside = true;
    for (uint c = 0; c < 3; ++c) {
        uint s = SourceIndices[j * 3 + c];
        points[c] = s;
        inside = inside && s < vertexCount && vertexBase + s < MaxVertexCount;
    }
    for (uint k = 0; k < 3; ++k) {
        uint s = points[k];
        uint sc = j * 3 + k;
        RWIndices[destination + k] = inside ? vertexBase + s : 0;
        float3 n = float3(0.0, 0.0, 1.0);
        if (SourceHasCornerNormals != 0)
            n = SourceNormals[sc].xyz;
        else if (SourceHasVertexNormals != 0 && s < vertexCount)
            n = SourceVertexNormals[s].xyz;
        float3 nw = CombineDirection(n, world);
        RWNormals[destination + k] = float4(nw, 0.0);
        // The source's tangent, else none yet (CompleteCorners makes one).
        float4 tangent = float4(0.0, 0.0, 0.0, 0.0);
        if (SourceHasTangents != 0) {
            float4 t = SourceTangents[sc];
            tangent = float4(CombineDirection(t.xyz, world), t.w < 0.0 ? -1.0 : 1.0);
            if (determinant((float3x3)world) < 0.0)
                tangent.w = -tangent.w;
        }
        RWTangents[destination + k] = tangent;
        float2 uv = float2(0.0, 0.0);
        if (SourceHasCornerUVs != 0)
            uv = SourceUVs[sc];
        else if (SourceHasVertexUVs != 0 && s < vertexCount)
            uv = SourceVertexUVs[s];
        RWUVs[destination + k] = uv;
    }
    RWPolygons[corner] = uint2(destination, 3);
}

[numthreads(64, 1, 1)]
void CopyVerticesCS(uint3 id : SV_DispatchThreadID)
{
    uint n = CombineSourceVertices();
    if (id.x >= n)
        return;
    CombineCopyVertex(id.x, VertexCountIn[0] + id.x, SourceWorld);
}

[numthreads(64, 1, 1)]
void CopyIndicesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= CombineSourceTriangles())
        return;
    CombineCopyTriangle(id.x, IndexCountIn[0] / 3 + id.x, VertexCountIn[0], CombineSourceVertices(), SourceWorld);
}

[numthreads(64, 1, 1)]
void CopyClonedVerticesCS(uint3 id : SV_DispatchThreadID)
{
    uint n = CombineSourceVertices();
    uint clones = CombineClones();
    if (n == 0 || id.x >= n * clones)
        return;
    uint clone = id.x / n;
    uint v = id.x - clone * n;
    CombineCopyVertex(v, VertexCountIn[0] + id.x, mul(SourceWorld, CombineCloneTransform(clone)));
}

[numthreads(64, 1, 1)]
void CopyClonedIndicesCS(uint3 id : SV_DispatchThreadID)
{
    uint p = CombineSourceTriangles();
    uint clones = CombineClones();
    if (p == 0 || id.x >= p * clones)
        return;
    uint clone = id.x / p;
    uint j = id.x - clone * p;
    uint n = CombineSourceVertices();
    // A copy that starts past the capacity is not made (and clone x n
    // would wrap).
    if (n > 0 && clone > MaxVertexCount / n)
        return;
    CombineCopyTriangle(j, IndexCountIn[0] / 3 + id.x, VertexCountIn[0] + clone * n, n,
                        mul(SourceWorld, CombineCloneTransform(clone)));
}

// count + each x copies, held at the most without wrapping.
uint CombineAdvance(uint count, uint each, uint copies, uint most)
{
    uint room = most - min(count, most);
    uint added = (each == 0 || copies <= room / each) ? each * copies : room;
    return min(count, most) + added;
}

void CombineIncrement(uint copies)
{
    RWVertexCount[0] = CombineAdvance(RWVertexCount[0], CombineSourceVertices(), copies, MaxVertexCount);
    RWTriangleCount[0] = CombineAdvance(RWTriangleCount[0], CombineSourceTriangles(), copies, MaxTriangleCount);
    RWIndexCount[0] = RWTriangleCount[0] * 3;
}

[numthreads(1, 1, 1)]
void IncrementCountersCS(uint3 id : SV_DispatchThreadID) { CombineIncrement(1); }

[numthreads(1, 1, 1)]
void IncrementCountersClonedCS(uint3 id : SV_DispatchThreadID) { CombineIncrement(CombineClones()); }

float4 CombineTangent(float3 n, float3 p0, float3 p1, float3 p2, float2 t0, float2 t1, float2 t2)
{
    float3 e1 = p1 - p0, e2 = p2 - p0;
    float2 d1 = t1 - t0, d2 = t2 - t0;
    float r = d1.x * d2.y - d2.x * d1.y;
    float3 u = e1 * d2.y - e2 * d1.y;
    float3 t = u - n * dot(n, u);
    if (abs(r) > 1e-12 && dot(t, t) > 1e-20) {
        float3 b = e2 * d1.x - e1 * d2.x;
        float sense = r < 0.0 ? -1.0 : 1.0;
        return float4(normalize(t) * sense, dot(cross(n, t * sense), b * sense) < 0.0 ? -1.0 : 1.0);
    }
    float3 across = abs(n.x) < 0.9 ? float3(1.0, 0.0, 0.0) : float3(0.0, 1.0, 0.0);
    float3 a = across - n * dot(n, across);
    return float4(dot(a, a) > 0.0 ? normalize(a) : across, 1.0);
}

[numthreads(64, 1, 1)]
void CompleteCornersCS(uint3 id : SV_DispatchThreadID)
{
    uint t = id.x;
    uint corners, lines, positions, stride;
    RWIndices.GetDimensions(corners, stride);
    RWLineIndices.GetDimensions(lines, stride);
    RWPositions.GetDimensions(positions, stride);
    if (t >= min(TriangleCountIn[0], MaxTriangleCount) || 3 * t + 3 > corners || 6 * t + 6 > lines)
        return;
    uint first = 3 * t;
    uint points[3];
    for (uint k = 0; k < 3; ++k) {
        RWCornerList[first + k] = first + k;
        points[k] = min(RWIndices[first + k], positions > 0 ? positions - 1 : 0);
    }
    for (uint e = 0; e < 3; ++e) {
        RWLineIndices[2 * (first + e)] = points[e];
        RWLineIndices[2 * (first + e) + 1] = points[(e + 1) % 3];
    }
    float3 p[3];
    float2 uv[3];
    for (uint c = 0; c < 3; ++c) {
        p[c] = RWPositions[points[c]].xyz;
        uv[c] = RWUVs[first + c];
    }
    for (uint m = 0; m < 3; ++m) {
        if (dot(RWTangents[first + m].xyz, RWTangents[first + m].xyz) > 0.0)
            continue;
        RWTangents[first + m] = CombineTangent(RWNormals[first + m].xyz, p[0], p[1], p[2], uv[0], uv[1], uv[2]);
    }
}

technique11 CopyVertices { pass P0 { SetComputeShader(CompileShader(cs_5_0, CopyVerticesCS())); } }
technique11 CopyIndices { pass P0 { SetComputeShader(CompileShader(cs_5_0, CopyIndicesCS())); } }
technique11 CopyClonedVertices { pass P0 { SetComputeShader(CompileShader(cs_5_0, CopyClonedVerticesCS())); } }
technique11 CopyClonedIndices { pass P0 { SetComputeShader(CompileShader(cs_5_0, CopyClonedIndicesCS())); } }
technique11 IncrementCounters { pass P0 { SetComputeShader(CompileShader(cs_5_0, IncrementCountersCS())); } }
technique11 IncrementCountersCloned { pass P0 { SetComputeShader(CompileShader(cs_5_0, IncrementCountersClonedCS())); } }
technique11 CompleteCorners { pass P0 { SetComputeShader(CompileShader(cs_5_0, CompleteCornersCS())); } }
