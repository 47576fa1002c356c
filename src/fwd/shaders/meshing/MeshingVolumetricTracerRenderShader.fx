// The volumetric tracer's render effect: the traced half-resolution colour
// stretched over the render layer, and the light shadow volumes halved
// twice and blurred into the ambient volumes.
//
// The volume passes run one thread per texel of the output volume and read
// with integer loads, so a texel outside the input reads as 0.
float2 TsInvRenderTargetSize : INVRENDERTARGETSIZE;
float4 TsShadowLightColour : SHADOWLIGHTCOLOUR;

Texture3D<float4> TsRenderBuffer : RENDERBUFFER;
Texture3D<float> TsShadowIn : SHADOWACCUMTEXTURE;
RWTexture3D<float> TsShadowOut : RWSHADOWACCUMTEXTURE;

SamplerState LinearClampSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = CLAMP;
    AddressV = CLAMP;
    AddressW = CLAMP;
};

BlendState ForwardBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend = ONE;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = ONE;
    BlendOpAlpha = ADD;
};
DepthStencilState TsNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState TsNoCull { FillMode = SOLID; CullMode = NONE; };

bool TsInsideOut(uint3 v)
{
    uint w, h, d;
    TsShadowOut.GetDimensions(w, h, d);
    return v.x < w && v.y < h && v.z < d;
}

float TsLoad(int3 v)
{
    uint w, h, d;
    TsShadowIn.GetDimensions(w, h, d);
    if (any(v < 0) || v.x >= int(w) || v.y >= int(h) || v.z >= int(d)) return 0.0f;
    return TsShadowIn.Load(int4(v, 0));
}

[numthreads(4, 4, 4)]
void TsDownsampleCS(uint3 v : SV_DispatchThreadID)
{
    if (!TsInsideOut(v)) return;
    float sum = 0.0f;
    for (int k = 0; k < 8; ++k) sum += TsLoad(int3(2 * v) + int3(k & 1, (k >> 1) & 1, k >> 2));
    TsShadowOut[v] = sum * 0.125f;
}

float TsBlur(uint3 v, int3 axis)
{
    const float weights[7] = {0.12f, 0.3f, 0.6f, 1.0f, 0.6f, 0.3f, 0.12f};
    float sum = 0.0f;
    for (int k = 0; k < 7; ++k) sum += weights[k] * TsLoad(int3(v) + axis * (k - 3));
    return sum / 3.04f;
}

[numthreads(4, 4, 4)]
void TsBlurXCS(uint3 v : SV_DispatchThreadID)
{
    if (TsInsideOut(v)) TsShadowOut[v] = TsBlur(v, int3(1, 0, 0));
}
[numthreads(4, 4, 4)]
void TsBlurYCS(uint3 v : SV_DispatchThreadID)
{
    if (TsInsideOut(v)) TsShadowOut[v] = TsBlur(v, int3(0, 1, 0));
}
[numthreads(4, 4, 4)]
void TsBlurZCS(uint3 v : SV_DispatchThreadID)
{
    if (TsInsideOut(v)) TsShadowOut[v] = TsBlur(v, int3(0, 0, 1));
}

struct TsQuadVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

// One triangle over the whole target.
TsQuadVertex TsQuadVS(uint v : SV_VertexID)
{
    const float2 position = float2((v << 1) & 2, v & 2) * float2(2.0f, -2.0f) + float2(-1.0f, 1.0f);
    TsQuadVertex o;
    o.position = float4(position, 0.0f, 1.0f);
    o.uv = float2(0.5f * position.x + 0.5f, 0.5f - 0.5f * position.y);
    return o;
}

float4 TsRenderToScreenPS(TsQuadVertex i) : SV_Target
{
    return TsRenderBuffer.SampleLevel(LinearClampSampler, float3(i.uv, 0.5f), 0);
}

technique11 DownsampleShadowMap { pass P0 { SetComputeShader(CompileShader(cs_5_0, TsDownsampleCS())); } }
technique11 BlurShadowMapX { pass P0 { SetComputeShader(CompileShader(cs_5_0, TsBlurXCS())); } }
technique11 BlurShadowMapY { pass P0 { SetComputeShader(CompileShader(cs_5_0, TsBlurYCS())); } }
technique11 BlurShadowMapZ { pass P0 { SetComputeShader(CompileShader(cs_5_0, TsBlurZCS())); } }

technique11 RenderToScreen
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, TsQuadVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, TsRenderToScreenPS()));
        SetBlendState(ForwardBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(TsNoDepth, 0);
        SetRasterizerState(TsNoCull);
    }
}
