// The field voxelisation passes ("RenderVoxelGeometry" and its wireframe
// form): clip space is the field's space (x and y in -1..1, depth 0..1 for
// z in -1..1) and every triangle is drawn along its dominant axis into one
// of three viewports (0: D x H seen along x, 1: W x D along y, 2: W x H
// along z). Each fragment marks the voxel of the field texel its point
// falls in, by an atomic maximum of (coverage << 24) | colour bytes in the
// context's voxel volume; the wireframe form marks the triangles' edges.
// Field texel (c, r) of slice s stands for x = 2(c + 0.5)/W - 1,
// y = 1 - 2(r + 0.5)/H, z = 2s/D - 1. While the context also binds a voxel
// normal target, the pass takes the volume cloner's form instead
// (UberShaderCloneVoxels.fxh): the geometry stage then hands on, in place of
// the vertex colour, the surface normal (the face normal turned towards the
// vertex normal by saturate(NormalSmoothing)) with the colour's alpha.

#include "GeneratedPoints.h"

RWTexture3D<uint> FieldVoxelTarget : RWVOXELTARGETBUFFER;
uint VoxelNormalTargetActive : VOXELNORMALTARGETACTIVE;
float NormalSmoothing : NORMALSMOOTHING;
RasterizerState FieldVoxelNoCull { CullMode = NONE; };
float3 FieldVoxelResolution : VOXELTARGETRESOLUTION;

struct FieldVoxelVertex {
    float4 position : SV_Position;
    float3 fieldPoint : TEXCOORD0;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD1;
    uint viewport : SV_ViewportArrayIndex;
};

// The colour a vertex hands on: its own, or, for the volume cloner, the
// surface normal at it with the colour's alpha.
float4 FieldVoxelColourOf(MeshPoint v, float3 a, float3 b, float3 c)
{
    if (VoxelNormalTargetActive == 0)
        return v.colour;
    float3 face = cross(b - a, c - a);
    float l = length(face);
    face = l > 1e-12 ? face / l : float3(0, 0, 0);
    l = length(v.normal);
    float3 n = l > 1e-8 ? lerp(face, v.normal / l, saturate(NormalSmoothing)) : face;
    return float4(n, v.colour.a);
}

FieldVoxelVertex FieldVoxelVertexOf(MeshPoint v, float3 p, uint axis)
{
    FieldVoxelVertex o;
    o.position = axis == 0 ? float4(p.z, p.y, 0.0, 1.0) : (axis == 1 ? float4(p.x, -p.z, 0.0, 1.0) : float4(p.xy, 0.0, 1.0));
    o.fieldPoint = p;
    o.colour = v.colour;
    o.uv = v.uv;
    o.viewport = axis;
    return o;
}

[maxvertexcount(3)]
void FieldVoxelGS(triangle MeshVertex vertices[3], inout TriangleStream<FieldVoxelVertex> output)
{
    const MeshPoint input[3] = {UnpackMeshVertex(vertices[0]), UnpackMeshVertex(vertices[1]),
                                UnpackMeshVertex(vertices[2])};
    float3 p[3] = {FieldPointOf(input[0].position), FieldPointOf(input[1].position), FieldPointOf(input[2].position)};
    uint axis = FieldDominantAxis(p[0], p[1], p[2]);
    [unroll] for (int k = 0; k < 3; ++k) {
        FieldVoxelVertex o = FieldVoxelVertexOf(input[k], p[k], axis);
        o.colour = FieldVoxelColourOf(input[k], input[0].worldPosition, input[1].worldPosition, input[2].worldPosition);
        output.Append(o);
    }
}

[maxvertexcount(4)]
void FieldVoxelWireframeGS(triangle MeshVertex vertices[3], inout LineStream<FieldVoxelVertex> output)
{
    const MeshPoint input[3] = {UnpackMeshVertex(vertices[0]), UnpackMeshVertex(vertices[1]),
                                UnpackMeshVertex(vertices[2])};
    float3 p[3] = {FieldPointOf(input[0].position), FieldPointOf(input[1].position), FieldPointOf(input[2].position)};
    uint axis = FieldDominantAxis(p[0], p[1], p[2]);
    // A line on the border of the field lies on the viewport's edge, where
    // the rasteriser covers no pixel on the right and bottom: points inside
    // the field are drawn no farther out than the centres of the border
    // pixels (FieldVoxelWireframePS takes x and y from the pixel).
    float2 viewport = axis == 0 ? FieldVoxelResolution.zy : (axis == 1 ? FieldVoxelResolution.xz : FieldVoxelResolution.xy);
    float2 border = 1.0 - 1.0 / max(viewport, 1.0);
    [unroll] for (int k = 0; k < 4; ++k) {
        FieldVoxelVertex o = FieldVoxelVertexOf(input[k % 3], p[k % 3], axis);
        if (all(abs(o.position.xy) <= 1.0))
            o.position.xy = clamp(o.position.xy, -border, border);
        output.Append(o);
    }
}

// The volume cloner's form of the pass.
#include "UberShaderCloneVoxels.fxh"

// The voxel of a field point; the right and bottom sides of the field
// belong to its last column and row, as the left and top sides belong to
// the first.
int3 FieldVoxelOf(float3 p, int3 size)
{
    int3 v = int3(floor((p.x + 1.0) * 0.5 * size.x), floor((1.0 - p.y) * 0.5 * size.y),
                  floor((p.z + 1.0) * 0.5 * size.z + 0.5));
    if (p.x <= 1.0)
        v.x = min(v.x, size.x - 1);
    if (p.y >= -1.0)
        v.y = min(v.y, size.y - 1);
    return v;
}

void FieldVoxelMark(FieldVoxelVertex i, int3 v, int3 size)
{
    if (any(v < 0) || any(v >= size))
        return;
    float4 colour = MaterialColour * i.colour;
#ifdef USE_COLOUR_TEXTURE
    colour *= ColourTexture.SampleLevel(CurrentColourTextureSampler, i.uv * UvScale + UvOffset, 0);
#endif
    uint3 bytes = uint3(saturate(colour.rgb) * 255.0 + 0.5);
    uint previous;
    InterlockedMax(FieldVoxelTarget[v], (255u << 24) | (bytes.b << 16) | (bytes.g << 8) | bytes.r, previous);
}

void FieldVoxelPS(FieldVoxelVertex i)
{
    if (VoxelNormalTargetActive != 0) {
        CloneVoxelPS(i);
        return;
    }
    int3 size = int3(FieldVoxelResolution + 0.5);
    FieldVoxelMark(i, FieldVoxelOf(i.fieldPoint, size), size);
}

// Lines: a field point interpolated along a line drawn in from the border
// can fall a voxel short, so the field's x and y come from the pixel where
// the viewport spans them (pixel (c, r) of the W x H view is column c, row
// r); the depth along the view comes from the field point.
void FieldVoxelWireframePS(FieldVoxelVertex i)
{
    if (VoxelNormalTargetActive != 0) {
        CloneVoxelPS(i);
        return;
    }
    int3 size = int3(FieldVoxelResolution + 0.5);
    int3 v = FieldVoxelOf(i.fieldPoint, size);
    int2 pixel = int2(floor(i.position.xy));
    if (i.viewport != 0)
        v.x = pixel.x;
    if (i.viewport != 1)
        v.y = pixel.y;
    FieldVoxelMark(i, v, size);
}

technique11 RenderVoxelGeometry
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MeshVS()));
        SetGeometryShader(CompileShader(gs_5_0, FieldVoxelGS()));
        SetPixelShader(CompileShader(ps_5_0, FieldVoxelPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthTest, 0);
        SetRasterizerState(FieldVoxelNoCull);
    }
}

technique11 RenderVoxelGeometryWireframe
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MeshVS()));
        SetGeometryShader(CompileShader(gs_5_0, FieldVoxelWireframeGS()));
        SetPixelShader(CompileShader(ps_5_0, FieldVoxelWireframePS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthTest, 0);
        SetRasterizerState(FieldVoxelNoCull);
    }
}
