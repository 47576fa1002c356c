// The vision operations' colour and depth keys and masks: RGB and HSV
// keys, keys and luminance from depth-camera images (raw depth as 16-bit
// integers, or depth already normalised), hole filling of raw depth, the
// surface orientation mask, masks from polygon regions and colour-key masks
// with a confidence refinement. Included by VisionProcessingShader.fx after
// VisionProcessingCommon.fxh.

int2 KeysInputSize() { return VisionTextureSize(InputTexture); }

int2 KeysDepthImageSize()
{
    uint width, height;
    DepthImageTexture.GetDimensions(width, height);
    return int2(width, height);
}

float4 KeysLoadInput(int2 p)
{
    const int2 size = KeysInputSize();
    if (any(p < 0) || any(p >= size)) return float4(0, 0, 0, 0);
    return InputTexture.Load(int3(p, 0));
}

// The key weight of a pixel's HSV against the key's, past the tolerance.
float KeysHSVDistance(float3 c)
{
    const float3 over = saturate(abs(VisionRGBToHSV(float4(c, 1)).xyz - Colour0.xyz) - ColourAbsorb);
    return max(over.x, max(over.y, over.z));
}

float4 KeysReplace(float4 c, float k)
{
    const float4 result = Mode != 0 ? float4(k, k, k, 1) : lerp(Colour1, c, k);
    return lerp(c, result, BlendAmount);
}

float4 ColourKeyPS(PassVertex v) : SV_Target
{
    const float4 c = KeysLoadInput(int2(v.position.xy));
    const float k = saturate((1.7320508 * length(c.rgb - Colour0.rgb) - EdgeThreshold) * Threshold);
    return KeysReplace(c, k);
}

float4 ColourKeyHSVPS(PassVertex v) : SV_Target
{
    const float4 c = KeysLoadInput(int2(v.position.xy));
    return KeysReplace(c, saturate(Threshold * KeysHSVDistance(c.rgb)));
}

// A slider of 0 to 1 as a normalised first-generation depth.
float KeysDepthWindow(float s) { return (s * 32000.0 + 3200.0) / 32768.0; }

// The depth window weight: 1 between the two bounds, falling off outside.
float KeysWindowWeight(float d)
{
    return saturate((d - Threshold) * ResultScale) * saturate((EdgeThreshold - d) * ResultScale);
}

float4 DepthToLuminancePS(PassVertex v) : SV_Target
{
    const float n = KeysDepthWindow(Threshold), f = KeysDepthWindow(EdgeThreshold);
    const float d = DepthFloatTexture.SampleLevel(LinearClamp, v.uv, 0).r;
    float t = saturate((d - n) / (f - n));
    if (Mode != 0) t = 1.0 - t;
    const float l = pow(t, ResultScale);
    return float4(l, l, l, 1);
}

// Rays of the key growth: 16 directions of 8 one-pixel steps from the
// pixel, each ending at an edge (red above 0.1) or the image border.
#define KEYS_RAYS(body) \
    for (int ray = 0; ray < 16; ++ray) { \
        const float angle = float(ray) * 0.388125; \
        const float2 direction = float2(sin(angle), cos(angle)); \
        float2 position = v.position.xy; \
        for (int stepIndex = 0; stepIndex < 8; ++stepIndex) { \
            position += direction; \
            const int2 q = int2(floor(position)); \
            if (any(q < 0) || any(q >= size) || EdgeTexture.Load(int3(q, 0)).r > 0.1) break; \
            body \
        } \
    }

float4 GrowColourKeyDepthPS(PassVertex v) : SV_Target
{
    const int2 size = KeysInputSize();
    float nearest = min(1000.0, KeysLoadInput(int2(v.position.xy)).r);
    KEYS_RAYS(nearest = min(nearest, InputTexture.Load(int3(q, 0)).r);)
    return float4(nearest, nearest, nearest, nearest);
}

struct KeysTwoTargets {
    float4 colour : SV_Target0;
    float4 depth : SV_Target1;
};

KeysTwoTargets KinectColourKeyPS(PassVertex v)
{
    const float n = KeysDepthWindow(Threshold), f = KeysDepthWindow(EdgeThreshold);
    const float4 c = KeysLoadInput(int2(v.position.xy));
    const float d = DepthFloatTexture.SampleLevel(LinearClamp, v.uv, 0).r;
    const bool inside = n < d && d < f;
    const float m = UseAlphaChannel != 0 ? 1.0 : (inside ? 1.0 : 0.0);
    KeysTwoTargets o;
    const float depth = UseAlphaChannel != 0 ? clamp(d, n, f) : d;
    o.depth = float4(depth, depth, depth, depth);
    o.colour = Mode != 0 ? float4(m, m, m, 1) : float4(c.rgb, m);
    return o;
}

float4 GrowColourKeyPS(PassVertex v) : SV_Target
{
    const int2 size = KeysInputSize();
    const int2 p = int2(v.position.xy);
    const float4 own = KeysLoadInput(p);
    if (EdgeTexture.Load(int3(p, 0)).r >= 0.1) return own;
    float4 sum = own;
    float count = 1.0;
    KEYS_RAYS(sum += InputTexture.Load(int3(q, 0)); count += 1.0;)
    const float4 mean = sum / count;
    return Mode == 0 ? float4(own.rgb, mean.a) : mean;
}

float4 DepthColourKeyPS(PassVertex v) : SV_Target
{
    const float2 uv = v.uv + ColourSampleOffset;
    const float4 c = InputTexture.SampleLevel(LinearClamp, uv, 0);
    const float d = DepthFloatTexture.SampleLevel(LinearClamp, uv, 0).r;
    return float4(c.rgb, c.a * KeysWindowWeight(d));
}

uint KeysRawDepth(int2 p)
{
    const int2 size = KeysDepthImageSize();
    return DepthImageTexture.Load(int3(clamp(p, int2(0, 0), size - 1), 0)).r;
}

float KeysNormalisedDepth(uint raw) { return saturate(float(raw) * KinectDepthScale / 32767.0); }

// The normalised depth blended bilinearly between the four texels around
// a position in texels (texel centres at +0.5).
float KeysBilinearDepth(float2 position)
{
    const float2 at = position - 0.5;
    const int2 base = int2(floor(at));
    const float2 t = at - float2(base);
    const float top = lerp(KeysNormalisedDepth(KeysRawDepth(base)), KeysNormalisedDepth(KeysRawDepth(base + int2(1, 0))), t.x);
    const float bottom = lerp(KeysNormalisedDepth(KeysRawDepth(base + int2(0, 1))),
                              KeysNormalisedDepth(KeysRawDepth(base + int2(1, 1))), t.x);
    return lerp(top, bottom, t.y);
}

uint FillHolesKinectPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const int2 size = KeysDepthImageSize();
    const uint own = KeysRawDepth(p);
    if (own != 0u) return own;
    uint sum = 0u, count = 0u;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x) {
            const int2 q = p + int2(x, y);
            if (any(q < 0) || any(q >= size)) continue;
            const uint raw = DepthImageTexture.Load(int3(q, 0)).r;
            if (raw == 0u) continue;
            sum += raw;
            count += 1u;
        }
    return count > 0u ? sum / count : 0u;
}

int2 KeysSourceOffset() { return int2(SourceOffsetX, SourceOffsetY); }

float4 CopyKinectPS(PassVertex v) : SV_Target
{
    const float2 colourSize = float2(KeysInputSize());
    const float2 q = clamp(v.position.xy - float2(KeysSourceOffset()), float2(0, 0), colourSize - 1.0);
    const int2 at = clamp(int2(q + ColourSampleOffset * colourSize), int2(0, 0), int2(colourSize) - 1);
    const float4 c = InputTexture.Load(int3(at, 0));
    const float2 depthSize = float2(KeysDepthImageSize());
    const float2 depthAt = depthSize.x != colourSize.x ? q * depthSize / colourSize : q;
    return float4(c.rgb, KeysWindowWeight(KeysBilinearDepth(depthAt)));
}

float4 CopyKinect2PS(PassVertex v) : SV_Target
{
    const float d = KeysNormalisedDepth(KeysRawDepth(int2(v.uv * float2(KeysDepthImageSize()))));
    const float4 c = InputTexture.SampleLevel(LinearClamp, v.uv, 0);
    return float4(c.rgb, KeysWindowWeight(d) * c.a);
}

float4 CopyRemapKinect2PS(PassVertex v) : SV_Target
{
    const float2 depthSize = float2(KeysDepthImageSize());
    const float2 position = v.uv * depthSize;
    const float d = KeysBilinearDepth(position);
    // The colour pixel that sees each of the four depth texels around.
    const float2 at = position - 0.5;
    const int2 base = clamp(int2(floor(at)), int2(0, 0), int2(depthSize) - 1);
    const int2 far = min(base + 1, int2(depthSize) - 1);
    const float2 t = saturate(at - float2(base));
    const float2 remap = lerp(lerp(MotionVectorTexture.Load(int3(base, 0)).xy, MotionVectorTexture.Load(int3(int2(far.x, base.y), 0)).xy, t.x),
                              lerp(MotionVectorTexture.Load(int3(int2(base.x, far.y), 0)).xy, MotionVectorTexture.Load(int3(far, 0)).xy, t.x), t.y);
    const float4 c = InputTexture.SampleLevel(LinearClamp, remap / float2(KeysInputSize()) + ColourSampleOffset, 0);
    return float4(c.rgb, KeysWindowWeight(d));
}

float4 CopyKinectDepthPS(PassVertex v) : SV_Target
{
    const float2 at = v.position.xy - float2(KeysSourceOffset()) - 0.5;
    const int2 size = KeysDepthImageSize();
    const int2 base = int2(floor(at));
    const uint a = KeysRawDepth(base), b = KeysRawDepth(base + int2(1, 0)), c = KeysRawDepth(base + int2(0, 1)),
               d = KeysRawDepth(base + int2(1, 1));
    if (a == 0u || b == 0u || c == 0u || d == 0u) return float4(1, 1, 1, 1);
    const float2 t = at - float2(base);
    const float depth = lerp(lerp(KeysNormalisedDepth(a), KeysNormalisedDepth(b), t.x),
                             lerp(KeysNormalisedDepth(c), KeysNormalisedDepth(d), t.x), t.y);
    return float4(depth, depth, depth, 1);
}

float4 CopyKinectDepth2PS(PassVertex v) : SV_Target
{
    const float d = KeysNormalisedDepth(KeysRawDepth(int2(v.position.xy)));
    return float4(d, d, d, 1);
}

// A depth camera's view: the position a depth-float texel stands for.
float3 KeysCameraPosition(float2 uv)
{
    const float d = DepthFloatTexture.SampleLevel(LinearClamp, uv, 0).r;
    const float2 xy = float2(2.0 * uv.x - 1.0, 1.0 - 2.0 * uv.y);
    return float3(xy.x * d * 9.256215, xy.y * d * 6.942161, d * 20.47938);
}

float4 KinectSurfaceMaskPS(PassVertex v) : SV_Target
{
    float3 sum = float3(0, 0, 0);
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x) {
            const float2 uv = v.uv + float2(x, y) * InvTextureSize;
            const float3 centre = KeysCameraPosition(uv);
            const float3 across = KeysCameraPosition(uv + float2(InvTextureSize.x, 0)) - centre;
            const float3 down = KeysCameraPosition(uv + float2(0, InvTextureSize.y)) - centre;
            const float3 n = cross(across, down);
            const float l = length(n);
            if (l > 0.0) sum += n / l;
        }
    const float3 normal = length(sum) > 0.0 ? normalize(sum) : float3(0, 0, 0);
    const float f = pow(abs(dot(SurfaceDir, normal)), ResultScale);
    const float3 p = KeysCameraPosition(v.uv);
    const float4 boxed = mul(float4(-p.x, p.y, p.z, 1), VideoTransform);
    const float inside = all(abs(boxed.xyz) < 1.0) ? 1.0 : 0.0;
    const float4 c = KeysLoadInput(int2(v.position.xy));
    return float4(normal * 0.5 + 0.5, c.a * (1.0 - inside * f));
}

// ---- regions

// The pixel in the regions' coordinates (x right, y up, -1 to 1).
float2 KeysRegionPosition(float4 position)
{
    const float2 size = float2(KeysInputSize());
    const float2 p = floor(position.xy);
    return float2(2.0 * p.x / size.x - 1.0, 1.0 - 2.0 * p.y / size.y);
}

bool KeysInRegion(float2 p, int region)
{
    const int2 record = VisionRegionRecord(region);
    const int first = clamp(record.x, 0, VISION_REGION_POINTS - 1);
    const int count = clamp(record.y, 0, VISION_REGION_POINTS - first);
    for (int j = 0; j < count; ++j) {
        const float2 a = RegionPoints[first + j].xy;
        const float2 b = RegionPoints[first + (j + 1 == count ? 0 : j + 1)].xy;
        const float2 e = b - a, d = p - a;
        if (d.x * e.y - d.y * e.x < 0.0) return false;
    }
    return true;
}

// The distance from the point to the region's nearest edge that is not a
// point (10000 when it has none).
float KeysRegionEdgeDistance(float2 p, int region)
{
    const int2 record = VisionRegionRecord(region);
    const int first = clamp(record.x, 0, VISION_REGION_POINTS - 1);
    const int count = clamp(record.y, 0, VISION_REGION_POINTS - first);
    float nearest = 10000.0;
    for (int j = 0; j < count; ++j) {
        const float2 a = RegionPoints[first + j].xy;
        const float2 b = RegionPoints[first + (j + 1 == count ? 0 : j + 1)].xy;
        const float2 e = b - a;
        const float l = dot(e, e);
        if (l <= 0.00001) continue;
        const float t = saturate(dot(p - a, e) / l);
        nearest = min(nearest, length(p - (a + e * t)));
    }
    return nearest;
}

float4 KeysMaskOutput(float4 c, float m)
{
    float alpha = c.a;
    if (MaskBlendMode == 0u) alpha = c.a * m;
    else if (MaskBlendMode == 1u) alpha = c.a + m;
    else if (MaskBlendMode == 2u) alpha = c.a - m;
    else if (MaskBlendMode == 3u) alpha = max(c.a, m);
    else if (MaskBlendMode == 4u) alpha = min(c.a, m);
    return UseAlphaChannel == 1 ? float4(m, m, m, m) : float4(c.rgb, alpha);
}

float4 ApplyRegionMaskPS(PassVertex v) : SV_Target
{
    const float2 p = KeysRegionPosition(v.position);
    const int regions = clamp(NumRegionRecords, 0, VISION_REGION_RECORDS);
    bool inside = regions == 0;
    for (int i = 0; i < regions && !inside; ++i) inside = KeysInRegion(p, i);
    float m = inside ? 1.0 : 0.0;
    if (Mode != 0) m = 1.0 - m;
    return KeysMaskOutput(KeysLoadInput(int2(v.position.xy)), m);
}

float4 ApplyRegionMaskErodePS(PassVertex v) : SV_Target
{
    const float2 p = KeysRegionPosition(v.position);
    const float4 c = KeysLoadInput(int2(v.position.xy));
    const int regions = clamp(NumRegionRecords, 0, VISION_REGION_RECORDS);
    bool inside = regions == 0;
    float s = 0.0;
    for (int i = 0; i < regions; ++i)
        if (KeysInRegion(p, i)) {
            inside = true;
            s = max(s, KeysRegionEdgeDistance(p, i));
        }
    float m;
    if (inside) {
        const float t = saturate(s / MinimumDistance);
        const float k = saturate((length(c.rgb - Colour0.rgb) + 2.0 * Threshold * t * t * (3.0 - 2.0 * t) - Threshold) * ResultScale);
        m = length(c.rgb - Colour1.rgb) < length(c.rgb - Colour0.rgb) ? 1.0 : k;
    } else {
        m = Mode != 0 ? 1.0 : 0.0;
    }
    return KeysMaskOutput(c, m);
}

float4 CombineDepthAndLumaMasksPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const float e = EdgeTexture.Load(int3(p, 0)).r;
    if (e < Threshold) return float4(1, 1, 1, 1);
    const float m = e > EdgeThreshold ? 0.0 : CurrentDeltaTexture.Load(int3(p, 0)).r;
    return float4(m, m, m, 1);
}

// ---- colour-key masks with the confidence refinement

float4 KeysKeyMask(float4 c, float k)
{
    const float m = Mode != 0 ? k : 1.0 - k;
    return UseAlphaChannel == 1 ? float4(m, m, m, m) : float4(c.rgb, m);
}

float4 ApplyColourKeyMaskPS(PassVertex v) : SV_Target
{
    const float4 c = KeysLoadInput(int2(v.position.xy));
    return KeysKeyMask(c, saturate((length(c.rgb - Colour0.rgb) - Threshold) * ResultScale));
}

float4 ApplyColourKeyMaskHSVPS(PassVertex v) : SV_Target
{
    const float4 c = KeysLoadInput(int2(v.position.xy));
    return KeysKeyMask(c, saturate(ResultScale * KeysHSVDistance(c.rgb)));
}

// How sure the mask is: 1 - the alpha range of the 7 x 7 window, for a
// pixel whose own alpha lies near 0 or 1, else 0.
float4 ErodeConfidenceAlphaMaskPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const int2 size = KeysInputSize();
    float low = 1e30, high = -1e30;
    for (int y = -3; y <= 3; ++y)
        for (int x = -3; x <= 3; ++x) {
            const int2 q = p + int2(x, y);
            if (any(q < 0) || any(q >= size)) continue;
            const float a = InputTexture.Load(int3(q, 0)).a;
            low = min(low, a);
            high = max(high, a);
        }
    const float a = KeysLoadInput(p).a;
    const float certain = min(abs(a - 0.5) * 2.0, 1.0) > 0.8 ? 1.0 : 0.0;
    const float e = min(1.0 - (high - low), certain);
    return float4(e, e, e, e);
}

// Unsure pixels take the colour of the sure, solid pixels of the 15 x 15
// window that resemble them.
float4 ExtendMaskConfidenceRGBPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const int2 size = KeysInputSize();
    const float4 c = KeysLoadInput(p);
    float3 colour = c.rgb;
    float alpha = c.a;
    if (EdgeTexture.Load(int3(p, 0)).r < 0.9) {
        float3 sum = 0.01 * c.rgb;
        float weights = 0.01;
        for (int y = -7; y <= 7; ++y)
            for (int x = -7; x <= 7; ++x) {
                const int2 q = p + int2(x, y);
                if (any(q < 0) || any(q >= size)) continue;
                const float4 n = InputTexture.Load(int3(q, 0));
                if (EdgeTexture.Load(int3(q, 0)).r <= 0.9 || n.a <= 0.5) continue;
                const float3 d = n.rgb - c.rgb;
                const float w = max(1.0 - 2.0 * dot(d, d), 0.0);
                sum += w * n.rgb;
                weights += w;
            }
        colour = sum / weights;
        alpha = min(weights * 0.05, 1.0);
    }
    if (Mode == 0) alpha = 1.0 - alpha;
    return UseAlphaChannel == 1 ? float4(alpha, alpha, alpha, alpha) : float4(colour, alpha);
}

technique11 ColourKey { VISION_PASS(ColourKeyPS, NoBlend) }
technique11 ColourKeyHSV { VISION_PASS(ColourKeyHSVPS, NoBlend) }
technique11 DepthToLuminance { VISION_PASS(DepthToLuminancePS, NoBlend) }
technique11 GrowColourKeyDepth { VISION_PASS(GrowColourKeyDepthPS, NoBlend) }
technique11 KinectColourKey { VISION_PASS(KinectColourKeyPS, NoBlend) }
technique11 GrowColourKey { VISION_PASS(GrowColourKeyPS, NoBlend) }
technique11 DepthColourKey { VISION_PASS(DepthColourKeyPS, NoBlend) }
technique11 FillHolesKinect { VISION_PASS(FillHolesKinectPS, NoBlend) }
technique11 CopyKinect { VISION_PASS(CopyKinectPS, NoBlend) }
technique11 CopyKinect2 { VISION_PASS(CopyKinect2PS, NoBlend) }
technique11 CopyRemapKinect2 { VISION_PASS(CopyRemapKinect2PS, NoBlend) }
technique11 CopyKinectDepth { VISION_PASS(CopyKinectDepthPS, NoBlend) }
technique11 CopyKinectDepth2 { VISION_PASS(CopyKinectDepth2PS, NoBlend) }
technique11 KinectSurfaceMask { VISION_PASS(KinectSurfaceMaskPS, NoBlend) }
technique11 ApplyRegionMask { VISION_PASS(ApplyRegionMaskPS, NoBlend) }
technique11 ApplyRegionMaskErode { VISION_PASS(ApplyRegionMaskErodePS, NoBlend) }
technique11 CombineDepthAndLumaMasks { VISION_PASS(CombineDepthAndLumaMasksPS, NoBlend) }
technique11 ApplyColourKeyMask { VISION_PASS(ApplyColourKeyMaskPS, NoBlend) }
technique11 ApplyColourKeyMaskHSV { VISION_PASS(ApplyColourKeyMaskHSVPS, NoBlend) }
technique11 ErodeConfidenceAlphaMask { VISION_PASS(ErodeConfidenceAlphaMaskPS, NoBlend) }
technique11 ExtendMaskConfidenceRGB { VISION_PASS(ExtendMaskConfidenceRGBPS, NoBlend) }
