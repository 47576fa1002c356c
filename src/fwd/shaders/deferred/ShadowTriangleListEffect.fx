// Per-texel triangle lists for ray-traced spot shadows, seen from the light
// over a 512 x 512 grid:
// - "RenderTriangles": the triangles' nearest depth per texel;
// - "GenerateConservativeDepth": each texel takes the farthest depth of
//   its 3 x 3 neighbourhood, so a triangle that can shade anything the
//   texel sees is never culled by a neighbour's nearer surface;
// - "RenderTriangleLists": every triangle not behind that depth prepends a
//   node (triangle index, next node) to the list of each texel it covers.
//   The node buffer has a fixed size: nodes past its end are counted but
//   never written, and the heads keep only written nodes.
float4x4 ViewProjection : VIEWPROJECTION;
Texture2D<float> EstimatedDepth : ESTIMATEDDEPTHTEXTURE;
RWTexture2D<uint> TriangleListHeadsOut : RWTRIANGLELISTTEXTURE;
RWStructuredBuffer<uint2> TriangleListNodesOut : RWTRIANGLELISTBUFFER;
// The first triangle of the draw: many triangles are drawn in several
// draws, and the primitive id counts from 0 in each.
uint FirstTriangle : FIRSTPRIMITIVE;

DepthStencilState DepthLess { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS; };
DepthStencilState DepthAlways { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = ALWAYS; };
DepthStencilState DepthLessEqualTest { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS_EQUAL; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
RasterizerState NoCull { CullMode = NONE; };

float4 TriangleVS(float3 position : POSITION) : SV_Position
{
    return mul(float4(position, 1.0), ViewProjection);
}

float4 FullScreenVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
}

float ConservativeDepthPS(float4 position : SV_Position) : SV_Depth
{
    uint w, h, levels;
    EstimatedDepth.GetDimensions(0, w, h, levels);
    int2 texel = int2(position.xy);
    float farthest = 0.0;
    [unroll] for (int k = 0; k < 9; ++k) {
        int2 t = clamp(texel + int2(k % 3 - 1, k / 3 - 1), int2(0, 0), int2(w, h) - 1);
        farthest = max(farthest, EstimatedDepth.Load(int3(t, 0)));
    }
    return farthest;
}

// Early depth test: a fragment that fails it must not write its node.
[earlydepthstencil]
void TriangleListPS(float4 position : SV_Position, uint primitiveIndex : SV_PrimitiveID)
{
    uint w, h;
    TriangleListHeadsOut.GetDimensions(w, h);
    uint2 texel = uint2(position.xy);
    if (texel.x >= w || texel.y >= h)
        return;
    uint capacity, stride;
    TriangleListNodesOut.GetDimensions(capacity, stride);
    uint node = TriangleListNodesOut.IncrementCounter();
    if (node >= capacity)
        return;
    uint next;
    InterlockedExchange(TriangleListHeadsOut[texel], node, next);
    TriangleListNodesOut[node] = uint2(primitiveIndex + FirstTriangle, next);
}

technique11 RenderTriangles
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, TriangleVS()));
        SetPixelShader(NULL);
        SetDepthStencilState(DepthLess, 0);
        SetRasterizerState(NoCull);
    }
}

technique11 GenerateConservativeDepth
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, ConservativeDepthPS()));
        SetDepthStencilState(DepthAlways, 0);
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}

technique11 RenderTriangleLists
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, TriangleVS()));
        SetPixelShader(CompileShader(ps_5_0, TriangleListPS()));
        SetDepthStencilState(DepthLessEqualTest, 0);
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}
