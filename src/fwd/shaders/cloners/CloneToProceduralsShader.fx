// The procedural cloner's kernels. The grid is X x Y x Z cells; cell c
// stands for the point (c / resolution) taken by GridToWorld onto the
// cube -1..1 of the grid's box. The shape's distance comes from the code
// generated in front of this text (USE_GENERATED_SHADER); alone, the text
// models a sphere of radius 0.5.
//
// - "UpdateVoxelBuffer": per cell, the coverage of the band between
//   InnerDistanceThreshold and DistanceThreshold (0.01 ramps at both edges)
//   and the shape's normal; the voxel volume (xyz normal, w coverage) and
//   the colour volume (w coverage) move towards them by the stiffness rates.
// - "GenerateVoxelClones": one clone record appended per covered cell,
//   sized by its smoothed coverage and optionally turned along its normal.
// - "ClampCloneCount": the appended count limited to the buffer's capacity.

#include "ShaderSharedStructures.h"
#include "ShaderRandom.h"
#include "FastPerlinShader.h"

RWStructuredBuffer<CloneInstanceRecord> RWCloneInstanceBuffer : RWCLONEINSTANCEBUFFER;

Texture3D<float4> PreviousVoxelBuffer : PREVIOUSVOXELBUFFER;
Texture3D<float4> PreviousVoxelColourBuffer : PREVIOUSVOXELCOLOURBUFFER;
RWTexture3D<float4> RWVoxelBuffer : RWVOXELBUFFER;
RWTexture3D<float4> RWVoxelColourBuffer : RWVOXELCOLOURBUFFER;
Texture3D<float4> VoxelBuffer : VOXELBUFFER;
Texture3D<float4> VoxelColourBuffer : VOXELCOLOURBUFFER;

float4x4 ChildClonerTransform : CHILDCLONERTRANSFORM;
uint RotationAffectsClones : ROTATIONAFFECTSCLONES;
uint ScaleAffectsClones : SCALEAFFECTSCLONES;
float CloneScale : CLONESCALE;
float DistanceThreshold : DISTANCETHRESHOLD;
float InnerDistanceThreshold : INNERDISTANCETHRESHOLD;
float3 VoxelResolution : VOXELRESOLUTION;
float3 InvVoxelResolution : INVVOXELRESOLUTION;
int GridWidth : GRIDWIDTH;
int GridHeight : GRIDHEIGHT;
int GridDepth : GRIDDEPTH;
float4x4 GridToWorld : GRIDTOWORLD;
float4x4 WorldToGrid : WORLDTOGRID;
float RotationAdaptionRate : ROTATIONADAPTIONRATE;
float ScaleAdaptionRate : SCALEADAPTIONRATE;
float3 CellWorldScale : CELLWORLDSCALE;
// 0 on a first update: the previous volumes then read as zero.
uint HasPreviousVoxelBuffer : HASPREVIOUSVOXELBUFFER;

// The shape's signed distance at a world position.
float ShapeDistance(float3 p)
{
#ifdef USE_GENERATED_SHADER
    float4 colour = float4(1.0, 1.0, 1.0, 1.0);
    return EvaluateDistanceFieldLinear(p, colour);
#else
    return length(p) - 0.5;
#endif
}

// The band's coverage at p; d the distance there.
float EvaluateDistanceVolume(float3 p, out float d)
{
    d = ShapeDistance(p);
    return saturate((DistanceThreshold - d) * 100.0) * saturate((d - InnerDistanceThreshold) * 100.0);
}

float3 EvaluateNormal(float3 p, float delta)
{
#ifdef USE_GENERATED_SHADER
    float3 d1 = float3(ShapeDistance(p + float3(delta, 0, 0)), ShapeDistance(p + float3(0, delta, 0)),
                       ShapeDistance(p + float3(0, 0, delta)));
    float3 d2 = float3(ShapeDistance(p - float3(delta, 0, 0)), ShapeDistance(p - float3(0, delta, 0)),
                       ShapeDistance(p - float3(0, 0, delta)));
    return normalize(d2 - d1);
#else
    return float3(0.0, 1.0, 0.0);
#endif
}

bool InsideGrid(uint3 c) { return c.x < uint(GridWidth) && c.y < uint(GridHeight) && c.z < uint(GridDepth); }

float3 CellWorldPosition(uint3 c) { return mul(float4(float3(c) * InvVoxelResolution, 1.0), GridToWorld).xyz; }

[numthreads(4, 4, 4)]
void CS_UpdateVoxelBuffer(uint3 c : SV_DispatchThreadID)
{
    if (!InsideGrid(c))
        return;
    float3 world = CellWorldPosition(c);
    float d;
    float coverage = EvaluateDistanceVolume(world, d);
    float3 n = EvaluateNormal(world, 0.001);
    float4 previous = float4(0, 0, 0, 0), previousColour = float4(0, 0, 0, 0);
    if (HasPreviousVoxelBuffer != 0) {
        previous = PreviousVoxelBuffer.Load(int4(c, 0));
        previousColour = PreviousVoxelColourBuffer.Load(int4(c, 0));
    }
    float rate = previous.w > 0.0 ? RotationAdaptionRate : 1.0;
    float4 next;
    next.xyz = coverage > 0.0 ? previous.xyz + rate * (n - previous.xyz) : previous.xyz;
    next.w = previous.w + ScaleAdaptionRate * (coverage - previous.w);
    float l = length(next.xyz);
    if (l > 0.0)
        next.xyz /= l;
    float4 colour = previousColour;
    colour.w = previousColour.w + ScaleAdaptionRate * (coverage - previousColour.w);
    RWVoxelBuffer[c] = next;
    RWVoxelColourBuffer[c] = colour;
}

[numthreads(4, 4, 4)]
void CS_GenerateVoxelClones(uint3 c : SV_DispatchThreadID)
{
    if (!InsideGrid(c))
        return;
    float4 v = VoxelBuffer.Load(int4(c, 0));
    float4 k = VoxelColourBuffer.Load(int4(c, 0));
    if (!(k.w > 0.0))
        return;
    float s = k.w;
    float3 position = CellWorldPosition(c);
    float3 scale = ScaleAffectsClones != 0 ? CellWorldScale * InvVoxelResolution * s * CloneScale : (CloneScale * s).xxx;
    float3 rotation = float3(0, 0, 0);
    if (RotationAffectsClones != 0 && length(v.xyz) > 0.001) {
        float3 n = normalize(v.xyz);
        rotation = float3(asin(-n.y), atan2(n.x, n.z), 0.0);
    }
    if (!(s > 0.0000001))
        return;

    CloneInstance r;
    r.m_parentTransform = ChildClonerTransform;
    r.m_position = position;
    r.m_rotation = rotation;
    r.m_scale = scale;
    r.m_clonedObjectIndexAndFlags = 0;
    r.m_parentIndex = 0;
    r.m_index = c.x + c.y * uint(GridWidth) + c.z * uint(GridWidth) * uint(GridHeight);
    r.m_colour = float4(1, 1, 1, 1);
    r.m_rotQuat = float4(0, 0, 0, 0);
    r.m_origPosition = position;
    r.m_origRotation = rotation;
    r.m_origScale = scale;
    r.m_pad = 0;

    uint slot = RWCloneInstanceBuffer.IncrementCounter();
    uint capacity, stride;
    RWCloneInstanceBuffer.GetDimensions(capacity, stride);
    if (slot < capacity)
        RWCloneInstanceBuffer[slot] = PackCloneInstance(r);
}

RWStructuredBuffer<uint> RWCloneCountBuffer : RWCLONECOUNTBUFFER;
uint CloneCount : CLONECOUNT;

// count[0] = min(count[0], CloneCount): the appended count never names
// records past the buffer.
[numthreads(1, 1, 1)]
void CS_ClampCloneCount(uint3 id : SV_DispatchThreadID)
{
    RWCloneCountBuffer[0] = min(RWCloneCountBuffer[0], CloneCount);
}

technique11 UpdateVoxelBuffer { pass P0 { SetComputeShader(CompileShader(cs_5_0, CS_UpdateVoxelBuffer())); } }
technique11 GenerateVoxelClones { pass P0 { SetComputeShader(CompileShader(cs_5_0, CS_GenerateVoxelClones())); } }
technique11 ClampCloneCount { pass P0 { SetComputeShader(CompileShader(cs_5_0, CS_ClampCloneCount())); } }
