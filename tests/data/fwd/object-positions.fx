// An object's surface drawn from its structured buffers: vertex v is the
// point Indices[v], placed by the world and view-projection matrices.
float4x4 World : WORLD;
float4x4 ViewProjection : VIEWPROJECTION;
StructuredBuffer<float4> Positions : OBJECTPOSITIONBUFFER;
StructuredBuffer<uint> Indices : OBJECTINDEXBUFFER;

struct VSOut { float4 Pos : SV_Position; };
VSOut VS(uint v : SV_VertexID)
{
    VSOut o;
    o.Pos = mul(mul(float4(Positions[Indices[v]].xyz, 1), World), ViewProjection);
    return o;
}
float4 PS(VSOut i) : SV_Target { return float4(0.25, 0.25, 0.25, 1); }

RasterizerState NoCull { CullMode = NONE; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };

technique11 Surface
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS()));
        SetRasterizerState(NoCull); SetDepthStencilState(NoDepth, 0);
    }
}
