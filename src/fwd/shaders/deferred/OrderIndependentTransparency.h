// Alpha order-independent transparency, shared by the engine (C++) and the
// effects (HLSL). Transparent surfaces of the "AlphaOIT" pass append one
// sample per pixel they cover: slot k of pixel p is element
// p x OIT_ALPHA_SAMPLES_PER_PIXEL + k, k counted per pixel in a 32-bit
// texture. A pixel keeps its first OIT_ALPHA_SAMPLES_PER_PIXEL samples;
// later ones are counted but never written, so the buffer is never
// overrun. The resolve sorts a pixel's samples by depth and blends them.
#ifndef TESS_ORDER_INDEPENDENT_TRANSPARENCY_H
#define TESS_ORDER_INDEPENDENT_TRANSPARENCY_H

#define OIT_ALPHA_SAMPLES_PER_PIXEL 8

#ifdef __cplusplus
#include <cstdint>
namespace Tessarine::Fwd::ShaderShared {
#else
#define uint32_t uint
#endif

// Colour packed as 8-bit channels: red in bits 16-23, green 8-15, blue
// 0-7, alpha 24-31; depth as the rasteriser's 0..1 value.
struct OITSampleValue {
    uint32_t Colour;
    float Depth;
};

#ifdef __cplusplus
static_assert(sizeof(OITSampleValue) == 8);
} // namespace Tessarine::Fwd::ShaderShared
#else
#undef uint32_t

uint PackOITColour(float4 c)
{
    uint4 b = (uint4)(saturate(c) * 255.0 + 0.5);
    return (b.a << 24) | (b.r << 16) | (b.g << 8) | b.b;
}

float4 UnpackOITColour(uint v)
{
    return float4((v >> 16) & 255, (v >> 8) & 255, v & 255, v >> 24) / 255.0;
}

#ifdef OIT_APPEND_SAMPLES
RWStructuredBuffer<OITSampleValue> OITSamplesOut : RWOITSAMPLEBUFFER;
RWTexture2D<uint> OITCountsOut : RWOITACCUMULATIONCOUNTTEXTURE;

// Records one transparent sample of the pixel; samples beyond the pixel's
// slots (or outside the count texture) are dropped.
void AppendAlphaOITSample(uint2 pixel, float4 colour, float depth)
{
    uint width, height;
    OITCountsOut.GetDimensions(width, height);
    if (pixel.x >= width || pixel.y >= height)
        return;
    uint slot;
    InterlockedAdd(OITCountsOut[pixel], 1u, slot);
    uint count, stride;
    OITSamplesOut.GetDimensions(count, stride);
    uint index = (pixel.y * width + pixel.x) * OIT_ALPHA_SAMPLES_PER_PIXEL + slot;
    if (slot >= OIT_ALPHA_SAMPLES_PER_PIXEL || index >= count)
        return;
    OITSampleValue s;
    s.Colour = PackOITColour(colour);
    s.Depth = depth;
    OITSamplesOut[index] = s;
}
#endif

#endif
#endif
