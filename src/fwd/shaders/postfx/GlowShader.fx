// "Glow": the bright part of the image taken down a chain of half-size
// levels, blurred per level with a seven-tap Gaussian per axis (one width
// per colour channel), summed back up and added to the image. The passes
// that read the layer itself have a per-sample form ("...MS") for
// multisampled layers: they take sample 0 into the chain and composite
// every sample.
#include "PostProcessCommon.h"
#include "ShaderSharedStructures.h"

float2 InvViewportSize : INVVIEWPORTSIZE;
float2 BlurStepSize : BLURSTEPSIZE;
float Intensity : INTENSITY;
float BlurScale : BLURSCALE;
float UpscaleBlend : UPSCALEBLEND;
float Threshold : THRESHOLD;
int ThresholdMode : THRESHOLDMODE;
uint LinearSpaceLighting : LINEARSPACELIGHTING;
int AffectingObjectMask : AFFECTINGOBJECTMASK;
// Entry i weighs the taps at distance 3 - i, per channel.
float4 BlurWeightsX[4] : BLURWEIGHTSX;
float4 BlurWeightsY[4] : BLURWEIGHTSY;

Texture2D InputBuffer : INPUTBUFFER;
Texture2D GlowResultBuffer : GLOWRESULTBUFFER;
Texture2D GlowMaskBuffer : GLOWMASKIMAGE;
Texture2D OriginalColourBuffer : ORIGINALCOLOURBUFFER;
// The first layer's G-buffer: object index (alpha x 256) and material
// index (alpha x 256) of each pixel.
Texture2D ColourBuffer : COLOURBUFFER;
Texture2D NormalBuffer : NORMALBUFFER;
Texture2DMS<float4> InputBufferMS : INPUTBUFFERMS;
Texture2DMS<float4> OriginalColourBufferMS : ORIGINALCOLOURBUFFERMS;
Texture2DMS<float4> ColourBufferMS : COLOURBUFFERMS;
Texture2DMS<float4> NormalBufferMS : NORMALBUFFERMS;
StructuredBuffer<MaterialProperties> MaterialParameters : MATERIALPARAMETERSBUFFER;

SamplerState GlowLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

BlendState GlowAdditive {
    BlendEnable[0] = TRUE;
    SrcBlend = ONE;
    DestBlend = ONE;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = ONE;
    BlendOpAlpha = ADD;
};

struct GlowVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

GlowVertex GlowVS(float3 position : POSITION)
{
    GlowVertex o;
    o.position = float4(position.xy, 0, 1);
    o.uv = float2(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y);
    return o;
}

float4 GlowDownsampleMean(float4 position)
{
    const int2 p = int2(position.xy) * 2;
    return 0.25 * (InputBuffer.Load(int3(p, 0)) + InputBuffer.Load(int3(p + int2(1, 0), 0)) +
                   InputBuffer.Load(int3(p + int2(0, 1), 0)) + InputBuffer.Load(int3(p + int2(1, 1), 0)));
}

float4 DownsamplePS(GlowVertex i) : SV_Target { return GlowDownsampleMean(i.position); }

float4 GlowThreshold(float4 m)
{
    if (ThresholdMode == 0) return max(m - Threshold, 0.0);
    const float l = max((m.r + m.g + m.b) * 0.3333, 0.001);
    return float4(m.rgb / l * max(l - Threshold, 0.0), m.a);
}

float4 Downsample0PS(GlowVertex i) : SV_Target { return GlowThreshold(GlowDownsampleMean(i.position)); }

float4 Downsample0MSPS(GlowVertex i) : SV_Target
{
    const int2 p = int2(i.position.xy) * 2;
    return GlowThreshold(0.25 * (InputBufferMS.Load(p, 0) + InputBufferMS.Load(p + int2(1, 0), 0) +
                                 InputBufferMS.Load(p + int2(0, 1), 0) + InputBufferMS.Load(p + int2(1, 1), 0)));
}

// A pixel's colour weighted by whether its object is chosen and by its
// material's glow factor.
float4 GlowMaskedTexel(float4 colour, float objectAlpha, float materialAlpha)
{
    const int object = int(objectAlpha * 256.0 + 0.05);
    const float counts = float((uint(AffectingObjectMask) >> uint(object & 31)) & 1u);
    const int material = clamp(int(materialAlpha * 256.0 + 0.05), 0, MAX_MATERIAL_RECORDS - 1);
    return colour * counts * MaterialParameters[material].m_glowiness;
}

// Only the pixels of the chosen objects, each weighted by its material's
// glow factor.
float4 Downsample0MaskedPS(GlowVertex i) : SV_Target
{
    const int2 p = int2(i.position.xy) * 2;
    float4 sum = 0;
    [unroll] for (int k = 0; k < 4; ++k) {
        const int3 texel = int3(p + int2(k & 1, k >> 1), 0);
        sum += GlowMaskedTexel(OriginalColourBuffer.Load(texel), ColourBuffer.Load(texel).a,
                               NormalBuffer.Load(texel).a);
    }
    return GlowThreshold(sum * 0.25);
}

float4 Downsample0MaskedMSPS(GlowVertex i) : SV_Target
{
    const int2 p = int2(i.position.xy) * 2;
    float4 sum = 0;
    [unroll] for (int k = 0; k < 4; ++k) {
        const int2 texel = p + int2(k & 1, k >> 1);
        sum += GlowMaskedTexel(OriginalColourBufferMS.Load(texel, 0), ColourBufferMS.Load(texel, 0).a,
                               NormalBufferMS.Load(texel, 0).a);
    }
    return GlowThreshold(sum * 0.25);
}

float4 GlowBlur(float2 uv, float2 step, bool vertical)
{
    float4 sum = 0;
    [unroll] for (int d = -3; d <= 3; ++d) {
        const float4 w = vertical ? BlurWeightsY[3 - abs(d)] : BlurWeightsX[3 - abs(d)];
        sum += w * InputBuffer.SampleLevel(GlowLinearClamp, uv + float(d) * step, 0);
    }
    return sum;
}

float4 BlurXPS(GlowVertex i) : SV_Target { return GlowBlur(i.uv, float2(BlurStepSize.x, 0), false); }
float4 BlurYPS(GlowVertex i) : SV_Target { return GlowBlur(i.uv, float2(0, BlurStepSize.y), true); }

float4 UpsamplePS(GlowVertex i) : SV_Target
{
    return InputBuffer.SampleLevel(GlowLinearClamp, i.uv, 0) * UpscaleBlend;
}

float4 GlowComposite(GlowVertex i, float4 input, float4 amount)
{
    const float4 glow = GlowResultBuffer.SampleLevel(GlowLinearClamp, i.uv, 0) * Intensity;
    const float4 colour = PostProcessBlendMode(input, glow, amount, BlendModeColour);
    const float4 alpha = PostProcessBlendMode(input, glow, amount, BlendModeAlpha);
    return max(float4(colour.rgb, alpha.a), 0.0);
}

float4 GlowMaskedAmount(GlowVertex i) { return BlendAmount * GlowMaskBuffer.SampleLevel(GlowLinearClamp, i.uv, 0); }

float4 ApplyGlowPS(GlowVertex i) : SV_Target
{
    return GlowComposite(i, OriginalColourBuffer.Load(int3(i.position.xy, 0)), BlendAmount);
}

float4 ApplyGlowWithMaskPS(GlowVertex i) : SV_Target
{
    return GlowComposite(i, OriginalColourBuffer.Load(int3(i.position.xy, 0)), GlowMaskedAmount(i));
}

float4 ApplyGlowMSPS(GlowVertex i, uint s : SV_SampleIndex) : SV_Target
{
    return GlowComposite(i, OriginalColourBufferMS.Load(int2(i.position.xy), s), BlendAmount);
}

float4 ApplyGlowWithMaskMSPS(GlowVertex i, uint s : SV_SampleIndex) : SV_Target
{
    return GlowComposite(i, OriginalColourBufferMS.Load(int2(i.position.xy), s), GlowMaskedAmount(i));
}

#define GLOW_PASS(ps, blend) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, GlowVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(blend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(PostProcessNoDepth, 0); \
        SetRasterizerState(PostProcessNoCull); }

technique11 ApplyGlow { GLOW_PASS(ApplyGlowPS, PostProcessNoBlend) }
technique11 ApplyGlowWithMask { GLOW_PASS(ApplyGlowWithMaskPS, PostProcessNoBlend) }
technique11 ApplyGlowMS { GLOW_PASS(ApplyGlowMSPS, PostProcessNoBlend) }
technique11 ApplyGlowWithMaskMS { GLOW_PASS(ApplyGlowWithMaskMSPS, PostProcessNoBlend) }
technique11 Downsample { GLOW_PASS(DownsamplePS, PostProcessNoBlend) }
technique11 Downsample0 { GLOW_PASS(Downsample0PS, PostProcessNoBlend) }
technique11 Downsample0Masked { GLOW_PASS(Downsample0MaskedPS, PostProcessNoBlend) }
technique11 Downsample0MS { GLOW_PASS(Downsample0MSPS, PostProcessNoBlend) }
technique11 Downsample0MaskedMS { GLOW_PASS(Downsample0MaskedMSPS, PostProcessNoBlend) }
technique11 BlurX { GLOW_PASS(BlurXPS, PostProcessNoBlend) }
technique11 BlurY { GLOW_PASS(BlurYPS, PostProcessNoBlend) }
technique11 Upsample { GLOW_PASS(UpsamplePS, GlowAdditive) }
