// The field image affector: writes an image into a 2D velocity target. The
// pixel's clip position (x, y) goes through ImageTransform into the image's
// [-1, 1] square; the image's red and green there, or the gradient of its
// luminance (UseAsBumpMap), become the velocity g. Output by blend mode:
//   4 Multiply  (1 + Amount (g - 1), c.b, c.a)
//   1 Linear    (g, c.b, Amount): the blend state lerps towards g by Amount
//   otherwise   (Amount g, c.b, c.a)
// CurrentBlendState (set from the render manager's table) does the mixing.
float4x4 ImageTransform : IMAGETRANSFORM;
float Amount : AMOUNT;
float CurrentTime : CURRENTTIME;
int UseAsBumpMap : USEASBUMPMAP;
int ImageBlendMode : IMAGEBLENDMODE;
Texture2D<float4> ImageTexture : IMAGETEXTURE;

SamplerState FilteredClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState FilteredWrapSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };

BlendState CurrentBlendState
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = ONE;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};
DepthStencilState NoDepthState { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState DefaultRasterState { CullMode = NONE; };

struct ImageAffectorVertex {
    float4 m_position : SV_Position;
    float2 m_clip : TEXCOORD0;
};

ImageAffectorVertex ImageAffectorVS(float3 position : POSITION)
{
    ImageAffectorVertex o;
    o.m_position = float4(position.xy, 0.0, 1.0);
    o.m_clip = position.xy;
    return o;
}

float ImageLuminance(float2 uv)
{
    float3 c = ImageTexture.SampleLevel(FilteredClampSampler, uv, 0).rgb;
    return (c.r + c.g + c.b) * 0.3333;
}

float4 Affect2DPS(ImageAffectorVertex v) : SV_Target
{
    float2 uv = 0.5 + 0.5 * mul(float4(v.m_clip, 0.0, 1.0), ImageTransform).xy;
    float4 c = ImageTexture.SampleLevel(FilteredClampSampler, uv, 0);
    float2 g = c.rg;
    if (UseAsBumpMap != 0) {
        uint width, height;
        ImageTexture.GetDimensions(width, height);
        float2 d = 2.0 / float2(max(width, 1u), max(height, 1u));
        g = float2(ImageLuminance(uv + float2(d.x, 0.0)) - ImageLuminance(uv - float2(d.x, 0.0)),
                   ImageLuminance(uv + float2(0.0, d.y)) - ImageLuminance(uv - float2(0.0, d.y)));
    }
    if (ImageBlendMode == 4)
        return float4(1.0 + Amount * (g.x - 1.0), 1.0 + Amount * (g.y - 1.0), c.b, c.a);
    if (ImageBlendMode == 1)
        return float4(g, c.b, Amount);
    return float4(Amount * g, c.b, c.a);
}

technique11 Affect2D
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, ImageAffectorVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, Affect2DPS()));
        SetBlendState(CurrentBlendState, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}
