// A deformer effect of a document's own: every point half a unit up.
struct LiftVertex { float4 v; };
RWStructuredBuffer<LiftVertex> RWVertexBuffer : RWVERTEXBUFFER;
uint PointCount : POINTCOUNT;

[numthreads(64, 1, 1)]
void LiftCS(uint3 id : SV_DispatchThreadID)
{
    uint n, s;
    RWVertexBuffer.GetDimensions(n, s);
    if (id.x >= PointCount || id.x >= n) return;
    RWVertexBuffer[id.x].v.y += 0.5;
}

technique11 ApplyDisplacement { pass p0 { SetComputeShader(CompileShader(cs_5_0, LiftCS())); } }
