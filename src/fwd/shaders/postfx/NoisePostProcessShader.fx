// "Noise": sparse grey dots per cell of the image (or per band of rows),
// switched by animation step, cross-faded between steps, drawn as plain
// white dots, or flashed per cell with attack and decay; mixed with the
// input by the common post-process blend.
#include "PostProcessCommon.h"

float2 InvViewportSize : INVVIEWPORTSIZE;
int ViewportWidth : VIEWPORTWIDTH;
int ViewportHeight : VIEWPORTHEIGHT;
float NoiseAmount : NOISEAMOUNT;
float NoiseScale : NOISESCALE;
float NoiseIntensity : NOISEINTENSITY;
uint UseLines : USELINES;
float CurrentTime : CURRENTTIME;
uint SequenceIndex : SEQUENCEINDEX;
float FSequenceIndex : FSEQUENCEINDEX;
float AnimationRate : ANIMATIONRATE;
float Attack : ATTACK;
float Decay : DECAY;

Texture2D InputBuffer : INPUTBUFFER;

static const float TwoToMinus31 = 1.0 / 2147483648.0;

// The integer hash of a cell number (32-bit wrap-around, 31 bits kept).
uint NoiseHash(uint n)
{
    const uint m = (n << 13) ^ n;
    return (m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

struct NoiseCell {
    float2 p;  // the cell's position with its hashed offset
    float ha;  // the two hashes, scaled to 0..1
    float hb;
};

NoiseCell CellOf(float2 position)
{
    const int2 pixel = int2(position);
    int cx = int(pixel.x * NoiseScale);
    const int cy = int(pixel.y * NoiseScale);
    if (UseLines != 0) cx = 0;
    NoiseCell cell;
    const uint width = uint(ViewportWidth);
    cell.ha = float(NoiseHash(uint(cx) * width + uint(cy))) * TwoToMinus31;
    cell.hb = float(NoiseHash(uint(cy) * width + uint(cx))) * TwoToMinus31;
    cell.p = float2(cx, trunc(pixel.y * NoiseScale)) * InvViewportSize + float2(cell.ha, cell.hb);
    return cell;
}

float NoiseRandom(float2 p, float2 s, float k)
{
    return frac(sin(dot(p, s) + k) * 43758.546875);
}

// The dot of one animation step: lit or not, and how bright.
float NoiseDot(float2 p, float k, float litOffset)
{
    const float lit = NoiseRandom(p, float2(1.2, 123.0), k + litOffset) < NoiseAmount ? 1.0 : 0.0;
    const float bright = NoiseRandom(p, float2(11.7, 27.0), k) * 0.9 + 0.1;
    return lit * bright * NoiseIntensity;
}

float4 ApplyNoisePS(PostProcessVertex v) : SV_Target
{
    const float4 input = InputBuffer.Load(int3(v.position.xy, 0));
    const NoiseCell cell = CellOf(v.position.xy);
    return PostProcessBlend(input, NoiseDot(cell.p, FSequenceIndex, 17.4));
}

float4 ApplyNoiseInterpolatedPS(PostProcessVertex v) : SV_Target
{
    const float4 input = InputBuffer.Load(int3(v.position.xy, 0));
    const NoiseCell cell = CellOf(v.position.xy);
    // A per-cell phase of up to 10 s.
    const float t = (cell.ha * 10.0 + CurrentTime) * AnimationRate;
    const float k = floor(t);
    const float f = t - k;
    const float current = (1.0 - f * f) * NoiseDot(cell.p, k, 17.4);
    const float next = (1.0 - (1.0 - f) * (1.0 - f)) * NoiseDot(cell.p, k + 1.0, 17.4);
    return PostProcessBlend(input, max(current, next));
}

float4 ApplyRGBNoisePS(PostProcessVertex v) : SV_Target
{
    const float4 input = InputBuffer.Load(int3(v.position.xy, 0));
    const NoiseCell cell = CellOf(v.position.xy);
    const float lit = NoiseRandom(cell.p, float2(1.2, 123.0), FSequenceIndex + 17.4) < NoiseAmount ? 1.0 : 0.0;
    return PostProcessBlend(input, lit);
}

float4 ApplyTimeFilteredNoisePS(PostProcessVertex v) : SV_Target
{
    const float4 input = InputBuffer.Load(int3(v.position.xy, 0));
    const NoiseCell cell = CellOf(v.position.xy);
    const float a = AnimationRate * 0.01;
    const float period = (cell.ha + 0.5) / a / NoiseAmount;
    // A per-cell delay of up to 5 s.
    const float t = CurrentTime - cell.hb * 5.0;
    const float k = floor(t / period);
    const float since = t - k * period;
    const float until = (k + 1.0) * period - t;
    const float rise = 1.0 - saturate(until / (Attack / a));
    const float fall = 1.0 - saturate(since / (Decay / a));
    return PostProcessBlend(input, (t > 0.0 ? 1.0 : 0.0) * max(rise, fall));
}

technique11 ApplyNoise { POST_PROCESS_PASS(ApplyNoisePS) }
technique11 ApplyNoiseInterpolated { POST_PROCESS_PASS(ApplyNoiseInterpolatedPS) }
technique11 ApplyRGBNoise { POST_PROCESS_PASS(ApplyRGBNoisePS) }
technique11 ApplyTimeFilteredNoise { POST_PROCESS_PASS(ApplyTimeFilteredNoisePS) }
