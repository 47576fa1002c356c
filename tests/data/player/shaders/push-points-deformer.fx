// An object's deform effect of a document's own: its smoothing pass moves
// every point 1.5 units along x. It has none of the other passes.
struct PushVertex { float4 v; };
StructuredBuffer<PushVertex> VertexBuffer : VERTEXBUFFER;
RWStructuredBuffer<PushVertex> RWVertexBuffer : RWVERTEXBUFFER;
uint PointCount : POINTCOUNT;

[numthreads(64, 1, 1)]
void PushCS(uint3 id : SV_DispatchThreadID)
{
    uint n, s;
    RWVertexBuffer.GetDimensions(n, s);
    if (id.x >= PointCount || id.x >= n) return;
    RWVertexBuffer[id.x].v = VertexBuffer[id.x].v + float4(1.5, 0.0, 0.0, 0.0);
}

technique11 SmoothVertices { pass p0 { SetComputeShader(CompileShader(cs_5_0, PushCS())); } }
