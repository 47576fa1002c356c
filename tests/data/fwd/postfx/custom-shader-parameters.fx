// An author's post effect: its "ApplyPostProcess" technique (the second)
// scales the input by Size and adds Speed; the first technique paints red.
// Count and Flag are scalars too; the rest are not parameters: the blend
// (by semantic and, in any case, by name), vectors, arrays and values the
// engine fills by semantic.
Texture2D Input : INPUTBUFFER;
float Mix : BLENDAMOUNT;
float Speed;
float4 Tint = float4(1, 1, 1, 1);
float Size = 1;
float Weights[2];
float blendAMOUNT;
int Count;
float Now : TIME;
bool Flag;

struct CsVertex {
    float4 position : SV_Position;
};

CsVertex CsVS(float3 position : POSITION)
{
    CsVertex o;
    o.position = float4(position.xy, 0, 1);
    return o;
}

float4 RedPS(CsVertex v) : SV_Target { return float4(1, 0, 0, 1); }

float4 ScalePS(CsVertex v) : SV_Target
{
    const float4 c = Input.Load(int3(int2(v.position.xy), 0));
    const float extra = Flag ? 0.125 : 0.0;
    return float4(c.rgb * Size + Speed + extra + 0.0625 * Count, Mix);
}

// The engine's full-screen triangle winds counter-clockwise: no culling.
RasterizerState CsNoCull { CullMode = NONE; };
DepthStencilState CsNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };

technique11 Other
{
    pass p0 { SetVertexShader(CompileShader(vs_5_0, CsVS())); SetPixelShader(CompileShader(ps_5_0, RedPS()));
        SetRasterizerState(CsNoCull); SetDepthStencilState(CsNoDepth, 0); }
}

technique11 ApplyPostProcess
{
    pass p0 { SetVertexShader(CompileShader(vs_5_0, CsVS())); SetPixelShader(CompileShader(ps_5_0, ScalePS()));
        SetRasterizerState(CsNoCull); SetDepthStencilState(CsNoDepth, 0); }
}
