// A morph effect of a document's own: its "ApplyMorph" moves every point by
// its offset times the weight the other way (subtracts where the built-in
// pass adds). It has no weight-texture technique.
struct PointElement { float v; };
StructuredBuffer<PointElement> PointBuffer : POINTBUFFER;
struct OutputElement { float4 v; };
RWStructuredBuffer<OutputElement> RWVertexBuffer : RWVERTEXBUFFER;
float MorphWeight : MORPHWEIGHT;
uint PointCount : POINTCOUNT;

[numthreads(64, 1, 1)]
void ApplyMorphCS(uint3 id : SV_DispatchThreadID)
{
    uint vertices, points, stride;
    RWVertexBuffer.GetDimensions(vertices, stride);
    PointBuffer.GetDimensions(points, stride);
    uint i = id.x;
    if (i >= PointCount || i >= vertices || i * 3 + 2 >= points) return;
    float3 offset = float3(PointBuffer[i * 3].v, PointBuffer[i * 3 + 1].v, PointBuffer[i * 3 + 2].v);
    float4 current = RWVertexBuffer[i].v;
    RWVertexBuffer[i].v = float4(current.xyz - offset * MorphWeight, current.w);
}

technique11 ApplyMorph { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyMorphCS())); } }
