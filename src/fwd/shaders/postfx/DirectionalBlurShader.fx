// "Directional Blur": the mean of 50 samples along a line that starts at
// the pixel, transparent black beyond the image. The direction is the angle
// (radians, plus the angle image's RGB mean when one is bound) times 6.213;
// the step is 0.02 of the length (times the length image's RGB mean).
#include "PostProcessCommon.h"

float Angle : ANGLE;
float BlurLength : BLURLENGTH;

Texture2D InputBuffer : INPUTBUFFER;
Texture2D AngleTexture : ANGLETEXTURE;
Texture2D BlurLengthTexture : BLURLENGTHTEXTURE;

SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState LinearBorderSampler {
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = BORDER;
    AddressV = BORDER;
    BorderColor = float4(0, 0, 0, 0);
};

static const int kDirectionalBlurTaps = 50;
static const float kDirectionalBlurAngleFactor = 6.213;

float DirectionalBlurMean(Texture2D image, float2 uv)
{
    const float3 c = image.SampleLevel(LinearClampSampler, uv, 0).rgb;
    return (c.r + c.g + c.b) / 3.0;
}

float4 DirectionalBlur(float4 position, bool variableLength, bool variableAngle)
{
    float width, height;
    InputBuffer.GetDimensions(width, height);
    const float2 uv = position.xy / float2(width, height);
    const float4 input = InputBuffer.SampleLevel(LinearClampSampler, uv, 0);
    float a = Angle;
    if (variableAngle) a += DirectionalBlurMean(AngleTexture, uv);
    a *= kDirectionalBlurAngleFactor;
    float step = BlurLength * 0.02;
    if (variableLength) step *= DirectionalBlurMean(BlurLengthTexture, uv);
    const float2 direction = float2(cos(a), sin(a)) * step;
    float4 sum = 0;
    for (int k = 0; k < kDirectionalBlurTaps; ++k)
        sum += InputBuffer.SampleLevel(LinearBorderSampler, uv + float(k) * direction, 0);
    return PostProcessBlend(input, sum * 0.02);
}

float4 BlurConstantPS(PostProcessVertex i) : SV_Target { return DirectionalBlur(i.position, false, false); }
float4 BlurVariableLengthPS(PostProcessVertex i) : SV_Target { return DirectionalBlur(i.position, true, false); }
float4 BlurVariableAnglePS(PostProcessVertex i) : SV_Target { return DirectionalBlur(i.position, false, true); }
float4 BlurVariableLengthAnglePS(PostProcessVertex i) : SV_Target { return DirectionalBlur(i.position, true, true); }

technique11 BlurConstant { POST_PROCESS_PASS(BlurConstantPS) }
technique11 BlurVariableLength { POST_PROCESS_PASS(BlurVariableLengthPS) }
technique11 BlurVariableAngle { POST_PROCESS_PASS(BlurVariableAnglePS) }
technique11 BlurVariableLengthAngle { POST_PROCESS_PASS(BlurVariableLengthAnglePS) }
