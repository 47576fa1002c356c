// The floor of the full-screen passes: every texel of the source read once
// and written once into the target.
Texture2D Source : COPYSOURCE;

float4 CopyVS(float3 position : POSITION) : SV_Position { return float4(position.xy, 0, 1); }

float4 CopyPS(float4 position : SV_Position) : SV_Target { return Source.Load(int3(position.xy, 0)); }

DepthStencilState CopyNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState CopyNoBlend { BlendEnable[0] = FALSE; };
RasterizerState CopyNoCull { CullMode = NONE; };

technique11 Copy {
    pass p0 {
        SetVertexShader(CompileShader(vs_5_0, CopyVS()));
        SetPixelShader(CompileShader(ps_5_0, CopyPS()));
        SetBlendState(CopyNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(CopyNoDepth, 0);
        SetRasterizerState(CopyNoCull);
    }
}
