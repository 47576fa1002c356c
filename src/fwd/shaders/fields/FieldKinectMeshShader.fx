// The depth-camera mesh emitter: the quads of a Kinect mesh written into a
// field. The mesh node binds its buffers (positions float4, packed colours,
// faces uint4 with the fourth index none for a triangle, the face count
// record) and one point is drawn per face slot; slots past the count, and
// faces naming vertices outside the position buffer, draw nothing. World
// takes mesh positions into the emitter's space, whose [-1, 1] box covers
// the target.
// - 2D: each face becomes its triangles at clip (x, y); covered pixels get
//   (1, 1, 1, sat(Amount)) through CurrentBlendState.
// - 3D: "GetKinectMeshDistance3D" draws, for each face, its texture-space
//   bounding rectangle (one texel wider each side) into the slices from two
//   below to two above it, and every covered texel keeps (minimum blend)
//   its distance to the face's triangles. The field's 3D rows run with y
//   (texel row r stands for y = 2 (r + 0.5) / H - 1), so a point maps to
//   t = p x 0.5 + 0.5. "EmitKinectMesh3D" then turns the distance into
//   density sat(exp(-70 max(d - 0.002 Depth Thickness, 0)) Amount).
#include "FieldEmitterSlices.fxh"

#define KINECT_NONE 0xFFFFFFFFu
// Slices one instance of the distance draw covers.
#define KINECT_SLICES_PER_INSTANCE 8

float4x4 World : WORLD;
float Amount : AMOUNT;
float DepthThickness : DEPTHTHICKNESS;
float3 GridSize : GRIDSIZE;

StructuredBuffer<float4> MeshPositions : MESHPOSITIONBUFFER;
StructuredBuffer<uint> MeshColours : MESHCOLOURBUFFER;
StructuredBuffer<uint4> MeshFaces : MESHINDEXBUFFER;
StructuredBuffer<uint> FaceCount : FACECOUNTBUFFER;
Texture3D<float> DistanceTarget : DISTANCETARGET;

struct KinectFace {
    float4 corner0 : TEXCOORD0;
    float4 corner1 : TEXCOORD1;
    float4 corner2 : TEXCOORD2;
    float4 corner3 : TEXCOORD3; // w: 1 for a usable face
    uint instance : TEXCOORD4;
    uint face : TEXCOORD5;
};

uint KinectFaceCount()
{
    uint n, s, faces;
    FaceCount.GetDimensions(n, s);
    MeshFaces.GetDimensions(faces, s);
    return n > 0 ? min(FaceCount[0], faces) : 0u;
}

// The corners of face `id` in the emitter's space, the fourth repeating the
// third for a triangle; false for a slot past the count or a face naming a
// vertex outside the position buffer.
bool KinectFaceCorners(uint id, out float3 c0, out float3 c1, out float3 c2, out float3 c3, out bool single)
{
    c0 = c1 = c2 = c3 = float3(0, 0, 0);
    single = false;
    if (id >= KinectFaceCount()) return false;
    uint vertices, s;
    MeshPositions.GetDimensions(vertices, s);
    uint4 f = MeshFaces[id];
    single = f.w == KINECT_NONE;
    if (single) f.w = f.z;
    if (f.x >= vertices || f.y >= vertices || f.z >= vertices || f.w >= vertices) return false;
    c0 = mul(float4(MeshPositions[f.x].xyz, 1.0), World).xyz;
    c1 = mul(float4(MeshPositions[f.y].xyz, 1.0), World).xyz;
    c2 = mul(float4(MeshPositions[f.z].xyz, 1.0), World).xyz;
    c3 = mul(float4(MeshPositions[f.w].xyz, 1.0), World).xyz;
    return true;
}

// The face's corners; corner3.w is 0 for a face that draws nothing,
// corner2.w is 1 for a triangle.
KinectFace KinectFaceVS(uint id : SV_VertexID, uint instance : SV_InstanceID)
{
    KinectFace o;
    float3 c0, c1, c2, c3;
    bool single;
    const bool usable = KinectFaceCorners(id, c0, c1, c2, c3, single);
    o.corner0 = float4(c0, 0.0);
    o.corner1 = float4(c1, 0.0);
    o.corner2 = float4(c2, single ? 1.0 : 0.0);
    o.corner3 = float4(c3, usable ? 1.0 : 0.0);
    o.instance = instance;
    o.face = id;
    return o;
}

// ---- 2D: the face's triangles at their clip positions

// Every geometry stage of the effect writes the slice pass's vertex (one
// stream type per effect); the 2D one uses only its position.
FieldSliceVertex KinectFlat(float3 p)
{
    FieldSliceVertex o;
    o.position = float4(p.xy, 0.0, 1.0);
    o.uvw = float3(0.0, 0.0, 0.0);
    o.slice = 0;
    return o;
}

[maxvertexcount(4)]
void KinectFlatGS(point KinectFace input[1], inout TriangleStream<FieldSliceVertex> output)
{
    const KinectFace f = input[0];
    if (f.corner3.w < 0.5) return;
    // The strip (1, 0, 2, 3); a triangle stops after three.
    FieldSliceVertex o = KinectFlat(f.corner1.xyz);
    output.Append(o);
    o = KinectFlat(f.corner0.xyz);
    output.Append(o);
    o = KinectFlat(f.corner2.xyz);
    output.Append(o);
    if (f.corner2.w < 0.5) {
        o = KinectFlat(f.corner3.xyz);
        output.Append(o);
    }
}

float4 KinectFlatPS(FieldSliceVertex i) : SV_Target { return float4(1.0, 1.0, 1.0, saturate(Amount)); }

// ---- 3D: the distance to the face in texture space

float3 KinectTexturePoint(float3 p) { return p * 0.5 + 0.5; }

// The rectangles go out as the slice pass's vertices: uvw carries the face
// index and the slice's w = s / D; the pixel stage reads the face again.
[maxvertexcount(32)] // four corners per slice
void KinectDistanceGS(point KinectFace input[1], inout TriangleStream<FieldSliceVertex> output)
{
    const KinectFace f = input[0];
    if (f.corner3.w < 0.5) return;
    const float3 tex0 = KinectTexturePoint(f.corner0.xyz), tex1 = KinectTexturePoint(f.corner1.xyz);
    const float3 tex2 = KinectTexturePoint(f.corner2.xyz), tex3 = KinectTexturePoint(f.corner3.xyz);
    const float3 lo = min(min(tex0, tex1), min(tex2, tex3)), hi = max(max(tex0, tex1), max(tex2, tex3));
    const float depth = max(GridSize.z, 1.0);
    // Slices two either side, within the volume; whole slices only.
    const float first = max(floor(lo.z * depth) - 2.0, 0.0);
    const float last = min(floor(hi.z * depth) + 2.0, depth - 1.0);
    if (!(first <= last)) return;
    // One texel wider on each side, as clip rectangle (v grows downwards).
    const float2 texel = FieldInvGridSize.xy;
    const float2 a = saturate(lo.xy - texel) * 2.0 - 1.0, b = saturate(hi.xy + texel) * 2.0 - 1.0;
    const float base = float(f.instance * KINECT_SLICES_PER_INSTANCE);
    [unroll] for (int k = 0; k < KINECT_SLICES_PER_INSTANCE; ++k) {
        const float s = base + float(k);
        if (s >= first && s <= last) {
            [unroll] for (int n = 0; n < 4; ++n) {
                FieldSliceVertex o;
                // The rectangle's corners as a strip: (a, a), (b, a), (a, b), (b, b).
                o.position = float4((n & 1) != 0 ? b.x : a.x, (n & 2) != 0 ? -b.y : -a.y, 0.5, 1.0);
                o.uvw = float3(float(f.face), s / depth, 0.0);
                o.slice = uint(s + 0.001);
                output.Append(o);
            }
            output.RestartStrip();
        }
    }
}

// The closest point of the triangle (a, b, c) to p, by the region of p
// against the triangle's vertices and edges.
float3 KinectClosestOnTriangle(float3 p, float3 a, float3 b, float3 c)
{
    const float3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0) return a;
    const float3 bp = p - b;
    const float d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) return a + ab * (d1 / max(d1 - d3, 1e-20));
    const float3 cp = p - c;
    const float d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) return a + ac * (d2 / max(d2 - d6, 1e-20));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0)
        return b + (c - b) * ((d4 - d3) / max((d4 - d3) + (d5 - d6), 1e-20));
    const float denom = va + vb + vc;
    // A triangle without area: its nearest vertex.
    if (abs(denom) < 1e-20) {
        const float la = dot(ap, ap), lb = dot(bp, bp), lc = dot(cp, cp);
        return la <= lb && la <= lc ? a : (lb <= lc ? b : c);
    }
    const float v = vb / denom, w = vc / denom;
    return a + ab * v + ac * w;
}

float KinectDistancePS(FieldSliceVertex i) : SV_Target
{
    float3 c0, c1, c2, c3;
    bool single;
    if (!KinectFaceCorners(uint(round(i.uvw.x)), c0, c1, c2, c3, single)) return 1000.0;
    const float3 tex0 = KinectTexturePoint(c0), tex1 = KinectTexturePoint(c1);
    const float3 tex2 = KinectTexturePoint(c2), tex3 = KinectTexturePoint(c3);
    const float3 p = float3(i.position.xy * FieldInvGridSize.xy, i.uvw.y);
    float d = length(p - KinectClosestOnTriangle(p, tex0, tex1, tex2));
    if (!single) d = min(d, length(p - KinectClosestOnTriangle(p, tex0, tex2, tex3)));
    return d;
}

float4 KinectEmit3DPS(FieldSliceVertex i) : SV_Target
{
    // The distance volume has the field's size: its own texel.
    const int3 size = int3(max(GridSize, float3(1, 1, 1)));
    const int2 texel = clamp(int2(floor(i.uvw.xy * float2(size.xy))), int2(0, 0), size.xy - 1);
    const int slice = clamp(int(i.uvw.z * float(size.z) + 0.5), 0, size.z - 1);
    const float d = DistanceTarget.Load(int4(texel.xy, slice, 0));
    const float density = saturate(exp(-70.0 * max(d - 0.002 * DepthThickness, 0.0)) * Amount);
    return float4(1.0, 1.0, 1.0, density);
}

technique11 EmitKinectMesh2D
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, KinectFaceVS()));
        SetGeometryShader(CompileShader(gs_5_0, KinectFlatGS()));
        SetPixelShader(CompileShader(ps_5_0, KinectFlatPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(FieldNoDepth, 0);
        SetRasterizerState(FieldNoCull);
    }
}

technique11 GetKinectMeshDistance3D
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, KinectFaceVS()));
        SetGeometryShader(CompileShader(gs_5_0, KinectDistanceGS()));
        SetPixelShader(CompileShader(ps_5_0, KinectDistancePS()));
        SetBlendState(FieldMinimumBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(FieldNoDepth, 0);
        SetRasterizerState(FieldNoCull);
    }
}

FIELD_EMIT_3D(EmitKinectMesh3D, KinectEmit3DPS, CurrentBlendState)
