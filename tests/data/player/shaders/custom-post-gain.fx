// An author's post effect: the image's colour times Gain, alpha kept.
Texture2D Input : INPUTBUFFER;
float Gain;

float4 GainVS(float3 position : POSITION) : SV_Position { return float4(position.xy, 0, 1); }

float4 GainPS(float4 position : SV_Position) : SV_Target
{
    const float4 c = Input.Load(int3(int2(position.xy), 0));
    return float4(c.rgb * Gain, c.a);
}

// The engine's full-screen triangle winds counter-clockwise: no culling.
RasterizerState GainNoCull { CullMode = NONE; };
DepthStencilState GainNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };

technique11 ApplyPostProcess
{
    pass p0 { SetVertexShader(CompileShader(vs_5_0, GainVS())); SetPixelShader(CompileShader(ps_5_0, GainPS()));
        SetRasterizerState(GainNoCull); SetDepthStencilState(GainNoDepth, 0); }
}
