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

// ---- the sprite pyramid (mode 1)
//
// The image is splatted as soft point sprites over three levels (quarter,
// half and full size), each sprite as wide as the blur at its centre, in
// fourth powers of the colour so that bright spots dominate their
// surroundings as out-of-focus highlights do; the sum is brought back with
// the fourth root of its weighted mean.

float FullImageWidth : FULLIMAGEWIDTH;
float ImageWidth : IMAGEWIDTH;
float2 ImageSize : IMAGESIZE;
float2 InvImageSize : INVIMAGESIZE;

Texture2D PrevColourBuffer : PREVCOLOURBUFFER;
Texture2D PreviousOutputTarget : PREVIOUSOUTPUTTARGET;
Texture2D FocusBuffer : FOCUSBUFFER;

BlendState TiltAdditive {
    BlendEnable[0] = TRUE;
    SrcBlend[0] = ONE;
    DestBlend[0] = ONE;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = ONE;
};

float4 Fourth(float4 c) { float4 s = c * c; return s * s; }

float CalculateFocusWeightsPS(PostProcessVertex v) : SV_Target
{
    uint width, height;
    ColourBuffer.GetDimensions(width, height);
    return GradientValue(v.position.xy / float2(width, height)) * BlurSize;
}

float4 DownsampleColourBufferPS(PostProcessVertex v) : SV_Target
{
    int2 p = int2(v.position.xy) * 2;
    uint width, height;
    ColourBuffer.GetDimensions(width, height);
    bool fromFull = float(width) == FullImageWidth;
    float4 t[4];
    float4 average = 0;
    for (int k = 0; k < 4; ++k) {
        t[k] = ColourBuffer.Load(int3(min(p + int2(k & 1, k >> 1), int2(width, height) - 1), 0));
        average += t[k] * 0.25;
    }
    float4 sum = 0;
    float weights = 0;
    for (int j = 0; j < 4; ++j) {
        float alpha = fromFull ? 1.0 : t[j].a;
        float w = (length(max(t[j].rgb - average.rgb, 0)) < ColourDifferenceThreshold ? 1.0 : 0.0) * alpha;
        sum += float4(t[j].rgb * w, 0);
        weights += w;
    }
    return float4(weights > 0.0001 ? sum.rgb / weights : sum.rgb, weights);
}

float4 UpscaleTargetPS(PostProcessVertex v) : SV_Target
{
    float2 uv = v.position.xy * InvImageSize;
    float4 c = PreviousOutputTarget.SampleLevel(TiltLinearClamp, uv, 0);
    if (ImageWidth == FullImageWidth) {
        float w = max(1.0 - 2.0 * saturate(GradientValue(uv)), 0);
        c += 10.0 * float4(Fourth(ColourBuffer.Load(int3(int2(v.position.xy), 0))).rgb * w, w);
    }
    return c;
}

float4 RenderInFocusAreasPS(PostProcessVertex v) : SV_Target
{
    return float4(Fourth(ColourBuffer.Load(int3(int2(v.position.xy), 0))).rgb, 1.0);
}

struct TiltSpriteVertex {
    float2 centre : TEXCOORD0; // clip space
    float2 halfSize : TEXCOORD1;
    float4 colour : COLOR0;    // rgb: colour^4, a: weight
};

struct TiltSpritePixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
};

TiltSpriteVertex TiltSprite(uint id, bool refine)
{
    uint width = max(uint(ImageWidth), 1u);
    int2 pixel = int2(id % width, id / width);
    float2 uv = (float2(pixel) + 0.5) * InvImageSize;
    float g = GradientValue(uv);
    float4 texel = ColourBuffer.Load(int3(pixel, 0));
    float weight = ImageWidth == FullImageWidth ? 1.0 : saturate(texel.a);
    if (refine) {
        float4 previous = PrevColourBuffer.Load(int3(pixel / 2, 0));
        if (length(max(texel.rgb - previous.rgb, 0)) < ColourDifferenceThreshold) weight = 0;
    }
    float s = min(max(BlurSize * g, 0), MaxSpriteSize);
    TiltSpriteVertex o;
    o.centre = float2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
    o.halfSize = float2(s * ImageSize.y / ImageSize.x, s);
    o.colour = float4(Fourth(saturate(texel)).rgb, weight);
    return o;
}

TiltSpriteVertex InitialSpritesVS(uint id : SV_VertexID) { return TiltSprite(id, false); }
TiltSpriteVertex RefineSpritesVS(uint id : SV_VertexID) { return TiltSprite(id, true); }

[maxvertexcount(4)]
void TiltSpritesGS(point TiltSpriteVertex input[1], inout TriangleStream<TiltSpritePixel> stream)
{
    float2 texel = 2.0 * InvImageSize;
    if (input[0].colour.a <= 0.00001 || input[0].halfSize.x < texel.x || input[0].halfSize.y < texel.y) return;
    for (int k = 0; k < 4; ++k) {
        float2 corner = float2(k & 1, k >> 1);
        TiltSpritePixel o;
        o.position = float4(input[0].centre + (corner * 2.0 - 1.0) * input[0].halfSize, 0, 1);
        o.uv = corner;
        o.colour = input[0].colour;
        stream.Append(o);
    }
}

float4 SpriteOutput(TiltSpritePixel v, float shape)
{
    float w = shape * v.colour.a;
    return float4(v.colour.rgb * w, w);
}

float4 TiltSpritesPS(TiltSpritePixel v) : SV_Target
{
    return SpriteOutput(v, max(1.0 - length(2.0 * v.uv - 1.0), 0));
}

float4 TiltSpritesTexturedPS(TiltSpritePixel v) : SV_Target
{
    return SpriteOutput(v, PointSpriteTexture.SampleLevel(TiltLinearClamp, v.uv, 0).r);
}

float4 CompositeTiltShiftSpritesPS(PostProcessVertex v) : SV_Target
{
    int2 p = int2(v.position.xy);
    float4 input = PreviousOutputTarget.Load(int3(p, 0));
    float4 s = ColourBuffer.Load(int3(p, 0));
    float4 result = float4(pow(max(s.rgb / max(s.a, 0.001), 0), 0.25), s.a);
    return PostProcessBlend(input, result);
}

#define TILT_ADD_PASS(ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, PostProcessVS())); \
        SetGeometryShader(NULL); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(TiltAdditive, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(PostProcessNoDepth, 0); \
        SetRasterizerState(PostProcessNoCull); }

#define TILT_SPRITES(vs, ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, vs())); \
        SetGeometryShader(CompileShader(gs_5_0, TiltSpritesGS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(TiltAdditive, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(PostProcessNoDepth, 0); \
        SetRasterizerState(PostProcessNoCull); }

technique11 CalculateFocusWeights { POST_PROCESS_PASS(CalculateFocusWeightsPS) }
technique11 DownsampleColourBuffer { POST_PROCESS_PASS(DownsampleColourBufferPS) }
technique11 UpscaleTarget { POST_PROCESS_PASS(UpscaleTargetPS) }
technique11 RenderInFocusAreas { TILT_ADD_PASS(RenderInFocusAreasPS) }
technique11 RenderPointSprites { TILT_SPRITES(InitialSpritesVS, TiltSpritesPS) }
technique11 RenderPointSpritesTextured { TILT_SPRITES(InitialSpritesVS, TiltSpritesTexturedPS) }
technique11 RenderInitialPointSprites { TILT_SPRITES(InitialSpritesVS, TiltSpritesPS) }
technique11 RenderInitialPointSpritesTextured { TILT_SPRITES(InitialSpritesVS, TiltSpritesTexturedPS) }
technique11 RenderRefinePointSprites { TILT_SPRITES(RefineSpritesVS, TiltSpritesPS) }
technique11 RenderRefinePointSpritesTextured { TILT_SPRITES(RefineSpritesVS, TiltSpritesTexturedPS) }
technique11 CompositeTiltShiftSprites { POST_PROCESS_PASS(CompositeTiltShiftSpritesPS) }
