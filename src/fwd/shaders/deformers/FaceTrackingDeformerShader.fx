// The face tracking deformer: vertex i goes to landmark i of the linked
// face tracker (FACEPOSITIONBUFFER, one float4 per landmark). With chunks
// each vertex keeps its offset from its chunk's position and is placed
// relative to its own landmark. Vertices without a landmark (index at or
// past the buffer's length) stay where they are.
#include "DeformerCommon.fxh"

DEFORMER_READ_BUFFER(float4, FaceLandmarkElement, FacePositionBuffer, FACEPOSITIONBUFFER)
DEFORMER_LENGTH_OF(FacePositionBuffer)


[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount || i >= Length_RWVertexBuffer() || i >= Length_FacePositionBuffer())
        return;
    float4 v = RWVertexBuffer[i].v;
    float3 p = v.xyz;
    if (UseChunks != 0 && i < Length_VertexChunkIndexBuffer()) {
        uint k = VertexChunkIndexBuffer[i].v;
        if (k < Length_ChunkPositionBuffer())
            p = ChunkPositionBuffer[k].v.xyz;
    }
    float3 landmark = FacePositionBuffer[i].v.xyz;
    RWVertexBuffer[i].v = float4(v.xyz + (landmark - p), v.w);
}

DEFORMER_COMPUTE_TECHNIQUE(ApplyDisplacement, ApplyDisplacementCS)
