// Blob particles: one merged, shaded surface in screen space. Every
// particle is splatted as a depth-bumped disc into a colour target (alpha
// sums the coverage) and a depth target (the nearest bumped depth); the
// depth is smoothed by a depth-aware blur, and the composite rebuilds a
// normal from it, lights it with a half-Lambert term, darkens it with the
// blob shadow map and shows it where the coverage passes the cutoff.
//
// RenderPointsSorted        discs into colour and depth (sorted slots)
// RenderPointsShadowMap     discs' depth into the shadow map (MIN)
// BlurDepth                 13 x 13 depth-aware blur of BlobDepthBuffer
// RenderToScreen            the composite over the scene
// CaptureActiveParticles    live slots, appended

#include "ParticleScreenRenderCommon.fxh"

float4x4 World : WORLD;
float4x4 WorldView : WORLDVIEW;
float4x4 View : VIEW;
float4x4 ViewInverse : VIEWINVERSE;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 Projection : PROJECTION;
float4x4 ProjectionInverse : PROJECTIONINVERSE;
float4x4 BlobShadowTransform : BLOBSHADOWTRANSFORM;
float BlobCutoff : BLOBCUTOFF = 0.3;
float AlphaScale : ALPHASCALE = 1.0;
float2 InverseProjectionScale : INVERSEPROJECTIONSCALE;
float2 ViewportSize : VIEWPORTSIZE;
float2 InvViewportSize : INVVIEWPORTSIZE;

Texture2D<float4> ParticleTexture : PARTICLETEXTURE;
Texture2D<float> DepthBuffer : DEPTHBUFFER;
Texture2D<float4> BlobColourBuffer : BLOBCOLOURBUFFER;
Texture2D<float4> BlobNormalBuffer : BLOBNORMALBUFFER;
Texture2D<float> BlobDepthBuffer : BLOBDEPTHBUFFER;
Texture2D<float> BlobShadowMap : BLOBSHADOWMAP;

SamplerState PointClampSampler { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

BlendState NoBlend { BlendEnable[0] = FALSE; };
BlendState LinearBlend {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};
BlendState BlobAccumulationBlend {
    IndependentBlendEnable = TRUE;
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
    BlendEnable[1] = TRUE;
    SrcBlend[1] = ONE;
    DestBlend[1] = ONE;
    BlendOp[1] = MIN;
    SrcBlendAlpha[1] = ONE;
    DestBlendAlpha[1] = ONE;
    BlendOpAlpha[1] = ADD;
};
BlendState MinBlend {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = ONE;
    BlendOp[0] = MIN;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};
DepthStencilState TestDepthState { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS; };
DepthStencilState NoDepthState { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState DefaultRasterState { CullMode = NONE; };

struct BlobVertex {
    float4 m_viewPosition : TEXCOORD0;
    float4 m_colour : TEXCOORD1;
    float m_radius : TEXCOORD2;
};

struct BlobPixel {
    float4 m_position : SV_Position;
    float2 m_uv : TEXCOORD0;
    float4 m_colour : TEXCOORD1;
    float m_depth : TEXCOORD2;
};

// A disc keeps its screen size at any depth (radius grows with the view
// depth) and shrinks as the particle fades.
BlobVertex RenderBlobVS(uint vertexId : SV_VertexID)
{
    BlobVertex o = (BlobVertex)0;
    uint i = ScreenParticleIndex(vertexId, true);
    if (i >= NumParticles || !ScreenParticleSlotValid(i))
        return o;
    float4 positionLife = PositionLifeBuffer[i];
    o.m_viewPosition = mul(float4(positionLife.xyz, 1.0), WorldView);
    float4 colour = ScreenParticleShadedColour(i);
    float a4 = colour.a;
    o.m_colour = float4(colour.rgb, a4 * ParticleAlpha);
    o.m_radius = max(0.0, ScreenParticleMaterial(i).m_particleSize * ParticleSize * a4 * o.m_viewPosition.z * 0.01);
    if (!ScreenParticleEmitterSelected(i) || !(positionLife.w > 0.0)) {
        o.m_colour.a = 0.0;
        o.m_radius = 0.0;
    }
    return o;
}

[maxvertexcount(4)]
void RenderBlobGS(point BlobVertex input[1], inout TriangleStream<BlobPixel> stream)
{
    BlobVertex p = input[0];
    if (!(p.m_colour.a > 1e-7) || !(p.m_radius > 1e-5))
        return;
    const float2 corners[4] = {float2(-1, 1), float2(1, 1), float2(-1, -1), float2(1, -1)};
    const float2 uvs[4] = {float2(0, 1), float2(1, 1), float2(0, 0), float2(1, 0)};
    [unroll] for (int n = 0; n < 4; ++n) {
        BlobPixel v;
        v.m_position = mul(float4(p.m_viewPosition.xyz + float3(corners[n] * p.m_radius, 0.0), 1.0), Projection);
        v.m_position.z -= 0.0001 * v.m_position.w;
        v.m_uv = uvs[n];
        v.m_colour = p.m_colour;
        v.m_depth = p.m_viewPosition.z;
        stream.Append(v);
    }
}

struct BlobSplat {
    float4 m_colour : SV_Target0;
    float4 m_depth : SV_Target1;
};

BlobSplat RenderBlobPS(BlobPixel input)
{
    float2 q = input.m_uv * 2.0 - 1.0;
    float d = 1.0 - dot(q, q);
    float m = max(d, 0.0);
    clip(input.m_colour.a * m - 0.00001);
    BlobSplat o;
    o.m_colour = float4(input.m_colour.rgb, input.m_colour.a * m);
    float depth = input.m_depth + 0.707 * ParticleSize * sqrt(m);
    o.m_depth = float4(depth, depth, depth, depth);
    return o;
}

float4 RenderBlobShadowPS(BlobPixel input) : SV_Target
{
    float2 q = input.m_uv * 2.0 - 1.0;
    float r2 = dot(q, q);
    clip(0.99999 - r2);
    float depth = input.m_depth - 0.01 * sqrt(max(1.0 - r2, 0.0));
    return float4(depth, depth, depth, depth);
}

// The depth at a texel, or no sample outside the texture.
bool BlobDepthAt(int2 p, int2 size, out float depth)
{
    depth = 1000.0;
    if (p.x < 0 || p.y < 0 || p.x >= size.x || p.y >= size.y)
        return false;
    depth = BlobDepthBuffer.Load(int3(p, 0));
    return true;
}

float4 BlurDepthPS(ScreenParticleFullScreenVertex input) : SV_Target
{
    uint width, height;
    BlobDepthBuffer.GetDimensions(width, height);
    int2 size = int2(int(width), int(height));
    int2 p = int2(input.m_position.xy);
    float d0;
    BlobDepthAt(p, size, d0);
    float sum = 0.0;
    float weights = 0.0;
    for (int dy = -6; dy <= 6; ++dy) {
        for (int dx = -6; dx <= 6; ++dx) {
            float d;
            if (!BlobDepthAt(p + int2(dx, dy), size, d))
                continue;
            float range = (d - d0) * BlobCutoff * 0.1;
            float w = (1.0 - abs(float(dx)) / 7.0) * (1.0 - abs(float(dy)) / 7.0) * exp(-range * range);
            sum += d * w;
            weights += w;
        }
    }
    float result = weights < 0.001 ? 1000.0 : sum / (weights + 0.0001);
    return float4(result, result, result, result);
}

float BlobSmoothedDepth(int2 p)
{
    uint width, height;
    BlobDepthBuffer.GetDimensions(width, height);
    p = clamp(p, int2(0, 0), int2(int(width) - 1, int(height) - 1));
    return BlobDepthBuffer.Load(int3(p, 0));
}

float4 RenderToScreenPS(ScreenParticleFullScreenVertex input) : SV_Target
{
    int2 p = int2(input.m_position.xy);
    uint width, height;
    BlobColourBuffer.GetDimensions(width, height);
    float4 colour = BlobColourBuffer.Load(int3(clamp(p, int2(0, 0), int2(int(width) - 1, int(height) - 1)), 0));
    float depth = BlobSmoothedDepth(p);
    float3 n = normalize(float3(BlobSmoothedDepth(p + int2(1, 0)) - BlobSmoothedDepth(p - int2(1, 0)),
                                BlobSmoothedDepth(p - int2(0, 1)) - BlobSmoothedDepth(p + int2(0, 1)), 0.5));
    float light = 0.5 + 0.5 * n.y;

    float2 ndc = float2(p) * InvViewportSize * 2.0 - 1.0;
    ndc.y = -ndc.y;
    float4 world = mul(float4(ndc * InverseProjectionScale * depth, depth, 1.0), ViewInverse);
    float4 s = mul(world, BlobShadowTransform);
    float shadow = 1.0;
    if (s.w > 1e-6) {
        float2 uv = float2(s.x / s.w, 1.0 - s.y / s.w);
        float occluder = BlobShadowMap.SampleLevel(LinearClampSampler, uv, 0);
        shadow = saturate(exp(2.1 * (occluder - (s.w - 0.05))));
    }
    return float4(colour.rgb * light * shadow, saturate((colour.a - BlobCutoff) * AlphaScale));
}

#define BLOB_SPLAT_PASS(ps, blend)                                                                           \
    pass p0                                                                                                  \
    {                                                                                                        \
        SetVertexShader(CompileShader(vs_5_0, RenderBlobVS()));                                              \
        SetGeometryShader(CompileShader(gs_5_0, RenderBlobGS()));                                            \
        SetPixelShader(CompileShader(ps_5_0, ps()));                                                         \
        SetBlendState(blend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);                                        \
        SetDepthStencilState(TestDepthState, 0);                                                             \
        SetRasterizerState(DefaultRasterState);                                                              \
    }

#define BLOB_SCREEN_PASS(ps, blend)                                                                          \
    pass p0                                                                                                  \
    {                                                                                                        \
        SetVertexShader(CompileShader(vs_5_0, ScreenParticleFullScreenVS()));                                \
        SetGeometryShader(NULL);                                                                             \
        SetPixelShader(CompileShader(ps_5_0, ps()));                                                         \
        SetBlendState(blend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);                                        \
        SetDepthStencilState(NoDepthState, 0);                                                               \
        SetRasterizerState(DefaultRasterState);                                                              \
    }

technique11 RenderPointsSorted { BLOB_SPLAT_PASS(RenderBlobPS, BlobAccumulationBlend) }
technique11 RenderPointsShadowMap { BLOB_SPLAT_PASS(RenderBlobShadowPS, MinBlend) }
technique11 BlurDepth { BLOB_SCREEN_PASS(BlurDepthPS, NoBlend) }
technique11 RenderToScreen { BLOB_SCREEN_PASS(RenderToScreenPS, LinearBlend) }

SCREEN_PARTICLE_CAPTURE_TECHNIQUE
