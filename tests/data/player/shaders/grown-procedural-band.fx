// A document's own template for "Clone To Procedurals": the shape is the
// procedural tree's distance less 0.125 (a sphere of radius r grows to
// r + 0.125), the band's coverage is taken at once (no smoothing) and each
// covered cell gets an unturned clone. Without the tree's code in front of
// it nothing is covered.
#include "ShaderSharedStructures.h"

RWStructuredBuffer<CloneInstanceRecord> GrownClones : RWCLONEINSTANCEBUFFER;
RWTexture3D<float4> GrownNext : RWVOXELBUFFER;
RWTexture3D<float4> GrownNextCoverage : RWVOXELCOLOURBUFFER;
Texture3D<float4> GrownCoverage : VOXELCOLOURBUFFER;

float4x4 GrownGridToWorld : GRIDTOWORLD;
float4x4 GrownParent : CHILDCLONERTRANSFORM;
float3 GrownInvResolution : INVVOXELRESOLUTION;
float3 GrownCellScale : CELLWORLDSCALE;
float GrownCloneScale : CLONESCALE;
float GrownOuter : DISTANCETHRESHOLD;
float GrownInner : INNERDISTANCETHRESHOLD;
int GrownWidth : GRIDWIDTH;
int GrownHeight : GRIDHEIGHT;
int GrownDepth : GRIDDEPTH;

float GrownDistance(float3 p)
{
#ifdef USE_GENERATED_SHADER
    float4 colour = float4(1.0, 1.0, 1.0, 1.0);
    return EvaluateDistanceFieldLinear(p, colour) - 0.125;
#else
    return 1.0e6;
#endif
}

bool GrownOutside(uint3 c) { return c.x >= uint(GrownWidth) || c.y >= uint(GrownHeight) || c.z >= uint(GrownDepth); }

float3 GrownCell(uint3 c) { return mul(float4(float3(c) * GrownInvResolution, 1.0), GrownGridToWorld).xyz; }

[numthreads(4, 4, 4)]
void GrownUpdateCS(uint3 c : SV_DispatchThreadID)
{
    if (GrownOutside(c))
        return;
    float d = GrownDistance(GrownCell(c));
    float coverage = saturate((GrownOuter - d) * 100.0) * saturate((d - GrownInner) * 100.0);
    GrownNext[c] = float4(0.0, 0.0, 0.0, coverage);
    GrownNextCoverage[c] = float4(0.0, 0.0, 0.0, coverage);
}

[numthreads(4, 4, 4)]
void GrownCloneCS(uint3 c : SV_DispatchThreadID)
{
    if (GrownOutside(c))
        return;
    float s = GrownCoverage.Load(int4(c, 0)).w;
    if (!(s > 0.0000001))
        return;
    CloneInstance r;
    r.m_parentTransform = GrownParent;
    r.m_position = GrownCell(c);
    r.m_rotation = float3(0.0, 0.0, 0.0);
    r.m_scale = GrownCellScale * GrownInvResolution * s * GrownCloneScale;
    r.m_clonedObjectIndexAndFlags = 0;
    r.m_parentIndex = 0;
    r.m_index = c.x + c.y * uint(GrownWidth) + c.z * uint(GrownWidth) * uint(GrownHeight);
    r.m_colour = float4(1.0, 1.0, 1.0, 1.0);
    r.m_rotQuat = float4(0.0, 0.0, 0.0, 0.0);
    r.m_origPosition = r.m_position;
    r.m_origRotation = r.m_rotation;
    r.m_origScale = r.m_scale;
    r.m_pad = 0;
    uint capacity, stride;
    GrownClones.GetDimensions(capacity, stride);
    uint slot = GrownClones.IncrementCounter();
    if (slot < capacity)
        GrownClones[slot] = PackCloneInstance(r);
}

technique11 UpdateVoxelBuffer { pass P0 { SetComputeShader(CompileShader(cs_5_0, GrownUpdateCS())); } }
technique11 GenerateVoxelClones { pass P0 { SetComputeShader(CompileShader(cs_5_0, GrownCloneCS())); } }
