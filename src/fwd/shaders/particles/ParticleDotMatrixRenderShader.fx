// Dot matrix particles: every particle is snapped to the corner of its
// cell of a DotGridSize-pixel screen grid and drawn there as a textured,
// camera-facing sprite scaled by the grid pitch.
//
// RenderDotGrid             one point per particle into the colour grid
//                           (premultiplied colour) and the luminance grid
// RenderPoints              sprites, one per particle slot
// RenderPointsSorted        sprites, the slot read through SortIndexBuffer
// CaptureActiveParticles    live particle slots into an append buffer

#include "ParticleScreenRenderCommon.fxh"

float4x4 World : WORLD;
float4x4 WorldView : WORLDVIEW;
float4x4 View : VIEW;
float4x4 PreviousView : PREVIOUSVIEW;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 Projection : PROJECTION;
float4x4 ProjectionInverse : PROJECTIONINVERSE;

uint ParticleTextureNumFrames : PARTICLETEXTURENUMFRAMES = 1;
float TextureAnimationRate : TEXTUREANIMATIONRATE = 0.0;
uint RandomiseTextureFrame : RANDOMISETEXTUREFRAME = 0;
float2 TextureFrameScale : TEXTUREFRAMESCALE = float2(1.0, 1.0);
uint TextureNumFramesX : TEXTURENUMFRAMESX = 1;
uint TextureNumFramesY : TEXTURENUMFRAMESY = 1;
float AdditiveBlendCoeff : ADDITIVEBLENDCOEFF = 1.0;
float2 CameraBackProjectProperties : CAMERABACKPROJECT;
float2 InverseProjectionScale : INVERSEPROJECTIONSCALE;
float2 ViewportSize : VIEWPORTSIZE;
float2 InvViewportSize : INVVIEWPORTSIZE;
float FocusPlaneDepth : BLURFOCUSPLANEDEPTH;
float InFocusRange : BLURINFOCUSRANGE;
float InvFocusRange : BLURINVFOCUSRANGE;
float DotGridSize : DOTGRIDSIZE = 1.0;
// The dot grid reads its particles through SortIndexBuffer while set.
uint SortEnabled : SORTENABLED = 1;

Texture2D<float4> ParticleTexture : PARTICLETEXTURE;
Texture2D<float> DepthBuffer : DEPTHBUFFER;
Texture2D<float> DotSizeBuffer : DOTSIZEBUFFER;
Texture2D<float4> DotColourBuffer : DOTCOLOURBUFFER;

SamplerState PointClampSampler { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

BlendState LinearBlend {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
    BlendEnable[1] = TRUE;
    SrcBlend[1] = ONE;
    DestBlend[1] = INV_SRC_ALPHA;
    BlendOp[1] = ADD;
    SrcBlendAlpha[1] = ONE;
    DestBlendAlpha[1] = ONE;
    BlendOpAlpha[1] = ADD;
};
BlendState NoBlend { BlendEnable[0] = FALSE; };
DepthStencilState TestDepthState { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS; };
DepthStencilState NoDepthState { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState DefaultRasterState { CullMode = NONE; };

struct DotVertex {
    float4 m_viewPosition : TEXCOORD0; // snapped, view space
    float4 m_colour : TEXCOORD1;
    float m_size : TEXCOORD2;
    float m_frame : TEXCOORD3;
};

struct DotPoint {
    float4 m_position : SV_Position;
    float4 m_colour : TEXCOORD0;
};

struct DotSprite {
    float4 m_position : SV_Position;
    float2 m_uv : TEXCOORD0;
    float4 m_colour : TEXCOORD1;
};

// Snaps a particle to its grid cell's corner (truncation toward zero, so
// points left of or below the viewport round towards its edge) and gives
// its colour, size and sheet frame; dead or unselected slots come out with
// alpha and size 0.
DotVertex SnapParticle(uint index)
{
    DotVertex o = (DotVertex)0;
    if (index >= NumParticles || !ScreenParticleSlotValid(index))
        return o;
    float4 positionLife = PositionLifeBuffer[index];
    float4 velocityTime = VelocityTimeBuffer[index];
    float4 clip = mul(mul(float4(positionLife.xyz, 1.0), WorldView), Projection);
    float w = abs(clip.w) > 1e-20 ? clip.w : 1e-20;
    float2 pixel = (clip.xy / w + 1.0) * ViewportSize * 0.5;
    float g = max(DotGridSize, 1.0);
    float2 snapped = trunc(pixel / g) * g;
    float4 snappedClip = float4((snapped * InvViewportSize * 2.0 - 1.0) * w, clip.z, w);
    float4 view = mul(snappedClip, ProjectionInverse);
    o.m_viewPosition = float4(view.xyz / (abs(view.w) > 1e-20 ? view.w : 1.0), 1.0);

    ParticleMaterial material = ScreenParticleMaterial(index);
    float4 colour = ScreenParticleShadedColour(index);
    colour.a *= ParticleAlpha;
    o.m_colour = colour;
    o.m_size = material.m_particleSize * ParticleSize * g;
    if (!ScreenParticleEmitterSelected(index) || !(ScreenParticleLifeFraction(index) > 0.0)) {
        o.m_colour.a = 0.0;
        o.m_size = 0.0;
    }

    uint frame = 0u;
    if (ParticleTextureNumFrames > 1u) {
        float age = velocityTime.w - positionLife.w;
        frame = uint(max(0.0, trunc(age * TextureAnimationRate)));
        if (RandomiseTextureFrame != 0u)
            frame += IRand(index + 1337u) % ParticleTextureNumFrames;
    }
    o.m_frame = float(frame);
    return o;
}

DotVertex RenderPointsVS(uint vertexId : SV_VertexID)
{
    return SnapParticle(ScreenParticleIndex(vertexId, false));
}

DotVertex RenderPointsSortedVS(uint vertexId : SV_VertexID)
{
    return SnapParticle(ScreenParticleIndex(vertexId, true));
}

[maxvertexcount(4)]
void RenderPointsGS(point DotVertex input[1], inout TriangleStream<DotSprite> stream)
{
    DotVertex p = input[0];
    if (!(p.m_colour.a > 1e-7) || !(p.m_size > 1e-5))
        return;
    uint framesX = max(TextureNumFramesX, 1u);
    uint cell = uint(trunc(p.m_frame + 0.1));
    float2 uv0 = float2(float(cell % framesX), float(cell / framesX)) * TextureFrameScale;
    if (!(uv0.x < 1.0 && uv0.y < 1.0))
        return;
    float2 scale = TextureFrameScale;
    float extent = p.m_size * InvViewportSize.x;
    const float2 corners[4] = {float2(-1, 1), float2(1, 1), float2(-1, -1), float2(1, -1)};
    const float2 uvs[4] = {float2(uv0.x, uv0.y + scale.y), float2(uv0.x + scale.x, uv0.y + scale.y), uv0,
                           float2(uv0.x + scale.x, uv0.y)};
    [unroll] for (int i = 0; i < 4; ++i) {
        DotSprite v;
        v.m_position = mul(float4(p.m_viewPosition.xyz + float3(corners[i] * extent, 0.0), 1.0), Projection);
        v.m_position.z -= 0.0001 * v.m_position.w;
        v.m_uv = uvs[i];
        v.m_colour = p.m_colour;
        stream.Append(v);
    }
}

float4 RenderPointsPS(DotSprite input) : SV_Target
{
    float4 c = ParticleTexture.SampleLevel(LinearClampSampler, input.m_uv, 0) * input.m_colour;
    return float4(c.rgb * c.a, c.a * AdditiveBlendCoeff);
}

DotPoint RenderDotGridVS(uint vertexId : SV_VertexID)
{
    DotVertex p = SnapParticle(ScreenParticleIndex(vertexId, SortEnabled != 0u));
    DotPoint o;
    o.m_position = mul(float4(p.m_viewPosition.xyz, 1.0), Projection);
    // A dropped particle goes behind the far plane.
    if (!(p.m_colour.a > 1e-7) || !(p.m_size > 1e-5))
        o.m_position = float4(0.0, 0.0, 2.0, 1.0);
    o.m_colour = p.m_colour;
    return o;
}

struct DotGridOutput {
    float4 m_colour : SV_Target0;
    float4 m_luminance : SV_Target1;
};

DotGridOutput RenderDotGridPS(DotPoint input)
{
    float4 c = input.m_colour;
    DotGridOutput o;
    o.m_colour = float4(c.rgb * c.a, c.a * AdditiveBlendCoeff);
    float l = (c.r + c.g + c.b) * c.a * 0.3333;
    o.m_luminance = float4(l, l, l, l);
    return o;
}

#define DOT_SPRITE_PASS(vs)                                                                                  \
    pass p0                                                                                                  \
    {                                                                                                        \
        SetVertexShader(CompileShader(vs_5_0, vs()));                                                        \
        SetGeometryShader(CompileShader(gs_5_0, RenderPointsGS()));                                          \
        SetPixelShader(CompileShader(ps_5_0, RenderPointsPS()));                                             \
        SetBlendState(LinearBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);                                  \
        SetDepthStencilState(TestDepthState, 0);                                                             \
        SetRasterizerState(DefaultRasterState);                                                              \
    }

technique11 RenderPoints { DOT_SPRITE_PASS(RenderPointsVS) }
technique11 RenderPointsSorted { DOT_SPRITE_PASS(RenderPointsSortedVS) }

technique11 RenderDotGrid
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, RenderDotGridVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, RenderDotGridPS()));
        SetBlendState(LinearBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

SCREEN_PARTICLE_CAPTURE_TECHNIQUE
