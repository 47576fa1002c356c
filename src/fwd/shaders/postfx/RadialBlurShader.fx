// "Radial Blur": the image above the threshold smeared towards a centre in
// passes of growing reach (eight taps per pass, each pass reaching 7 x
// BlurStep percent of the way), then scaled and blended over the image.
// The passes that read the layer have a per-sample form ("...MS") for
// multisampled layers: the source takes sample 0, the output every sample.
#include "PostProcessCommon.h"

float Intensity : INTENSITY;
float BlurScale : BLURSCALE;
float Threshold : THRESHOLD;
float BlurStep : BLURSTEP;
float2 BlurCentrePosition : BLURCENTREPOSITION;
int AffectingObjectMask : AFFECTINGOBJECTMASK;

Texture2D InputBuffer : INPUTBUFFER;
Texture2D GlowResultBuffer : GLOWRESULTBUFFER;
Texture2D GlowMaskBuffer : GLOWMASKIMAGE;
// The first layer's G-buffer colour: the object index in alpha x 256.
Texture2D ColourBuffer : COLOURBUFFER;
Texture2DMS<float4> InputBufferMS : INPUTBUFFERMS;
Texture2DMS<float4> ColourBufferMS : COLOURBUFFERMS;

SamplerState RadialLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

static const float KernelWeights[8] = {1.0, 0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3};

float2 RadialTexCoord(float4 position, Texture2D image)
{
    float w, h;
    image.GetDimensions(w, h);
    // The pixel's centre, also when the shader runs per sample.
    return (floor(position.xy) + 0.5) / float2(w, h);
}

float4 GenerateSourcePS(PostProcessVertex i) : SV_Target
{
    return max(InputBuffer.Load(int3(i.position.xy, 0)) - Threshold, 0.0);
}

float4 GenerateSourceMSPS(PostProcessVertex i) : SV_Target
{
    return max(InputBufferMS.Load(int2(i.position.xy), 0) - Threshold, 0.0);
}

// The colour of a pixel of a chosen object (by the object index in the
// G-buffer colour's alpha), else nothing; then thresholded.
float4 RadialMaskedSource(float4 colour, float objectAlpha)
{
    const int object = int(objectAlpha * 256.0 + 0.0001);
    const bool chosen = ((uint(AffectingObjectMask) >> uint(object & 31)) & 1u) != 0u;
    return max((chosen ? colour : 0.0) - Threshold, 0.0);
}

float4 GenerateSourceMaskedPS(PostProcessVertex i) : SV_Target
{
    const int3 p = int3(i.position.xy, 0);
    return RadialMaskedSource(InputBuffer.Load(p), ColourBuffer.Load(p).a);
}

float4 GenerateSourceMaskedMSPS(PostProcessVertex i) : SV_Target
{
    const int2 p = int2(i.position.xy);
    return RadialMaskedSource(InputBufferMS.Load(p, 0), ColourBufferMS.Load(p, 0).a);
}

float4 RadialBlurPS(PostProcessVertex i) : SV_Target
{
    const float2 uv = RadialTexCoord(i.position, InputBuffer);
    const float2 p = uv * 2.0 - 1.0;
    const float2 c = BlurCentrePosition;
    float4 sum = 0;
    float total = 0;
    [unroll] for (int j = 0; j < 8; ++j) {
        const float2 q = c + (p - c) * (1.0 - 0.01 * float(j) * BlurStep * BlurScale);
        sum += KernelWeights[j] * InputBuffer.SampleLevel(RadialLinearClamp, 0.5 * q + 0.5, 0);
        total += KernelWeights[j];
    }
    return sum / total;
}

float4 RadialOutput(PostProcessVertex i, float4 input, float4 amount)
{
    const float2 uv = RadialTexCoord(i.position, GlowResultBuffer);
    float4 result = GlowResultBuffer.SampleLevel(RadialLinearClamp, uv, 0) * Intensity;
    result.a = BlendAmount.x;
    const float4 colour = PostProcessBlendMode(input, result, amount, BlendModeColour);
    const float4 alpha = PostProcessBlendMode(input, result, amount, BlendModeAlpha);
    return max(float4(colour.rgb, alpha.a), 0.0);
}

float4 OutputToScreenPS(PostProcessVertex i) : SV_Target
{
    return RadialOutput(i, InputBuffer.Load(int3(i.position.xy, 0)), BlendAmount);
}

float4 OutputToScreenMSPS(PostProcessVertex i, uint s : SV_SampleIndex) : SV_Target
{
    return RadialOutput(i, InputBufferMS.Load(int2(i.position.xy), s), BlendAmount);
}

float4 OutputToScreenWithMaskPS(PostProcessVertex i) : SV_Target
{
    const float2 uv = RadialTexCoord(i.position, GlowResultBuffer);
    return RadialOutput(i, InputBuffer.Load(int3(i.position.xy, 0)),
                        BlendAmount * GlowMaskBuffer.SampleLevel(RadialLinearClamp, uv, 0));
}

technique11 GenerateSource { POST_PROCESS_PASS(GenerateSourcePS) }
technique11 GenerateSourceMasked { POST_PROCESS_PASS(GenerateSourceMaskedPS) }
technique11 GenerateSourceMS { POST_PROCESS_PASS(GenerateSourceMSPS) }
technique11 GenerateSourceMaskedMS { POST_PROCESS_PASS(GenerateSourceMaskedMSPS) }
technique11 RadialBlur { POST_PROCESS_PASS(RadialBlurPS) }
technique11 OutputToScreen { POST_PROCESS_PASS(OutputToScreenPS) }
technique11 OutputToScreenMS { POST_PROCESS_PASS(OutputToScreenMSPS) }
technique11 OutputToScreenWithMask { POST_PROCESS_PASS(OutputToScreenWithMaskPS) }
