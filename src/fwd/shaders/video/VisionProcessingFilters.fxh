// Image filters of the vision operations: pyramid levels, separable blurs,
// morphology, the median, temporal filters over a short history and the
// per-pixel tone operations. Included by VisionProcessingShader.fx after
// VisionProcessingCommon.fxh, whose variables, samplers, pass-through
// vertex shader and pass macro they use.
// Texels are addressed by the integer pixel position; loads outside the
// image read 0 unless a filter says otherwise.

// ---- helpers

float4 FilterLoad(Texture2D image, int2 p)
{
    const int2 size = VisionTextureSize(image);
    if (p.x < 0 || p.y < 0 || p.x >= size.x || p.y >= size.y) return float4(0, 0, 0, 0);
    return image.Load(int3(p, 0));
}

float4 FilterLoadClamped(Texture2D image, int2 p)
{
    return image.Load(int3(VisionClampPixel(p, VisionTextureSize(image)), 0));
}

float FilterLuminance(float3 c)
{
    return 0.3333 * (c.r + c.g + c.b);
}

// The 3 x 3 binomial kernel (1/4 centre, 1/8 edges, 1/16 corners) around c.
float4 FilterBinomial3x3(int2 c)
{
    float4 sum = float4(0, 0, 0, 0);
    [unroll] for (int dy = -1; dy <= 1; ++dy) {
        [unroll] for (int dx = -1; dx <= 1; ++dx) {
            const float w = (dx == 0 ? 0.5 : 0.25) * (dy == 0 ? 0.5 : 0.25);
            sum += w * FilterLoad(InputTexture, c + int2(dx, dy));
        }
    }
    return sum;
}

// ---- pyramids

float4 PyrDownsamplePS(PassVertex v) : SV_Target { return FilterBinomial3x3(int2(v.position.xy) * 2); }
float4 PyrDownsamplePointPS(PassVertex v) : SV_Target { return FilterLoad(InputTexture, int2(v.position.xy) * 2); }

float4 FilterBlock2x2(int2 p, int kind)
{
    const int2 b = p * 2;
    const float4 s0 = FilterLoad(InputTexture, b), s1 = FilterLoad(InputTexture, b + int2(1, 0));
    const float4 s2 = FilterLoad(InputTexture, b + int2(0, 1)), s3 = FilterLoad(InputTexture, b + int2(1, 1));
    if (kind == 0) return min(min(s0, s1), min(s2, s3));
    if (kind == 1) return max(max(s0, s1), max(s2, s3));
    return 0.25 * (s0 + s1 + s2 + s3);
}

float4 PyrDownsampleMinPS(PassVertex v) : SV_Target { return FilterBlock2x2(int2(v.position.xy), 0); }
float4 PyrDownsampleMaxPS(PassVertex v) : SV_Target { return FilterBlock2x2(int2(v.position.xy), 1); }
float4 PyrDownsampleBilinearPS(PassVertex v) : SV_Target { return FilterBlock2x2(int2(v.position.xy), 2); }
float4 PyrUpsamplePS(PassVertex v) : SV_Target { return FilterBinomial3x3(int2(v.position.xy) >> 1); }

// ---- blurs

// The 5-tap binomial (1, 4, 6, 4, 1) / 16 along one axis.
float4 FilterSmooth(int2 p, int2 axis)
{
    return (FilterLoad(InputTexture, p - 2 * axis) + 4.0 * FilterLoad(InputTexture, p - axis) +
            6.0 * FilterLoad(InputTexture, p) + 4.0 * FilterLoad(InputTexture, p + axis) +
            FilterLoad(InputTexture, p + 2 * axis)) / 16.0;
}

// The mean of 5 texels along one axis, positions clamped to the image.
float4 FilterDirectBlur(int2 p, int2 axis)
{
    float4 sum = float4(0, 0, 0, 0);
    [unroll] for (int i = -2; i <= 2; ++i) sum += FilterLoadClamped(InputTexture, p + i * axis);
    return sum / 5.0;
}

float4 SmoothXPS(PassVertex v) : SV_Target { return FilterSmooth(int2(v.position.xy), int2(1, 0)); }
float4 SmoothYPS(PassVertex v) : SV_Target { return FilterSmooth(int2(v.position.xy), int2(0, 1)); }
float4 DirectBlurXPS(PassVertex v) : SV_Target { return FilterDirectBlur(int2(v.position.xy), int2(1, 0)); }
float4 DirectBlurYPS(PassVertex v) : SV_Target { return FilterDirectBlur(int2(v.position.xy), int2(0, 1)); }

// ---- morphology

// The per-channel minimum (dilate false) or maximum over a shape around the
// pixel: 0 the 3 x 3 square, 1 the row of three, 2 the column of three, 3
// the pixel and its diagonals, 4 the pixel and its direct neighbours; then
// mixed into the pixel by BLENDAMOUNT.
float4 FilterMorphology(int2 p, int shape, bool dilate)
{
    float4 m = dilate ? float4(-10000, -10000, -10000, -10000) : float4(10000, 10000, 10000, 10000);
    [unroll] for (int dy = -1; dy <= 1; ++dy) {
        [unroll] for (int dx = -1; dx <= 1; ++dx) {
            const bool centre = dx == 0 && dy == 0;
            const bool diagonal = dx != 0 && dy != 0;
            bool inside = shape == 0 || centre;
            if (shape == 1) inside = inside || dy == 0;
            if (shape == 2) inside = inside || dx == 0;
            if (shape == 3) inside = inside || diagonal;
            if (shape == 4) inside = inside || !diagonal;
            if (!inside) continue;
            const float4 s = FilterLoad(InputTexture, p + int2(dx, dy));
            m = dilate ? max(m, s) : min(m, s);
        }
    }
    return lerp(FilterLoad(InputTexture, p), m, BlendAmount);
}

float4 ErodePS(PassVertex v) : SV_Target { return FilterMorphology(int2(v.position.xy), 0, false); }
float4 ErodeHorizPS(PassVertex v) : SV_Target { return FilterMorphology(int2(v.position.xy), 1, false); }
float4 ErodeVertPS(PassVertex v) : SV_Target { return FilterMorphology(int2(v.position.xy), 2, false); }
float4 ErodeDiagPS(PassVertex v) : SV_Target { return FilterMorphology(int2(v.position.xy), 3, false); }
float4 ErodeCrossPS(PassVertex v) : SV_Target { return FilterMorphology(int2(v.position.xy), 4, false); }
float4 DilatePS(PassVertex v) : SV_Target { return FilterMorphology(int2(v.position.xy), 0, true); }
float4 DilateHorizPS(PassVertex v) : SV_Target { return FilterMorphology(int2(v.position.xy), 1, true); }
float4 DilateVertPS(PassVertex v) : SV_Target { return FilterMorphology(int2(v.position.xy), 2, true); }
float4 DilateDiagPS(PassVertex v) : SV_Target { return FilterMorphology(int2(v.position.xy), 3, true); }
float4 DilateCrossPS(PassVertex v) : SV_Target { return FilterMorphology(int2(v.position.xy), 4, true); }

// Slow pixels (below half a pixel a frame) take the direction of the
// window's length-weighted mean velocity, at least the speed between the
// window's mean and its maximum.
float4 DilateVelocitiesPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    float2 own = FilterLoad(CurrentDeltaTexture, p).xy;
    if (length(own) < 0.5) {
        float total = 0, largest = 0;
        float2 weighted = float2(0, 0);
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const float2 w = FilterLoad(CurrentDeltaTexture, p + int2(dx, dy)).xy;
                const float l = length(w);
                total += l;
                weighted += w * l;
                largest = max(largest, l);
            }
        }
        if (total > 0.0001 && length(weighted) > 0)
            own = normalize(weighted) * max(length(own), lerp(total / 25.0, largest, 0.4));
    }
    return float4(own, 0, 0);
}

// ---- median

// The texel of the 3 x 3 window whose luminance is the median of the nine.
float4 MedianFilter3x3PS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    float4 s[9];
    float l[9];
    [unroll] for (int i = 0; i < 9; ++i) {
        s[i] = FilterLoad(InputTexture, p + int2(i % 3 - 1, i / 3 - 1));
        l[i] = FilterLuminance(s[i].rgb);
    }
    // The texel with four darker and four brighter ones (ties by index).
    float4 median = s[4];
    [unroll] for (int a = 0; a < 9; ++a) {
        int below = 0;
        [unroll] for (int b = 0; b < 9; ++b) below += (l[b] < l[a] || (l[b] == l[a] && b < a)) ? 1 : 0;
        if (below == 4) median = s[a];
    }
    return lerp(s[4], median, BlendAmount);
}

// ---- temporal filters: the image and its first KERNELWIDTH history images

int FilterTemporalSamples(int2 p, out float4 s[5])
{
    s[0] = FilterLoad(InputTexture, p);
    s[1] = FilterLoad(HistoryTexture0, p);
    s[2] = FilterLoad(HistoryTexture1, p);
    s[3] = FilterLoad(HistoryTexture2, p);
    s[4] = FilterLoad(HistoryTexture3, p);
    return 2 + clamp(KernelWidth - 1, 0, 3);
}

float4 TemporalMinFilterPS(PassVertex v) : SV_Target
{
    float4 s[5];
    const int n = FilterTemporalSamples(int2(v.position.xy), s);
    float4 m = s[0];
    for (int i = 1; i < n; ++i) m = min(m, s[i]);
    return m;
}

float4 TemporalMaxFilterPS(PassVertex v) : SV_Target
{
    float4 s[5];
    const int n = FilterTemporalSamples(int2(v.position.xy), s);
    float4 m = s[0];
    for (int i = 1; i < n; ++i) m = max(m, s[i]);
    return m;
}

float4 TemporalMeanFilterPS(PassVertex v) : SV_Target
{
    float4 s[5];
    const int n = FilterTemporalSamples(int2(v.position.xy), s);
    float4 m = float4(0, 0, 0, 0);
    for (int i = 0; i < n; ++i) m += s[i];
    return m / float(n);
}

// Per channel: the middle value of the samples, the mean of the two
// middle ones for an even count.
float4 TemporalMedianFilterPS(PassVertex v) : SV_Target
{
    float4 s[5];
    const int n = FilterTemporalSamples(int2(v.position.xy), s);
    for (int i = 1; i < n; ++i) {
        for (int j = i; j > 0; --j) {
            const float4 lo = min(s[j - 1], s[j]), hi = max(s[j - 1], s[j]);
            s[j - 1] = lo;
            s[j] = hi;
        }
    }
    const int mid = n / 2;
    return (n & 1) != 0 ? s[mid] : 0.5 * (s[mid - 1] + s[mid]);
}

// ---- per-pixel tone operations

float4 BitCrushPS(PassVertex v) : SV_Target
{
    const float4 c = FilterLoad(InputTexture, int2(v.position.xy));
    const float l = max(FilterLuminance(c.rgb), 0.0001);
    const float q = trunc(l * Threshold * 1.2 + 0.5) / Threshold;
    return float4(lerp(c.rgb, c.rgb / l * q, BlendAmount), c.a);
}

float4 GreyscalePS(PassVertex v) : SV_Target
{
    const float3 c = FilterLoad(InputTexture, int2(v.position.xy)).rgb;
    const float g = saturate((dot(c, float3(0.2989, 0.5867, 0.1144)) - Threshold) * ResultScale);
    return float4(g, g, g, g);
}

float4 ThresholdProcessPS(PassVertex v) : SV_Target
{
    const float4 c = FilterLoad(InputTexture, int2(v.position.xy));
    const float l = max(FilterLuminance(c.rgb), 0.0001);
    const float d = l - Threshold;
    const float e = Mode == 0 ? max(d, 0.0) : Mode == 1 ? max(-d, 0.0) : abs(d);
    const float f = pow(1.0 - min(e / max(MinimumDistance, 0.00001), 1.0), ResultScale);
    const float4 result = MaskBlendMode == 1 ? float4(f, f, f, f) : float4(c.rgb / l * f, c.a);
    return lerp(c, result, BlendAmount);
}

float4 RecolourPS(PassVertex v) : SV_Target
{
    const float4 c = FilterLoad(InputTexture, int2(v.position.xy));
    const float n = float(VisionTextureSize(PaletteTexture).x);
    const float u = 0.33333 * (c.r + c.g + c.b) * ResultScale * (1.0 - 1.0 / n) + 0.5 / n + MinimumDistance;
    const float3 p = PaletteTexture.SampleLevel(LinearWrap, float2(u, 0.5), 0).rgb;
    return float4(lerp(c.rgb, p, BlendAmount), c.a);
}

float4 ConvertRGBToHSVPS(PassVertex v) : SV_Target
{
    return VisionRGBToHSV(FilterLoad(InputTexture, int2(v.position.xy)));
}

// Sobel gradients of the weighted luminance, positions wrapped.
float4 GenerateNormalMapPS(PassVertex v) : SV_Target
{
    const int2 size = VisionTextureSize(InputTexture);
    const int2 period = max(size - 1, int2(1, 1));
    const int2 p = int2(v.position.xy);
    float h[9];
    [unroll] for (int i = 0; i < 9; ++i) {
        const int2 q = p + int2(i % 3 - 1, i / 3 - 1);
        const int2 wrapped = q - (int2(floor(float2(q) / float2(period))) * period);
        h[i] = dot(InputTexture.Load(int3(wrapped, 0)).rgb, float3(0.57, 0.28, 0.15));
    }
    const float gx = (h[2] + 2.0 * h[5] + h[8]) - (h[0] + 2.0 * h[3] + h[6]);
    const float gy = (h[6] + 2.0 * h[7] + h[8]) - (h[0] + 2.0 * h[1] + h[2]);
    const float3 n = normalize(float3(gx, gy, ResultScale)) * NormalScale;
    return float4(n * 0.5 + 0.5, 1.0);
}

// ---- frame-to-frame operations (CURRENTDELTATEXTURE: the previous frame)

float4 FrameDifferencePS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const float3 d = FilterLoad(InputTexture, p).rgb - FilterLoad(CurrentDeltaTexture, p).rgb;
    return float4((Mode != 0 ? max(d, 0.0) : abs(d)) * ResultScale, 1.0);
}

float4 DifferenceWeightAlphaPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const float3 c = FilterLoad(InputTexture, p).rgb;
    const float3 d = abs(c - FilterLoad(CurrentDeltaTexture, p).rgb);
    return float4(c, saturate(0.333 * (d.r + d.g + d.b) * Alpha));
}

// Follows the flow (signed pixels) backwards through the previous frame in
// 30 steps, averaging what it passes: a still scene stays where it is.
float4 RetimePS(PassVertex v) : SV_Target
{
    const float2 texel = 1.0 / float2(VisionTextureSize(CurrentDeltaTexture));
    float2 uv = v.uv;
    float4 sum = float4(0, 0, 0, 0);
    for (int i = 0; i < 30; ++i) {
        sum += PrevPyramidTexture.SampleLevel(LinearClamp, uv, 0) / 30.0;
        uv -= CurrentDeltaTexture.SampleLevel(LinearClamp, uv, 0).xy * Alpha / 30.0 * texel;
    }
    return sum;
}

uint FilterHash(uint n)
{
    const uint m = (n << 13) ^ n;
    return (m * (m * m * 15731 + 789221) + 1376312589) & 0x7FFFFFFF;
}

// 30 fading taps of the image back along the pixel's flow (at most 8
// pixels long), jittered per pixel.
float4 MotionBlurPS(PassVertex v) : SV_Target
{
    const float2 size = float2(VisionTextureSize(InputTexture));
    const int2 p = int2(v.position.xy);
    float2 flow = CurrentDeltaTexture.SampleLevel(LinearClamp, v.uv, 0).xy;
    const float l = length(flow);
    if (l > 8.0) flow *= 8.0 / l;
    const float jitter =
        0.75 + 0.3 * float(FilterHash(uint(p.y * 8192 + p.x) + uint(BaseRandomValue))) * (1.0 / 2147483648.0);
    const float2 step = flow / size * jitter * Alpha / 30.0;
    float4 sum = FilterLoad(InputTexture, p);
    float weight = 1.0;
    for (int k = 1; k <= 30; ++k) {
        weight *= 0.99;
        sum += weight * InputTexture.SampleLevel(LinearClamp, v.uv - float(k) * step, 0);
    }
    return sum * 0.03735572;
}

// ---- UV animation decoding (the packing of CompressUVAnimation)

uint FilterUVWord(int2 p)
{
    const uint4 b = uint4(round(saturate(FilterLoad(InputTexture, p)) * 255.0));
    return b.x | (b.y << 8) | (b.z << 16) | (b.w << 24);
}

int2 FilterUV12(int2 p)
{
    const uint word = FilterUVWord(p);
    return int2(word & 0xFFF, (word >> 12) & 0xFFF);
}

float2 FilterUnpackUV(int2 p)
{
    const uint word = FilterUVWord(p);
    return float2(f16tof32(word & 0xFFFF), f16tof32(word >> 16));
}

float4 DecompressUVAnimationPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const int2 b = p & ~7;
    const bool origin = all(p == b);
    if (Mode == 1) {
        const int2 stored = FilterUV12(p);
        if (origin) return float4(float2(stored) / 4095.0, 0, 1);
        // The residual is taken modulo 4096 around the blended reference.
        const int2 reference = VisionUVBlend12(FilterUV12(b), FilterUV12(b + int2(8, 0)), FilterUV12(b + int2(0, 8)),
                                               FilterUV12(b + int2(8, 8)), p - b);
        return float4(saturate(float2((reference + stored) & 0xFFF) / 4095.0), 0, 1);
    }
    const float2 stored = FilterUnpackUV(p);
    if (origin) return float4(saturate(stored), 0, 1);
    const float2 w = float2(p - b) / 8.0;
    const float2 top = lerp(FilterUnpackUV(b), FilterUnpackUV(b + int2(8, 0)), w.x);
    const float2 bottom = lerp(FilterUnpackUV(b + int2(0, 8)), FilterUnpackUV(b + int2(8, 8)), w.x);
    return float4(saturate(lerp(top, bottom, w.y) + stored), 0, 1);
}

technique11 PyrDownsample { VISION_PASS(PyrDownsamplePS, NoBlend) }
technique11 PyrDownsamplePoint { VISION_PASS(PyrDownsamplePointPS, NoBlend) }
technique11 PyrDownsampleMin { VISION_PASS(PyrDownsampleMinPS, NoBlend) }
technique11 PyrDownsampleMax { VISION_PASS(PyrDownsampleMaxPS, NoBlend) }
technique11 PyrDownsampleBilinear { VISION_PASS(PyrDownsampleBilinearPS, NoBlend) }
technique11 PyrUpsample { VISION_PASS(PyrUpsamplePS, NoBlend) }
technique11 SmoothX { VISION_PASS(SmoothXPS, NoBlend) }
technique11 SmoothY { VISION_PASS(SmoothYPS, NoBlend) }
technique11 DirectBlurX { VISION_PASS(DirectBlurXPS, NoBlend) }
technique11 DirectBlurY { VISION_PASS(DirectBlurYPS, NoBlend) }
technique11 Erode { VISION_PASS(ErodePS, NoBlend) }
technique11 ErodeHoriz { VISION_PASS(ErodeHorizPS, NoBlend) }
technique11 ErodeVert { VISION_PASS(ErodeVertPS, NoBlend) }
technique11 ErodeDiag { VISION_PASS(ErodeDiagPS, NoBlend) }
technique11 ErodeCross { VISION_PASS(ErodeCrossPS, NoBlend) }
technique11 Dilate { VISION_PASS(DilatePS, NoBlend) }
technique11 DilateHoriz { VISION_PASS(DilateHorizPS, NoBlend) }
technique11 DilateVert { VISION_PASS(DilateVertPS, NoBlend) }
technique11 DilateDiag { VISION_PASS(DilateDiagPS, NoBlend) }
technique11 DilateCross { VISION_PASS(DilateCrossPS, NoBlend) }
technique11 DilateVelocities { VISION_PASS(DilateVelocitiesPS, NoBlend) }
technique11 MedianFilter3x3 { VISION_PASS(MedianFilter3x3PS, NoBlend) }
technique11 TemporalMinFilter { VISION_PASS(TemporalMinFilterPS, NoBlend) }
technique11 TemporalMaxFilter { VISION_PASS(TemporalMaxFilterPS, NoBlend) }
technique11 TemporalMeanFilter { VISION_PASS(TemporalMeanFilterPS, NoBlend) }
technique11 TemporalMedianFilter { VISION_PASS(TemporalMedianFilterPS, NoBlend) }
technique11 BitCrush { VISION_PASS(BitCrushPS, NoBlend) }
technique11 Greyscale { VISION_PASS(GreyscalePS, NoBlend) }
technique11 ThresholdProcess { VISION_PASS(ThresholdProcessPS, NoBlend) }
technique11 Recolour { VISION_PASS(RecolourPS, NoBlend) }
technique11 ConvertRGBToHSV { VISION_PASS(ConvertRGBToHSVPS, NoBlend) }
technique11 GenerateNormalMap { VISION_PASS(GenerateNormalMapPS, NoBlend) }
technique11 FrameDifference { VISION_PASS(FrameDifferencePS, NoBlend) }
technique11 DifferenceWeightAlpha { VISION_PASS(DifferenceWeightAlphaPS, NoBlend) }
technique11 Retime { VISION_PASS(RetimePS, NoBlend) }
technique11 MotionBlur { VISION_PASS(MotionBlurPS, NoBlend) }
technique11 DecompressUVAnimation { VISION_PASS(DecompressUVAnimationPS, NoBlend) }
