// "Edge Detect": the edges of the input, tinted and blended with it.
//   EdgeDetect              luminance differences KERNELWIDTH pixels apart
//   EdgeDetectSobel3x3/5x5/7x7  the longest per-channel Sobel gradient
//   EdgeDetectSobelXY       the signed 3 x 3 gradient of the strongest
//                           channel, per axis (an R16G16 image)
//   NonMaximalSupressEdges  the gradient magnitudes that are maxima across
//                           their direction, blended over EDGETEXTURE
// Texels are read by integer position; neighbours are clamped to the image.
#include "PostProcessCommon.h"

int KernelWidth : KERNELWIDTH;
float Threshold : THRESHOLD;
float ResultScale : RESULTSCALE;
float4 TintColour : TINTCOLOUR;
int2 ImageSize : IMAGESIZE;

Texture2D InputTexture : INPUTTEXTURE;
Texture2D EdgeTexture : EDGETEXTURE;

static const float3 kEdgeLuminance = float3(0.57, 0.28, 0.15);

float4 EdgeLoad(Texture2D image, int2 p)
{
    return image.Load(int3(clamp(p, int2(0, 0), max(ImageSize - 1, int2(0, 0))), 0));
}

// The tinted edge blended with the input; in colour blend mode "Blend" the
// colour weights follow the edge, so a pixel without an edge keeps the input.
float4 EdgeBlend(float4 input, float edge)
{
    const float4 result = edge * TintColour;
    float4 weights = BlendAmount;
    if (BlendModeColour == POST_BLEND_BLEND) weights.rgb *= edge;
    const float4 colour = PostProcessBlendMode(input, result, weights, BlendModeColour);
    const float4 alpha = PostProcessBlendMode(input, result, BlendAmount, BlendModeAlpha);
    return max(float4(colour.rgb, alpha.a), 0.0);
}

float EdgeLuminanceAt(int2 p) { return dot(EdgeLoad(InputTexture, p).rgb, kEdgeLuminance); }

float4 EdgeDetectPS(PostProcessVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const int k = KernelWidth;
    const float dx = EdgeLuminanceAt(p + int2(k, 0)) - EdgeLuminanceAt(p - int2(k, 0));
    const float dy = EdgeLuminanceAt(p + int2(0, k)) - EdgeLuminanceAt(p - int2(0, k));
    const float edge = saturate((max(abs(dx), abs(dy)) - Threshold) * ResultScale);
    return EdgeBlend(EdgeLoad(InputTexture, p), edge);
}

// The Sobel weights of the (2r+1)-square at (dx, dy), y growing downwards:
// x grows to the right, y upwards (the upper row weighs positive).
float2 SobelWeights(int dx, int dy, int r)
{
    const float wx = dx == 0 ? 0.0 : sign(float(dx)) * float(abs(dx) + r - abs(dy));
    const float wy = dy == 0 ? 0.0 : -sign(float(dy)) * float(abs(dy) + r - abs(dx));
    return float2(wx, wy);
}

// Per channel gradients over the square of radius r.
void SobelGradient(int2 p, int r, out float3 gx, out float3 gy)
{
    gx = float3(0, 0, 0);
    gy = float3(0, 0, 0);
    [unroll] for (int dy = -r; dy <= r; ++dy) {
        [unroll] for (int dx = -r; dx <= r; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const float3 c = EdgeLoad(InputTexture, p + int2(dx, dy)).rgb;
            const float2 w = SobelWeights(dx, dy, r);
            gx += w.x * c;
            gy += w.y * c;
        }
    }
}

float4 SobelEdges(PostProcessVertex v, int r)
{
    const int2 p = int2(v.position.xy);
    float3 gx, gy;
    SobelGradient(p, r, gx, gy);
    const float3 magnitude = sqrt(gx * gx + gy * gy);
    const float e = max(magnitude.r, max(magnitude.g, magnitude.b));
    const float edge = saturate(max(e - Threshold, 0.0) * ResultScale);
    return EdgeBlend(EdgeLoad(InputTexture, p), edge);
}

float4 EdgeDetectSobel3x3PS(PostProcessVertex v) : SV_Target { return SobelEdges(v, 1); }
float4 EdgeDetectSobel5x5PS(PostProcessVertex v) : SV_Target { return SobelEdges(v, 2); }
float4 EdgeDetectSobel7x7PS(PostProcessVertex v) : SV_Target { return SobelEdges(v, 3); }

// The component of largest magnitude, with its sign.
float StrongestChannel(float3 g)
{
    float s = g.r;
    if (abs(g.g) > abs(s)) s = g.g;
    if (abs(g.b) > abs(s)) s = g.b;
    return s;
}

float4 EdgeDetectSobelXYPS(PostProcessVertex v) : SV_Target
{
    float3 gx, gy;
    SobelGradient(int2(v.position.xy), 1, gx, gy);
    float2 g = float2(StrongestChannel(gx), StrongestChannel(gy));
    g.x = abs(g.x) < Threshold ? 0.0 : g.x * ResultScale;
    g.y = abs(g.y) < Threshold ? 0.0 : g.y * ResultScale;
    return float4(g, 0, 1);
}

float GradientMagnitudeAt(int2 p) { return length(EdgeLoad(InputTexture, p).rg); }

float4 NonMaximalSupressEdgesPS(PostProcessVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const float2 g = EdgeLoad(InputTexture, p).rg;
    const float m = length(g);
    // The gradient in texel steps (its y points up, texel rows go down).
    const float2 d = float2(g.x, -g.y);
    const int2 s = int2(d.x < 0.0 ? -1 : 1, d.y < 0.0 ? -1 : 1);
    int2 straight, diagonal = s;
    float t;
    if (abs(d.x) >= abs(d.y)) {
        straight = int2(s.x, 0);
        t = abs(d.x) > 0.0 ? abs(d.y) / abs(d.x) : 0.0;
    } else {
        straight = int2(0, s.y);
        t = abs(d.y) > 0.0 ? abs(d.x) / abs(d.y) : 0.0;
    }
    const float ahead = lerp(GradientMagnitudeAt(p + straight), GradientMagnitudeAt(p + diagonal), t);
    const float behind = lerp(GradientMagnitudeAt(p - straight), GradientMagnitudeAt(p - diagonal), t);
    const bool survives = (m >= ahead && m > behind) || (m > ahead && m >= behind);
    const float edge = survives ? min(m, 1.0) : 0.0;
    return EdgeBlend(EdgeLoad(EdgeTexture, p), edge);
}

technique11 EdgeDetect { POST_PROCESS_PASS(EdgeDetectPS) }
technique11 EdgeDetectSobel3x3 { POST_PROCESS_PASS(EdgeDetectSobel3x3PS) }
technique11 EdgeDetectSobel5x5 { POST_PROCESS_PASS(EdgeDetectSobel5x5PS) }
technique11 EdgeDetectSobel7x7 { POST_PROCESS_PASS(EdgeDetectSobel7x7PS) }
technique11 EdgeDetectSobelXY { POST_PROCESS_PASS(EdgeDetectSobelXYPS) }
technique11 NonMaximalSupressEdges { POST_PROCESS_PASS(NonMaximalSupressEdgesPS) }
