// "ImageBlit": an image stretched over the whole colour buffer and mixed
// with it, sample by sample, by the common blend modes with one weight for
// all four channels: BLENDAMOUNT.x, times the image's alpha with USEALPHA.
// With USEALPHA a fully transparent texel leaves the buffer in every mode.
// The buffer is read from ORIGINALCOLOURBUFFER, or ORIGINALCOLOURBUFFERMS
// when it has more than one sample (ORIGINALSAMPLECOUNT). Without an image
// (HASINPUTIMAGE 0) the image reads as transparent black.
#include "PostProcessCommon.h"

int UseAlpha : USEALPHA;
int OriginalSampleCount : ORIGINALSAMPLECOUNT = 1;
int HasInputImage : HASINPUTIMAGE = 0;
Texture2D InputImage : INPUTIMAGE;
Texture2D OriginalColourBuffer : ORIGINALCOLOURBUFFER;
Texture2DMS<float4> OriginalColourBufferMS : ORIGINALCOLOURBUFFERMS;

SamplerState ImageBlitLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

struct ImageBlitVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

ImageBlitVertex ImageBlitVS(float3 position : POSITION)
{
    ImageBlitVertex o;
    o.position = float4(position.xy, 0, 1);
    o.uv = float2(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y);
    return o;
}

float4 ApplyImageBlitPS(ImageBlitVertex v, uint sampleIndex : SV_SampleIndex) : SV_Target
{
    const int2 pixel = int2(v.position.xy);
    const float4 input = OriginalSampleCount > 1 ? OriginalColourBufferMS.Load(pixel, sampleIndex)
                                                 : OriginalColourBuffer.Load(int3(pixel, 0));
    const float4 image = HasInputImage != 0 ? InputImage.SampleLevel(ImageBlitLinearClamp, v.uv, 0) : float4(0, 0, 0, 0);
    const float a = BlendAmount.x * (UseAlpha != 0 ? image.a : 1.0);
    const float4 weight = float4(a, a, a, a);
    float4 colour = PostProcessBlendMode(input, image, weight, BlendModeColour);
    float4 alpha = PostProcessBlendMode(input, image, weight, BlendModeAlpha);
    // "Solid" drops the input: with the image's alpha it is the input
    // faded into the solid result instead, so a transparent image leaves
    // the buffer as every other mode does.
    if (UseAlpha != 0) {
        if (BlendModeColour == POST_BLEND_SOLID) colour = lerp(input, BlendAmount.x * image, image.a);
        if (BlendModeAlpha == POST_BLEND_SOLID) alpha = lerp(input, BlendAmount.x * image, image.a);
    }
    return max(float4(colour.rgb, alpha.a), 0.0);
}

technique11 ApplyImageBlit {
    pass p0 {
        SetVertexShader(CompileShader(vs_5_0, ImageBlitVS()));
        SetPixelShader(CompileShader(ps_5_0, ApplyImageBlitPS()));
        SetBlendState(PostProcessNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(PostProcessNoDepth, 0);
        SetRasterizerState(PostProcessNoCull);
    }
}
