// 2D gradient particles: a smooth full-screen colour field in which every
// screen position takes the average colour of the live particles, each
// weighted by its alpha and an exponential falloff of its screen distance.
// The field is evaluated at one eighth of the viewport's width and height
// and stretched over the screen with a constant alpha.
//
// EvaluateLowResParticles   one group of 64 threads per field texel
// RenderToScreen            the field over the screen, CurrentBlendState
// CaptureActiveParticles    live slots, appended

#include "ParticleScreenRenderCommon.fxh"

float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float2 InvViewportSize : INVVIEWPORTSIZE;
float FalloffPower : FALLOFFPOWER = 1.0;
float FalloffScale : FALLOFFSCALE = 10.0;
float Alpha : ALPHA = 1.0;
float2 InvTextureSize : INVTEXTURESIZE = float2(1.0, 1.0);

StructuredBuffer<uint2> DisplacementBuffer : DISPLACEMENTBUFFER;
RWTexture2D<float4> RWLowResTexture : RWLOWRESTEXTURE;
Texture2D<float4> ParticleGradientTexture : PARTICLEGRADIENTTEXTURE;

SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

BlendState NoBlend { BlendEnable[0] = FALSE; };
BlendState AdditiveParticleBlend {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = ONE;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};
BlendState CurrentBlendState {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};
DepthStencilState NoDepthState { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState DefaultRasterState { CullMode = NONE; };

groupshared float4 g_gradientSums[64];

[numthreads(64, 1, 1)]
void EvaluateLowResParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint t = thread.x;
    float2 g = float2(group.xy) * InvTextureSize * 2.0 - 1.0;
    uint displacements, stride;
    DisplacementBuffer.GetDimensions(displacements, stride);
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    for (uint i = t; i < NumParticles; i += 64u) {
        if (!ScreenParticleSlotValid(i))
            break;
        float4 colour = ScreenParticleShadedColour(i);
        float4 positionLife = PositionLifeBuffer[i];
        if (!(colour.a > 0.0) || !(positionLife.w > 0.0))
            continue;
        float3 position = positionLife.xyz;
        if (i < displacements)
            position += UnpackRGBA16(DisplacementBuffer[i]).xyz;
        float4 clip = mul(float4(position, 1.0), WorldViewProjection);
        float w = abs(clip.w) > 1e-20 ? clip.w : 1e-20;
        float2 s = float2(clip.x / w, -clip.y / w);
        float d = length(s - g);
        float weight = colour.a * pow(exp(-FalloffScale * d) + 0.03 * exp(-FalloffScale * d / 5.0), FalloffPower);
        sum += float4(colour.rgb * weight, weight);
    }
    g_gradientSums[t] = sum;
    GroupMemoryBarrierWithGroupSync();
    [unroll] for (uint stride2 = 32u; stride2 > 0u; stride2 >>= 1) {
        if (t < stride2)
            g_gradientSums[t] += g_gradientSums[t + stride2];
        GroupMemoryBarrierWithGroupSync();
    }
    if (t == 0u) {
        float4 total = g_gradientSums[0];
        uint width, height;
        RWLowResTexture.GetDimensions(width, height);
        if (group.x < width && group.y < height)
            RWLowResTexture[group.xy] = total.w > 0.0 ? float4(total.rgb / total.w, 1.0) : float4(0.0, 0.0, 0.0, 0.0);
    }
}

float4 RenderToScreenPS(ScreenParticleFullScreenVertex input) : SV_Target
{
    float2 uv = input.m_position.xy * InvViewportSize;
    return float4(ParticleGradientTexture.SampleLevel(LinearClampSampler, uv, 0).rgb, Alpha);
}

technique11 RenderToScreen
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, ScreenParticleFullScreenVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, RenderToScreenPS()));
        SetBlendState(CurrentBlendState, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

technique11 EvaluateLowResParticles
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, EvaluateLowResParticlesCS())); }
}

SCREEN_PARTICLE_CAPTURE_TECHNIQUE
