// Melts a procedural distance field: samples it into a voxel volume only in
// 4 x 4 x 4 blocks near the surface and blurs each block with a separable
// five-tap filter. The first pass samples the generated distance function
// (compiled in front of this text); later passes are this effect alone and
// read the previous result from VOXELTEXTURE instead. Neighbourhood cells
// outside the volume read the nearest cell inside it.
#include "ShaderSharedStructures.h"
#include "ShaderRandom.h"

float4x4 World : WORLD;
float4x4 WorldView : WORLDVIEW;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 View : VIEW;
float4x4 ViewInverse : VIEWINVERSE;
float4x4 ViewProjection : VIEWPROJECTION;
float4x4 Projection : PROJECTION;
float4x4 MeltGridToWorld : GRIDTOWORLD;
float3 MeltGridSize : GRIDSIZE;
float3 MeltInvGridSize : INVGRIDSIZE;
int MeltGridWidth : GRIDWIDTH;
int MeltGridHeight : GRIDHEIGHT;
int MeltGridDepth : GRIDDEPTH;
RWTexture3D<float> RWVoxelTexture : RWVOXELTEXTURE;
Texture3D<float> VoxelTexture : VOXELTEXTURE;
AppendStructuredBuffer<uint2> RWActiveCellBuffer : RWACTIVECELLBUFFER;
StructuredBuffer<uint2> ActiveCellBuffer : ACTIVECELLBUFFER;
float LevelBlendAmount : LEVELBLENDAMOUNT;

groupshared float Neighbourhood[8 * 8 * 8];

float4 EvaluateDistanceVolume(float3 pos, out float dist)
{
    float4 colour = float4(1.0f, 1.0f, 1.0f, 1.0f);
#ifdef USE_GENERATED_SHADER
    dist = EvaluateDistanceFieldLinear(pos, colour);
#else
    dist = length(pos) - 0.5f;
#endif
    return colour;
}

int3 MeltGridDimensions() { return int3(MeltGridWidth, MeltGridHeight, MeltGridDepth); }

// The source distance at cell c of a grid of the current size (clamped
// into the grid): the generated function at the cell's world position,
// or without generated code the previous result at the cell.
float MeltSourceDistance(int3 c)
{
    c = clamp(c, int3(0, 0, 0), MeltGridDimensions() - 1);
    float dist;
#ifdef USE_GENERATED_SHADER
    EvaluateDistanceVolume(mul(float4(float3(c) * MeltInvGridSize, 1.0f), MeltGridToWorld).xyz, dist);
#else
    dist = VoxelTexture.Load(int4(c, 0));
#endif
    return dist;
}

[numthreads(4, 4, 4)]
void GenerateVoxelsLowCS(uint3 c : SV_DispatchThreadID)
{
    if (any(int3(c) >= MeltGridDimensions())) return;
    float dist;
#ifdef USE_GENERATED_SHADER
    EvaluateDistanceVolume(mul(float4(float3(c) * MeltInvGridSize, 1.0f), MeltGridToWorld).xyz, dist);
#else
    uint fw, fh, fd;
    VoxelTexture.GetDimensions(fw, fh, fd);
    int3 fine = min(int3(c) * 4, int3(fw, fh, fd) - 1);
    dist = VoxelTexture.Load(int4(fine, 0));
#endif
    if (dist < length(MeltInvGridSize) * 8.0f) RWActiveCellBuffer.Append(uint2(c.x | (c.y << 16), c.z));
}

float MeltBlurAlong(int3 centre, int3 axis)
{
    float sum = 0.0f, weights = 0.0f;
    [unroll] for (int i = 0; i < 5; ++i) {
        float w = 1.0f - abs(float(i) - 2.0f) / 2.5f;
        int3 p = centre + axis * (i - 2);
        sum += Neighbourhood[p.x + 8 * p.y + 64 * p.z] * w;
        weights += w;
    }
    return sum / weights;
}

[numthreads(4, 4, 4)]
void GenerateVoxelsCS(uint3 t : SV_GroupThreadID, uint3 group : SV_GroupID)
{
    uint2 g = ActiveCellBuffer[group.x];
    int3 origin = int3(g.x & 0xFFFF, g.x >> 16, g.y) * 4;
    [unroll] for (int i = 0; i < 8; ++i) {
        int3 o = int3(t) + int3(4 * (i & 1), 2 * (i & 2), i & 4);
        Neighbourhood[o.x + 8 * o.y + 64 * o.z] = MeltSourceDistance(origin - 2 + o);
    }
    GroupMemoryBarrierWithGroupSync();
    int3 centre = int3(t) + 2;
    int centreIndex = centre.x + 8 * centre.y + 64 * centre.z;
    float original = Neighbourhood[centreIndex];
    float value = MeltBlurAlong(centre, int3(1, 0, 0));
    GroupMemoryBarrierWithGroupSync();
    Neighbourhood[centreIndex] = value;
    GroupMemoryBarrierWithGroupSync();
    value = MeltBlurAlong(centre, int3(0, 1, 0));
    GroupMemoryBarrierWithGroupSync();
    Neighbourhood[centreIndex] = value;
    GroupMemoryBarrierWithGroupSync();
    value = MeltBlurAlong(centre, int3(0, 0, 1));
    GroupMemoryBarrierWithGroupSync();
    Neighbourhood[centreIndex] = value;
    GroupMemoryBarrierWithGroupSync();
    int3 cell = origin + int3(t);
    if (all(cell < MeltGridDimensions())) RWVoxelTexture[cell] = lerp(original, value, LevelBlendAmount);
}

technique11 GenerateVoxelsLow
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateVoxelsLowCS())); }
}

technique11 GenerateVoxels
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateVoxelsCS())); }
}
