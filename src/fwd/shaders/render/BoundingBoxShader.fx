// Boxes, bounds and gizmo shapes of the editor view in one colour.
// "ColorNormal" draws opaque, depth-tested, without writing depth;
// "ColorNormalSoftZ" hides what lies behind the scene's multisampled depth
// (sample 0 at the pixel; MVScale and MVOffset place a view of a multi-view
// frame inside that buffer) and blends the rest with the colour's alpha;
// "SolidShaded" shades solids by their facets' view-space normals.
float4x4 World : WORLD;
float4x4 WorldView : WORLDVIEW;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float2 CameraBackProjectProperties : CAMERABACKPROJECT;
float4 BoxColour : BOXCOLOUR;
int MVOffset : MVOFFSET;
float2 MVScale : MVSCALE;
Texture2DMS<float> DepthBufferMS : DEPTHBUFFERMS;

BlendState NoBlend
{
    BlendEnable[0] = FALSE;
    AlphaToCoverageEnable = FALSE;
};

BlendState LinearBlend
{
    AlphaToCoverageEnable = FALSE;
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ZERO;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
    BlendEnable[1] = TRUE;
    SrcBlend[1] = ONE;
    DestBlend[1] = ONE;
    BlendOp[1] = ADD;
    SrcBlendAlpha[1] = ONE;
    DestBlendAlpha[1] = ZERO;
    BlendOpAlpha[1] = ADD;
};

DepthStencilState DepthState
{
    DepthEnable = TRUE;
    DepthWriteMask = ZERO;
    DepthFunc = LESS;
    StencilEnable = FALSE;
};

RasterizerState LinesDefaultRasterState
{
    CullMode = NONE;
    FillMode = SOLID;
    ScissorEnable = FALSE;
    DepthBias = 0;
    SlopeScaledDepthBias = -5;
    AntialiasedLineEnable = TRUE;
    MultisampleEnable = TRUE;
};

RasterizerState DefaultRasterState
{
    CullMode = NONE;
    FillMode = SOLID;
    DepthBias = 0;
    ScissorEnable = FALSE;
};

struct BoxVertex {
    float4 position : SV_Position;
    float3 viewPosition : TEXCOORD0;
    float depth : TEXCOORD1;
};

BoxVertex BoxVS(float3 position : POSITION)
{
    BoxVertex o;
    o.position = mul(float4(position, 1.0), WorldViewProjection);
    o.viewPosition = mul(float4(position, 1.0), WorldView).xyz;
    o.depth = o.position.z / o.position.w;
    return o;
}

float4 ColorNormalPS(BoxVertex i) : SV_Target
{
    return BoxColour;
}

float4 ColorNormalSoftZPS(BoxVertex i) : SV_Target
{
    uint width, height, samples;
    DepthBufferMS.GetDimensions(width, height, samples);
    int2 pixel = int2(i.position.xy * MVScale);
    pixel.x += MVOffset;
    pixel = clamp(pixel, int2(0, 0), int2(int(width) - 1, int(height) - 1));
    float scene = DepthBufferMS.Load(pixel, 0);
    return float4(BoxColour.rgb, i.depth < scene ? BoxColour.a : 0.0);
}

float4 SolidShadedPS(BoxVertex i) : SV_Target
{
    float3 n = normalize(cross(normalize(ddx(i.viewPosition)), normalize(ddy(i.viewPosition))));
    float s = 0.4 + 0.7 * abs(n.z);
    return BoxColour * float4(s, s, s, 1.0);
}

technique11 ColorNormal
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, BoxVS()));
        SetPixelShader(CompileShader(ps_5_0, ColorNormalPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthState, 0);
        SetRasterizerState(LinesDefaultRasterState);
    }
}

technique11 ColorNormalSoftZ
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, BoxVS()));
        SetPixelShader(CompileShader(ps_5_0, ColorNormalSoftZPS()));
        SetBlendState(LinearBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthState, 0);
        SetRasterizerState(LinesDefaultRasterState);
    }
}

technique11 SolidShaded
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, BoxVS()));
        SetPixelShader(CompileShader(ps_5_0, SolidShadedPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthState, 0);
        SetRasterizerState(LinesDefaultRasterState);
    }
}
