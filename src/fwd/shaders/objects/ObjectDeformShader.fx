// Object deformation: the compute passes that turn a layer's rest positions
// into the positions drawn (point-level animation, point caches, folding,
// morphs, skinning, weight-map display, temporal smoothing), the smoothing
// of subdivided levels and the regeneration of normals and tangents.
//
// Every pass runs groups of 64 threads, one thread per output element below
// POINTCOUNT. Every index read from or written to a buffer comes from
// document or file data, so each one is checked against the buffer's length
// here: an index out of range is skipped (reads) or the thread does nothing
// (writes); OpenGL does not drop out-of-range writes by itself.
//
// Each buffer has an element type of its own: buffers that share one type
// would share one block declaration in the GLSL the effect becomes.

#define READ_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;
#define WRITE_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; RWStructuredBuffer<Tag> Name : Semantic;

READ_BUFFER(float4, VertexElement, VertexBuffer, VERTEXBUFFER)
WRITE_BUFFER(float4, OutputElement, RWVertexBuffer, RWVERTEXBUFFER)
WRITE_BUFFER(uint, ColourElement, RWColourBuffer, RWCOLOURBUFFER)
// Point caches, point-level animation and morph offsets: three floats a point.
READ_BUFFER(float, PointElement, PointBuffer, POINTBUFFER)
READ_BUFFER(float, BindPoseElement, BindPoseBuffer, BINDPOSEBUFFER)
READ_BUFFER(uint, ChunkIndexElement, ChunkIndexBuffer, CHUNKINDEXBUFFER)
READ_BUFFER(float4, ChunkTransformElement, ChunkTransformBuffer, CHUNKTRANSFORMBUFFER)
READ_BUFFER(uint2, BoneIndexElement, BoneIndexBuffer, BONEINDEXBUFFER)
READ_BUFFER(uint, BoneWeightElement, BoneWeightBuffer, BONEWEIGHTBUFFER)
READ_BUFFER(int2, WeightMapOffsetElement, WeightMapCountOffsetBuffer, WEIGHTMAPCOUNTOFFSETBUFFER)
READ_BUFFER(int2, WeightMapEntryElement, WeightMapIndexValueBuffer, WEIGHTMAPINDEXVALUEBUFFER)
// Four rows a joint (the transposed transform).
READ_BUFFER(float4, JointElement, SkinBoneTransforms, SKINBONETRANSFORMS)
// Twelve rows a falloff bone: Transform (4), InvRestTransform (4), Position,
// Direction, Properties, WeightmapIndices (as floats' bits).
READ_BUFFER(float4, FalloffElement, FalloffBones, FALLOFFBONES)
READ_BUFFER(uint2, SmoothingListElement, SmoothingListBuffer, SMOOTHINGLISTBUFFER)
READ_BUFFER(uint, SmoothingIndexElement, SmoothingIndexBuffer, SMOOTHINGINDEXBUFFER)
READ_BUFFER(float, SubPatchElement, SubPatchWeightBuffer, SUBPATCHWEIGHTBUFFER)
READ_BUFFER(uint2, VertexPolygonListElement, VertexPolygonListBuffer, VERTEXPOLYGONLISTBUFFER)
READ_BUFFER(uint2, VertexPolygonPairElement, VertexPolygonVertexBuffer, VERTEXPOLYGONVERTEXBUFFER)
// The pairs past the first view when they are more than one view binds.
READ_BUFFER(uint2, VertexPolygonPairElement2, VertexPolygonVertexBuffer2, VERTEXPOLYGONVERTEXBUFFER2)
READ_BUFFER(uint2, PolygonListElement, PolygonListBuffer, POLYGONLISTBUFFER)
READ_BUFFER(uint, PolygonIndexElement, PolygonIndexBuffer, POLYGONINDEXBUFFER)
READ_BUFFER(uint, DestPolygonIndexElement, DestPolygonIndexBuffer, DESTPOLYGONINDEXBUFFER)
READ_BUFFER(uint, RemapIndexElement, RemapIndexBuffer, REMAPINDEXBUFFER)
READ_BUFFER(float4, NormalElement, NormalBuffer, NORMALBUFFER)
READ_BUFFER(float2, UVElement, UVBuffer, UVBUFFER)
WRITE_BUFFER(float2, UVOutputElement, RWUVBuffer, RWUVBUFFER)
// Point normals summed as fixed-point integers (x, y, z, unused), then
// turned into unit normals; the triangles around each point.
WRITE_BUFFER(uint4, NormalSumElement, RWNormalUintBuffer, RWNORMALUINTBUFFER)
READ_BUFFER(uint4, NormalSumReadElement, NormalUintBuffer, NORMALUINTBUFFER)
WRITE_BUFFER(float4, NormalOutputElement, RWNormalBuffer, RWNORMALBUFFER)
READ_BUFFER(uint, VertexPolygonIndexElement, VertexPolygonIndexBuffer, VERTEXPOLYGONINDEXBUFFER)

uint PointCount : POINTCOUNT;
// The first element of a pass run in slices (0 for a whole pass).
uint FirstElement : FIRSTELEMENT;
// The element the corner passes' per-corner views start at: a mesh with
// more corners than one view binds is bound one slice at a time (0 when
// the views are whole).
uint ViewFirstElement : VIEWFIRSTELEMENT;
uint FrameIndex0 : FRAMEINDEX0;
uint FrameIndex1 : FRAMEINDEX1;
uint FrameCount : FRAMECOUNT;
float FrameInterpolate : FRAMEINTERPOLATE;
float MDDBlendDestCoeff : MDDBLENDDESTCOEFF;
float4x4 MDDWeightTransform : MDDWEIGHTTRANSFORM;
float4x4 MDDSpaceTransform : MDDSPACETRANSFORM;
float MorphWeight : MORPHWEIGHT;
Texture2D WeightTexture : WEIGHTTEXTURE;
float4x4 WeightTextureTransform : WEIGHTTEXTURETRANSFORM;
uint SkinBoneTransformCount : SKINBONETRANSFORMCOUNT;
uint FalloffBoneTransformCount : FALLOFFBONETRANSFORMCOUNT;
int WeightmapIndex : WEIGHTMAPINDEX;
float SmoothInterpolation : SMOOTHINTERPOLATION;
int UseRemappedVertices : USEREMAPPEDVERTICES;
float SmoothingThreshold : SMOOTHINGTHRESHOLD;

SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

// ---- lengths
#define LENGTH_OF(Name) uint Length_##Name() { uint n, s; Name.GetDimensions(n, s); return n; }
LENGTH_OF(VertexBuffer)
LENGTH_OF(RWVertexBuffer)
LENGTH_OF(RWColourBuffer)
LENGTH_OF(PointBuffer)
LENGTH_OF(BindPoseBuffer)
LENGTH_OF(ChunkIndexBuffer)
LENGTH_OF(ChunkTransformBuffer)
LENGTH_OF(BoneIndexBuffer)
LENGTH_OF(BoneWeightBuffer)
LENGTH_OF(WeightMapCountOffsetBuffer)
LENGTH_OF(WeightMapIndexValueBuffer)
LENGTH_OF(SkinBoneTransforms)
LENGTH_OF(FalloffBones)
LENGTH_OF(SmoothingListBuffer)
LENGTH_OF(SmoothingIndexBuffer)
LENGTH_OF(SubPatchWeightBuffer)
LENGTH_OF(VertexPolygonListBuffer)
LENGTH_OF(VertexPolygonVertexBuffer)
LENGTH_OF(VertexPolygonVertexBuffer2)
LENGTH_OF(PolygonListBuffer)
LENGTH_OF(PolygonIndexBuffer)
LENGTH_OF(DestPolygonIndexBuffer)
LENGTH_OF(RemapIndexBuffer)
LENGTH_OF(NormalBuffer)
LENGTH_OF(UVBuffer)
LENGTH_OF(RWUVBuffer)
LENGTH_OF(RWNormalUintBuffer)
LENGTH_OF(NormalUintBuffer)
LENGTH_OF(RWNormalBuffer)
LENGTH_OF(VertexPolygonIndexBuffer)

float4 ReadVertex(uint i) { return i < Length_VertexBuffer() ? VertexBuffer[i].v : float4(0, 0, 0, 0); }

// The thread's output element, or false when it lies outside the pass or
// the output.
bool OutputIndex(uint3 id, uint outputLength, out uint i)
{
    i = id.x + FirstElement;
    return i < PointCount && i < outputLength;
}

// Three floats of a point buffer; zero when any lies outside it.
float3 ReadPoint(uint element)
{
    uint n = Length_PointBuffer();
    if (element >= n / 3) return float3(0, 0, 0);
    uint b = element * 3;
    return float3(PointBuffer[b].v, PointBuffer[b + 1].v, PointBuffer[b + 2].v);
}

float3 ReadBindPose(uint i)
{
    if (i >= Length_BindPoseBuffer() / 3) return float3(0, 0, 0);
    return float3(BindPoseBuffer[i * 3].v, BindPoseBuffer[i * 3 + 1].v, BindPoseBuffer[i * 3 + 2].v);
}

// The two frames' points of i, blended.
float3 AnimatedPoint(uint i)
{
    float3 a = ReadPoint(FrameIndex0 * PointCount + i);
    float3 b = ReadPoint(FrameIndex1 * PointCount + i);
    return lerp(a, b, FrameInterpolate);
}

// ---- point-level animation and point caches

[numthreads(64, 1, 1)]
void ApplyPLADeformerCS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    if (!OutputIndex(id, Length_RWVertexBuffer(), i)) return;
    float4 v = ReadVertex(i);
    float3 a = AnimatedPoint(i);
    RWVertexBuffer[i].v = float4(v.xyz + MDDBlendDestCoeff * (a - v.xyz), v.w);
}

void ApplyCache(uint i, float4 v, float3 a)
{
    float m = 1.0 - min(1.0, length(mul(float4(v.xyz, 1.0), MDDWeightTransform).xyz));
    float k = clamp(MDDBlendDestCoeff - m + 1.0, 0.0, 1.0);
    float3 current = RWVertexBuffer[i].v.xyz;
    float3 offset = mul(float4(a - v.xyz, 1.0), MDDSpaceTransform).xyz;
    RWVertexBuffer[i].v = float4(v.xyz + k * (current - v.xyz) + m * offset, v.w);
}

[numthreads(64, 1, 1)]
void ApplyMDDDeformerCS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    if (!OutputIndex(id, Length_RWVertexBuffer(), i)) return;
    if (FrameIndex0 >= FrameCount || FrameIndex1 >= FrameCount) return;
    ApplyCache(i, ReadVertex(i), AnimatedPoint(i));
}

[numthreads(64, 1, 1)]
void ApplyMDDChunkAnimationDeformerCS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    if (!OutputIndex(id, Length_RWVertexBuffer(), i)) return;
    if (i >= Length_ChunkIndexBuffer()) return;
    uint chunk = ChunkIndexBuffer[i].v;
    if (chunk >= Length_ChunkTransformBuffer() / 4) return;
    float4 p = float4(ReadBindPose(i), 1.0);
    float3 a = float3(dot(ChunkTransformBuffer[chunk * 4].v, p), dot(ChunkTransformBuffer[chunk * 4 + 1].v, p),
                      dot(ChunkTransformBuffer[chunk * 4 + 2].v, p));
    ApplyCache(i, ReadVertex(i), a);
}

// ---- folding and morphs

[numthreads(64, 1, 1)]
void ApplyFoldDeformerCS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    if (!OutputIndex(id, Length_RWVertexBuffer(), i)) return;
    if (i >= Length_PointBuffer() / 3) return;
    RWVertexBuffer[i].v = float4(ReadPoint(i), ReadVertex(i).w);
}

[numthreads(64, 1, 1)]
void ApplyMorphCS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    if (!OutputIndex(id, Length_RWVertexBuffer(), i)) return;
    if (i >= Length_PointBuffer() / 3) return;
    float4 current = RWVertexBuffer[i].v;
    RWVertexBuffer[i].v = float4(current.xyz + ReadPoint(i) * MorphWeight, current.w);
}

[numthreads(64, 1, 1)]
void ApplyMorphWeightTextureCS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    if (!OutputIndex(id, Length_RWVertexBuffer(), i)) return;
    if (i >= Length_PointBuffer() / 3) return;
    float4 current = RWVertexBuffer[i].v;
    float4 c = float4(current.xyz, 1.0);
    float u = 0.5 + 0.5 * dot(float4(WeightTextureTransform[0][0], WeightTextureTransform[0][1],
                                     WeightTextureTransform[0][2], WeightTextureTransform[0][3]), c);
    float t = 0.5 + 0.5 * dot(float4(WeightTextureTransform[2][0], WeightTextureTransform[2][1],
                                     WeightTextureTransform[2][2], WeightTextureTransform[2][3]), c);
    float4 s = WeightTexture.SampleLevel(LinearClampSampler, float2(u, 1.0 - t), 0);
    float weight = clamp(clamp(current.y * 10.0, 0.0, 1.0) * s.z, 0.0, 1.0);
    RWVertexBuffer[i].v = float4(current.xyz + ReadPoint(i) * MorphWeight * weight, current.w);
}

// ---- skinning

// The point's weight in a weight map, 0 when it has none.
float WeightMapValue(uint i, int map)
{
    if (map < 0 || i >= Length_WeightMapCountOffsetBuffer()) return 0.0;
    int2 countFirst = WeightMapCountOffsetBuffer[i].v;
    uint entries = Length_WeightMapIndexValueBuffer();
    if (countFirst.x <= 0 || countFirst.y < 0 || uint(countFirst.y) >= entries) return 0.0;
    uint last = min(uint(countFirst.y) + uint(countFirst.x), entries);
    for (uint e = uint(countFirst.y); e < last; ++e) {
        int2 entry = WeightMapIndexValueBuffer[e].v;
        if (entry.x == map) return asfloat(entry.y);
    }
    return 0.0;
}

float4 JointRow(uint joint, uint row) { return SkinBoneTransforms[joint * 4 + row].v; }
float4 FalloffRow(uint bone, uint row) { return FalloffBones[bone * 12 + row].v; }

float3 ApplyRows(float4 r0, float4 r1, float4 r2, float3 v)
{
    float4 p = float4(v, 1.0);
    return float3(dot(r0, p), dot(r1, p), dot(r2, p));
}

[numthreads(64, 1, 1)]
void ApplySkinDeformerCS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    if (!OutputIndex(id, Length_RWVertexBuffer(), i)) return;
    float4 v = ReadVertex(i);

    float4 f = float4(0, 0, 0, 0);
    uint falloffCount = min(FalloffBoneTransformCount, Length_FalloffBones() / 12);
    for (uint b = 0; b < falloffCount; ++b) {
        float3 q = ApplyRows(FalloffRow(b, 4), FalloffRow(b, 5), FalloffRow(b, 6), v.xyz);
        float4 properties = FalloffRow(b, 10);
        float restLength = properties.w;
        float z = restLength != 0.0 ? q.z / restLength : 0.0;
        float d = length(float3(q.x, q.y, z - clamp(z, 0.0, 1.0)));
        float weight = pow(1.0 / (d + 1.0), properties.x) * properties.z;
        int map = asint(FalloffRow(b, 11).x);
        if (map != -1)
            weight *= WeightMapValue(i, map);
        f += float4(ApplyRows(FalloffRow(b, 0), FalloffRow(b, 1), FalloffRow(b, 2), v.xyz), 1.0) * weight;
    }
    if (f.w == 0.0)
        f = float4(v.xyz, 1.0) * 0.000001;

    float4 k = float4(0, 0, 0, 0);
    uint jointCount = min(SkinBoneTransformCount, Length_SkinBoneTransforms() / 4);
    bool anyWeight = false;
    if (i < Length_BoneIndexBuffer() && i < Length_BoneWeightBuffer()) {
        uint2 packedIndices = BoneIndexBuffer[i].v;
        uint packedWeights = BoneWeightBuffer[i].v;
        for (uint n = 0; n < 4; ++n) {
            uint word = n < 2 ? packedIndices.x : packedIndices.y;
            uint joint = (word >> ((n & 1) * 16)) & 0xFFFF;
            float weight = float((packedWeights >> (n * 8)) & 0xFF) / 255.0;
            if (weight > 0.0)
                anyWeight = true;
            if (joint >= jointCount)
                continue; // a bone the palette does not hold
            float e = weight * JointRow(joint, 3).w;
            k += float4(ApplyRows(JointRow(joint, 0), JointRow(joint, 1), JointRow(joint, 2), v.xyz), 1.0) * e;
        }
    }
    if ((k.w <= 0.0 || !anyWeight || jointCount == 0) && jointCount > 0)
        k += float4(ApplyRows(JointRow(0, 0), JointRow(0, 1), JointRow(0, 2), v.xyz), 1.0) * 0.000001;
    else if (jointCount == 0)
        k += float4(v.xyz, 1.0) * 0.000001;

    RWVertexBuffer[i].v = float4((f.xyz + k.xyz) / (f.w + k.w), v.w);
}

// ---- weight-map display and temporal smoothing

[numthreads(64, 1, 1)]
void ShowWeightmapCS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    if (!OutputIndex(id, Length_RWColourBuffer(), i)) return;
    float w = clamp(WeightMapValue(i, WeightmapIndex - 1), 0.0, 1.0);
    uint r = uint(floor((0.5 + 0.5 * w) * 255.0));
    uint g = uint(floor((0.5 - 0.2 * w) * 255.0));
    RWColourBuffer[i].v = r | (g << 8) | ((g | 64) << 16) | (255u << 24);
}

[numthreads(64, 1, 1)]
void BlendDeformFramesCS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    if (!OutputIndex(id, Length_RWVertexBuffer(), i)) return;
    if (i >= Length_VertexBuffer()) return;
    float4 current = RWVertexBuffer[i].v;
    float3 previous = VertexBuffer[i].v.xyz;
    RWVertexBuffer[i].v = float4(current.xyz + FrameInterpolate * (previous - current.xyz), current.w);
}

// ---- smoothing

[numthreads(64, 1, 1)]
void SmoothVerticesCS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    if (!OutputIndex(id, Length_RWVertexBuffer(), i)) return;
    float4 p = ReadVertex(i);
    if (i >= Length_SmoothingListBuffer()) {
        RWVertexBuffer[i].v = p;
        return;
    }
    uint2 list = SmoothingListBuffer[i].v;
    uint indices = Length_SmoothingIndexBuffer();
    uint first = min(list.x, indices);
    uint last = min(first + list.y, indices);
    float4 sum = 4.0 * p;
    for (uint n = first; n < last; ++n)
        sum += ReadVertex(SmoothingIndexBuffer[n].v);
    float4 a = sum / (4.0 + float(last - first));
    float w = i < Length_SubPatchWeightBuffer() ? SubPatchWeightBuffer[i].v : 0.0;
    float w4 = w * w * w * w;
    float4 r = a + w4 * (p - a);
    RWVertexBuffer[i].v = p + SmoothInterpolation * (r - p);
}

// ---- normals and tangents

// The polygon-corner normal sum of a point; corners whose unit normal
// leans more than the threshold from the facing normal are left out when
// limited is set.
float3 PointNormalSum(uint pointIndex, float3 p, bool limited, float3 facing)
{
    float3 sum = float3(0, 0, 0);
    if (pointIndex >= Length_VertexPolygonListBuffer()) return sum;
    uint2 list = VertexPolygonListBuffer[pointIndex].v;
    uint low = Length_VertexPolygonVertexBuffer();
    uint pairs = low + Length_VertexPolygonVertexBuffer2();
    uint first = min(list.x, pairs);
    uint last = min(first + list.y, pairs);
    for (uint n = first; n < last; ++n) {
        uint2 pair = n < low ? VertexPolygonVertexBuffer[n].v : VertexPolygonVertexBuffer2[n - low].v;
        float3 u = ReadVertex(pair.x).xyz - p;
        float3 v = ReadVertex(pair.y).xyz - p;
        float3 c = cross(u, v);
        float m = abs(c.x) + abs(c.y) + abs(c.z);
        if (m <= 0.00000001)
            continue;
        float3 n1 = normalize(cross(normalize(u), normalize(v)));
        if (limited && dot(n1, facing) < SmoothingThreshold)
            continue;
        sum += m * n1;
    }
    return sum;
}

float4 FinishNormal(float3 sum)
{
    return length(sum) > 0.00000001 ? float4(normalize(sum), 0.0) : float4(0, 1, 0, 0);
}

[numthreads(64, 1, 1)]
void GenerateNormalsCS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    if (!OutputIndex(id, Length_RWVertexBuffer(), i)) return;
    RWVertexBuffer[i].v = FinishNormal(PointNormalSum(i, ReadVertex(i).xyz, false, float3(0, 0, 0)));
}

float3 FaceNormal(float3 p0, float3 p1, float3 p2)
{
    return normalize(cross(normalize(p1 - p0), normalize(p2 - p0)));
}

[numthreads(64, 1, 1)]
void GenerateFlatNormalsCS(uint3 id : SV_DispatchThreadID)
{
    uint polygon = id.x;
    if (polygon >= PointCount || polygon >= Length_PolygonListBuffer()) return;
    uint2 range = PolygonListBuffer[polygon].v;
    uint corners = min(Length_PolygonIndexBuffer(), Length_DestPolygonIndexBuffer());
    if (range.y < 3 || range.x >= corners || range.y > corners - range.x) return;
    float3 n = FaceNormal(ReadVertex(PolygonIndexBuffer[range.x].v).xyz,
                          ReadVertex(PolygonIndexBuffer[range.x + 1].v).xyz,
                          ReadVertex(PolygonIndexBuffer[range.x + 2].v).xyz);
    uint outputs = Length_RWVertexBuffer();
    for (uint c = range.x; c < range.x + range.y; ++c) {
        uint target = DestPolygonIndexBuffer[c].v;
        if (target < outputs)
            RWVertexBuffer[target].v = float4(n, 0.0);
    }
}

// The three points of the triangle of corner i.
void TriangleOfCorner(uint i, out uint3 points)
{
    uint base = i - i % 3;
    uint n = Length_RemapIndexBuffer();
    points = uint3(RemapIndexBuffer[min(base, n - 1)].v, RemapIndexBuffer[min(base + 1, n - 1)].v,
                   RemapIndexBuffer[min(base + 2, n - 1)].v);
}

// The thread's corner as an index into the corner views (which start at
// ViewFirstElement, a multiple of 3); false outside the pass or the views.
bool CornerIndex(uint3 id, out uint i)
{
    uint corner = id.x + FirstElement;
    i = corner - ViewFirstElement;
    return corner < PointCount && corner >= ViewFirstElement && i < Length_RWVertexBuffer() &&
           i < Length_RemapIndexBuffer();
}

[numthreads(64, 1, 1)]
void GenerateIndexedNormalsCS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    if (!CornerIndex(id, i)) return;
    uint3 t;
    TriangleOfCorner(i, t);
    float3 f = FaceNormal(ReadVertex(t.x).xyz, ReadVertex(t.y).xyz, ReadVertex(t.z).xyz);
    uint pointIndex = RemapIndexBuffer[i].v;
    RWVertexBuffer[i].v = FinishNormal(PointNormalSum(pointIndex, ReadVertex(pointIndex).xyz, true, f));
}

[numthreads(64, 1, 1)]
void GenerateIndexedTangentsCS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    if (!CornerIndex(id, i)) return;
    uint3 t;
    TriangleOfCorner(i, t);
    uint base = i - i % 3;
    uint uvs = Length_UVBuffer();
    float2 uv0 = base < uvs ? UVBuffer[base].v : float2(0, 0);
    float2 uv1 = base + 1 < uvs ? UVBuffer[base + 1].v : float2(0, 0);
    float2 uv2 = base + 2 < uvs ? UVBuffer[base + 2].v : float2(0, 0);
    float3 p0 = ReadVertex(t.x).xyz;
    float3 e1 = ReadVertex(t.y).xyz - p0;
    float3 e2 = ReadVertex(t.z).xyz - p0;
    float s1 = uv1.x - uv0.x, t1 = uv1.y - uv0.y;
    float s2 = uv2.x - uv0.x, t2 = uv2.y - uv0.y;
    float d = s1 * t2 - s2 * t1;
    float r = abs(d) > 0.00001 ? 1.0 / d : 1.0;
    float3 T = r * (t2 * e1 - t1 * e2);
    float3 B = r * (s1 * e2 - s2 * e1);
    float3 n = i < Length_NormalBuffer() ? NormalBuffer[i].v.xyz : float3(0, 1, 0);
    float3 tangent = normalize(T - n * dot(n, T));
    float w = dot(cross(T, n), B) < 0.0 ? -1.0 : 1.0;
    RWVertexBuffer[i].v = float4(tangent, w);
}

// ---- normals of a mesh given as polygons (one thread per polygon) and as
// triangle corners (one thread per corner)

// Units of one normal component in the integer sums: a point may collect
// many thousand unit normals before the 32-bit sums overflow.
static const float kNormalSumScale = 65536.0;

[numthreads(64, 1, 1)]
void GenerateNormalsUintCS(uint3 id : SV_DispatchThreadID)
{
    uint polygon = id.x;
    if (polygon >= Length_PolygonListBuffer()) return;
    uint2 range = PolygonListBuffer[polygon].v;
    uint corners = Length_PolygonIndexBuffer();
    if (range.y < 3 || range.x >= corners || range.y > corners - range.x) return;
    // Newell's normal: the polygon's area vector, also for quads that are
    // not flat.
    float3 area = float3(0, 0, 0);
    for (uint c = 0; c < range.y; ++c) {
        float3 a = ReadVertex(PolygonIndexBuffer[range.x + c].v).xyz;
        float3 b = ReadVertex(PolygonIndexBuffer[range.x + (c + 1) % range.y].v).xyz;
        area += cross(a, b);
    }
    float l = length(area);
    if (l <= 0.00000001) return;
    int3 n = int3(round(area / l * kNormalSumScale));
    uint sums = Length_RWNormalUintBuffer();
    for (uint k = 0; k < range.y; ++k) {
        uint p = PolygonIndexBuffer[range.x + k].v;
        if (p >= sums) continue;
        uint previous;
        InterlockedAdd(RWNormalUintBuffer[p].v.x, asuint(n.x), previous);
        InterlockedAdd(RWNormalUintBuffer[p].v.y, asuint(n.y), previous);
        InterlockedAdd(RWNormalUintBuffer[p].v.z, asuint(n.z), previous);
    }
}

[numthreads(64, 1, 1)]
void NormaliseNormalsCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= Length_RWNormalBuffer()) return;
    float3 sum = i < Length_NormalUintBuffer() ? float3(asint(NormalUintBuffer[i].v.xyz)) : float3(0, 0, 0);
    RWNormalBuffer[i].v = FinishNormal(sum);
}

// The unit normal of triangle t of the corner list (corners 3t .. 3t + 2);
// zero for a degenerate triangle or one outside the list.
float3 CornerTriangleNormal(uint t)
{
    uint n = Length_RemapIndexBuffer();
    if (t >= n / 3) return float3(0, 0, 0);
    float3 p0 = ReadVertex(RemapIndexBuffer[3 * t].v).xyz;
    float3 c = cross(ReadVertex(RemapIndexBuffer[3 * t + 1].v).xyz - p0, ReadVertex(RemapIndexBuffer[3 * t + 2].v).xyz - p0);
    float l = length(c);
    return l > 0.00000001 ? c / l : float3(0, 0, 0);
}

[numthreads(64, 1, 1)]
void GenerateIndexedNormals2CS(uint3 id : SV_DispatchThreadID)
{
    uint i;
    if (!OutputIndex(id, Length_RWVertexBuffer(), i)) return;
    if (i >= Length_RemapIndexBuffer()) return;
    float3 own = CornerTriangleNormal(i / 3);
    uint pointIndex = RemapIndexBuffer[i].v;
    float3 sum = float3(0, 0, 0);
    if (pointIndex < Length_VertexPolygonListBuffer()) {
        uint2 list = VertexPolygonListBuffer[pointIndex].v;
        uint items = Length_VertexPolygonIndexBuffer();
        uint first = min(list.x, items);
        uint last = min(first + list.y, items);
        for (uint k = first; k < last; ++k) {
            float3 n = CornerTriangleNormal(VertexPolygonIndexBuffer[k].v);
            if (dot(n, own) >= SmoothingThreshold) sum += n;
        }
    }
    RWVertexBuffer[i].v = length(sum) > 0.00000001 ? float4(normalize(sum), 0.0) : float4(own, 0.0);
}

// The corner streams of a layer drawn by shared vertices, made when a pass
// or a draw first reads them by triangle corner: entry i of a surface's
// lists gives its triangle corner (DESTPOLYGONINDEXBUFFER) the values of
// its shared vertex (REMAPINDEXBUFFER). Values are moved as bits.
bool CornerGatherEntry(uint3 id, out uint corner, out uint vertex)
{
    uint i = id.x + FirstElement;
    corner = vertex = 0;
    if (i >= PointCount || i >= Length_DestPolygonIndexBuffer() || i >= Length_RemapIndexBuffer()) return false;
    // A stream wider than one view is written through range views that
    // start at corner ViewFirstElement.
    corner = DestPolygonIndexBuffer[i].v;
    vertex = RemapIndexBuffer[i].v;
    if (corner < ViewFirstElement) return false;
    corner -= ViewFirstElement;
    return true;
}

[numthreads(64, 1, 1)]
void GatherCornerVectorsCS(uint3 id : SV_DispatchThreadID)
{
    uint corner, vertex;
    if (!CornerGatherEntry(id, corner, vertex)) return;
    if (corner >= Length_RWNormalBuffer() || vertex >= Length_NormalBuffer()) return;
    RWNormalBuffer[corner].v = NormalBuffer[vertex].v;
}

[numthreads(64, 1, 1)]
void GatherCornerUVsCS(uint3 id : SV_DispatchThreadID)
{
    uint corner, vertex;
    if (!CornerGatherEntry(id, corner, vertex)) return;
    if (corner >= Length_RWUVBuffer() || vertex >= Length_UVBuffer()) return;
    RWUVBuffer[corner].v = UVBuffer[vertex].v;
}

#define COMPUTE_TECHNIQUE(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
COMPUTE_TECHNIQUE(ApplyPLADeformer)
COMPUTE_TECHNIQUE(ApplyMDDDeformer)
COMPUTE_TECHNIQUE(ApplyMDDChunkAnimationDeformer)
COMPUTE_TECHNIQUE(ApplyFoldDeformer)
COMPUTE_TECHNIQUE(ApplyMorph)
COMPUTE_TECHNIQUE(ApplyMorphWeightTexture)
COMPUTE_TECHNIQUE(ApplySkinDeformer)
COMPUTE_TECHNIQUE(ShowWeightmap)
COMPUTE_TECHNIQUE(BlendDeformFrames)
COMPUTE_TECHNIQUE(SmoothVertices)
COMPUTE_TECHNIQUE(GenerateNormals)
COMPUTE_TECHNIQUE(GenerateFlatNormals)
COMPUTE_TECHNIQUE(GenerateIndexedNormals)
COMPUTE_TECHNIQUE(GenerateIndexedTangents)
COMPUTE_TECHNIQUE(GenerateNormalsUint)
COMPUTE_TECHNIQUE(NormaliseNormals)
COMPUTE_TECHNIQUE(GenerateIndexedNormals2)
COMPUTE_TECHNIQUE(GatherCornerVectors)
COMPUTE_TECHNIQUE(GatherCornerUVs)
