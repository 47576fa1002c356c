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

// "CopyVerticesToTransforms" turns the points of the source from
// VERTEXINDEX on into 64 transform records of 48 bytes (three float4s of
// RWVERTEXBUFFER, PointGPUElem records): position, rotation 0, scale 1 and
// the validity, the source element's fourth component, which is negative
// for a point that does not exist (a dead particle). Records past the
// source's end get the validity -1.
[numthreads(64, 1, 1)]
void CopyVerticesToTransformsCS(uint3 id : SV_DispatchThreadID)
{
    uint t = id.x;
    uint records, recordStride;
    RWVertexBuffer.GetDimensions(records, recordStride);
    if (t >= 64 || t * 3 + 2 >= records)
        return;
    uint count, stride;
    VertexBuffer.GetDimensions(count, stride);
    float4 p = float4(0, 0, 0, -1);
    if (t < count && VertexIndex < count - t)
        p = VertexBuffer[VertexIndex + t].v;
    RWVertexBuffer[t * 3 + 0].v = float4(p.xyz, 0.0);
    RWVertexBuffer[t * 3 + 1].v = float4(0.0, 0.0, 1.0, 1.0);
    RWVertexBuffer[t * 3 + 2].v = float4(1.0, p.w, 0.0, 0.0);
}

technique11 CopyVerticesToTransforms { pass P0 { SetComputeShader(CompileShader(cs_5_0, CopyVerticesToTransformsCS())); } }
