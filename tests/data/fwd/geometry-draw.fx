// Geometry drawn from vertex streams: positions already in clip space,
// written in white (additively, so overlapping draws add up).
struct VSOut { float4 Pos : SV_Position; };

VSOut VS(float3 p : POSITION) { VSOut o; o.Pos = float4(p, 1); return o; }
// The instance source's stream moves each instance.
VSOut VSInstanced(float3 p : POSITION, float2 offset : TEXCOORD1)
{
    VSOut o; o.Pos = float4(p.xy + offset, p.z, 1); return o;
}
// Needs a stream no test geometry has.
VSOut VSWeighted(float3 p : POSITION, float4 w : BLENDWEIGHT) { VSOut o; o.Pos = float4(p * w.x, 1); return o; }
float4 PS(VSOut i) : SV_Target { return float4(0.25, 0.25, 0.25, 1); }

BlendState Add { BlendEnable[0] = TRUE; SrcBlend[0] = ONE; DestBlend[0] = ONE; BlendOp[0] = ADD; };
RasterizerState NoCull { CullMode = NONE; };

technique11 Plain
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS()));
        SetBlendState(Add, float4(0, 0, 0, 0), 0xFFFFFFFF); SetRasterizerState(NoCull);
    }
}

technique11 Instanced
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VSInstanced())); SetPixelShader(CompileShader(ps_5_0, PS()));
        SetBlendState(Add, float4(0, 0, 0, 0), 0xFFFFFFFF); SetRasterizerState(NoCull);
    }
}

technique11 TwoPasses
{
    pass Drawn
    {
        SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS()));
        SetBlendState(Add, float4(0, 0, 0, 0), 0xFFFFFFFF); SetRasterizerState(NoCull);
    }
    pass Unmatched
    {
        SetVertexShader(CompileShader(vs_5_0, VSWeighted())); SetPixelShader(CompileShader(ps_5_0, PS()));
        SetBlendState(Add, float4(0, 0, 0, 0), 0xFFFFFFFF); SetRasterizerState(NoCull);
    }
}

technique11 TwoInstancedPasses
{
    pass First
    {
        SetVertexShader(CompileShader(vs_5_0, VSInstanced())); SetPixelShader(CompileShader(ps_5_0, PS()));
        SetBlendState(Add, float4(0, 0, 0, 0), 0xFFFFFFFF); SetRasterizerState(NoCull);
    }
    pass Second
    {
        SetVertexShader(CompileShader(vs_5_0, VSInstanced())); SetPixelShader(CompileShader(ps_5_0, PS()));
        SetBlendState(Add, float4(0, 0, 0, 0), 0xFFFFFFFF); SetRasterizerState(NoCull);
    }
}
