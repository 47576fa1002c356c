// The geometry voxeliser:
// - "RenderGeometry" draws each triangle as one rectangle per slice of an
//   eight-slice target; each covered texel keeps the signed distance (in
//   the -1..1 grid space) to its nearest triangle through the depth test;
// - "CompactCellsInLevel0" appends a record for every texel of one slice
//   close enough to the surface and writes its index into level 0 of the
//   slice's index pyramid (0xFFFFFFFF where there is none);
// - "CompactCellsInLevel" appends, for each 2 x 2 block of the level below
//   with any record, the block's four indices and writes its index into
//   the next level;
// - "CompactCellsInLevelLast" writes the four indices of the level below
//   the 1 x 1 top as the slice's root record;
// - "CompileVoxelBuffers" and "CopyIndexBuffers" join the slices' lists
//   into the final buffers.
// The index pyramid is one buffer: level k (W halved k times, rounded up,
// texels square) follows level k - 1.
float4x4 World : WORLD;
float4x4 SdfTransform : SDFTRANSFORM;
float3 SdfSize : SDFSIZE;
float3 InvSdfSize : INVSDFSIZE;
uint SdfWidth : SDFWIDTH;
uint SdfHeight : SDFHEIGHT;
uint SdfDepth : SDFDEPTH;
uint SliceCount : SLICECOUNT;
uint SliceOffset : SLICEOFFSET;
uint DepthSlice : DEPTHSLICE;
uint AddressOffset : ADDRESSOFFSET;
uint VoxelOffset : VOXELOFFSET;
uint SourceOffset : SOURCEOFFSET;
uint ElementsToCopy : NUMELEMENTSTOCOPY;
uint CellLevel : CELLLEVEL;

StructuredBuffer<float4> Positions : OBJECTPOSITIONBUFFER;
StructuredBuffer<float4> Normals : OBJECTNORMALBUFFER;
StructuredBuffer<uint> Indices : OBJECTINDEXBUFFER;
int HasIndexBuffer : OBJECTHASINDEXBUFFER;
uint HasVertexNormals : OBJECTHASVERTEXNORMALS;

Texture2DArray<float> Slices : SLICETEXTURE;
RWStructuredBuffer<uint2> VoxelsOut : RWVOXELBUFFER;
StructuredBuffer<uint2> VoxelsIn : VOXELBUFFER;
RWStructuredBuffer<uint4> AddressesOut : RWCELLADDRESSBUFFER;
StructuredBuffer<uint4> AddressesIn : CELLADDRESSBUFFER;
RWStructuredBuffer<uint> CellIndices : RWCELLINDEXBUFFER;

static const uint kNone = 0xFFFFFFFF;
static const float kVoxelDistance = 0.005;
static const float kBehindBias = 0.0003;

DepthStencilState NearestWins { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS; StencilEnable = FALSE; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
RasterizerState NoCull { CullMode = NONE; };

uint BoundedIndex(uint i, uint count) { return count > 0 ? min(i, count - 1) : 0; }

// ---------------------------------------------------------------- slices

struct GridVertex {
    float3 grid : TEXCOORD0;   // 0..1 over the grid box
    float3 normal : TEXCOORD1;
};

GridVertex GridVS(uint id : SV_VertexID)
{
    uint count, stride;
    uint index = id;
    if (HasIndexBuffer != 0) {
        Indices.GetDimensions(count, stride);
        index = Indices[BoundedIndex(id, count)];
    }
    Positions.GetDimensions(count, stride);
    float4 world = mul(float4(Positions[BoundedIndex(index, count)].xyz, 1.0), World);
    GridVertex o;
    o.grid = mul(world, SdfTransform).xyz;
    o.normal = float3(0, 0, 0);
    if (HasVertexNormals != 0) {
        Normals.GetDimensions(count, stride);
        float3 n = mul(float4(Normals[BoundedIndex(index, count)].xyz, 0.0), World).xyz;
        n = mul(float4(n, 0.0), SdfTransform).xyz;
        if (dot(n, n) > 0.0)
            o.normal = normalize(n);
    }
    return o;
}

struct SliceRect {
    float4 position : SV_Position;
    nointerpolation float3 p0 : TEXCOORD0;
    nointerpolation float3 p1 : TEXCOORD1;
    nointerpolation float3 p2 : TEXCOORD2;
    nointerpolation float3 n0 : TEXCOORD3;
    nointerpolation float3 n1 : TEXCOORD4;
    nointerpolation float3 n2 : TEXCOORD5;
    nointerpolation uint slice : SV_RenderTargetArrayIndex;
};

[maxvertexcount(32)]
void RectGS(triangle GridVertex input[3], inout TriangleStream<SliceRect> output)
{
    float3 p[3] = {input[0].grid * 2.0 - 1.0, input[1].grid * 2.0 - 1.0, input[2].grid * 2.0 - 1.0};
    float3 n[3] = {input[0].normal, input[1].normal, input[2].normal};
    // Without vertex normals the winding gives the outside.
    float3 face = cross(p[1] - p[0], p[2] - p[0]);
    face = dot(face, face) > 0.0 ? normalize(face) : float3(0, 0, 1);
    [unroll] for (int k = 0; k < 3; ++k)
        if (dot(n[k], n[k]) == 0.0)
            n[k] = face;
    float2 lo = min(min(input[0].grid.xy, input[1].grid.xy), input[2].grid.xy) - 4.0 * InvSdfSize.xy;
    float2 hi = max(max(input[0].grid.xy, input[1].grid.xy), input[2].grid.xy) + 4.0 * InvSdfSize.xy;
    float2 corners[4] = {float2(lo.x, lo.y), float2(hi.x, lo.y), float2(lo.x, hi.y), float2(hi.x, hi.y)};
    for (uint s = 0; s < 8; ++s) {
        [unroll] for (int c = 0; c < 4; ++c) {
            SliceRect o;
            o.position = float4(corners[c] * 2.0 - 1.0, 0.5, 1.0);
            o.p0 = p[0]; o.p1 = p[1]; o.p2 = p[2];
            o.n0 = n[0]; o.n1 = n[1]; o.n2 = n[2];
            o.slice = s;
            output.Append(o);
        }
        output.RestartStrip();
    }
}

// The nearest point of triangle (a, b, c) to p as barycentric (s, t) over
// the edges b - a and c - a (the region tests of the standard method).
float2 NearestOnTriangle(float3 p, float3 a, float3 b, float3 c)
{
    float3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0) return float2(0, 0);
    float3 bp = p - b;
    float d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3) return float2(1, 0);
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) return float2(d1 / (d1 - d3), 0);
    float3 cp = p - c;
    float d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6) return float2(0, 1);
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) return float2(0, d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0) {
        float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return float2(1.0 - w, w);
    }
    float denom = 1.0 / (va + vb + vc);
    return float2(vb * denom, vc * denom);
}

struct SliceValue {
    float value : SV_Target;
    float depth : SV_Depth;
};

SliceValue DistancePS(SliceRect i)
{
    float3 P = float3((i.position.x / SdfSize.x) * 2.0 - 1.0, -((i.position.y / SdfSize.y) * 2.0 - 1.0),
                      (float(SliceOffset + i.slice) / SdfSize.z) * 2.0 - 1.0);
    float2 st = NearestOnTriangle(P, i.p0, i.p1, i.p2);
    float3 Q = i.p0 + st.x * (i.p1 - i.p0) + st.y * (i.p2 - i.p0);
    float3 N = i.n0 + st.x * (i.n1 - i.n0) + st.y * (i.n2 - i.n0);
    N = dot(N, N) > 0.0 ? normalize(N) : N;
    float dist = length(Q - P);
    SliceValue o;
    o.value = dot(Q - P, N) >= 0.0 ? -(dist + kBehindBias) : dist;
    o.depth = saturate(abs(o.value) * 0.1);
    return o;
}

// ---------------------------------------------------------------- pyramid

uint LevelSide(uint level) { return max(1u, (SdfWidth + (1u << level) - 1u) >> level); }

uint LevelStart(uint level)
{
    uint start = 0;
    for (uint k = 0; k < level; ++k)
        start += LevelSide(k) * LevelSide(k);
    return start;
}

uint CellIndex(uint level, int2 texel)
{
    uint side = LevelSide(level);
    if (any(texel < 0) || any(texel >= int2(side, side)))
        return kNone;
    return CellIndices[LevelStart(level) + uint(texel.y) * side + uint(texel.x)];
}

[numthreads(8, 8, 1)]
void CompactLevel0CS(uint3 id : SV_DispatchThreadID)
{
    uint side = LevelSide(0);
    if (id.x >= side || id.y >= side)
        return;
    float v = Slices.Load(int4(id.xy, SliceOffset, 0));
    uint index = kNone;
    uint capacity, stride;
    VoxelsOut.GetDimensions(capacity, stride);
    if (abs(v) < kVoxelDistance) {
        uint slot = VoxelsOut.IncrementCounter();
        if (slot < capacity) {
            VoxelsOut[slot] = uint2(id.x | (id.y << 16), (DepthSlice & 0xFFFF) | (f32tof16(v) << 16));
            index = slot + AddressOffset;
        }
    }
    CellIndices[id.y * side + id.x] = index;
}

[numthreads(8, 8, 1)]
void CompactLevelCS(uint3 id : SV_DispatchThreadID)
{
    uint side = LevelSide(CellLevel);
    if (id.x >= side || id.y >= side)
        return;
    int2 c = int2(id.xy) * 2;
    uint4 children = uint4(CellIndex(CellLevel - 1, c), CellIndex(CellLevel - 1, c + int2(1, 0)),
                           CellIndex(CellLevel - 1, c + int2(0, 1)), CellIndex(CellLevel - 1, c + int2(1, 1)));
    uint index = kNone;
    if (any(children != kNone)) {
        uint capacity, stride;
        AddressesOut.GetDimensions(capacity, stride);
        uint slot = AddressesOut.IncrementCounter();
        if (slot < capacity) {
            AddressesOut[slot] = children;
            index = slot + AddressOffset;
        }
    }
    CellIndices[LevelStart(CellLevel) + id.y * side + id.x] = index;
}

[numthreads(1, 1, 1)]
void CompactLevelLastCS()
{
    uint below = CellLevel - 1;
    uint capacity, stride;
    AddressesOut.GetDimensions(capacity, stride);
    if (DepthSlice < capacity)
        AddressesOut[DepthSlice] = uint4(CellIndex(below, int2(0, 0)), CellIndex(below, int2(1, 0)),
                                         CellIndex(below, int2(0, 1)), CellIndex(below, int2(1, 1)));
}

// ---------------------------------------------------------------- joining

[numthreads(64, 1, 1)]
void CompileVoxelsCS(uint3 id : SV_DispatchThreadID)
{
    uint sourceCount, targetCount, stride;
    VoxelsIn.GetDimensions(sourceCount, stride);
    VoxelsOut.GetDimensions(targetCount, stride);
    uint target = VoxelOffset + id.x;
    if (id.x < sourceCount && target < targetCount)
        VoxelsOut[target] = VoxelsIn[id.x];
}

[numthreads(64, 1, 1)]
void CopyIndicesCS(uint3 id : SV_DispatchThreadID)
{
    uint sourceCount, targetCount, stride;
    AddressesIn.GetDimensions(sourceCount, stride);
    AddressesOut.GetDimensions(targetCount, stride);
    uint source = SourceOffset + id.x;
    uint target = VoxelOffset + id.x;
    if (id.x >= ElementsToCopy || source >= sourceCount || target >= targetCount)
        return;
    uint4 record = AddressesIn[source];
    // Empty children stay empty.
    AddressesOut[target] = record + (record != kNone ? uint4(AddressOffset, AddressOffset, AddressOffset,
                                                             AddressOffset) : uint4(0, 0, 0, 0));
}

technique11 RenderGeometry
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, GridVS()));
        SetGeometryShader(CompileShader(gs_5_0, RectGS()));
        SetPixelShader(CompileShader(ps_5_0, DistancePS()));
        SetDepthStencilState(NearestWins, 0);
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}

#define COMPUTE_TECHNIQUE(NAME, CS) \
    technique11 NAME { pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); } }

COMPUTE_TECHNIQUE(CompactCellsInLevel0, CompactLevel0CS)
COMPUTE_TECHNIQUE(CompactCellsInLevel, CompactLevelCS)
COMPUTE_TECHNIQUE(CompactCellsInLevelLast, CompactLevelLastCS)
COMPUTE_TECHNIQUE(CompileVoxelBuffers, CompileVoxelsCS)
COMPUTE_TECHNIQUE(CopyIndexBuffers, CopyIndicesCS)
