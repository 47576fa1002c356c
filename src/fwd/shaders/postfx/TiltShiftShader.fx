// "Tilt Shift": a blur whose radius follows a screen-space gradient. The
// blur amount of a point is the mean of the gradient colour there: a
// gradient texture, or a linear / radial two-colour gradient in the
// gradient's own space (x and y from -1 to 1, y up).
#include "PostProcessCommon.h"

float BlurSize : BLURSIZE;
float MaxSpriteSize : MAXSPRITESIZE;
float ColourDifferenceThreshold : COLOURDIFFERENCETHRESHOLD;

float GradientInnerRange : GRADIENTINNERRANGE;
float GradientOuterRange : GRADIENTOUTERRANGE;
float GradientFalloffPower : GRADIENTFALLOFFPOWER;
float4 GradientColour0 : GRADIENTCOLOUR0;
float4 GradientColour1 : GRADIENTCOLOUR1;
float4x4 GradientTransform : GRADIENTTRANSFORM;
int GradientIsLinear : GRADIENTISLINEAR;
int UseGradientTexture : USEGRADIENTTEXTURE;

cbuffer PoissonSamplesBuffer { float4 PoissonSamples[64]; };

Texture2D ColourBuffer : COLOURBUFFER;
Texture2D GradientTexture : GRADIENTTEXTURE;
Texture2D PointSpriteTexture : POINTSPRITETEXTURE;

SamplerState TiltLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

float GradientValue(float2 uv)
{
    float4 colour;
    if (UseGradientTexture) {
        colour = GradientTexture.SampleLevel(TiltLinearClamp, float2(uv.x, 1.0 - uv.y), 0);
    } else {
        float3 q = mul(float4(2.0 * uv.x - 1.0, 1.0 - 2.0 * uv.y, 0, 1), GradientTransform).xyz;
        float d = GradientIsLinear ? abs(q.y) : length(q);
        float t = pow(saturate((d - GradientInnerRange) / (GradientOuterRange - GradientInnerRange)),
                      GradientFalloffPower);
        colour = GradientColour0 + t * (GradientColour1 - GradientColour0);
    }
    return (colour.r + colour.g + colour.b) / 3.0;
}

// The rotation of the sample disc at a pixel: an integer hash of its index
// in rows of the image's width.
float PixelAngle(int2 pixel, uint width)
{
    uint n = uint(pixel.y) * width + uint(pixel.x);
    n = n ^ (n << 13);
    n = n * (n * n * 15731u + 789221u) + 1376312589u;
    n = n & 0x7FFFFFFFu;
    return float(n) * 2.9057263e-9;
}

float4 RenderTiltShiftPS(PostProcessVertex v) : SV_Target
{
    uint width, height;
    ColourBuffer.GetDimensions(width, height);
    int2 pixel = int2(v.position.xy);
    float2 uv = v.position.xy / float2(width, height);
    float a = GradientValue(uv);
    float2 radius = a * BlurSize / float2(width, height);
    float angle = PixelAngle(pixel, width);
    float s = sin(angle), c = cos(angle);
    float4 sum = 0;
    [loop] for (int i = 0; i < 64; ++i) {
        float2 p = PoissonSamples[i].xy;
        float2 offset = float2(p.x * c - p.y * s, p.y * c + p.x * s) * radius;
        sum += ColourBuffer.SampleLevel(TiltLinearClamp, uv + offset, 0);
    }
    float4 centre = ColourBuffer.Load(int3(pixel, 0));
    float4 result = (centre * (1.0 - a) + sum) / (65.0 - a);
    return PostProcessBlend(centre, result);
}

float4 RenderGradientPS(PostProcessVertex v) : SV_Target
{
    uint width, height;
    ColourBuffer.GetDimensions(width, height);
    float g = GradientValue(v.position.xy / float2(width, height));
    return float4(g, g, g, 1);
}

technique11 RenderTiltShift { POST_PROCESS_PASS(RenderTiltShiftPS) }
technique11 RenderGradient { POST_PROCESS_PASS(RenderGradientPS) }
