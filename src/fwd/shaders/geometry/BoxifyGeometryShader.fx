// "Convert Geometry To Boxes": an object rebuilt as a field of cubes.
//
// RenderToDepth draws the source's triangles (fetched by vertex index) with
// an orthographic camera on one side of its bounds into a depth image, a
// normal image (alpha 1 where the surface lies) and a texture-coordinate
// image. GenerateGeometry (8 x 8 threads a group, one thread per cell of
// the 128 x 128 grid) looks at the cell's 8 x 8 pixels and, where any shows
// the surface, takes the nearest: the cube sits at the cell's centre across
// the image and, along the view, in the slab of cube depth that holds that
// point. Each cube is recorded as a clone (position, no turn, unit scale,
// the cell as its index) for the effectors, and its corner indices,
// texture coordinates (the source's at that pixel) and triangles are
// written. ApplyClones (64 threads a group) then expands every record into
// eight corners and 36 per-corner normals: the cube's half size across, up
// and along the capture view, scaled and turned by the record. Removed
// records and slots nothing filled give a cube of zero size. Every index
// is bounded by its buffer.
#include "ShaderSharedStructures.h"

#define BOXIFY_GRID 128
#define BOXIFY_CELL_PIXELS 8
#define BOXIFY_CORNERS 8
#define BOXIFY_CUBE_CORNERS 36

RWStructuredBuffer<float4> RWPositions : RWPOSITIONBUFFER;
RWStructuredBuffer<float4> RWNormals : RWNORMALBUFFER;
RWStructuredBuffer<uint> RWIndices : RWINDEXBUFFER;
RWStructuredBuffer<uint2> RWPolygons : RWPOLYGONOFFSETCOUNTBUFFER;
RWStructuredBuffer<float2> RWUVs : RWUVBUFFER;
RWStructuredBuffer<CloneInstanceRecord> RWClones : RWCLONEBUFFER;
RWStructuredBuffer<uint> RWCount : RWCOUNTBUFFER;
StructuredBuffer<CloneInstanceRecord> Clones : CLONEBUFFER;
StructuredBuffer<uint> CubeCount : COUNTBUFFER;

StructuredBuffer<float4> VertexPositions : VERTEXPOSITIONBUFFER;
StructuredBuffer<float2> VertexUVs : VERTEXUVBUFFER;
StructuredBuffer<float4> VertexNormals : VERTEXNORMALBUFFER;
StructuredBuffer<uint> SourceIndices : INDEXSTRUCTUREDBUFFER;
uint VertexHasUVs : VERTEXHASUVS;
uint VertexHasNormals : VERTEXHASNORMALS;
float4x4 RenderViewProjection : RENDERVIEWPROJECTION;

Texture2D<float> RenderDepth : RENDERDEPTHBUFFER;
Texture2D<float4> RenderNormals : RENDERNORMALBUFFER;
Texture2D<float2> RenderUVs : RENDERUVBUFFER;
float4x4 RenderViewInverse : RENDERVIEWINVERSE;
float2 DepthBufferSize : DEPTHBUFFERSIZE;
float RenderFarPlane : RENDERFARPLANE;
float3 CubeSize : CUBESIZE;
float3 CubeOffset : CUBEOFFSET;

DepthStencilState BoxifyDepth { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS; };
BlendState BoxifyNoBlend { BlendEnable[0] = FALSE; BlendEnable[1] = FALSE; };
RasterizerState BoxifyNoCull { CullMode = NONE; };

uint BoxifyBounded(uint i, uint count) { return count > 0 ? min(i, count - 1) : 0; }

// ---- capture

struct BoxifyCaptureVertex {
    float4 position : SV_Position;
    float3 normal : TEXCOORD0;
    float2 uv : TEXCOORD1;
};

struct BoxifyCaptureTargets {
    float4 normal : SV_Target0;
    float2 uv : SV_Target1;
};

BoxifyCaptureVertex RenderToDepthVS(uint id : SV_VertexID)
{
    uint count, stride;
    SourceIndices.GetDimensions(count, stride);
    uint index = SourceIndices[BoxifyBounded(id, count)];
    VertexPositions.GetDimensions(count, stride);
    BoxifyCaptureVertex o;
    o.position = mul(float4(VertexPositions[BoxifyBounded(index, count)].xyz, 1.0), RenderViewProjection);
    o.normal = float3(0, 0, 0);
    if (VertexHasNormals != 0) {
        VertexNormals.GetDimensions(count, stride);
        o.normal = VertexNormals[BoxifyBounded(id, count)].xyz;
    }
    o.uv = float2(0, 0);
    if (VertexHasUVs != 0) {
        VertexUVs.GetDimensions(count, stride);
        o.uv = VertexUVs[BoxifyBounded(id, count)];
    }
    return o;
}

BoxifyCaptureTargets RenderToDepthPS(BoxifyCaptureVertex i)
{
    BoxifyCaptureTargets o;
    float len = length(i.normal);
    o.normal = float4(len > 0.0 ? i.normal / len : float3(0, 0, 0), 1.0);
    o.uv = i.uv;
    return o;
}

// ---- cubes

// Corners of a cube: bit 0 +X, bit 1 +Y, bit 2 +Z (in the capture view's
// axes); faces -Z, +Z, -X, +X, -Y, +Y, two triangles each, clockwise seen
// from outside.
static const uint kBoxifyTriangles[BOXIFY_CUBE_CORNERS] = {
    0, 2, 3, 0, 3, 1, 5, 7, 6, 5, 6, 4, 4, 6, 2, 4, 2, 0,
    1, 3, 7, 1, 7, 5, 1, 5, 4, 1, 4, 0, 2, 6, 7, 2, 7, 3};
static const float3 kBoxifyFaceNormals[6] = {float3(0, 0, -1), float3(0, 0, 1), float3(-1, 0, 0),
                                             float3(1, 0, 0),  float3(0, -1, 0), float3(0, 1, 0)};

uint BoxifyCapacity()
{
    uint count, stride;
    RWClones.GetDimensions(count, stride);
    return min(count, (uint)(BOXIFY_GRID * BOXIFY_GRID));
}

[numthreads(8, 8, 1)]
void GenerateGeometryCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= BOXIFY_GRID || id.y >= BOXIFY_GRID)
        return;
    uint width, height;
    RenderDepth.GetDimensions(width, height);
    // The nearest surface among the cell's pixels.
    float nearest = 1.0;
    uint2 at = uint2(0, 0);
    for (uint j = 0; j < BOXIFY_CELL_PIXELS; ++j) {
        for (uint i = 0; i < BOXIFY_CELL_PIXELS; ++i) {
            uint2 p = uint2(id.x * BOXIFY_CELL_PIXELS + i, id.y * BOXIFY_CELL_PIXELS + j);
            if (p.x >= width || p.y >= height)
                continue;
            float d = RenderDepth.Load(int3(p, 0));
            if (d < nearest && RenderNormals.Load(int3(p, 0)).w > 0.5) {
                nearest = d;
                at = p;
            }
        }
    }
    if (nearest >= 1.0)
        return;
    uint slot = RWClones.IncrementCounter();
    if (slot >= BoxifyCapacity())
        return;
    InterlockedAdd(RWCount[0], 1);

    // Across and up from the image's centre; along the view, the middle of
    // the slab of cube depth that holds the surface.
    float3 view;
    view.x = ((float)id.x + 0.5 - 0.5 * BOXIFY_GRID) * CubeSize.x;
    view.y = (0.5 * BOXIFY_GRID - ((float)id.y + 0.5)) * CubeSize.y;
    float depth = nearest * RenderFarPlane;
    view.z = CubeSize.z > 0.0 ? (floor(depth / CubeSize.z) + 0.5) * CubeSize.z : depth;
    float3 position = mul(float4(view, 1.0), RenderViewInverse).xyz;

    CloneInstance r = (CloneInstance)0;
    r.m_parentTransform = float4x4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    r.m_position = position;
    r.m_scale = float3(1, 1, 1);
    r.m_index = id.y * BOXIFY_GRID + id.x;
    r.m_colour = float4(1, 1, 1, 1);
    r.m_rotQuat = float4(0, 0, 0, 1);
    r.m_origPosition = position;
    r.m_origScale = float3(1, 1, 1);
    RWClones[slot] = PackCloneInstance(r);

    float2 uv = RenderUVs.Load(int3(at, 0));
    uint count, stride;
    RWIndices.GetDimensions(count, stride);
    uint first = slot * BOXIFY_CUBE_CORNERS;
    if (first + BOXIFY_CUBE_CORNERS > count)
        return;
    for (uint c = 0; c < BOXIFY_CUBE_CORNERS; ++c) {
        RWIndices[first + c] = slot * BOXIFY_CORNERS + kBoxifyTriangles[c];
        RWUVs[first + c] = uv;
    }
    RWPolygons.GetDimensions(count, stride);
    for (uint t = 0; t < BOXIFY_CUBE_CORNERS / 3; ++t) {
        uint tri = slot * (BOXIFY_CUBE_CORNERS / 3) + t;
        if (tri < count)
            RWPolygons[tri] = uint2(first + 3 * t, 3);
    }
}

// Rz(bank) * Rx(pitch) * Ry(heading) of angles (pitch, heading, bank).
float3x3 BoxifyEulerMatrix(float3 angles)
{
    float3 c = cos(angles);
    float3 s = sin(angles);
    float3x3 rx = float3x3(1, 0, 0, 0, c.x, s.x, 0, -s.x, c.x);
    float3x3 ry = float3x3(c.y, 0, -s.y, 0, 1, 0, s.y, 0, c.y);
    float3x3 rz = float3x3(c.z, s.z, 0, -s.z, c.z, 0, 0, 0, 1);
    return mul(mul(rz, rx), ry);
}

float3x3 BoxifyQuaternionMatrix(float4 q)
{
    float x = q.x, y = q.y, z = q.z, w = q.w;
    return float3x3(1 - 2 * y * y - 2 * z * z, 2 * (x * y + w * z), 2 * (x * z - w * y),
                    2 * (x * y - w * z), 1 - 2 * x * x - 2 * z * z, 2 * (y * z + w * x),
                    2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * x * x - 2 * y * y);
}

[numthreads(64, 1, 1)]
void ApplyClonesCS(uint3 id : SV_DispatchThreadID)
{
    uint records, stride;
    Clones.GetDimensions(records, stride);
    uint slot = id.x;
    if (slot >= CubeCount[0] || slot >= records)
        return;
    uint positions, corners;
    RWPositions.GetDimensions(positions, stride);
    RWNormals.GetDimensions(corners, stride);
    if ((slot + 1) * BOXIFY_CORNERS > positions || (slot + 1) * BOXIFY_CUBE_CORNERS > corners)
        return;
    CloneInstance r = UnpackCloneInstance(Clones[slot]);
    if (r.m_index == CLONE_KILLED_INDEX) {
        for (uint k = 0; k < BOXIFY_CORNERS; ++k)
            RWPositions[slot * BOXIFY_CORNERS + k] = float4(0, 0, 0, 1);
        return;
    }
    float3x3 turn = (r.m_clonedObjectIndexAndFlags & CLONE_USE_QUATERNION_ROTATION) != 0
                        ? BoxifyQuaternionMatrix(r.m_rotQuat)
                        : BoxifyEulerMatrix(r.m_rotation);
    float3x3 frame = (float3x3)RenderViewInverse;
    float3 halfSize = 0.5 * CubeSize;
    for (uint k = 0; k < BOXIFY_CORNERS; ++k) {
        float3 corner = float3((k & 1) != 0 ? halfSize.x : -halfSize.x, (k & 2) != 0 ? halfSize.y : -halfSize.y,
                               (k & 4) != 0 ? halfSize.z : -halfSize.z);
        float3 p = mul(mul(corner, frame) * r.m_scale, turn) + r.m_position;
        RWPositions[slot * BOXIFY_CORNERS + k] = float4(mul(float4(p, 1.0), r.m_parentTransform).xyz, 1.0);
    }
    float3 inverseScale = float3(r.m_scale.x != 0.0 ? 1.0 / r.m_scale.x : 0.0, r.m_scale.y != 0.0 ? 1.0 / r.m_scale.y : 0.0,
                                 r.m_scale.z != 0.0 ? 1.0 / r.m_scale.z : 0.0);
    for (uint f = 0; f < 6; ++f) {
        float3 n = mul(mul(mul(kBoxifyFaceNormals[f], frame) * inverseScale, turn), (float3x3)r.m_parentTransform);
        float len = length(n);
        float4 written = float4(len > 0.0 ? n / len : float3(0, 0, 0), 0.0);
        for (uint c = 0; c < 6; ++c)
            RWNormals[slot * BOXIFY_CUBE_CORNERS + f * 6 + c] = written;
    }
}

technique11 RenderToDepth
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderToDepthVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, RenderToDepthPS()));
        SetDepthStencilState(BoxifyDepth, 0);
        SetBlendState(BoxifyNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(BoxifyNoCull);
    }
}

technique11 GenerateGeometry { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateGeometryCS())); } }
technique11 ApplyClones { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyClonesCS())); } }
