// The vision operations' main effect: full-screen passes and compute
// kernels over the video images. This file holds the copies, composites,
// blends and geometric remaps; the other families come from their own
// headers.

#include "VisionProcessingCommon.fxh"

// ---- copies

// Writes the target's alpha only.
BlendState AlphaOnly { BlendEnable[0] = FALSE; RenderTargetWriteMask[0] = 8; };

// The input texel for an output pixel, mirrored by the flips.
int2 FlippedPixel(float4 position, bool flipX, bool flipY)
{
    int2 p = int2(position.xy);
    return int2(flipX ? KernelWidthX - p.x : p.x, flipY ? KernelWidth - p.y : p.y);
}

float4 LoadFlipped(float4 position, bool flipX, bool flipY)
{
    const int2 size = VisionTextureSize(InputTexture);
    return InputTexture.Load(int3(VisionClampPixel(FlippedPixel(position, flipX, flipY), size), 0));
}

float4 CopyTargetPS(PassVertex v) : SV_Target { return LoadFlipped(v.position, false, false); }
float4 CopyTargetFlippedXPS(PassVertex v) : SV_Target { return LoadFlipped(v.position, true, false); }
float4 CopyTargetFlippedYPS(PassVertex v) : SV_Target { return LoadFlipped(v.position, false, true); }
float4 CopyTargetFlippedXYPS(PassVertex v) : SV_Target { return LoadFlipped(v.position, true, true); }

// Transparent black outside (u min, u max, v min, v max).
float4 CopyTargetAndCropPS(PassVertex v) : SV_Target
{
    if (v.uv.x < ImageCrop.x || v.uv.x > ImageCrop.y || v.uv.y < ImageCrop.z || v.uv.y > ImageCrop.w)
        return float4(0, 0, 0, 0);
    return LoadFlipped(v.position, false, false);
}

float4 CopyTargetFromR8GreyscalePS(PassVertex v) : SV_Target
{
    const float r = LoadFlipped(v.position, false, false).r;
    return float4(r, r, r, 1);
}

// HAP Q frames hold scaled YCoCg as (Co, Cg, scale, Y): the chroma is
// divided by scale x 31.875 + 1 and centred on 128/255.
float4 HAPQToRGB(float4 texel)
{
    float s = 1.0 / (texel.b * 31.875 + 1.0);
    float co = (texel.r - 128.0 / 255.0) * s;
    float cg = (texel.g - 128.0 / 255.0) * s;
    float y = texel.a;
    return float4(y + co - cg, y + cg, y - co - cg, 1.0);
}

float4 CopyFromHAPQPS(PassVertex v) : SV_Target { return HAPQToRGB(LoadFlipped(v.position, false, false)); }
float4 CopyFromHAPQFlippedXPS(PassVertex v) : SV_Target { return HAPQToRGB(LoadFlipped(v.position, true, false)); }
float4 CopyFromHAPQFlippedYPS(PassVertex v) : SV_Target { return HAPQToRGB(LoadFlipped(v.position, false, true)); }
float4 CopyFromHAPQFlippedXYPS(PassVertex v) : SV_Target { return HAPQToRGB(LoadFlipped(v.position, true, true)); }

// The source rectangle (left, top, width, height in pixels) over the
// narrowed viewport.
float4 CopyRegionPS(PassVertex v) : SV_Target
{
    const float2 size = float2(VisionTextureSize(InputTexture));
    return InputTexture.SampleLevel(LinearClamp, (SourceRegion.xy + v.uv * SourceRegion.zw) / size, 0);
}

// ---- composites

float4 CopyCompositePS(PassVertex v) : SV_Target
{
    float4 e = EdgeTexture.SampleLevel(LinearClamp, v.uv, 0) * Colour1;
    const float a = UseAlphaChannel != 0 ? e.a * Alpha : Alpha;
    e.a = a;
    return lerp(InputTexture.SampleLevel(LinearClamp, v.uv, 0) * Colour0, e, a);
}

float4 CopyToAlphaPS(PassVertex v) : SV_Target
{
    return float4(InputTexture.SampleLevel(LinearClamp, v.uv, 0).rgb, EdgeTexture.SampleLevel(LinearClamp, v.uv, 0).r);
}

float4 CopyToScreenPS(PassVertex v) : SV_Target
{
    return abs(InputTexture.SampleLevel(LinearClamp, v.uv, 0));
}

float4 CopyAlphaToScreenPS(PassVertex v) : SV_Target
{
    float a = abs(InputTexture.SampleLevel(LinearClamp, v.uv, 0).a);
    return float4(a, a, a, 1);
}

// ---- blends

// The input times the colour, alpha 1 unless the input's alpha is used;
// the engine blend state on CurBlendMode mixes it into the target. The
// OwnTexel forms serve images of the target's size: each pixel reads its
// own texel, so an unchanged image passes bit for bit (interpolated
// coordinates drift by a fraction of a texel on some rasterisers).
float4 BlendTargetOf(float4 s)
{
    if (UseAlphaChannel == 0) s.a = 1;
    return s * Colour0;
}

float4 LoadOwnTexel(Texture2D image, float4 position)
{
    return image.Load(int3(VisionClampPixel(int2(position.xy), VisionTextureSize(image)), 0));
}

float4 BlendTargetPS(PassVertex v) : SV_Target { return BlendTargetOf(InputTexture.SampleLevel(LinearClamp, v.uv, 0)); }
float4 BlendTargetOwnTexelPS(PassVertex v) : SV_Target { return BlendTargetOf(LoadOwnTexel(InputTexture, v.position)); }

// Where the mask is white the target stays, where it is black the input
// replaces it; the mask's mean of red, green and blue mixes the two.
float4 BlendTargetWithMaskOf(float3 input, float3 mask)
{
    float m = 0.3333 * (mask.r + mask.g + mask.b);
    float alpha = UseAlphaChannel != 0 ? 1.0 - m : m;
    return float4(input, alpha) * Colour0;
}

float4 BlendTargetWithMaskPS(PassVertex v) : SV_Target
{
    return BlendTargetWithMaskOf(InputTexture.SampleLevel(LinearClamp, v.uv, 0).rgb,
                                 EdgeTexture.SampleLevel(LinearClamp, v.uv, 0).rgb);
}

float4 BlendTargetWithMaskOwnTexelPS(PassVertex v) : SV_Target
{
    return BlendTargetWithMaskOf(LoadOwnTexel(InputTexture, v.position).rgb, LoadOwnTexel(EdgeTexture, v.position).rgb);
}

// The blend of the input (s) over the target (b, in EDGETEXTURE), mixed
// into b by the colour's alpha; alpha 1.
float3 BlendSource(PassVertex v) { return InputTexture.SampleLevel(LinearClamp, v.uv, 0).rgb * Colour0.rgb; }

float3 BlendBase(PassVertex v)
{
    const int2 size = VisionTextureSize(EdgeTexture);
    return EdgeTexture.Load(int3(VisionClampPixel(int2(v.position.xy), size), 0)).rgb;
}

float4 BlendMix(float3 b, float3 r) { return float4(b + Colour0.a * (r - b), 1); }

#define VISION_BLEND(name, formula) \
    float4 name##PS(PassVertex v) : SV_Target \
    { \
        const float3 s = BlendSource(v); \
        const float3 b = BlendBase(v); \
        return BlendMix(b, formula); \
    }

VISION_BLEND(BlendDifference, abs(s - b))
VISION_BLEND(BlendExclusion, s + b - 2 * s * b)
VISION_BLEND(BlendDodge, b / max(1 - s, 0.00001))
VISION_BLEND(BlendBurn, 1 - (1 - b) / max(s, 0.00001))
VISION_BLEND(BlendNegate, 1 - abs(1 - s - b))
VISION_BLEND(BlendMultiply, s * b)
VISION_BLEND(BlendMax, max(s, b))
VISION_BLEND(BlendMin, min(s, b))
VISION_BLEND(BlendScreen, s + b - s * b)
VISION_BLEND(BlendLight, b + s * b)

// ---- geometric remaps

// Per axis: 1 repeats, 2 clips (flagged), anything else clamps.
float WrapCoordinate(float t, int mode, inout bool outside)
{
    if (mode == 1) return frac(t);
    if (mode == 2 && (t < 0 || t > 1)) outside = true;
    return saturate(t);
}

float4 TransformVideoPS(PassVertex v) : SV_Target
{
    const float2 moved = mul(float4(v.uv, 0, 1), VideoTransform).xy;
    bool outside = false;
    const float2 uv = float2(WrapCoordinate(moved.x, SourceOffsetX, outside),
                             WrapCoordinate(moved.y, SourceOffsetY, outside));
    if (outside) return float4(0, 0, 0, 0);
    return InputTexture.SampleLevel(LinearClamp, uv, 0);
}

// THRESHOLD, EDGETHRESHOLD: the centre; RESULTSCALE: the axis angle.
float4 MirrorVideoPS(PassVertex v) : SV_Target
{
    const float2 centre = float2(Threshold, EdgeThreshold);
    const float2 d0 = v.uv - centre;
    float s, c;
    sincos(ResultScale, s, c);
    float2 d = float2(d0.x * c - d0.y * s, d0.x * s + d0.y * c);
    if (d.x > 0.5) d.x = 1 - d.x;
    return InputTexture.SampleLevel(LinearClamp, centre + d, 0);
}

float4 SwizzlePS(PassVertex v) : SV_Target
{
    const int2 size = VisionTextureSize(InputTexture);
    const float4 c = InputTexture.Load(int3(VisionClampPixel(int2(v.position.xy), size), 0));
    return float4(dot(c, SwizzleMatrix[0]), dot(c, SwizzleMatrix[1]), dot(c, SwizzleMatrix[2]),
                  dot(c, SwizzleMatrix[3])) + SwizzleOffset;
}

// SOURCEREGION: input minimum, input maximum, output minimum, output maximum.
// An empty input range is a step at its one value: below it the output
// minimum, from it on the output maximum.
float4 RangeRemapPS(PassVertex v) : SV_Target
{
    const int2 size = VisionTextureSize(InputTexture);
    const float4 c = InputTexture.Load(int3(VisionClampPixel(int2(v.position.xy), size), 0));
    const float span = SourceRegion.y - SourceRegion.x;
    float4 t = span != 0.0 ? (c - SourceRegion.x) / span : step(SourceRegion.x, c);
    if (Mode == 1) t = saturate(t);
    const float4 r = t * (SourceRegion.w - SourceRegion.z) + SourceRegion.z;
    return lerp(c, r, BlendAmount);
}

// ---- colour bounds

// Bounds (min x, min y, max x, max y) in uv; empty is (2, 2, -1, -1).
static const float4 kEmptyBounds = float4(2, 2, -1, -1);

float4 MergeBounds(float4 a, float4 b) { return float4(min(a.xy, b.xy), max(a.zw, b.zw)); }

// Each output pixel covers 2 x 2 input pixels; those near the key (squared
// rgb distance below THRESHOLD) extend the bounds by their position.
float4 GenerateColourBoundsPass0PS(PassVertex v) : SV_Target
{
    const int2 size = VisionTextureSize(InputTexture);
    const int2 base = int2(v.position.xy) * 2;
    float4 bounds = kEmptyBounds;
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            const int2 p = base + int2(dx, dy);
            if (p.x >= size.x || p.y >= size.y) continue;
            const float3 d = InputTexture.Load(int3(p, 0)).rgb - Colour0.rgb;
            if (dot(d, d) < Threshold) {
                const float2 at = float2(p) / float2(size);
                bounds = MergeBounds(bounds, float4(at, at));
            }
        }
    }
    return bounds;
}

float4 GenerateColourBoundsPassPS(PassVertex v) : SV_Target
{
    const int2 size = VisionTextureSize(BoundsTexture);
    const int2 base = int2(v.position.xy) * 2;
    float4 bounds = kEmptyBounds;
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            const int2 p = base + int2(dx, dy);
            if (p.x < size.x && p.y < size.y) bounds = MergeBounds(bounds, BoundsTexture.Load(int3(p, 0)));
        }
    }
    return bounds;
}

// The input scaled and centred so that the bounds fill the image.
float4 FitToBoundsPS(PassVertex v) : SV_Target
{
    const float4 b = BoundsTexture.Load(int3(0, 0, 0));
    if (!(b.x < b.z && b.y < b.w)) return float4(0, 0, 0, 0);
    const float size = max(b.z - b.x, b.w - b.y);
    const float2 origin = (b.xy + b.zw) * 0.5 - size * 0.5;
    return InputTexture.SampleLevel(LinearClamp, (v.uv - origin) / size, 0);
}

// One step of gutter filling: an empty texel (alpha below 0.001) takes the
// mean of its eight neighbours weighted by their alpha, so every pass
// grows the covered islands by one texel.
float4 SpreadGutterPixelsPS(PassVertex v) : SV_Target
{
    const int2 size = VisionTextureSize(InputTexture);
    const int2 p = int2(v.position.xy);
    const float4 own = InputTexture.Load(int3(VisionClampPixel(p, size), 0));
    if (own.a >= 0.001) return own;
    float4 sum = float4(0, 0, 0, 0);
    float weight = 0.0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int2 q = p + int2(dx, dy);
            if ((dx == 0 && dy == 0) || q.x < 0 || q.y < 0 || q.x >= size.x || q.y >= size.y) continue;
            const float4 c = InputTexture.Load(int3(q, 0));
            sum += c * saturate(c.a);
            weight += saturate(c.a);
        }
    }
    return weight > 0.0 ? sum / weight : own;
}

// ---- UV animation packing

// UV animation in 8 x 8 blocks: a block's origin pixel keeps the fraction of
// its own texture coordinate, every other pixel its coordinate less the
// bilinear blend of the four block-corner origins, rounded to a multiple of
// THRESHOLD when that is above 0. NUMRAYS set flips v, the origins' v too,
// so every pixel comes back flipped. MODE 1 packs the pair as 12-bit fixed
// point (y12 x 4096 + x12 + 0xFF000000): an origin holds its value, any
// other pixel its residual in whole steps of 1/4095 modulo 4096, against a
// reference blended from the stored origins exactly as the unpacker blends
// it, so residuals of either sign come back. MODE 0 packs two half floats
// (x low, y high). The word's bytes are red, green, blue and alpha from the
// low byte up.
float2 UVOriginValue(float2 raw)
{
    float2 value = frac(raw);
    if (NumRays != 0) value.y = 1.0 - value.y;
    return value;
}

float2 UVCorner(int2 corner, int2 size)
{
    // Corners beyond the image read as 0.
    if (any(corner >= size)) return float2(0, 0);
    return UVOriginValue(InputTexture.Load(int3(corner, 0)).rg);
}

int2 UVQuantise12(float2 value) { return int2(clamp(value * 4095.0, 0.0, 4095.0)); }

uint UVPack12(int2 q) { return uint(q.y & 0xFFF) * 4096 + uint(q.x & 0xFFF) + 0xFF000000; }

float4 CompressUVAnimationPS(PassVertex v) : SV_Target
{
    const int2 size = VisionTextureSize(InputTexture);
    const int2 p = VisionClampPixel(int2(v.position.xy), size);
    const int2 b = p & ~7;
    const float2 raw = InputTexture.Load(int3(p, 0)).rg;
    float2 value = saturate(raw);
    if (NumRays != 0) value.y = 1.0 - value.y;
    const bool origin = all(p == b);
    const float2 c00 = UVCorner(b, size), c10 = UVCorner(b + int2(8, 0), size);
    const float2 c01 = UVCorner(b + int2(0, 8), size), c11 = UVCorner(b + int2(8, 8), size);
    uint word;
    if (Mode == 1) {
        if (origin) {
            word = UVPack12(UVQuantise12(UVOriginValue(raw)));
        } else {
            const int2 reference = VisionUVBlend12(UVQuantise12(c00), UVQuantise12(c10), UVQuantise12(c01),
                                                   UVQuantise12(c11), p - b);
            int2 wanted = int2(round(value * 4095.0));
            if (Threshold > 0) {
                const float2 residual = value - float2(reference) / 4095.0;
                wanted = clamp(reference + int2(round(round(residual / Threshold) * Threshold * 4095.0)), 0, 4095);
            }
            word = UVPack12(wanted - reference);
        }
    } else {
        float2 stored;
        if (origin) {
            stored = UVOriginValue(raw);
        } else {
            const float2 w = float2(p - b) / 8.0;
            stored = value - lerp(lerp(c00, c10, w.x), lerp(c01, c11, w.x), w.y);
            if (Threshold > 0) stored = round(stored / Threshold) * Threshold;
        }
        word = f32tof16(stored.x) | (f32tof16(stored.y) << 16);
    }
    return float4(word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF, word >> 24) / 255.0;
}

// ---- the other families
#include "VisionProcessingFilters.fxh"
#include "VisionProcessingEdges.fxh"
#include "VisionProcessingKeys.fxh"
#include "VisionProcessingMotion.fxh"
#include "VisionProcessingSegmentation.fxh"
#include "VisionProcessingFeatures.fxh"
#include "VisionProcessingContours.fxh"

// ---- techniques of this file
technique11 CopyTarget { VISION_PASS(CopyTargetPS, NoBlend) }
technique11 CopyTargetFlippedX { VISION_PASS(CopyTargetFlippedXPS, NoBlend) }
technique11 CopyTargetFlippedY { VISION_PASS(CopyTargetFlippedYPS, NoBlend) }
technique11 CopyTargetFlippedXY { VISION_PASS(CopyTargetFlippedXYPS, NoBlend) }
technique11 CopyAlphaInto { VISION_PASS(CopyTargetPS, AlphaOnly) }
technique11 CopyTargetAndCrop { VISION_PASS(CopyTargetAndCropPS, NoBlend) }
technique11 CopyTargetFromR8Greyscale { VISION_PASS(CopyTargetFromR8GreyscalePS, NoBlend) }
technique11 CopyFromHAPQ { VISION_PASS(CopyFromHAPQPS, NoBlend) }
technique11 CopyFromHAPQFlippedX { VISION_PASS(CopyFromHAPQFlippedXPS, NoBlend) }
technique11 CopyFromHAPQFlippedY { VISION_PASS(CopyFromHAPQFlippedYPS, NoBlend) }
technique11 CopyFromHAPQFlippedXY { VISION_PASS(CopyFromHAPQFlippedXYPS, NoBlend) }
technique11 CopyRegion { VISION_PASS(CopyRegionPS, NoBlend) }
technique11 CopyComposite { VISION_PASS(CopyCompositePS, NoBlend) }
technique11 CopyToAlpha { VISION_PASS(CopyToAlphaPS, NoBlend) }
technique11 CopyToScreen { VISION_PASS(CopyToScreenPS, NoBlend) }
technique11 CopyAlphaToScreen { VISION_PASS(CopyAlphaToScreenPS, NoBlend) }
technique11 BlendTarget { VISION_PASS(BlendTargetPS, CurBlendMode) }
technique11 BlendTargetWithMask { VISION_PASS(BlendTargetWithMaskPS, CurBlendMode) }
technique11 BlendTargetOwnTexel { VISION_PASS(BlendTargetOwnTexelPS, CurBlendMode) }
technique11 BlendTargetWithMaskOwnTexel { VISION_PASS(BlendTargetWithMaskOwnTexelPS, CurBlendMode) }
technique11 BlendDifference { VISION_PASS(BlendDifferencePS, NoBlend) }
technique11 BlendExclusion { VISION_PASS(BlendExclusionPS, NoBlend) }
technique11 BlendDodge { VISION_PASS(BlendDodgePS, NoBlend) }
technique11 BlendBurn { VISION_PASS(BlendBurnPS, NoBlend) }
technique11 BlendNegate { VISION_PASS(BlendNegatePS, NoBlend) }
technique11 BlendMultiply { VISION_PASS(BlendMultiplyPS, NoBlend) }
technique11 BlendMax { VISION_PASS(BlendMaxPS, NoBlend) }
technique11 BlendMin { VISION_PASS(BlendMinPS, NoBlend) }
technique11 BlendScreen { VISION_PASS(BlendScreenPS, NoBlend) }
technique11 BlendLight { VISION_PASS(BlendLightPS, NoBlend) }
technique11 TransformVideo { VISION_PASS(TransformVideoPS, NoBlend) }
technique11 MirrorVideo { VISION_PASS(MirrorVideoPS, NoBlend) }
technique11 Swizzle { VISION_PASS(SwizzlePS, NoBlend) }
technique11 RangeRemap { VISION_PASS(RangeRemapPS, NoBlend) }
technique11 GenerateColourBoundsPass0 { VISION_PASS(GenerateColourBoundsPass0PS, NoBlend) }
technique11 GenerateColourBoundsPass { VISION_PASS(GenerateColourBoundsPassPS, NoBlend) }
technique11 FitToBounds { VISION_PASS(FitToBoundsPS, NoBlend) }
technique11 SpreadGutterPixels { VISION_PASS(SpreadGutterPixelsPS, NoBlend) }
technique11 CompressUVAnimation { VISION_PASS(CompressUVAnimationPS, NoBlend) }
