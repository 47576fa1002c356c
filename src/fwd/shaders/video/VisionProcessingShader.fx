// The video nodes' image operations: full-screen passes that read the input
// image (INPUTTEXTURE) and, for masks, a second image (EDGETEXTURE) at the
// pass's texture coordinate and write the bound target.

Texture2D InputTexture : INPUTTEXTURE;
Texture2D EdgeTexture : EDGETEXTURE;
float4 Colour0 : COLOUR0;
int UseAlphaChannel : USEALPHACHANNEL;
// The input's last column and row, for the flipped loads.
int KernelWidthX : KERNELWIDTHX;
int KernelWidth : KERNELWIDTH;
float Threshold : THRESHOLD;
int Mode : MODE;
int NumRays : NUMRAYS;
float BlendAmount : BLENDAMOUNT;
float ResultScale : RESULTSCALE;
float MinimumDistance : MINIMUMDISTANCE;
uint MaskBlendMode : MASKBLENDMODE;
float Alpha : ALPHA;
int BaseRandomValue : BASERANDOMVALUE;
float3 NormalScale : NORMALSCALE;
Texture2D CurrentDeltaTexture : CURRENTDELTATEXTURE;
Texture2D PrevPyramidTexture : PREVPYRAMIDTEXTURE;
Texture2D PaletteTexture : PALETTETEXTURE;
Texture2D HistoryTexture0 : HISTORYTEXTURE0;
Texture2D HistoryTexture1 : HISTORYTEXTURE1;
Texture2D HistoryTexture2 : HISTORYTEXTURE2;
Texture2D HistoryTexture3 : HISTORYTEXTURE3;

SamplerState LinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState LinearWrap { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
// Linear blending: source alpha over the target.
BlendState LinearBlend {
    BlendEnable[0] = TRUE; SrcBlend[0] = SRC_ALPHA; DestBlend[0] = INV_SRC_ALPHA; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = SRC_ALPHA; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};
RasterizerState NoCull { CullMode = NONE; };

struct PassVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

// The full-screen triangle; uv = position x (0.5, -0.5) + 0.5.
PassVertex PassThroughVS(uint id : SV_VertexID)
{
    PassVertex o;
    float2 corner = float2((id << 1) & 2, id & 2);
    o.position = float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
    o.uv = o.position.xy * float2(0.5, -0.5) + 0.5;
    return o;
}

float4 CopyToAlphaPS(PassVertex v) : SV_Target
{
    return float4(InputTexture.Sample(LinearClamp, v.uv).rgb, EdgeTexture.Sample(LinearClamp, v.uv).r);
}

float4 CopyToScreenPS(PassVertex v) : SV_Target
{
    return abs(InputTexture.Sample(LinearClamp, v.uv));
}

float4 CopyAlphaToScreenPS(PassVertex v) : SV_Target
{
    float a = abs(InputTexture.Sample(LinearClamp, v.uv).a);
    return float4(a, a, a, 1);
}

// Where the mask is white the target stays, where it is black the input
// replaces it; the mask's mean of red, green and blue mixes the two.
float4 BlendTargetWithMaskPS(PassVertex v) : SV_Target
{
    float3 mask = EdgeTexture.Sample(LinearClamp, v.uv).rgb;
    float m = 0.3333 * (mask.r + mask.g + mask.b);
    float alpha = UseAlphaChannel != 0 ? 1.0 - m : m;
    return float4(InputTexture.Sample(LinearClamp, v.uv).rgb, alpha) * Colour0;
}

// The input texel for an output pixel, mirrored by the flips.
int2 FlippedPixel(float4 position, bool flipX, bool flipY)
{
    int2 p = int2(position.xy);
    return int2(flipX ? KernelWidthX - p.x : p.x, flipY ? KernelWidth - p.y : p.y);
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

float4 CopyFromHAPQPS(PassVertex v) : SV_Target { return HAPQToRGB(InputTexture.Load(int3(FlippedPixel(v.position, false, false), 0))); }
float4 CopyFromHAPQFlippedXPS(PassVertex v) : SV_Target { return HAPQToRGB(InputTexture.Load(int3(FlippedPixel(v.position, true, false), 0))); }
float4 CopyFromHAPQFlippedYPS(PassVertex v) : SV_Target { return HAPQToRGB(InputTexture.Load(int3(FlippedPixel(v.position, false, true), 0))); }
float4 CopyFromHAPQFlippedXYPS(PassVertex v) : SV_Target { return HAPQToRGB(InputTexture.Load(int3(FlippedPixel(v.position, true, true), 0))); }

// UV animation in 8 x 8 blocks: a block's origin pixel keeps the fraction of
// its own texture coordinate, every other pixel its coordinate less the
// bilinear blend of the fractions at the four block corners, rounded to a
// multiple of THRESHOLD when that is above 0. NUMRAYS set flips v. MODE 1
// packs the pair as 12-bit fixed point (y12 x 4096 + x12 + 0xFF000000), MODE
// 0 as two half floats (x low, y high); the word's bytes are red, green,
// blue and alpha from the low byte up.
float2 UVCorner(int2 corner, int2 size)
{
    // Corners beyond the image read as 0.
    if (any(corner >= size)) return float2(0, 0);
    return frac(InputTexture.Load(int3(corner, 0)).rg);
}

float4 CompressUVAnimationPS(PassVertex v) : SV_Target
{
    uint width, height;
    InputTexture.GetDimensions(width, height);
    const int2 size = int2(width, height);
    const int2 p = int2(v.position.xy);
    const int2 b = p & ~7;
    const float2 raw = InputTexture.Load(int3(p, 0)).rg;
    float2 value = saturate(raw);
    if (NumRays != 0) value.y = 1.0 - value.y;
    float2 stored;
    if (all(p == b)) {
        stored = frac(raw);
    } else {
        const float2 w = float2(p - b) / 8.0;
        const float2 top = lerp(UVCorner(b, size), UVCorner(b + int2(8, 0), size), w.x);
        const float2 bottom = lerp(UVCorner(b + int2(0, 8), size), UVCorner(b + int2(8, 8), size), w.x);
        stored = value - lerp(top, bottom, w.y);
        if (Threshold > 0) stored = round(stored / Threshold) * Threshold;
    }
    uint word;
    if (Mode == 1) {
        const uint2 q = uint2(clamp(stored * 4095.0, 0.0, 4095.0));
        word = q.y * 4096 + q.x + 0xFF000000;
    } else {
        word = f32tof16(stored.x) | (f32tof16(stored.y) << 16);
    }
    return float4(word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF, word >> 24) / 255.0;
}

// One step of gutter filling: an empty texel (alpha 0) next to covered ones
// takes the mean of its covered neighbours (of the eight around it), so
// every pass grows the covered islands by one texel.
float4 SpreadGutterPixelsPS(PassVertex v) : SV_Target
{
    uint width, height;
    InputTexture.GetDimensions(width, height);
    const int2 p = int2(v.position.xy);
    const float4 own = InputTexture.Load(int3(p, 0));
    if (own.a > 0.0) return own;
    float4 sum = float4(0, 0, 0, 0);
    float count = 0.0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int2 q = p + int2(dx, dy);
            if (q.x < 0 || q.y < 0 || q.x >= int(width) || q.y >= int(height)) continue;
            const float4 s = InputTexture.Load(int3(q, 0));
            if (s.a <= 0.0) continue;
            sum += s;
            count += 1.0;
        }
    }
    return count > 0.0 ? sum / count : own;
}

#define VISION_PASS(ps, blend) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, PassThroughVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(blend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(NoDepth, 0); \
        SetRasterizerState(NoCull); }

// Hue, saturation (max - min, not divided by the maximum) and value; a
// grey colour has hue 0.
float4 RGBToHSV(float4 c)
{
    const float high = max(c.r, max(c.g, c.b)), low = min(c.r, min(c.g, c.b));
    const float delta = high - low;
    float h = 0.0;
    if (delta > 0.0) {
        if (c.r > c.g && c.r > c.b) h = (c.g - c.b) / delta;
        else if (c.g > c.b) h = (c.b - c.r) / delta + 2.0;
        else h = (c.r - c.g) / delta + 4.0;
    }
    return float4(frac(h * 60.0 / 360.0 + 1.0), high > 0.0 ? delta : 0.0, high, c.a);
}

#include "VisionProcessingFilters.fxh"

technique11 CopyToAlpha { VISION_PASS(CopyToAlphaPS, NoBlend) }
technique11 CopyToScreen { VISION_PASS(CopyToScreenPS, NoBlend) }
technique11 CopyAlphaToScreen { VISION_PASS(CopyAlphaToScreenPS, NoBlend) }
technique11 BlendTargetWithMask { VISION_PASS(BlendTargetWithMaskPS, LinearBlend) }
technique11 CopyFromHAPQ { VISION_PASS(CopyFromHAPQPS, NoBlend) }
technique11 CopyFromHAPQFlippedX { VISION_PASS(CopyFromHAPQFlippedXPS, NoBlend) }
technique11 CopyFromHAPQFlippedY { VISION_PASS(CopyFromHAPQFlippedYPS, NoBlend) }
technique11 CopyFromHAPQFlippedXY { VISION_PASS(CopyFromHAPQFlippedXYPS, NoBlend) }
technique11 CompressUVAnimation { VISION_PASS(CompressUVAnimationPS, NoBlend) }
technique11 SpreadGutterPixels { VISION_PASS(SpreadGutterPixelsPS, NoBlend) }
