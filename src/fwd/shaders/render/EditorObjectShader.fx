// Editing aids in the viewport: lines with a colour per vertex, solid and
// outline primitives in one colour, and a ground-grid plane. The colour of
// every technique is multiplied by ConeColour. Several views draw side by
// side (MVOffset, MVScale place a view inside the depth target).

float4x4 World : WORLD;
float4x4 WorldView : WORLDVIEW;
float4x4 ViewProjection : VIEWPROJECTION;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 ViewInverse : VIEWINVERSE;
float2 InvViewportSize;
float2 InverseProjectionScale;
float4 ConeColour : CONECOLOUR;
float2 MVOffset : MVOFFSET;
float2 MVScale : MVSCALE;

BlendState NoBlend { BlendEnable[0] = FALSE; };
BlendState LinearBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = INV_SRC_ALPHA;
    BlendOpAlpha[0] = ADD;
};
DepthStencilState DepthState { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
DepthStencilState DepthTestState { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS_EQUAL; };
RasterizerState DefaultRasterState { CullMode = NONE; };

struct LineVertex {
    float4 position : SV_Position;
    float4 colour : COLOR0;
};

LineVertex LinesVS(float3 position : POSITION, float4 colour : TEXCOORD0)
{
    LineVertex o;
    o.position = mul(float4(position, 1), WorldViewProjection);
    o.colour = colour * ConeColour;
    return o;
}

float4 SolidVS(float3 position : POSITION) : SV_Position
{
    return mul(float4(position, 1), WorldViewProjection);
}

float4 LinesPS(LineVertex v) : SV_Target { return v.colour; }
float4 SolidPS(float4 position : SV_Position) : SV_Target { return ConeColour; }

struct GridVertex {
    float4 position : SV_Position;
    float2 plane : TEXCOORD0;
};

GridVertex GridVS(float3 position : POSITION)
{
    GridVertex o;
    o.position = mul(float4(position, 1), WorldViewProjection);
    o.plane = position.xy * 10.0;
    return o;
}

// Lines at every tenth of the plane, fading with their screen-space width.
float4 GridPS(GridVertex v) : SV_Target
{
    float2 width = fwidth(v.plane);
    float2 distance = abs(frac(v.plane - 0.5) - 0.5) / max(width, 1e-5);
    float onLine = 1.0 - saturate(min(distance.x, distance.y));
    return float4(ConeColour.rgb, ConeColour.a * onLine);
}

#define EDITOR_PASS(vs, ps, blend, depth) pass P0 { \
    SetVertexShader(CompileShader(vs_5_0, vs())); SetPixelShader(CompileShader(ps_5_0, ps())); \
    SetBlendState(blend, float4(0, 0, 0, 0), 0xFFFFFFFF); SetDepthStencilState(depth, 0); \
    SetRasterizerState(DefaultRasterState); }

technique11 RenderLines { EDITOR_PASS(LinesVS, LinesPS, LinearBlend, DepthTestState) }
technique11 RenderSolid { EDITOR_PASS(SolidVS, SolidPS, NoBlend, DepthState) }
technique11 RenderGridPlane { EDITOR_PASS(GridVS, GridPS, LinearBlend, DepthTestState) }
technique11 RenderSolidSoftZ { EDITOR_PASS(SolidVS, SolidPS, LinearBlend, DepthTestState) }
