// The world positions and normals of particle mesh vertices, for effects of
// particle nodes that follow meshes (see ParticleMeshData.h): one thread per
// vertex record of one object, r = LAYERVERTEX0 + t for t below
// LAYERVERTEXCOUNT. The record's vertex within its layer picks the deformed
// position and point normal (per point, not per triangle corner); the
// position is placed by WORLD, the normal turned by it and normalised.
//
// An effect that declares its own WORLD matrix defines
// PARTICLE_MESH_WORLD as that variable's name before including this.

#include "ShaderSharedStructures.h"

StructuredBuffer<ParticleMeshVertex> MeshVertexBuffer : MESHVERTEXBUFFER;
struct ParticleMeshDeformedVertex { float4 v; };
StructuredBuffer<ParticleMeshDeformedVertex> DeformedVertexBuffer : DEFORMEDVERTEXBUFFER;
struct ParticleMeshDeformedNormal { float4 v; };
StructuredBuffer<ParticleMeshDeformedNormal> DeformedNormalBuffer : DEFORMEDVERTEXNORMALBUFFER;
struct ParticleMeshWorldPosition { float4 v; };
RWStructuredBuffer<ParticleMeshWorldPosition> RWMeshPositionBuffer : RWVERTEXBUFFER;
struct ParticleMeshWorldNormal { float4 v; };
RWStructuredBuffer<ParticleMeshWorldNormal> RWMeshNormalBuffer : RWNORMALBUFFER;
uint LayerVertex0 : LAYERVERTEX0;
uint LayerVertexCount : LAYERVERTEXCOUNT;

#ifndef PARTICLE_MESH_WORLD
float4x4 ParticleMeshWorld : WORLD;
#define PARTICLE_MESH_WORLD ParticleMeshWorld
#endif

[numthreads(64, 1, 1)]
void GenerateVertexPositionsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= LayerVertexCount)
        return;
    uint r = LayerVertex0 + id.x;
    uint records, outputs, normalOutputs, deformed, deformedNormals, stride;
    MeshVertexBuffer.GetDimensions(records, stride);
    RWMeshPositionBuffer.GetDimensions(outputs, stride);
    RWMeshNormalBuffer.GetDimensions(normalOutputs, stride);
    DeformedVertexBuffer.GetDimensions(deformed, stride);
    DeformedNormalBuffer.GetDimensions(deformedNormals, stride);
    if (r >= records || r >= outputs || r >= normalOutputs)
        return;
    uint k = MeshVertexBuffer[r].m_originalVertexIndex;
    float3 p = k < deformed ? DeformedVertexBuffer[k].v.xyz : MeshVertexBuffer[r].m_position;
    float3 n = k < deformedNormals ? DeformedNormalBuffer[k].v.xyz : float3(0, 1, 0);
    RWMeshPositionBuffer[r].v = float4(mul(float4(p, 1.0), PARTICLE_MESH_WORLD).xyz, 1.0);
    float3 turned = mul(float4(n, 0.0), PARTICLE_MESH_WORLD).xyz;
    float l = length(turned);
    RWMeshNormalBuffer[r].v = float4(l > 0.0 ? turned / l : turned, 0.0);
}

technique11 GenerateVertexPositions { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateVertexPositionsCS())); } }
