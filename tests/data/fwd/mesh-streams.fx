// A render mesh drawn from its vertex streams: each position placed by
// Placement (row vectors), its x and y taken as clip space.
float4x4 Placement;

struct VSOut { float4 Pos : SV_Position; };
VSOut VS(float3 p : POSITION)
{
    VSOut o;
    o.Pos = float4(mul(float4(p, 1), Placement).xy, 0.5, 1);
    return o;
}
float4 PS(VSOut i) : SV_Target { return float4(0.25, 0.25, 0.25, 1); }

RasterizerState NoCull { CullMode = NONE; };

technique11 Streams
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS()));
        SetRasterizerState(NoCull);
    }
}
