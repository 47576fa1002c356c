// "Auto Key Colour Mask": the key colours are measured from the image. The
// key source is weighted by a vignette (its border weighs most, or the
// inverse of a vignette image), reduced by alpha-weighted 2 x 2 averages to
// a small image, and five samples of that image are the key colours. Each
// pixel's smallest distance to them becomes the mask, which is blended
// with the input by the common post-process blend.
#include "PostProcessCommon.h"

// The engine binds the viewport's inverse size and width (unused here).

float2 InvViewportSize : INVVIEWPORTSIZE;
int ViewportWidth : VIEWPORTWIDTH;
float ColourDifference : COLOURDIFFERENCE;
float Hardness : HARDNESS;
float VignetteWidth : VIGNETTEWIDTH;
float3 HSVThresholds : HSVTHRESHOLDS;
int InvertMask : INVERTMASK;
int OutputMask : OUTPUTMASK;

Texture2D InputBuffer : INPUTBUFFER;
Texture2D KeyColourTexture : KEYCOLOURTEXTURE;
Texture2D VignetteTexture : VIGNETTETEXTURE;

SamplerState LinearClampSampler {
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = CLAMP;
    AddressV = CLAMP;
};

// Every pass draws the shared quad: its corners carry the texture
// coordinates (0, 0 at the top left).
struct AutoKeyVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

AutoKeyVertex AutoKeyVS(float3 position : POSITION, float2 uv : TEXCOORD0)
{
    AutoKeyVertex o;
    o.position = float4(position.xy, 0, 1);
    o.uv = uv;
    return o;
}

#define AUTO_KEY_PASS(ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, AutoKeyVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(PostProcessNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(PostProcessNoDepth, 0); \
        SetRasterizerState(PostProcessNoCull); }

// Hue in [0, 1) from the sextant of the largest channel, saturation
// max - min, value max; alpha kept.
float4 AutoKeyRGBToHSV(float4 c)
{
    const float high = max(c.r, max(c.g, c.b));
    const float low = min(c.r, min(c.g, c.b));
    const float range = high - low;
    float h = 0.0;
    if (range > 0.0) {
        if (high == c.r) h = (c.g - c.b) / range;
        else if (high == c.g) h = (c.b - c.r) / range + 2.0;
        else h = (c.r - c.g) / range + 4.0;
    }
    return float4(frac(h / 6.0 + 1.0), range, high, c.a);
}

float4 CompositeVignettePS(AutoKeyVertex v) : SV_Target
{
    const float2 uv = v.uv;
    const float4 source = InputBuffer.SampleLevel(LinearClampSampler, uv, 0);
    const float d = length(float2(2.0 * uv.x - 1.0, uv.y - 0.5));
    const float inside = 1.0 - saturate(d - VignetteWidth);
    return float4(source.rgb, max(1.0 - inside * inside, 0.0001));
}

float4 CompositeVignetteImagePS(AutoKeyVertex v) : SV_Target
{
    const float2 uv = v.uv;
    const float4 source = InputBuffer.SampleLevel(LinearClampSampler, uv, 0);
    const float3 vignette = VignetteTexture.SampleLevel(LinearClampSampler, uv, 0).rgb;
    return float4(source.rgb, max(1.0 - (vignette.r + vignette.g + vignette.b) / 3.0, 0.01));
}

// The 2 x 2 texels of the level above, averaged by their alpha.
float4 DownsampleImagePS(AutoKeyVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy) * 2;
    float4 weighted = 0.0, plain = 0.0;
    float weight = 0.0;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const float4 c = InputBuffer.Load(int3(p + int2(x, y), 0));
            weighted += c * c.a;
            plain += c;
            weight += c.a;
        }
    return weight > 0.0 ? weighted / weight : plain;
}

float4 KeySample(int i)
{
    const float2 positions[5] = {float2(0.25, 0.25), float2(0.75, 0.25), float2(0.25, 0.75), float2(0.75, 0.75),
                                 float2(0.5, 0.5)};
    return KeyColourTexture.SampleLevel(LinearClampSampler, positions[i], 0);
}

float4 MaskResult(float4 input, float m)
{
    if (InvertMask != 0) m = 1.0 - m;
    const float4 result = OutputMask != 0 ? float4(m, m, m, 1.0) : float4(input.rgb, m);
    return PostProcessBlend(input, result);
}

float4 GenerateColourKeyMaskPS(AutoKeyVertex v) : SV_Target
{
    const float4 input = InputBuffer.Load(int3(v.position.xy, 0));
    float d = 1e30;
    for (int i = 0; i < 5; ++i) d = min(d, length(input.rgb - KeySample(i).rgb));
    return MaskResult(input, saturate(saturate(d - ColourDifference) * Hardness));
}

float4 GenerateColourKeyMaskHSVPS(AutoKeyVertex v) : SV_Target
{
    const float4 input = InputBuffer.Load(int3(v.position.xy, 0));
    const float3 hsv = AutoKeyRGBToHSV(input).xyz;
    float d = 1e30;
    for (int i = 0; i < 5; ++i) {
        const float3 over = saturate(abs(hsv - KeySample(i).xyz) - HSVThresholds);
        d = min(d, max(over.x, max(over.y, over.z)));
    }
    return MaskResult(input, saturate(d * Hardness));
}

float4 VisualiseColoursPS(AutoKeyVertex v) : SV_Target
{
    return float4(KeyColourTexture.SampleLevel(LinearClampSampler, v.uv, 0).rgb, 1.0);
}

technique11 DownsampleImage { AUTO_KEY_PASS(DownsampleImagePS) }
technique11 CompositeVignetteImage { AUTO_KEY_PASS(CompositeVignetteImagePS) }
technique11 CompositeVignette { AUTO_KEY_PASS(CompositeVignettePS) }
technique11 GenerateColourKeyMask { AUTO_KEY_PASS(GenerateColourKeyMaskPS) }
technique11 GenerateColourKeyMaskHSV { AUTO_KEY_PASS(GenerateColourKeyMaskHSVPS) }
technique11 VisualiseColours { AUTO_KEY_PASS(VisualiseColoursPS) }
