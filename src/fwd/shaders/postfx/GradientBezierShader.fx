// "Gradient Patch": a colour gradient over a grid of control colours, the
// neighbouring points weighted by the quintic smoothstep, blended by its
// own alpha over what lies behind (the target's alpha kept).
float GradientAlpha : GRADIENTALPHA;
float GradientDepth : GRADIENTDEPTH;
float4x4 GradientRenderTransform : GRADIENTRENDERTRANSFORM;
int NumControlPointsX : NUMCONTROLPOINTSX;
int NumControlPointsY : NUMCONTROLPOINTSY;
float4 ControlPointColours[64] : CONTROLPOINTCOLOURS;

DepthStencilState GradientDepthTest { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS; };
BlendState GradientBlend {
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ZERO;
    DestBlendAlpha = ONE;
    BlendOpAlpha = ADD;
};
RasterizerState GradientNoCull { CullMode = NONE; };

struct GradientVertex {
    float4 position : SV_Position;
    float2 patch : TEXCOORD0;
};

GradientVertex GradientVS(float3 position : POSITION)
{
    GradientVertex o;
    o.position = mul(float4(position.xy, GradientDepth, 1.0), GradientRenderTransform);
    o.patch = float2(position.x, -position.y);
    return o;
}

float2 GradientSmooth(float2 f) { return f * f * f * (f * (6.0 * f - 15.0) + 10.0); }

float4 GradientPoint(int column, int row)
{
    return ControlPointColours[clamp(column + row * NumControlPointsX, 0, 63)];
}

float4 GradientQuadPS(GradientVertex i) : SV_Target
{
    const float2 u = i.patch * 0.4999 + 0.5;
    const float2 p = u * float2(NumControlPointsX - 1, NumControlPointsY - 1);
    const int2 cell = int2(p);
    const float2 s = GradientSmooth(frac(p));
    const float4 top = lerp(GradientPoint(cell.x, cell.y), GradientPoint(cell.x + 1, cell.y), s.x);
    const float4 bottom = lerp(GradientPoint(cell.x, cell.y + 1), GradientPoint(cell.x + 1, cell.y + 1), s.x);
    return lerp(top, bottom, s.y);
}

technique11 GradientQuad { pass p0 {
        SetVertexShader(CompileShader(vs_5_0, GradientVS()));
        SetPixelShader(CompileShader(ps_5_0, GradientQuadPS()));
        SetBlendState(GradientBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(GradientDepthTest, 0);
        SetRasterizerState(GradientNoCull); } }
