// A document's own uber shader for meshes drawn by triangle corners: each
// drawn vertex names a corner (OBJECTCORNERLISTBUFFER), the corner its
// point (OBJECTINDEXBUFFER); every pixel covered is drawn flat green in the
// main pass.
float4x4 World : WORLD;
float4x4 ViewProjection : VIEWPROJECTION;
int HasIndexBuffer : OBJECTHASINDEXBUFFER;
uint HasCornerList : OBJECTHASCORNERLIST;
StructuredBuffer<float4> Positions : OBJECTPOSITIONBUFFER;
StructuredBuffer<uint> Indices : OBJECTINDEXBUFFER;
StructuredBuffer<uint> CornerList : OBJECTCORNERLISTBUFFER;

RasterizerState NoCulling { CullMode = NONE; };
DepthStencilState DepthWrite { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
BlendState NoBlend { BlendEnable[0] = FALSE; };

uint Bounded(uint i, uint count) { return count > 0 ? min(i, count - 1) : 0; }

float4 FlatVS(uint id : SV_VertexID) : SV_Position
{
    uint count, stride;
    uint index = id;
    if (HasCornerList != 0) {
        CornerList.GetDimensions(count, stride);
        uint corner = CornerList[Bounded(id, count)];
        Indices.GetDimensions(count, stride);
        index = Indices[Bounded(corner, count)];
    } else if (HasIndexBuffer != 0) {
        Indices.GetDimensions(count, stride);
        index = Indices[Bounded(id, count)];
    }
    Positions.GetDimensions(count, stride);
    float4 world = mul(float4(Positions[Bounded(index, count)].xyz, 1.0), World);
    return mul(world, ViewProjection);
}

float4 FlatPS() : SV_Target
{
    return float4(0, 1, 0, 1);
}

technique11 ColorNormal
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FlatVS()));
        SetPixelShader(CompileShader(ps_5_0, FlatPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(NoCulling);
    }
}
