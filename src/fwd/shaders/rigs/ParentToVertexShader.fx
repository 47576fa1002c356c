// Reads one point of a GPU vertex source back for the CPU. "CopyVertex"
// writes the point numbered VERTEXINDEX, placed by OBJECTWORLD, into the
// one-element output; its fourth component is the source element's own.
// The index comes from a document, so it is bounded by the source's length
// here; an empty source writes a point whose fourth component is -1.

struct VertexElement { float4 v; };
StructuredBuffer<VertexElement> VertexBuffer : VERTEXBUFFER;
struct OutputElement { float4 v; };
RWStructuredBuffer<OutputElement> RWVertexBuffer : RWVERTEXBUFFER;

float4x4 ObjectWorld : OBJECTWORLD;
uint VertexIndex : VERTEXINDEX;

[numthreads(1, 1, 1)]
void CopyVertexCS(uint3 id : SV_DispatchThreadID)
{
    uint count, stride;
    VertexBuffer.GetDimensions(count, stride);
    if (count == 0) {
        RWVertexBuffer[0].v = float4(0, 0, 0, -1);
        return;
    }
    float4 p = VertexBuffer[min(VertexIndex, count - 1)].v;
    RWVertexBuffer[0].v = float4(mul(float4(p.xyz, 1.0), ObjectWorld).xyz, p.w);
}

technique11 CopyVertex { pass P0 { SetComputeShader(CompileShader(cs_5_0, CopyVertexCS())); } }
