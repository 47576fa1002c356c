// "Sharpen": an unsharp mask. A separable 7-tap blur (taps BlurStepSize
// apart, clamped at the image edges), then the input plus Amount times its
// difference from the blur, mixed with the input by the common blend.
#include "PostProcessCommon.h"

float2 InvViewportSize : INVVIEWPORTSIZE;
float2 BlurStepSize : BLURSTEPSIZE;
float Amount : AMOUNT;

static const float KernelWeights[7] = {1.0 / 22.0, 2.0 / 22.0, 4.0 / 22.0, 8.0 / 22.0, 4.0 / 22.0, 2.0 / 22.0,
                                       1.0 / 22.0};

Texture2D InputBuffer : INPUTBUFFER;
Texture2D BlurBuffer : BLURBUFFER;

SamplerState SharpenLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

float4 SharpenBlur(float2 uv, float2 step)
{
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    for (int i = 0; i < 7; ++i)
        sum += KernelWeights[i] * InputBuffer.SampleLevel(SharpenLinearClamp, uv + float(i - 3) * step, 0);
    return sum;
}

// The pixel's texture coordinate in the image being blurred (the blur
// targets have its size).
float2 SharpenTexCoord(PostProcessVertex v)
{
    uint width, height;
    InputBuffer.GetDimensions(width, height);
    return v.position.xy / float2(width, height);
}

float4 BlurXPS(PostProcessVertex v) : SV_Target
{
    return SharpenBlur(SharpenTexCoord(v), float2(BlurStepSize.x, 0.0));
}

float4 BlurYPS(PostProcessVertex v) : SV_Target
{
    return SharpenBlur(SharpenTexCoord(v), float2(0.0, BlurStepSize.y));
}

float4 ApplySharpenPS(PostProcessVertex v) : SV_Target
{
    const int3 p = int3(v.position.xy, 0);
    const float4 input = InputBuffer.Load(p);
    const float4 blurred = BlurBuffer.Load(p);
    return PostProcessBlend(input, float4(input.rgb + Amount * (input.rgb - blurred.rgb), 1.0));
}

technique11 BlurX { POST_PROCESS_PASS(BlurXPS) }
technique11 BlurY { POST_PROCESS_PASS(BlurYPS) }
technique11 ApplySharpen { POST_PROCESS_PASS(ApplySharpenPS) }
