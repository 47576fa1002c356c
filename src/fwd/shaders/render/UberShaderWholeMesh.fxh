// Techniques that draw a whole mesh at once, outside the frame's buffered
// elements: nodes that draw their recorded instances one by one (the text
// node) use them for the voxel passes and the triangle capture.
//
// - "RenderVoxels": the surface shaded as the colour pass shades it.
// - "RenderVoxelsShadow": depth only (alpha-tested as the "Shadow" pass).
// - "RenderVoxelsGBuffer": the G-buffer, as the deferred pass writes it.
// - "CaptureTriangles": a compute pass of one thread per triangle (64 a
//   group). Triangle t has the corners 3t, 3t + 1 and 3t + 2 of INDEXBUFFER,
//   each naming a point; the points are placed by the world and the
//   view-projection matrices (world to grid while the octree captures) and
//   the triangle goes to the scene-triangle capture at
//   SCENETRIANGLEINDEXOFFSET + t. NUMTRIANGLES triangles are captured;
//   records that would lie past the capture buffer's end are not written.
//
// Needs the uber shader's MeshPointAt, MeshVS, ColorNormalPS, GBufferPS,
// SHADOW_DEPTH_PIXEL_SHADER, the object buffers, World,
// WorldInverseTranspose, ViewProjection, MaterialIndex, ObjectIndex and
// BoundedIndex.
#ifndef UBER_SHADER_WHOLE_MESH_FXH
#define UBER_SHADER_WHOLE_MESH_FXH

#define TRIANGLE_OCTREE_CAPTURE_HAS_INDICES
#include "TriangleOctreeCapture.h"

StructuredBuffer<uint> WholeMeshCorners : INDEXBUFFER;
uint WholeMeshTriangleCount : NUMTRIANGLES;

[numthreads(64, 1, 1)]
void CaptureTrianglesCS(uint3 id : SV_DispatchThreadID)
{
    const uint t = id.x;
    uint corners, points, normals, uvs, captured, stride;
    WholeMeshCorners.GetDimensions(corners, stride);
    RWSceneTriangleBuffer.GetDimensions(captured, stride);
    if (t >= WholeMeshTriangleCount || 3 * t + 2 >= corners || SceneTriangleIndexOffset + t >= captured)
        return;
    Positions.GetDimensions(points, stride);
    Normals.GetDimensions(normals, stride);
    Uvs.GetDimensions(uvs, stride);
    float3 p[3], n[3];
    float2 uv[3];
    [unroll] for (uint k = 0; k < 3; ++k) {
        const uint pointIndex = BoundedIndex(WholeMeshCorners[3 * t + k], points);
        p[k] = mul(mul(float4(Positions[pointIndex].xyz, 1.0), World), ViewProjection).xyz;
        float3 normal = HasVertexNormals != 0 && normals > 0 ? Normals[BoundedIndex(pointIndex, normals)].xyz
                                                             : float3(0, 0, 0);
        normal = mul(float4(normal, 0.0), WorldInverseTranspose).xyz;
        const float l = length(normal);
        n[k] = l > 0.0 ? normal / l : float3(0, 0, 0);
        uv[k] = HasVertexUVs != 0 && uvs > 0 ? Uvs[BoundedIndex(pointIndex, uvs)].xy : float2(0, 0);
    }
    // Smoothing 1 keeps the corners' own normals; a corner without one
    // takes the face's.
    const float4 white = float4(1, 1, 1, 1);
    WriteCapturedTriangle(t, CaptureTriangle(p[0], p[1], p[2], n[0], n[1], n[2], uv[0], uv[1], uv[2], white, white,
                                             white, false, 1.0, 0, t));
}

// "CopyTriangleOctreeGeometry": the standard mesh path of the capture. One
// thread per triangle of every instance (NUMINSTANCES, at least 1): the
// corners come from MeshVS as a triangle-list draw would see them, in world
// space; the view (world to grid while the octree captures) and the
// projection (identity) take them into grid space.
uint CopyInstanceCount : NUMINSTANCES;

[numthreads(64, 1, 1)]
void CopyTriangleOctreeGeometryCS(uint3 id : SV_DispatchThreadID)
{
    uint captured, stride;
    RWSceneTriangleBuffer.GetDimensions(captured, stride);
    const uint perInstance = WholeMeshTriangleCount;
    const uint instances = max(CopyInstanceCount, 1u);
    if (perInstance == 0 || id.x >= perInstance * instances || SceneTriangleIndexOffset + id.x >= captured)
        return;
    const uint t = id.x % perInstance;
    const uint instance = id.x / perInstance;
    float3 p[3], n[3];
    float2 uv[3];
    float4 c[3];
    [unroll] for (uint k = 0; k < 3; ++k) {
        const MeshPoint v = MeshPointAt(3 * t + k, instance);
        p[k] = mul(float4(v.worldPosition, 1.0), ViewProjection).xyz;
        float3 normal = mul(float4(v.normal, 0.0), ViewProjection).xyz;
        const float l = length(normal);
        n[k] = l > 0.0 ? normal / l : float3(0, 0, 0);
        uv[k] = v.uv;
        c[k] = v.colour;
    }
#ifdef DEFORMER_VERTEX_COLOURS
    const bool hasColours = true;
#else
    const bool hasColours = false;
#endif
    WriteCapturedTriangle(id.x, CaptureTriangle(p[0], p[1], p[2], n[0], n[1], n[2], uv[0], uv[1], uv[2], c[0], c[1],
                                                c[2], hasColours, 1.0, 0, t));
}

technique11 CopyTriangleOctreeGeometry
{
    pass P0
    {
        SetComputeShader(CompileShader(cs_5_0, CopyTriangleOctreeGeometryCS()));
    }
}

technique11 RenderVoxels
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MeshVS()));
        SetPixelShader(CompileShader(ps_5_0, ColorNormalPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(CurrentRasterState);
    }
}

technique11 RenderVoxelsShadow
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MeshVS()));
        SetPixelShader(SHADOW_DEPTH_PIXEL_SHADER);
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(CurrentRasterState);
    }
}

technique11 RenderVoxelsGBuffer
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MeshVS()));
        SetPixelShader(CompileShader(ps_5_0, GBufferPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(CurrentRasterState);
    }
}

technique11 CaptureTriangles
{
    pass P0
    {
        SetComputeShader(CompileShader(cs_5_0, CaptureTrianglesCS()));
    }
}

#endif
