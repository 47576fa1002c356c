// The chunk effector deformer: every chunk of a mesh becomes a clone record
// at its chunk position (identity rotation, unit scale), the effectors
// linked to the deformer change the records as they would a cloner's, and
// every vertex is carried along with its chunk's record: turned and scaled
// about the chunk position, moved to the record's position, then mapped by
// the record's parent transform (its rows dotted with (t, 1)). Untouched
// records give every vertex back exactly.
#include "ShaderSharedStructures.h"
#include "DeformerCommon.fxh"

RWStructuredBuffer<CloneInstanceRecord> RWCloneInstanceBuffer : RWCLONEINSTANCEBUFFER;
StructuredBuffer<CloneInstanceRecord> CloneInstanceBuffer : CLONEINSTANCEBUFFER;
DEFORMER_LENGTH_OF(RWCloneInstanceBuffer)
DEFORMER_LENGTH_OF(CloneInstanceBuffer)

uint ChunkCount : CHUNKCOUNT;

[numthreads(64, 1, 1)]
void GenerateClonesCS(uint3 id : SV_DispatchThreadID)
{
    uint t = id.x;
    if (t >= ChunkCount || t >= Length_ChunkPositionBuffer())
        return;
    float3 p = ChunkPositionBuffer[t].v.xyz;
    CloneInstance r;
    r.m_parentTransform = float4x4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    r.m_position = p;
    r.m_rotation = float3(0, 0, 0);
    r.m_scale = float3(1, 1, 1);
    r.m_clonedObjectIndexAndFlags = 0;
    r.m_parentIndex = 0;
    r.m_index = t;
    r.m_colour = float4(1, 1, 1, 1);
    r.m_rotQuat = float4(0, 0, 0, 0);
    r.m_origPosition = p;
    r.m_origRotation = float3(0, 0, 0);
    r.m_origScale = float3(1, 1, 1);
    r.m_pad = 0;
    RWCloneInstanceBuffer.IncrementCounter();
    if (t < Length_RWCloneInstanceBuffer())
        RWCloneInstanceBuffer[t] = PackCloneInstance(r);
}

[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount || i >= Length_RWVertexBuffer() || i >= Length_VertexChunkIndexBuffer())
        return;
    uint k = VertexChunkIndexBuffer[i].v;
    if (k >= Length_ChunkPositionBuffer() || k >= Length_CloneInstanceBuffer())
        return;
    float3 c = ChunkPositionBuffer[k].v.xyz;
    CloneInstance r = UnpackCloneInstance(CloneInstanceBuffer[k]);
    float a = r.m_rotation.x, b = r.m_rotation.y, cb = r.m_rotation.z;
    float sa = sin(a), ca = cos(a), sb = sin(b), cbh = cos(b), sc = sin(cb), cc = cos(cb);
    float3 row0 = r.m_scale.x * float3(cc * cbh + sc * sb * sa, ca * sc, -cc * sb + sc * sa * cbh);
    float3 row1 = r.m_scale.y * float3(-sc * cbh + cc * sb * sa, ca * cc, sc * sb + cc * sa * cbh);
    float3 row2 = r.m_scale.z * float3(sb * ca, -sa, ca * cbh);
    float4 v = RWVertexBuffer[i].v;
    float3 d = v.xyz - c;
    float4 t = float4(d.x * row0 + d.y * row1 + d.z * row2 + r.m_position, 1.0);
    float3 moved = float3(dot(t, r.m_parentTransform[0]), dot(t, r.m_parentTransform[1]),
                          dot(t, r.m_parentTransform[2]));
    RWVertexBuffer[i].v = float4(moved, v.w);
}

DEFORMER_COMPUTE_TECHNIQUE(GenerateClones, GenerateClonesCS)
DEFORMER_COMPUTE_TECHNIQUE(ApplyDisplacement, ApplyDisplacementCS)
