// A texture tinted by a colour: one technique of a vertex and a pixel stage.
float4 Tint;
Texture2D Map;
SamplerState Linear;

float4 VS(float3 p : POSITION) : SV_Position { return float4(p, 1); }
float4 PS(float4 p : SV_Position) : SV_Target { return Map.Load(int3(p.xy, 0)) * Tint; }

technique11 T
{
    pass P
    {
        SetVertexShader(CompileShader(vs_5_0, VS()));
        SetPixelShader(CompileShader(ps_5_0, PS()));
    }
}
