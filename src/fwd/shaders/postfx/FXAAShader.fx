// "FXAA Antialiasing": FXAA 3.11's quality path (preset 39). A first pass
// stores every pixel's luma in its alpha; the second finds luma edges,
// walks along them and resamples the colour across them. The output alpha
// is the original image's, so the luma never leaves the effect.
#include "PostProcessCommon.h"

Texture2D ColourBuffer : COLOURBUFFER;
Texture2D OriginalColourBuffer : ORIGINALCOLOURBUFFER;

SamplerState FXAAPointSampler { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };

#define FXAA_EDGE_THRESHOLD 0.09
#define FXAA_EDGE_THRESHOLD_MIN 0.0333
#define FXAA_SUBPIX 0.5
#define FXAA_STEPS 12

// The search steps of preset 39, in texels.
static const float FXAAStep[FXAA_STEPS] = {1.0, 1.5, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 4.0, 8.0};

float4 NormaliseInputPS(PostProcessVertex v) : SV_Target
{
    uint w, h;
    ColourBuffer.GetDimensions(w, h);
    const float3 rgb = ColourBuffer.SampleLevel(FXAAPointSampler, v.position.xy / float2(w, h), 0).rgb;
    return float4(rgb, dot(rgb, float3(0.299, 0.587, 0.114)));
}

// Bilinear filtering with clamped addressing, worked out in full precision
// (filtering units may round their weights to a few bits, which moves the
// edge search's decisions from one device to the next).
float4 FXAASample(float2 uv)
{
    uint w, h;
    ColourBuffer.GetDimensions(w, h);
    const float2 t = uv * float2(w, h) - 0.5;
    const float2 base = floor(t);
    const float2 f = t - base;
    const int2 last = int2(w, h) - 1;
    const int2 p0 = clamp(int2(base), int2(0, 0), last);
    const int2 p1 = clamp(int2(base) + 1, int2(0, 0), last);
    const float4 a = ColourBuffer.Load(int3(p0.x, p0.y, 0)), b = ColourBuffer.Load(int3(p1.x, p0.y, 0));
    const float4 c = ColourBuffer.Load(int3(p0.x, p1.y, 0)), d = ColourBuffer.Load(int3(p1.x, p1.y, 0));
    return (a * (1.0 - f.x) + b * f.x) * (1.0 - f.y) + (c * (1.0 - f.x) + d * f.x) * f.y;
}

float FXAALuma(float2 uv) { return FXAASample(uv).a; }

float FXAALumaAt(float2 uv, float2 rcpFrame, float2 offset) { return FXAASample(uv + offset * rcpFrame).a; }

float4 RenderFXAAPS(PostProcessVertex v) : SV_Target
{
    uint w, h;
    ColourBuffer.GetDimensions(w, h);
    const float2 rcpFrame = 1.0 / float2(w, h);
    float2 posM = v.position.xy * rcpFrame;
    const float alpha = OriginalColourBuffer.SampleLevel(FXAAPointSampler, posM, 0).a;
    const float4 rgbyM = FXAASample(posM);
    const float lumaM = rgbyM.w;
    float lumaS = FXAALumaAt(posM, rcpFrame, float2(0, 1));
    const float lumaE = FXAALumaAt(posM, rcpFrame, float2(1, 0));
    float lumaN = FXAALumaAt(posM, rcpFrame, float2(0, -1));
    const float lumaW = FXAALumaAt(posM, rcpFrame, float2(-1, 0));

    const float rangeMax = max(max(lumaN, lumaW), max(lumaE, max(lumaS, lumaM)));
    const float rangeMin = min(min(lumaN, lumaW), min(lumaE, min(lumaS, lumaM)));
    const float range = rangeMax - rangeMin;
    if (range < max(FXAA_EDGE_THRESHOLD_MIN, rangeMax * FXAA_EDGE_THRESHOLD)) return float4(rgbyM.rgb, alpha);

    const float lumaNW = FXAALumaAt(posM, rcpFrame, float2(-1, -1));
    const float lumaSE = FXAALumaAt(posM, rcpFrame, float2(1, 1));
    const float lumaNE = FXAALumaAt(posM, rcpFrame, float2(1, -1));
    const float lumaSW = FXAALumaAt(posM, rcpFrame, float2(-1, 1));

    const float lumaNS = lumaN + lumaS;
    const float lumaWE = lumaW + lumaE;
    const float subpixRcpRange = 1.0 / range;
    const float subpixNSWE = lumaNS + lumaWE;
    const float edgeHorz1 = -2.0 * lumaM + lumaNS;
    const float edgeVert1 = -2.0 * lumaM + lumaWE;
    const float lumaNESE = lumaNE + lumaSE;
    const float lumaNWNE = lumaNW + lumaNE;
    const float edgeHorz2 = -2.0 * lumaE + lumaNESE;
    const float edgeVert2 = -2.0 * lumaN + lumaNWNE;
    const float lumaNWSW = lumaNW + lumaSW;
    const float lumaSWSE = lumaSW + lumaSE;
    const float edgeHorz4 = abs(edgeHorz1) * 2.0 + abs(edgeHorz2);
    const float edgeVert4 = abs(edgeVert1) * 2.0 + abs(edgeVert2);
    const float edgeHorz3 = -2.0 * lumaW + lumaNWSW;
    const float edgeVert3 = -2.0 * lumaS + lumaSWSE;
    const float edgeHorz = abs(edgeHorz3) + edgeHorz4;
    const float edgeVert = abs(edgeVert3) + edgeVert4;
    const float subpixNWSWNESE = lumaNWSW + lumaNESE;

    float lengthSign = rcpFrame.x;
    const bool horzSpan = edgeHorz >= edgeVert;
    const float subpixA = subpixNSWE * 2.0 + subpixNWSWNESE;
    if (!horzSpan) {
        lumaN = lumaW;
        lumaS = lumaE;
    } else {
        lengthSign = rcpFrame.y;
    }
    const float subpixB = subpixA * (1.0 / 12.0) - lumaM;
    const float gradientN = lumaN - lumaM;
    const float gradientS = lumaS - lumaM;
    float lumaNN = lumaN + lumaM;
    const float lumaSS = lumaS + lumaM;
    const bool pairN = abs(gradientN) >= abs(gradientS);
    const float gradient = max(abs(gradientN), abs(gradientS));
    if (pairN) lengthSign = -lengthSign;
    const float subpixC = saturate(abs(subpixB) * subpixRcpRange);

    float2 posB = posM;
    const float2 offNP = horzSpan ? float2(rcpFrame.x, 0.0) : float2(0.0, rcpFrame.y);
    if (!horzSpan) posB.x += lengthSign * 0.5;
    else posB.y += lengthSign * 0.5;
    float2 posN = posB - offNP * FXAAStep[0];
    float2 posP = posB + offNP * FXAAStep[0];
    const float subpixD = -2.0 * subpixC + 3.0;
    float lumaEndN = FXAALuma(posN);
    const float subpixE = subpixC * subpixC;
    float lumaEndP = FXAALuma(posP);
    if (!pairN) lumaNN = lumaSS;
    const float gradientScaled = gradient * 0.25;
    const float lumaMM = lumaM - lumaNN * 0.5;
    const float subpixF = subpixD * subpixE;
    const bool lumaMLTZero = lumaMM < 0.0;
    lumaEndN -= lumaNN * 0.5;
    lumaEndP -= lumaNN * 0.5;
    bool doneN = abs(lumaEndN) >= gradientScaled;
    bool doneP = abs(lumaEndP) >= gradientScaled;
    if (!doneN) posN -= offNP * FXAAStep[1];
    if (!doneP) posP += offNP * FXAAStep[1];
    [loop] for (int i = 2; i < FXAA_STEPS && (!doneN || !doneP); ++i) {
        if (!doneN) lumaEndN = FXAALuma(posN) - lumaNN * 0.5;
        if (!doneP) lumaEndP = FXAALuma(posP) - lumaNN * 0.5;
        doneN = abs(lumaEndN) >= gradientScaled;
        doneP = abs(lumaEndP) >= gradientScaled;
        if (!doneN) posN -= offNP * FXAAStep[i];
        if (!doneP) posP += offNP * FXAAStep[i];
    }

    float dstN = posM.x - posN.x;
    float dstP = posP.x - posM.x;
    if (!horzSpan) {
        dstN = posM.y - posN.y;
        dstP = posP.y - posM.y;
    }
    const bool goodSpanN = (lumaEndN < 0.0) != lumaMLTZero;
    const float spanLength = dstP + dstN;
    const bool goodSpanP = (lumaEndP < 0.0) != lumaMLTZero;
    const float spanLengthRcp = 1.0 / spanLength;
    const bool directionN = dstN < dstP;
    const float dst = min(dstN, dstP);
    const bool goodSpan = directionN ? goodSpanN : goodSpanP;
    const float subpixG = subpixF * subpixF;
    const float pixelOffset = dst * -spanLengthRcp + 0.5;
    const float subpixH = subpixG * FXAA_SUBPIX;
    const float pixelOffsetGood = goodSpan ? pixelOffset : 0.0;
    const float pixelOffsetSubpix = max(pixelOffsetGood, subpixH);
    if (!horzSpan) posM.x += pixelOffsetSubpix * lengthSign;
    else posM.y += pixelOffsetSubpix * lengthSign;
    return float4(FXAASample(posM).rgb, alpha);
}

technique11 NormaliseInput { POST_PROCESS_PASS(NormaliseInputPS) }
technique11 RenderFXAA { POST_PROCESS_PASS(RenderFXAAPS) }
