// Signed-distance volumes of one object instance, from its triangles:
// - "RenderTriangles" rasterises each triangle along its dominant axis and
//   leaves, in the 5 x 3 x 3 voxels around every covered pixel, the index
//   of the nearest triangle (quantised distance in bits 24-31, so that an
//   atomic minimum keeps the nearest);
// - "DownsampleDistanceField" / "GrowDistanceField" build a pyramid of
//   coarser candidate volumes, each level grown by one voxel;
// - "UpsampleDistanceField" walks back to full size, each voxel keeping the
//   nearer of its own candidate and its parent's;
// - "GenerateDistanceField*Normals" compute the exact distance to the chosen
//   triangle, its sign from the interpolated vertex normal and the UV and
//   colour at the closest point;
// - "ValidateDistanceField" / "ValidateDistanceFieldReverse" sweep each
//   column along depth and drop negative runs that start away from any
//   surface.
// Voxel (x, y, z) of a W x H x D volume stands for the point
// (2x/W - 1, 2y/H - 1, 2z/D - 1) of the volume's space. Every read and
// write is bounded against the resource it touches.

float4x4 WorldToSdf : WORLDTOSDFTRANSFORM;
float3 SdfSize : SDFSIZE;
float3 InvSdfSize : INVSDFSIZE;
int SdfWidth : SDFWIDTH;
int SdfHeight : SDFHEIGHT;
int SdfDepth : SDFDEPTH;
int UseSignedDistances : USESIGNEDDISTANCES;
uint PerIndexUVs : PERINDEXUVS;
// What is bound: an unbound resource reads and writes nothing here.
int HasNormals : SDFHASNORMALS;
int HasUVs : SDFHASUVS;
int HasColourTexture : SDFHASCOLOURTEXTURE;
int OutputUVs : SDFOUTPUTUVS;
int OutputColours : SDFOUTPUTCOLOURS;

StructuredBuffer<float4> VertexPositions : VERTEXPOSITIONBUFFER;
StructuredBuffer<float4> VertexNormals : VERTEXNORMALBUFFER;
StructuredBuffer<uint> PackedVertexNormals : PACKEDVERTEXNORMALBUFFER;
StructuredBuffer<uint> Indices : INDEXBUFFER;
StructuredBuffer<float2> UVs : UVBUFFER;
Texture2D MeshColourTexture : MESHCOLOURTEXTURE;

Texture3D<uint> CandidateVolume : DISTANCEVOLUMETEXTURE;
Texture3D<uint> ParentVolume : PREVDISTANCEVOLUMETEXTURE;
RWTexture3D<uint> CandidateVolumeOut : RWDISTANCEVOLUMETEXTURE;
Texture3D<float> SdfVolume : SDFTEXTURE;
RWTexture3D<float> SdfVolumeOut : RWSDFTEXTURE;
RWTexture3D<float2> SdfUVOut : RWSDFUVTEXTURE;
RWTexture3D<float4> SdfColourOut : RWSDFCOLOURTEXTURE;

SamplerState ColourSampler
{
    Filter = MIN_MAG_LINEAR_MIP_POINT;
    AddressU = WRAP;
    AddressV = WRAP;
    AddressW = CLAMP;
};

static const uint kNoTriangle = 0xFFFFFFu;
static const uint kEmpty = 0xFFFFFFFFu;

DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
RasterizerState NoCull { CullMode = NONE; MultisampleEnable = TRUE; };

int3 VolumeSize() { return int3(SdfWidth, SdfHeight, SdfDepth); }

bool Inside(int3 v, int3 size) { return all(v >= 0) && all(v < size); }

float3 VoxelPoint(int3 v) { return 2.0 * float3(v) / SdfSize - 1.0; }

// The first triangle of the draw: many triangles are drawn in several
// draws, and the primitive id counts from 0 in each.
uint FirstTriangle : FIRSTPRIMITIVE;

uint TriangleCount()
{
    uint count, stride;
    Indices.GetDimensions(count, stride);
    return count / 3;
}

uint VertexCount()
{
    uint count, stride;
    VertexPositions.GetDimensions(count, stride);
    return count;
}

// The three vertex indices of triangle t, each bounded to the vertices.
uint3 TriangleVertices(uint t)
{
    uint vertices = max(VertexCount(), 1u);
    return min(uint3(Indices[3 * t], Indices[3 * t + 1], Indices[3 * t + 2]), vertices - 1);
}

float3 SdfPosition(uint vertex) { return mul(float4(VertexPositions[vertex].xyz, 1.0), WorldToSdf).xyz; }

void TriangleCorners(uint t, out float3 a, out float3 b, out float3 c)
{
    uint3 v = TriangleVertices(t);
    a = SdfPosition(v.x);
    b = SdfPosition(v.y);
    c = SdfPosition(v.z);
}

float EdgeDistanceSq(float3 e, float3 pq)
{
    float ee = dot(e, e);
    float f = ee > 0.0 ? clamp(dot(e, pq) / ee, 0.0, 1.0) : 0.0;
    float3 d = e * f - pq;
    return dot(d, d);
}

float TriangleDistance(float3 p, float3 a, float3 b, float3 c)
{
    float3 ba = b - a, cb = c - b, ac = a - c;
    float3 pa = p - a, pb = p - b, pc = p - c;
    float3 n = cross(ba, ac);
    float inside = sign(dot(cross(ba, n), pa)) + sign(dot(cross(cb, n), pb)) + sign(dot(cross(ac, n), pc));
    float nn = dot(n, n);
    float sq;
    if (inside < 2.0 || nn <= 0.0)
        sq = min(min(EdgeDistanceSq(ba, pa), EdgeDistanceSq(cb, pb)), EdgeDistanceSq(ac, pc));
    else
        sq = dot(n, pa) * dot(n, pa) / nn;
    return sqrt(sq);
}

// The distance from p to triangle t, or `far` when t names no triangle.
float CandidateDistance(float3 p, uint t, float far)
{
    if (t >= TriangleCount())
        return far;
    float3 a, b, c;
    TriangleCorners(t, a, b, c);
    return TriangleDistance(p, a, b, c);
}

// ---------------------------------------------------------------- rasterising

struct TriangleVertex {
    uint id : TEXCOORD0;
};

struct RasterVertex {
    float4 position : SV_Position;
    float depth : TEXCOORD0;
    // The dominant axis and the triangle, constant over the triangle.
    nointerpolation float2 axisAndTriangle : TEXCOORD1;
    uint viewport : SV_ViewportArrayIndex;
};

TriangleVertex TriangleVS(uint id : SV_VertexID)
{
    TriangleVertex o;
    o.id = id;
    return o;
}

[maxvertexcount(3)]
void TriangleGS(triangle TriangleVertex input[3], uint primitive : SV_PrimitiveID,
                inout TriangleStream<RasterVertex> output)
{
    uint t = primitive + FirstTriangle;
    if (t >= TriangleCount())
        return;
    float3 p[3];
    TriangleCorners(t, p[0], p[1], p[2]);
    float3 n = abs(cross(p[1] - p[0], p[2] - p[0]));
    uint axis = 2;
    if (n.x > n.y && !(n.x < n.z))
        axis = 0;
    else if (n.x <= n.y && !(n.y < n.z))
        axis = 1;
    float axisSize = axis == 0 ? SdfSize.x : (axis == 1 ? SdfSize.y : SdfSize.z);
    [unroll] for (int k = 0; k < 3; ++k) {
        float2 uv = axis == 0 ? p[k].zy : (axis == 1 ? p[k].xz : p[k].xy);
        float along = axis == 0 ? p[k].x : (axis == 1 ? p[k].y : p[k].z);
        RasterVertex o;
        o.position = float4(uv.x, -uv.y, 0.0, 1.0);
        o.depth = (along * 0.5 + 0.5) * axisSize;
        o.axisAndTriangle = float2(axis, t);
        o.viewport = axis;
        output.Append(o);
    }
}

void TrianglePS(RasterVertex i)
{
    int3 size = VolumeSize();
    uint axis = (uint)(i.axisAndTriangle.x + 0.5);
    uint t = (uint)(i.axisAndTriangle.y + 0.5);
    float3 a, b, c;
    TriangleCorners(t, a, b, c);
    int k = (int)floor(i.depth + 0.5);
    int2 pixel = int2(i.position.xy);
    for (int slice = k - 2; slice <= k + 2; ++slice)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int column = pixel.x + dx, row = pixel.y + dy;
                int3 v = axis == 0 ? int3(slice, row, column)
                                   : (axis == 1 ? int3(column, slice, row) : int3(column, row, slice));
                if (!Inside(v, size))
                    continue;
                float d = TriangleDistance(VoxelPoint(v), a, b, c);
                uint quantised = (uint)min(500.0 * d, 254.0);
                uint previous;
                InterlockedMin(CandidateVolumeOut[v], (quantised << 24) | (t & kNoTriangle), previous);
            }
}

// ---------------------------------------------------------------- propagation

int3 CandidateSize()
{
    uint w, h, d;
    CandidateVolume.GetDimensions(w, h, d);
    return int3(w, h, d);
}

[numthreads(4, 4, 4)]
void DownsampleCS(uint3 id : SV_DispatchThreadID)
{
    int3 v = int3(id);
    if (!Inside(v, VolumeSize()))
        return;
    int3 fineSize = CandidateSize();
    float3 p = VoxelPoint(v);
    float best = 10000.0;
    uint kept = kEmpty;
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                int3 f = 2 * v + int3(i, j, k);
                if (!Inside(f, fineSize))
                    continue;
                uint t = CandidateVolume.Load(int4(f, 0)) & kNoTriangle;
                float d = CandidateDistance(p, t, 10000.0);
                if (d < best) {
                    best = d;
                    kept = t;
                }
            }
    CandidateVolumeOut[v] = kept;
}

[numthreads(4, 4, 4)]
void GrowCS(uint3 id : SV_DispatchThreadID)
{
    int3 size = VolumeSize();
    int3 v = int3(id);
    if (!Inside(v, size) || any(CandidateSize() < size))
        return;
    float3 p = VoxelPoint(v);
    float best = 10000.0;
    uint kept = CandidateVolume.Load(int4(v, 0));
    for (int k = -1; k <= 1; ++k)
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                int3 n = v + int3(i, j, k);
                if (!Inside(n, size))
                    continue;
                uint t = CandidateVolume.Load(int4(n, 0)) & kNoTriangle;
                float d = CandidateDistance(p, t, 10000.0);
                if (d < best) {
                    best = d;
                    kept = t;
                }
            }
    CandidateVolumeOut[v] = kept;
}

[numthreads(4, 4, 4)]
void UpsampleCS(uint3 id : SV_DispatchThreadID)
{
    int3 v = int3(id);
    if (!Inside(v, VolumeSize()))
        return;
    float3 p = VoxelPoint(v);
    // The own candidate and the parent's, each read inside its volume.
    int3 ownSize = CandidateSize();
    uint own = Inside(v, ownSize) ? CandidateVolume.Load(int4(v, 0)) & kNoTriangle : kNoTriangle;
    float ownDistance = CandidateDistance(p, own, 100000.0);
    if (ownDistance >= 100000.0)
        own = kNoTriangle;
    // The parent's candidate and those of its neighbours: a candidate the
    // coarse level found one voxel off still reaches this voxel.
    uint pw, ph, pd;
    ParentVolume.GetDimensions(pw, ph, pd);
    int3 parentSize = max(int3(pw, ph, pd), 1);
    int3 parentAt = min(v / 2, parentSize - 1);
    for (int k = -1; k <= 1; ++k)
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                int3 n = parentAt + int3(i, j, k);
                if (!Inside(n, parentSize))
                    continue;
                uint parent = ParentVolume.Load(int4(n, 0)) & kNoTriangle;
                float d = CandidateDistance(p, parent, 100000.0);
                if (d < ownDistance) {
                    ownDistance = d;
                    own = parent;
                }
            }
    CandidateVolumeOut[v] = own == kNoTriangle ? kEmpty : own;
}

// ---------------------------------------------------------------- distances

// The closest point of triangle (a, b, c) to p as a + s (b - a) + t (c - a).
float2 ClosestPointParameters(float3 p, float3 a, float3 b, float3 c)
{
    float3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0)
        return float2(0, 0);
    float3 bp = p - b;
    float d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3)
        return float2(1, 0);
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) {
        float denom = d1 - d3;
        return float2(denom != 0.0 ? d1 / denom : 0.0, 0);
    }
    float3 cp = p - c;
    float d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6)
        return float2(0, 1);
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) {
        float denom = d2 - d6;
        return float2(0, denom != 0.0 ? d2 / denom : 0.0);
    }
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0) {
        float denom = (d4 - d3) + (d5 - d6);
        float w = denom != 0.0 ? (d4 - d3) / denom : 0.0;
        return float2(1.0 - w, w);
    }
    float sum = va + vb + vc;
    if (sum == 0.0)
        return float2(0, 0);
    return float2(vb / sum, vc / sum);
}

float3 UnpackNormal(uint packed)
{
    float3 n = float3(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF) * (2.0 / 255.0) - 1.0;
    float l = length(n);
    return l > 0.0 ? n / l : n;
}

float3 VertexNormal(uint vertex, bool packed)
{
    uint count, stride;
    if (packed) {
        PackedVertexNormals.GetDimensions(count, stride);
        return vertex < count ? UnpackNormal(PackedVertexNormals[vertex]) : float3(0, 0, 0);
    }
    VertexNormals.GetDimensions(count, stride);
    return vertex < count ? VertexNormals[vertex].xyz : float3(0, 0, 0);
}

float2 CornerUV(uint corner, uint vertex)
{
    uint count, stride;
    UVs.GetDimensions(count, stride);
    uint at = PerIndexUVs != 0 ? corner : vertex;
    return at < count ? UVs[at] : float2(0, 0);
}

void GenerateDistance(int3 v, bool packed)
{
    int3 size = VolumeSize();
    if (!Inside(v, size))
        return;
    // The candidate volume can be a layer short of the result on an axis;
    // the last layer then reads its neighbour's candidate.
    int3 candidates = max(CandidateSize(), 1);
    uint t = CandidateVolume.Load(int4(min(v, candidates - 1), 0)) & kNoTriangle;
    float distance = 1000.0;
    float2 uv = float2(0, 0);
    float4 colour = float4(1, 1, 1, 1);
    if (t < TriangleCount()) {
        float3 p = VoxelPoint(v);
        uint3 corner = TriangleVertices(t);
        float3 a = SdfPosition(corner.x), b = SdfPosition(corner.y), c = SdfPosition(corner.z);
        float2 st = ClosestPointParameters(p, a, b, c);
        float3 q = a + (b - a) * st.x + (c - a) * st.y;
        distance = length(p - q);
        if (HasUVs != 0) {
            float2 uva = CornerUV(3 * t, corner.x), uvb = CornerUV(3 * t + 1, corner.y);
            float2 uvc = CornerUV(3 * t + 2, corner.z);
            uv = uva + (uvb - uva) * st.x + (uvc - uva) * st.y;
        }
        colour = HasColourTexture != 0 ? MeshColourTexture.SampleLevel(ColourSampler, uv, 0) : float4(0, 0, 0, 0);
        if (HasNormals != 0 && UseSignedDistances != 0) {
            float3 na = VertexNormal(corner.x, packed), nb = VertexNormal(corner.y, packed);
            float3 nc = VertexNormal(corner.z, packed);
            float3 n = na + (nb - na) * st.x + (nc - na) * st.y;
            if (dot(p - q, n) < 0.0)
                distance = -distance;
        }
    }
    SdfVolumeOut[v] = distance;
    if (OutputUVs != 0)
        SdfUVOut[v] = uv;
    if (OutputColours != 0)
        SdfColourOut[v] = colour;
}

[numthreads(4, 4, 4)]
void GenerateFloatNormalsCS(uint3 id : SV_DispatchThreadID) { GenerateDistance(int3(id), false); }

[numthreads(4, 4, 4)]
void GeneratePackedNormalsCS(uint3 id : SV_DispatchThreadID) { GenerateDistance(int3(id), true); }

// ---------------------------------------------------------------- sign repair

// Walks column (x, y) one way; a negative run counts only once it has met
// the surface (a negative voxel within one voxel diagonal of it).
void ValidateColumn(uint2 column, bool reverse)
{
    int3 size = VolumeSize();
    if ((int)column.x >= size.x || (int)column.y >= size.y)
        return;
    uint w, h, d;
    SdfVolume.GetDimensions(w, h, d);
    if ((int)w < size.x || (int)h < size.y || (int)d < size.z)
        return;
    float threshold = length(2.0 / SdfSize);
    bool seen = false;
    for (int k = 0; k < size.z; ++k) {
        int3 v = int3(column, reverse ? size.z - 1 - k : k);
        float value = SdfVolume.Load(int4(v, 0));
        if (value < 0.0 && abs(value) < threshold)
            seen = true;
        if (value < 0.0 && !seen)
            value = abs(value);
        SdfVolumeOut[v] = value;
    }
}

[numthreads(8, 8, 1)]
void ValidateCS(uint3 id : SV_DispatchThreadID) { ValidateColumn(id.xy, false); }

[numthreads(8, 8, 1)]
void ValidateReverseCS(uint3 id : SV_DispatchThreadID) { ValidateColumn(id.xy, true); }

technique11 RenderTriangles
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, TriangleVS()));
        SetGeometryShader(CompileShader(gs_5_0, TriangleGS()));
        SetPixelShader(CompileShader(ps_5_0, TrianglePS()));
        SetDepthStencilState(NoDepth, 0);
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}

technique11 DownsampleDistanceField
{
    pass P0
    {
        SetComputeShader(CompileShader(cs_5_0, DownsampleCS()));
    }
}

technique11 GrowDistanceField
{
    pass P0
    {
        SetComputeShader(CompileShader(cs_5_0, GrowCS()));
    }
}

technique11 UpsampleDistanceField
{
    pass P0
    {
        SetComputeShader(CompileShader(cs_5_0, UpsampleCS()));
    }
}

technique11 GenerateDistanceFieldFloatNormals
{
    pass P0
    {
        SetComputeShader(CompileShader(cs_5_0, GenerateFloatNormalsCS()));
    }
}

technique11 GenerateDistanceFieldPackedNormals
{
    pass P0
    {
        SetComputeShader(CompileShader(cs_5_0, GeneratePackedNormalsCS()));
    }
}

technique11 ValidateDistanceField
{
    pass P0
    {
        SetComputeShader(CompileShader(cs_5_0, ValidateCS()));
    }
}

technique11 ValidateDistanceFieldReverse
{
    pass P0
    {
        SetComputeShader(CompileShader(cs_5_0, ValidateReverseCS()));
    }
}
