// Clone To Mesh: clones on the vertices, polygon centres or edge centres of
// a source mesh, spread over its surface in proportion to polygon area, or
// on a grid laid over its texture space. "World" is the source's world
// matrix (identity for the texture-space kernel, whose targets hold world
// positions already). Every index read from the mesh is bounded by its
// buffer.
#include "CloneSourceCommon.fxh"
#include "VertexColourWords.fxh"

float4x4 World : WORLD;

StructuredBuffer<float4> VertexPositions : DEFORMEDVERTEXBUFFER;
StructuredBuffer<float4> VertexNormals : DEFORMEDVERTEXNORMALBUFFER;
StructuredBuffer<float2> VertexUVs : DEFORMEDUVBUFFER;
StructuredBuffer<uint> VertexColours : DEFORMEDCOLOURBUFFER;
StructuredBuffer<float4> VertexColourRecords : DEFORMEDCOLOURFLOAT4BUFFER;
StructuredBuffer<uint2> PolygonIndexList : POLYGONINDEXLISTBUFER;
StructuredBuffer<uint> PolygonIndices : POLYGONINDEXBUFER;
StructuredBuffer<uint4> WingedEdges : WINGEDEDGEBUFFER;

float DistanceFromSurface : DISTANCEFROMSURFACE;
uint ColourCutoffMode : COLOURCUTOFFMODE;
float ColourCutoff : COLOURCUTOFF;
uint RandomiseMeshOrder : RANDOMISEMESHORDER;
uint RandomiseMeshOrderSeed : RANDOMISEMESHORDERSEED;
uint RandomPrime : RANDOMPRIME;
uint RotationAxesEnabled : ROTATIONAXESENABLED;
uint UseVertexColours : USEVERTEXCOLOURS;
uint UseTextureColours : USETEXTURECOLOURS;
float3 CloneObjectRotation : CLONEOBJECTROTATION;
uint PolygonCount : POLYGONCOUNT;
uint VertexCount : VERTEXCOUNT;
uint EdgeCount : EDGECOUNT;
uint CloneSurfaceDensityScale : CLONESURFACEDENSITYSCALE;
float2 NumUVClonesXY : NUMUVCLONESXY;
float2 InvNumUVClonesXY : INVNUMUVCLONESXY;

Texture2D ObjectColourTexture : OBJECTCOLOURTEXTURE;
Texture2D UVWorldPositions : UVWORLDPOSITIONBUFFER;
Texture2D UVColours : UVCOLOURBUFFER;
Texture2D UVNormals : UVNORMALBUFFER;
SamplerState LinearWrapSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };
SamplerState PointClampSampler { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };

// Polygon areas (times 10,000) as 64-bit values (low word, high word), and
// block totals of their running sum.
RWStructuredBuffer<uint2> RWPolygonAreaBuffer : RWPOLYGONAREABUFFER;
StructuredBuffer<uint2> PolygonAreaBuffer : POLYGONAREABUFFER;
RWStructuredBuffer<uint2> RWPolygonAreaBlockBuffer : RWPOLYGONAREABLOCKBUFFER;
StructuredBuffer<uint2> PolygonAreaBlockBuffer : POLYGONAREABLOCKBUFFER;

// ---- mesh reads, bounded

float3 MeshPosition(uint v)
{
    uint n, s;
    VertexPositions.GetDimensions(n, s);
    return n > 0 ? VertexPositions[min(v, n - 1)].xyz : float3(0, 0, 0);
}

float3 MeshNormal(uint v)
{
    uint n, s;
    VertexNormals.GetDimensions(n, s);
    return n > 0 ? VertexNormals[min(v, n - 1)].xyz : float3(0, 1, 0);
}

float2 MeshUV(uint v)
{
    uint n, s;
    VertexUVs.GetDimensions(n, s);
    return n > 0 ? VertexUVs[min(v, n - 1)] : float2(0, 0);
}

DEFINE_VERTEX_COLOUR_READER(MeshColour, VertexColours, VertexColourRecords)

uint2 MeshPolygon(uint p)
{
    uint n, s;
    PolygonIndexList.GetDimensions(n, s);
    return n > 0 ? PolygonIndexList[min(p, n - 1)] : uint2(0, 0);
}

uint MeshPolygonVertex(uint position)
{
    uint n, s;
    PolygonIndices.GetDimensions(n, s);
    return n > 0 ? PolygonIndices[min(position, n - 1)] : 0;
}

uint2 MeshEdge(uint e)
{
    uint n, s;
    WingedEdges.GetDimensions(n, s);
    return n > 0 ? WingedEdges[min(e, n - 1)].xy : uint2(0, 0);
}

// ---- shared rules

// The source element of thread i: in order, or shuffled by the quadratic
// residues of RandomPrime, taken modulo the element count.
uint SourceElement(uint i, uint count)
{
    if (RandomiseMeshOrder == 0)
        return i;
    uint j = i + RandomiseMeshOrderSeed;
    uint e = j;
    if (RandomPrime != 0 && j < RandomPrime) {
        uint r = (j * j) % RandomPrime;
        e = j <= RandomPrime / 2 ? r : RandomPrime - r;
    }
    return count > 0 ? e % count : 0;
}

// (pitch, heading, bank) facing along the unit world direction d when
// rotation follows the normals, else the object's rotation.
float3 OrientationFrom(float3 d)
{
    if (RotationAffectsClones == 0 || length(d) <= 0.001)
        return CloneObjectRotation;
    float h;
    if (abs(d.x) < 0.001)
        h = d.z <= 0.0 ? CLONE_PI : 0.0;
    else
        h = (d.x >= 0.0 ? 2.5 * CLONE_PI : 1.5 * CLONE_PI) - atan(d.z / d.x);
    float p = asin(clamp(d.y, -1.0, 1.0));
    return float3((RotationAxesEnabled & 2) ? -p : 0.0, (RotationAxesEnabled & 1) ? h : 0.0, 0.0);
}

// The clone colour from a vertex colour and a texture coordinate.
float4 SurfaceColour(float4 vertexColour, float2 uv)
{
    if (ColourClones == 0)
        return float4(1, 1, 1, 1);
    float4 c = UseVertexColours != 0 ? vertexColour : float4(1, 1, 1, 1);
    if (UseTextureColours != 0)
        c *= ObjectColourTexture.SampleLevel(LinearWrapSampler, uv, 0);
    return c;
}

bool PassesColourCutoff(float4 c)
{
    float luminance = (c.r + c.g + c.b) * 0.3333;
    float value = ColourCutoffMode == 0 ? luminance : (ColourCutoffMode == 1 ? c.a : c.a * luminance);
    return value >= ColourCutoff;
}

float3 ToWorldPoint(float3 p) { return mul(float4(p, 1.0), World).xyz; }
float3 ToWorldDirection(float3 d) { return SafeNormalise(mul(d, (float3x3)World)); }

float ClampedScale() { return max(CloneScale, 0.0); }

// The face direction of the triangle a, b, c, or zero for a degenerate one.
float3 TriangleDirection(float3 a, float3 b, float3 c)
{
    return SafeNormalise(cross(SafeNormalise(b - a), SafeNormalise(c - a)));
}

void EmitSurfaceClone(float3 at, float3 d, float3 scale, uint index, float4 colour)
{
    float3 position = ToWorldPoint(at) + d * DistanceFromSurface;
    AppendCloneRecord(MakeCloneRecord(position, OrientationFrom(d), scale, index, colour));
}

// ---- vertices, polygon centres, edge centres

[numthreads(64, 1, 1)]
void GenerateCloneTransformsVertexCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i < FirstClone || i >= CloneCount || VertexCount == 0)
        return;
    uint v = SourceElement(i, VertexCount);
    float4 colour = SurfaceColour(MeshColour(v), MeshUV(v));
    if (!PassesColourCutoff(colour))
        return;
    float s = ClampedScale();
    EmitSurfaceClone(MeshPosition(v), ToWorldDirection(MeshNormal(v)), float3(s, s, s), i - FirstClone, colour);
}

[numthreads(64, 1, 1)]
void GenerateCloneTransformsPolygonCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i < FirstClone || i >= CloneCount || PolygonCount == 0)
        return;
    uint2 polygon = MeshPolygon(SourceElement(i, PolygonCount));
    uint k = polygon.y;
    if (k == 0)
        return;
    uint va = MeshPolygonVertex(polygon.x);
    uint vb = MeshPolygonVertex(polygon.x + min(1u, k - 1));
    uint vc = MeshPolygonVertex(polygon.x + min(2u, k - 1));
    float3 a = MeshPosition(va), b = MeshPosition(vb), c = MeshPosition(vc);
    float3 centre = float3(0, 0, 0);
    for (uint j = 0; j < k; ++j)
        centre += MeshPosition(MeshPolygonVertex(polygon.x + j));
    centre /= float(k);
    float4 vertexColour = (MeshColour(va) + MeshColour(vb) + MeshColour(vc)) / 3.0;
    float2 uv = (MeshUV(va) + MeshUV(vb) + MeshUV(vc)) / 3.0;
    float4 colour = SurfaceColour(vertexColour, uv);
    if (!PassesColourCutoff(colour))
        return;
    float s = ClampedScale();
    float3 scale = ScaleAffectsClones != 0 ? float3(s * 0.5 * length(b - a), s * 0.5 * length(c - b), s)
                                           : float3(s, s, s);
    EmitSurfaceClone(centre, ToWorldDirection(TriangleDirection(a, b, c)), scale, i - FirstClone, colour);
}

[numthreads(64, 1, 1)]
void GenerateCloneTransformsEdgeCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i < FirstClone || i >= CloneCount || EdgeCount == 0)
        return;
    uint2 edge = MeshEdge(SourceElement(i, EdgeCount));
    float3 pa = MeshPosition(edge.x), pb = MeshPosition(edge.y);
    float4 colour = SurfaceColour((MeshColour(edge.x) + MeshColour(edge.y)) * 0.5,
                                  (MeshUV(edge.x) + MeshUV(edge.y)) * 0.5);
    if (!PassesColourCutoff(colour))
        return;
    float s = ClampedScale();
    float3 scale = ScaleAffectsClones != 0 ? float3(s, s, s * 0.5 * length(pb - pa)) : float3(s, s, s);
    EmitSurfaceClone((pa + pb) * 0.5, ToWorldDirection(pb - pa), scale, i - FirstClone, colour);
}

// ---- spread over the surface

// 64-bit arithmetic on (low, high) word pairs.
uint2 Add64(uint2 a, uint2 b)
{
    uint lo = a.x + b.x;
    return uint2(lo, a.y + b.y + (lo < a.x ? 1u : 0u));
}

// a x b as a 64-bit value, from 16-bit halves.
uint2 Mul32x32(uint a, uint b)
{
    uint al = a & 0xFFFF, ah = a >> 16, bl = b & 0xFFFF, bh = b >> 16;
    uint ll = al * bl, lh = al * bh, hl = ah * bl, hh = ah * bh;
    uint mid = (ll >> 16) + (lh & 0xFFFF) + (hl & 0xFFFF);
    uint lo = (ll & 0xFFFF) | (mid << 16);
    uint hi = hh + (lh >> 16) + (hl >> 16) + (mid >> 16);
    return uint2(lo, hi);
}

// A 64-bit value times a 32-bit one as 96 bits (three words, low first).
uint3 Mul64x32(uint2 a, uint b)
{
    uint2 lo = Mul32x32(a.x, b);
    uint2 hi = Mul32x32(a.y, b);
    uint2 mid = Add64(uint2(lo.y, 0), uint2(hi.x, 0));
    return uint3(lo.x, mid.x, hi.y + mid.y);
}

bool LessOrEqual96(uint3 a, uint3 b)
{
    if (a.z != b.z)
        return a.z < b.z;
    if (a.y != b.y)
        return a.y < b.y;
    return a.x <= b.x;
}

// floor(sum x scale / total) for sum <= total, exactly (the quotient is at
// most scale): the largest q with q x total <= sum x scale.
uint ScaledShare(uint2 sum, uint scale, uint2 total)
{
    uint3 target = Mul64x32(sum, scale);
    uint q = 0;
    for (int b = 31; b >= 0; --b) {
        uint candidate = q | (1u << uint(b));
        if (candidate <= scale && LessOrEqual96(Mul64x32(total, candidate), target))
            q = candidate;
    }
    return q;
}

// The fan area of polygon p, times 10,000, as 64 bits. Each triangle counts
// 0.5 x (|x| + |y| + |z|) of its cross product.
uint2 PolygonArea(uint p)
{
    uint2 polygon = MeshPolygon(p);
    float area = 0.0;
    if (polygon.y > 2) {
        float3 a = MeshPosition(MeshPolygonVertex(polygon.x));
        for (uint t = 0; t + 2 < polygon.y; ++t) {
            float3 q1 = MeshPosition(MeshPolygonVertex(polygon.x + t + 1));
            float3 q2 = MeshPosition(MeshPolygonVertex(polygon.x + t + 2));
            float3 c = cross(q1 - a, q2 - a);
            area += 0.5 * (abs(c.x) + abs(c.y) + abs(c.z));
        }
    }
    float scaled = floor(max(area, 0.0) * 10000.0);
    if (!(scaled < 1.8e19))
        scaled = 0.0; // not a number or too large to count
    float high = floor(scaled / 4294967296.0);
    return uint2(uint(scaled - high * 4294967296.0), uint(high));
}

[numthreads(64, 1, 1)]
void GeneratePolygonAreasCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x < PolygonCount)
        RWPolygonAreaBuffer[id.x] = PolygonArea(id.x);
}

// The running sum in three steps: each group of 64 sums its own polygons
// (RWPOLYGONAREABUFFER in place) and writes its total; one group turns the
// totals into each block's offset; every polygon then adds its block's.
groupshared uint2 g_areaSums[64];

[numthreads(64, 1, 1)]
void SumPolygonAreaBlocksCS(uint3 id : SV_DispatchThreadID, uint3 local : SV_GroupThreadID, uint3 group : SV_GroupID)
{
    uint i = id.x;
    g_areaSums[local.x] = i < PolygonCount ? RWPolygonAreaBuffer[i] : uint2(0, 0);
    GroupMemoryBarrierWithGroupSync();
    for (uint step = 1; step < 64; step <<= 1) {
        uint2 add = local.x >= step ? g_areaSums[local.x - step] : uint2(0, 0);
        GroupMemoryBarrierWithGroupSync();
        g_areaSums[local.x] = Add64(g_areaSums[local.x], add);
        GroupMemoryBarrierWithGroupSync();
    }
    if (i < PolygonCount)
        RWPolygonAreaBuffer[i] = g_areaSums[local.x];
    if (local.x == 63) {
        uint blocks, stride;
        RWPolygonAreaBlockBuffer.GetDimensions(blocks, stride);
        if (group.x < blocks)
            RWPolygonAreaBlockBuffer[group.x] = g_areaSums[63];
    }
}

[numthreads(64, 1, 1)]
void SumPolygonAreaBlockTotalsCS(uint3 local : SV_GroupThreadID)
{
    uint blocks = (PolygonCount + 63) / 64;
    uint capacity, stride;
    RWPolygonAreaBlockBuffer.GetDimensions(capacity, stride);
    blocks = min(blocks, capacity);
    uint chunk = (blocks + 63) / 64;
    uint first = local.x * chunk;
    uint2 own = uint2(0, 0);
    for (uint b = first; b < first + chunk && b < blocks; ++b)
        own = Add64(own, RWPolygonAreaBlockBuffer[b]);
    g_areaSums[local.x] = own;
    GroupMemoryBarrierWithGroupSync();
    for (uint step = 1; step < 64; step <<= 1) {
        uint2 add = local.x >= step ? g_areaSums[local.x - step] : uint2(0, 0);
        GroupMemoryBarrierWithGroupSync();
        g_areaSums[local.x] = Add64(g_areaSums[local.x], add);
        GroupMemoryBarrierWithGroupSync();
    }
    // Exclusive offsets of this thread's blocks, written in place.
    uint2 running = local.x > 0 ? g_areaSums[local.x - 1] : uint2(0, 0);
    for (uint c = first; c < first + chunk && c < blocks; ++c) {
        uint2 total = RWPolygonAreaBlockBuffer[c];
        RWPolygonAreaBlockBuffer[c] = running;
        running = Add64(running, total);
    }
}

[numthreads(64, 1, 1)]
void AddPolygonAreaBlockOffsetsCS(uint3 id : SV_DispatchThreadID, uint3 group : SV_GroupID)
{
    uint blocks, stride;
    PolygonAreaBlockBuffer.GetDimensions(blocks, stride);
    if (id.x < PolygonCount && group.x < blocks)
        RWPolygonAreaBuffer[id.x] = Add64(RWPolygonAreaBuffer[id.x], PolygonAreaBlockBuffer[group.x]);
}

uint2 SummedArea(uint p)
{
    uint n, s;
    PolygonAreaBuffer.GetDimensions(n, s);
    return n > 0 ? PolygonAreaBuffer[min(p, n - 1)] : uint2(0, 0);
}

[numthreads(64, 1, 1)]
void GenerateCloneTransformsSurfaceCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PolygonCount)
        return;
    uint2 total = SummedArea(PolygonCount - 1);
    if (total.x == 0 && total.y == 0)
        return;
    uint hi = ScaledShare(SummedArea(i), CloneSurfaceDensityScale, total);
    uint lo = i > 0 ? ScaledShare(SummedArea(i - 1), CloneSurfaceDensityScale, total) : 0;

    uint2 polygon = MeshPolygon(i);
    uint k = polygon.y;
    if (k < 3)
        return;
    uint va = MeshPolygonVertex(polygon.x), vb = MeshPolygonVertex(polygon.x + 1), vc = MeshPolygonVertex(polygon.x + 2);
    float3 a = MeshPosition(va), b = MeshPosition(vb), c = MeshPosition(vc);
    float3 d = ToWorldDirection(TriangleDirection(a, b, c));
    float4 ca = MeshColour(va), cb = MeshColour(vb), cc = MeshColour(vc);
    float2 ua = MeshUV(va), ub = MeshUV(vb), uc = MeshUV(vc);
    float s = ClampedScale();
    for (uint n = min(lo, hi); n < hi && n < CloneCount; ++n) {
        float u = NormalisedRand(3 * n), v = NormalisedRand(3 * n + 1);
        if (u + v > 1.0) {
            u = 1.0 - u;
            v = 1.0 - v;
        }
        float4 colour = SurfaceColour(ca + (cb - ca) * u + (cc - ca) * v, ua + (ub - ua) * u + (uc - ua) * v);
        if (!PassesColourCutoff(colour))
            continue;
        uint t = uint(float(k - 2) * NormalisedRand(3 * n + 2) * 0.9999);
        t = min(t, k - 3);
        float3 q1 = MeshPosition(MeshPolygonVertex(polygon.x + t + 1));
        float3 q2 = MeshPosition(MeshPolygonVertex(polygon.x + t + 2));
        EmitSurfaceClone(a + (q1 - a) * u + (q2 - a) * v, d, float3(s, s, s), n, colour);
    }
}

// ---- over texture space

[numthreads(8, 8, 1)]
void GenerateCloneTransformsUVMapCS(uint3 id : SV_DispatchThreadID)
{
    float2 uv = float2(id.xy) * InvNumUVClonesXY;
    if (uv.x >= 1.0 || uv.y >= 1.0)
        return;
    float4 p = UVWorldPositions.SampleLevel(PointClampSampler, uv, 0);
    float4 c = UVColours.SampleLevel(PointClampSampler, uv, 0);
    float4 m = UVNormals.SampleLevel(PointClampSampler, uv, 0);
    if (!(p.w > 0.001) || !PassesColourCutoff(c))
        return;
    float3 d = ToWorldDirection(m.xyz * 2.0 - 1.0);
    float s = ClampedScale();
    uint index = id.y * uint(NumUVClonesXY.x) + id.x;
    EmitSurfaceClone(p.xyz, d, float3(s, s, s), index, float4(c.rgb, 1.0));
}

technique11 GenerateCloneTransformsVertex { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateCloneTransformsVertexCS())); } }
technique11 GenerateCloneTransformsPolygon { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateCloneTransformsPolygonCS())); } }
technique11 GenerateCloneTransformsEdge { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateCloneTransformsEdgeCS())); } }
technique11 GenerateCloneTransformsSurface { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateCloneTransformsSurfaceCS())); } }
technique11 GenerateCloneTransformsUVMap { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateCloneTransformsUVMapCS())); } }
technique11 GeneratePolygonAreas { pass P0 { SetComputeShader(CompileShader(cs_5_0, GeneratePolygonAreasCS())); } }
technique11 SumPolygonAreas { pass P0 { SetComputeShader(CompileShader(cs_5_0, SumPolygonAreaBlocksCS())); } }
technique11 SumPolygonAreaBlockTotals { pass P0 { SetComputeShader(CompileShader(cs_5_0, SumPolygonAreaBlockTotalsCS())); } }
technique11 AddPolygonAreaBlockOffsets { pass P0 { SetComputeShader(CompileShader(cs_5_0, AddPolygonAreaBlockOffsetsCS())); } }
