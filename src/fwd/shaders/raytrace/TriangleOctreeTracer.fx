// The triangle octree node's passes, drawn as one full-screen triangle:
//
// - "RaytraceShadows": for every pixel of the light's G-buffer, a ray from
//   the surface toward the light through the octree; the pixel gets 1 where
//   the light is seen, 0 where a triangle is in the way (every channel).
// - "RenderVoxels": the debug view: a ray from the eye through each pixel;
//   where it hits a listed triangle the pixel shows the hit normal, elsewhere
//   the target is left as it is.
// - "GenerateCellGBuffers": for every compacted cell ordinal, the surface of
//   the cell's first listed triangle at the cell's centre (colour: its
//   material's colour times its vertex colour, white without either; normal,
//   specular, a spare target and the world position; the position's w is
//   the triangle's index plus one, 0 for an empty ordinal).
// - "LightCells": the light cache's lit colour: each baked cell's colour
//   times the ambient colour plus, for each light, its colour times the
//   cosine toward it where a ray from the cell reaches it through the
//   octree (the cell's own triangle does not count).
// - "MarkCellOrdinals": a depth mask over the cell atlas, the triangle's
//   depth at every ordinal the compaction gave a cell, the cleared far
//   depth elsewhere. "GenerateCellGBuffers" and "LightCells" test it
//   (equal depth) when it is bound: an ordinal without a cell keeps its
//   targets' clear (zero), which is all either pass writes there, and a
//   CPU rasteriser skips the shading of every block without a cell (after
//   an early return or a discard it still shades the whole block). Drawn
//   without a depth target, the two passes run over every texel.

#include "ShaderSharedStructures.h"
#include "TriangleOctreeIntersection.h"

Texture2D<float> DepthBuffer : DEPTHBUFFER;
Texture2D<float4> NormalBuffer : NORMALBUFFER;
float4x4 TracerInverseViewProjection : TRACERINVERSEVIEWPROJECTION;
float3 TracerEyePosition : TRACEREYEPOSITION;
float3 VoxelLightPosition : VOXELLIGHTPOS;
float3 VoxelLightDirection : VOXELLIGHTDIRECTION;
uint VoxelLightDirectional : VOXELLIGHTDIRECTIONAL;
uint AffectingObjectMask : AFFECTINGOBJECTMASK;
Texture2D<float4> CellColourBuffer : COLOURBUFFER;
Texture2D<float4> CellWorldPositionBuffer : WORLDPOSITIONBUFFER;
#define CELL_MAX_LIGHTS 8
// World position (w 1) or the direction toward the light (w 0).
float4 CellLightPositions[CELL_MAX_LIGHTS] : CELLLIGHTPOSITIONS;
float4 CellLightColours[CELL_MAX_LIGHTS] : CELLLIGHTCOLOURS;
uint CellLightCount : CELLLIGHTCOUNT;
float4 CellAmbientColour : CELLAMBIENTCOLOUR;

struct TracerVertex {
    float4 position : SV_Position;
    float2 ndc : TEXCOORD0;
};

TracerVertex TracerVS(uint id : SV_VertexID)
{
    TracerVertex o;
    float2 corner = float2((id << 1) & 2, id & 2);
    o.ndc = corner * float2(2, -2) + float2(-1, 1);
    o.position = float4(o.ndc, 0, 1);
    return o;
}

float3 TracerWorldAt(float2 ndc, float depth)
{
    float4 p = mul(float4(ndc, depth, 1.0), TracerInverseViewProjection);
    return p.xyz / p.w;
}

float4 RaytraceShadowsPS(TracerVertex input) : SV_Target
{
    float depth = DepthBuffer.Load(int3(input.position.xy, 0));
    if (depth >= 1.0) return float4(1, 1, 1, 1);
    float3 world = TracerWorldAt(input.ndc, depth);
    float3 origin = mul(float4(world, 1.0), WorldToGridTransform).xyz;
    // Grid-space light: a direction for directional lights (the grid's
    // scale shortens it, so it is made longer than the grid's diagonal to
    // leave the grid from anywhere inside), else a point.
    float directionLength = length(VoxelLightDirection);
    float3 toLight = VoxelLightDirectional != 0
                         ? (directionLength > 0.0 ? -VoxelLightDirection * (2.0 / directionLength) : float3(0, 0, 0))
                         : VoxelLightPosition - origin;
    // Start a little off the surface, toward the light, so that the
    // surface's own triangles do not shadow it.
    float offset = 0.5 / (float(VoxelResolution.x) * float(max(OctreeBrickSize, 1u)));
    float3 start = origin + toLight * (offset / max(length(toLight), 1e-6));
    float distance;
    float2 barycentric;
    uint hit = TraceTriangleOctree(start, origin + toLight - start, 1.0, OCTREE_NO_TRIANGLE, distance, barycentric);
    if (hit != OCTREE_NO_TRIANGLE) {
        TriangleData t = OctreeTriangle(hit);
        if ((AffectingObjectMask & (1u << (t.m_objectIndex & 31))) != 0) return float4(0, 0, 0, 0);
    }
    return float4(1, 1, 1, 1);
}

float4 RenderVoxelsPS(TracerVertex input) : SV_Target
{
    float3 far = TracerWorldAt(input.ndc, 1.0);
    float3 origin = mul(float4(TracerEyePosition, 1.0), WorldToGridTransform).xyz;
    float3 end = mul(float4(far, 1.0), WorldToGridTransform).xyz;
    float distance;
    float2 barycentric;
    uint hit = TraceTriangleOctree(origin, end - origin, 1.0, OCTREE_NO_TRIANGLE, distance, barycentric);
    if (hit == OCTREE_NO_TRIANGLE) discard;
    float3 n = OctreeHitNormal(OctreeTriangle(hit), barycentric);
    return float4(abs(n), 1.0);
}

struct CellGBuffer {
    float4 colour : SV_Target0;
    float4 normal : SV_Target1;
    float4 specular : SV_Target2;
    float4 spare : SV_Target3;
    float4 position : SV_Target4;
};

StructuredBuffer<MaterialProperties> CellMaterials : MATERIALPARAMETERSBUFFER;

// The colour of the material the triangle was captured with (white when the
// frame has no material records).
float4 CellMaterialColour(TriangleData t)
{
    uint count, stride;
    CellMaterials.GetDimensions(count, stride);
    if (count == 0) return float4(1, 1, 1, 1);
    return CellMaterials[min(t.m_materialIndex, count - 1)].m_colour;
}

CellGBuffer GenerateCellGBuffersPS(TracerVertex input)
{
    CellGBuffer o = (CellGBuffer)0;
    uint2 ordinal = uint2(input.position.xy);
    uint packed = CellReversePixelOffsetTexture.Load(int3(ordinal, 0));
    if (packed == 0xFFFFFFFF) return o;
    uint2 texel = uint2(packed & 0xFFFF, packed >> 16);
    uint brick = (texel.y / 4) * 256 + texel.x / 16;
    uint voxelWord = BrickReverseMapTexture.Load(int3(brick % 256, brick / 256, 0));
    uint3 voxel = uint3(voxelWord & 0xFF, (voxelWord >> 8) & 0xFF, (voxelWord >> 16) & 0xFF);
    uint2 local = texel % uint2(16, 4);
    uint3 cell = voxel * 4 + uint3(local.x % 4, local.y, local.x / 4);
    uint offset, count;
    OctreeCellTriangles(texel, offset, count);
    if (count == 0) return o;
    uint triangleIndex = OctreeListedTriangle(offset);
    TriangleData t = OctreeTriangle(triangleIndex);
    float3 centre = (float3(cell) + 0.5) / (float(VoxelResolution.x) * 4.0);
    o.colour = CellMaterialColour(t) * UnpackTriangleColour(t.m_colour0);
    o.normal = float4(UnpackTriangleNormal(t.m_normal0), 1.0);
    o.specular = float4(0, 0, 0, 1);
    o.position = float4(mul(float4(centre, 1.0), GridToWorldTransform).xyz, float(triangleIndex + 1));
    return o;
}

float4 LightCellsPS(TracerVertex input) : SV_Target
{
    int3 pixel = int3(input.position.xy, 0);
    float4 position = CellWorldPositionBuffer.Load(pixel);
    if (position.w < 0.5) return float4(0, 0, 0, 0);
    uint own = uint(position.w + 0.5) - 1;
    float4 colour = CellColourBuffer.Load(pixel);
    float3 n = NormalBuffer.Load(pixel).xyz;
    n = dot(n, n) > 0.0 ? normalize(n) : float3(0, 0, 0);
    float3 light = CellAmbientColour.rgb;
    for (uint i = 0; i < min(CellLightCount, (uint)CELL_MAX_LIGHTS); ++i) {
        float4 l = CellLightPositions[i];
        float3 toLight = l.w > 0.5 ? l.xyz - position.xyz : l.xyz * 1000.0;
        float cosine = saturate(dot(n, normalize(toLight)));
        if (cosine <= 0.0) continue;
        float distance;
        float2 barycentric;
        uint hit = TraceTriangleOctreeWorld(position.xyz, toLight, 1.0, own, distance, barycentric);
        if (hit == OCTREE_NO_TRIANGLE) light += CellLightColours[i].rgb * cosine;
    }
    return float4(colour.rgb * light, 1.0);
}

void MarkCellOrdinalsPS(TracerVertex input)
{
    if (CellReversePixelOffsetTexture.Load(int3(input.position.xy, 0)) == 0xFFFFFFFF) discard;
}

DepthStencilState TracerNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
DepthStencilState TracerCellOrdinals { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = EQUAL; };
DepthStencilState TracerMarkCellOrdinals { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = ALWAYS; };
RasterizerState TracerNoCull { CullMode = NONE; };
BlendState TracerNoBlend { BlendEnable[0] = FALSE; };

technique11 RaytraceShadows
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, TracerVS()));
        SetPixelShader(CompileShader(ps_5_0, RaytraceShadowsPS()));
        SetDepthStencilState(TracerNoDepth, 0);
        SetRasterizerState(TracerNoCull);
        SetBlendState(TracerNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
    }
}

technique11 RenderVoxels
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, TracerVS()));
        SetPixelShader(CompileShader(ps_5_0, RenderVoxelsPS()));
        SetDepthStencilState(TracerNoDepth, 0);
        SetRasterizerState(TracerNoCull);
        SetBlendState(TracerNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
    }
}

technique11 GenerateCellGBuffers
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, TracerVS()));
        SetPixelShader(CompileShader(ps_5_0, GenerateCellGBuffersPS()));
        SetDepthStencilState(TracerCellOrdinals, 0);
        SetRasterizerState(TracerNoCull);
        SetBlendState(TracerNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
    }
}

technique11 LightCells
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, TracerVS()));
        SetPixelShader(CompileShader(ps_5_0, LightCellsPS()));
        SetDepthStencilState(TracerCellOrdinals, 0);
        SetRasterizerState(TracerNoCull);
        SetBlendState(TracerNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
    }
}

technique11 MarkCellOrdinals
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, TracerVS()));
        SetPixelShader(CompileShader(ps_5_0, MarkCellOrdinalsPS()));
        SetDepthStencilState(TracerMarkCellOrdinals, 0);
        SetRasterizerState(TracerNoCull);
        SetBlendState(TracerNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
    }
}
