// The face tracking deformer: vertex i goes to landmark i of the linked
// face tracker (FACEPOSITIONBUFFER, one float4 per landmark). With chunks
// each vertex keeps its offset from its chunk's position and is placed
// relative to its own landmark. Vertices without a landmark (index at or
// past the buffer's length) stay where they are.
#include "DeformerBufferDecl.fxh"

WRITE_BUFFER(float4, FaceVertexElement, RWVertexBuffer, RWVERTEXBUFFER)
READ_BUFFER(uint, FaceChunkIndexElement, VertexChunkIndexBuffer, VERTEXCHUNKINDEXBUFFER)
READ_BUFFER(float4, FaceChunkPositionElement, ChunkPositionBuffer, CHUNKPOSITIONBUFFER)
READ_BUFFER(float4, FaceLandmarkElement, FacePositionBuffer, FACEPOSITIONBUFFER)
LENGTH_OF(RWVertexBuffer)
LENGTH_OF(VertexChunkIndexBuffer)
LENGTH_OF(ChunkPositionBuffer)
LENGTH_OF(FacePositionBuffer)

uint PointCount : POINTCOUNT;
int UseChunks : USECHUNKS;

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

technique11 ApplyDisplacement { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyDisplacementCS())); } }
