// "Dither": ordered (Bayer 4 x 4) dithering to 4 steps or to 8-bit steps
// per unit, and error diffusion in Atkinson's pattern to black and white,
// to a palette, to RGB565 or to RGB888. The diffusion runs in 4 x 4 pixel
// blocks, one thread a block, every other block in each direction per
// dispatch; the accumulated error of a pixel is taken (and reset) in one
// atomic exchange, additions are atomic. Neighbours outside the image get
// no share.
#include "PostProcessCommon.h"

uint InputImageWidth : INPUTIMAGEWIDTH;
uint InputImageHeight : INPUTIMAGEHEIGHT;
float LevelCount : LEVELCOUNT;
int BlockOffsetX : BLOCKOFFSETX;
int BlockOffsetY : BLOCKOFFSETY;
int BlockSize : BLOCKSIZE;
float CurrentTime : CURRENTTIME;
uint NumPaletteColours : NUMPALETTECOLOURS;

static const int ThresholdMap4x4[16] = {1, 9, 3, 11, 13, 5, 15, 7, 4, 12, 2, 10, 16, 8, 14, 6};

Texture2D ColourBuffer : INPUTBUFFER;
Texture2D PaletteTexture : PALETTETEXTURE;
RWStructuredBuffer<int> RWDitherErrorBuffer : RWDITHERERRORBUFFER;
RWStructuredBuffer<uint> RWDitherResultBuffer : RWDITHERRESULTBUFFER;
StructuredBuffer<int> DitherErrorBuffer : DITHERERRORBUFFER;
StructuredBuffer<uint> DitherResultBuffer : DITHERRESULTBUFFER;

// Round to nearest, halves to the even neighbour.
float3 DitherRoundEven(float3 x)
{
    const float3 n = floor(x + 0.5);
    const float3 halfway = float3(x - floor(x) == 0.5);
    const float3 odd = abs(n - 2.0 * floor(n * 0.5));
    return n - halfway * odd;
}

float4 OrderedDitherAt(PostProcessVertex v, float steps)
{
    const int2 p = int2(v.position.xy);
    const float4 input = ColourBuffer.Load(int3(p, 0));
    const float t = float(ThresholdMap4x4[(p.y & 3) * 4 + (p.x & 3)]) / 17.0 - 0.5;
    const float3 c = DitherRoundEven(input.rgb * steps + t) / steps;
    return PostProcessBlend(input, float4(c, 1.0));
}

float4 OrderedDitherPS(PostProcessVertex v) : SV_Target { return OrderedDitherAt(v, 4.0); }
float4 OrderedDitherHDRPS(PostProcessVertex v) : SV_Target { return OrderedDitherAt(v, 256.0); }

// ---- error diffusion ----

// The six Atkinson neighbours of a pixel.
static const int2 DitherNeighbours[6] = {int2(1, 0), int2(2, 0), int2(-1, 1), int2(0, 1), int2(1, 1), int2(0, 2)};

// The index of a pixel, -1 outside the image.
int DitherIndex(int2 p)
{
    if (p.x < 0 || p.y < 0 || p.x >= int(InputImageWidth) || p.y >= int(InputImageHeight)) return -1;
    return p.y * int(InputImageWidth) + p.x;
}

int TakeError(uint slot)
{
    int previous;
    InterlockedExchange(RWDitherErrorBuffer[slot], 0, previous);
    return previous;
}

void AddError(int index, uint channels, uint channel, int share)
{
    if (index < 0 || share == 0) return;
    int previous;
    InterlockedAdd(RWDitherErrorBuffer[uint(index) * channels + channel], share, previous);
}

// Shares of a three-channel residual: floor(residual / 8), sent when any is
// not 0.
void SpreadError3(int2 p, int3 residual)
{
    const int3 share = residual >> 3;
    if ((share.r | share.g | share.b) == 0) return;
    for (int k = 0; k < 6; ++k) {
        const int index = DitherIndex(p + DitherNeighbours[k]);
        AddError(index, 3u, 0u, share.r);
        AddError(index, 3u, 1u, share.g);
        AddError(index, 3u, 2u, share.b);
    }
}

int3 TakeError3(int index)
{
    const uint base = uint(index) * 3u;
    return int3(TakeError(base), TakeError(base + 1u), TakeError(base + 2u));
}

int2 DitherBlockOrigin(uint3 id)
{
    return int2(id.xy) * 8 + int2(BlockOffsetX, BlockOffsetY) * 4;
}

uint PackColour(uint3 c, uint a)
{
    return c.r + (c.g << 8) + (c.b << 16) + (a << 24);
}

float3 PaletteEntry(uint k)
{
    return PaletteTexture.Load(int3(int(k), 0, 0)).rgb;
}

[numthreads(8, 8, 1)]
void ProcessDitherBlockCS(uint3 id : SV_DispatchThreadID)
{
    const int2 origin = DitherBlockOrigin(id);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int2 p = origin + int2(x, y);
            const int index = DitherIndex(p);
            if (index < 0) continue;
            const float3 c = ColourBuffer.Load(int3(p, 0)).rgb;
            const int v = int(saturate(0.3 * c.r + 0.59 * c.g + 0.11 * c.b) * 255.0) + TakeError(uint(index));
            const int result = v > 128 ? 255 : 0;
            const int e = v - result;
            const int share = (e >> 3) + ((e & 7) > 3 ? 1 : 0);
            RWDitherResultBuffer[uint(index)] = uint(result);
            if (share != 0)
                for (int k = 0; k < 6; ++k) AddError(DitherIndex(p + DitherNeighbours[k]), 1u, 0u, share);
        }
    }
}

[numthreads(8, 8, 1)]
void ProcessDitherBlockPaletteCS(uint3 id : SV_DispatchThreadID)
{
    const int2 origin = DitherBlockOrigin(id);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int2 p = origin + int2(x, y);
            const int index = DitherIndex(p);
            if (index < 0) continue;
            const float3 u = ColourBuffer.Load(int3(p, 0)).rgb + float3(TakeError3(index)) / 2048.0;
            float best = 1000000.0;
            float3 entry = float3(0.0, 0.0, 0.0);
            for (uint k = 0; k < NumPaletteColours; ++k) {
                const float3 candidate = PaletteEntry(k);
                const float3 d = u - candidate;
                const float distance = dot(d, d);
                if (distance < best) {
                    best = distance;
                    entry = candidate;
                }
            }
            RWDitherResultBuffer[uint(index)] = PackColour(uint3(saturate(entry) * 255.0), 255u);
            SpreadError3(p, int3(DitherRoundEven((u - entry) * 2048.0)));
        }
    }
}

[numthreads(8, 8, 1)]
void ProcessDitherBlockRGB565CS(uint3 id : SV_DispatchThreadID)
{
    const float3 levels = float3(31.0, 63.0, 31.0);
    const int2 origin = DitherBlockOrigin(id);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int2 p = origin + int2(x, y);
            const int index = DitherIndex(p);
            if (index < 0) continue;
            const float3 u = ColourBuffer.Load(int3(p, 0)).rgb + float3(TakeError3(index)) / 2048.0;
            const uint3 q = uint3(saturate(u) * levels + 0.5);
            RWDitherResultBuffer[uint(index)] = PackColour(q, 0u);
            SpreadError3(p, int3(DitherRoundEven((u - float3(q) / levels) * 2048.0)));
        }
    }
}

[numthreads(8, 8, 1)]
void ProcessDitherBlockRGB888CS(uint3 id : SV_DispatchThreadID)
{
    const int2 origin = DitherBlockOrigin(id);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int2 p = origin + int2(x, y);
            const int index = DitherIndex(p);
            if (index < 0) continue;
            const float3 u =
                    saturate(ColourBuffer.Load(int3(p, 0)).rgb) + float3(TakeError3(index)) / 16384.0;
            const uint3 q = uint3(saturate(u) * 255.0 + 0.5);
            RWDitherResultBuffer[uint(index)] = PackColour(q, 0u);
            SpreadError3(p, int3(DitherRoundEven((u - float3(q) / 255.0) * 16384.0)));
        }
    }
}

uint DitherResultAt(PostProcessVertex v)
{
    const uint2 p = uint2(v.position.xy);
    return DitherResultBuffer[p.y * InputImageWidth + p.x];
}

float4 ErrorDitherOutputResultPS(PostProcessVertex v) : SV_Target
{
    const float4 input = ColourBuffer.Load(int3(v.position.xy, 0));
    const float grey = float(DitherResultAt(v)) / 255.0;
    return PostProcessBlend(input, float4(grey, grey, grey, input.a));
}

float4 ErrorDitherOutputResultPalettePS(PostProcessVertex v) : SV_Target
{
    const float4 input = ColourBuffer.Load(int3(v.position.xy, 0));
    const uint r = DitherResultAt(v);
    const float4 c = float4(r & 255u, (r >> 8) & 255u, (r >> 16) & 255u, r >> 24) / 255.0;
    return PostProcessBlend(input, c);
}

float4 ErrorDitherOutputResultRGB565PS(PostProcessVertex v) : SV_Target
{
    const uint r = DitherResultAt(v);
    return float4(float(r & 255u) / 31.0, float((r >> 8) & 255u) / 63.0, float((r >> 16) & 255u) / 31.0, 1.0);
}

float4 ErrorDitherOutputResultRGB888PS(PostProcessVertex v) : SV_Target
{
    const uint r = DitherResultAt(v);
    return float4(float(r & 255u), float((r >> 8) & 255u), float((r >> 16) & 255u), 255.0) / 255.0;
}

#define DITHER_COMPUTE(name) technique11 name { pass p0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }

technique11 OrderedDither { POST_PROCESS_PASS(OrderedDitherPS) }
technique11 OrderedDitherHDR { POST_PROCESS_PASS(OrderedDitherHDRPS) }
DITHER_COMPUTE(ProcessDitherBlock)
DITHER_COMPUTE(ProcessDitherBlockPalette)
DITHER_COMPUTE(ProcessDitherBlockRGB565)
DITHER_COMPUTE(ProcessDitherBlockRGB888)
technique11 ErrorDitherOutputResult { POST_PROCESS_PASS(ErrorDitherOutputResultPS) }
technique11 ErrorDitherOutputResultPalette { POST_PROCESS_PASS(ErrorDitherOutputResultPalettePS) }
technique11 ErrorDitherOutputResultRGB565 { POST_PROCESS_PASS(ErrorDitherOutputResultRGB565PS) }
technique11 ErrorDitherOutputResultRGB888 { POST_PROCESS_PASS(ErrorDitherOutputResultRGB888PS) }
