// "VHS Blur": each colour channel blurred on its own (seven taps, wrapping
// round the image's edges), the three put back together with a gain.
#include "PostProcessCommon.h"

float2 InvViewportSize : INVVIEWPORTSIZE;
float2 BlurStepSize : BLURSTEPSIZE;
float BlurScale : BLURSCALE;
float3 ChromaticIntensityScale : CHROMATICINTENSITYSCALE;
float NoiseAmount : NOISEAMOUNT;
uint LinearSpaceLighting : LINEARSPACELIGHTING;
float CurrentTime : CURRENTTIME;
float3 RGBMask : RGBMASK;

Texture2D InputBuffer : INPUTBUFFER;
Texture2D InputLumBuffer : INPUTLUMBUFFER;
Texture2D RedBlurBuffer : REDBLURBUFFER;
Texture2D GreenBlurBuffer : GREENBLURBUFFER;
Texture2D BlueBlurBuffer : BLURBLURBUFFER;

SamplerState VHSLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState VHSLinearWrap { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };

static const float KernelWeights[7] = {1.0 / 22, 2.0 / 22, 4.0 / 22, 8.0 / 22, 4.0 / 22, 2.0 / 22, 1.0 / 22};

float2 VHSTexCoord(float4 position)
{
    float w, h;
    InputBuffer.GetDimensions(w, h);
    return position.xy / float2(w, h);
}

float4 VHSBlur(float2 uv, float2 step)
{
    float4 sum = 0;
    [unroll] for (int i = -3; i <= 3; ++i)
        sum += KernelWeights[i + 3] * InputBuffer.SampleLevel(VHSLinearWrap, uv + float(i) * step, 0);
    return sum;
}

float4 BlurX0PS(PostProcessVertex i) : SV_Target
{
    return dot(VHSBlur(VHSTexCoord(i.position), float2(BlurStepSize.x, 0)).rgb, RGBMask);
}

float4 BlurXPS(PostProcessVertex i) : SV_Target
{
    return VHSBlur(VHSTexCoord(i.position), float2(BlurStepSize.x, 0)).r;
}

float4 BlurYPS(PostProcessVertex i) : SV_Target
{
    return VHSBlur(VHSTexCoord(i.position), float2(0, BlurStepSize.y)).r;
}

float4 VHSEffectPS(PostProcessVertex i) : SV_Target
{
    const int3 p = int3(i.position.xy, 0);
    const float4 input = InputBuffer.Load(p);
    const float4 result = float4(RedBlurBuffer.Load(p).r * ChromaticIntensityScale.x,
                                 GreenBlurBuffer.Load(p).r * ChromaticIntensityScale.y,
                                 BlueBlurBuffer.Load(p).r * ChromaticIntensityScale.z, input.a);
    return PostProcessBlend(input, result);
}

technique11 VHSEffect { POST_PROCESS_PASS(VHSEffectPS) }
technique11 BlurX0 { POST_PROCESS_PASS(BlurX0PS) }
technique11 BlurX { POST_PROCESS_PASS(BlurXPS) }
technique11 BlurY { POST_PROCESS_PASS(BlurYPS) }
