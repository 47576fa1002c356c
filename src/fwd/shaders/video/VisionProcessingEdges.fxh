// The vision operations' edges, fills, histograms and distance fields:
// the edge detectors and the suppression of non-maximal edges, the edge
// density, the seeded and the ray-cast fills, ray-marched lighting of the
// image as a height field, the luminance histogram equalisation, the
// signed distance field of a mask and the colour-guided upsampling of
// labels. Included by VisionProcessingShader.fx after
// VisionProcessingCommon.fxh.

// The luminance weights these operations use.
float EdgesLuminance(float3 c) { return dot(c, float3(0.57, 0.28, 0.15)); }

int2 EdgesInputSize() { return VisionTextureSize(InputTexture); }
int2 EdgesEdgeSize() { return VisionTextureSize(EdgeTexture); }

// The input texel at a position clamped into the image.
float4 EdgesLoadClamped(int2 p)
{
    return InputTexture.Load(int3(clamp(p, int2(0, 0), EdgesInputSize() - 1), 0));
}

// The input texel, 0 outside the image.
float4 EdgesLoadInput(int2 p)
{
    const int2 size = EdgesInputSize();
    if (any(p < 0) || any(p >= size)) return float4(0, 0, 0, 0);
    return InputTexture.Load(int3(p, 0));
}

float4 EdgesLoadEdge(int2 p)
{
    const int2 size = EdgesEdgeSize();
    if (any(p < 0) || any(p >= size)) return float4(0, 0, 0, 0);
    return EdgeTexture.Load(int3(p, 0));
}

// The integer hash the feature and fill passes seed their jitter with.
int EdgesHash(int n)
{
    int m = (n << 13) ^ n;
    return (m * (m * m * 15731 + 789221) + 1376312589) & 0x7FFFFFFF;
}

// Sobel x and y per colour channel of the clamped neighbourhood; y points
// up (the row above weighs positive).
void EdgesSobel(int2 p, out float3 gx, out float3 gy)
{
    const float3 a = EdgesLoadClamped(p + int2(-1, -1)).rgb, b = EdgesLoadClamped(p + int2(0, -1)).rgb,
                 c = EdgesLoadClamped(p + int2(1, -1)).rgb, d = EdgesLoadClamped(p + int2(-1, 0)).rgb,
                 e = EdgesLoadClamped(p + int2(1, 0)).rgb, f = EdgesLoadClamped(p + int2(-1, 1)).rgb,
                 g = EdgesLoadClamped(p + int2(0, 1)).rgb, h = EdgesLoadClamped(p + int2(1, 1)).rgb;
    gx = -a + c - 2.0 * d + 2.0 * e - f + h;
    gy = a + 2.0 * b + c - f - 2.0 * g - h;
}

float4 EdgeDetectPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const int k = KernelWidth;
    const float gx = EdgesLuminance(EdgesLoadClamped(p + int2(k, 0)).rgb) - EdgesLuminance(EdgesLoadClamped(p - int2(k, 0)).rgb);
    const float gy = EdgesLuminance(EdgesLoadClamped(p + int2(0, k)).rgb) - EdgesLuminance(EdgesLoadClamped(p - int2(0, k)).rgb);
    const float e = saturate((max(abs(gx), abs(gy)) - Threshold) * ResultScale);
    const float4 c = EdgesLoadInput(p);
    return lerp(c, float4(e, e, e, e), BlendAmount);
}

float4 EdgeDetectSobelPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    float3 gx, gy;
    EdgesSobel(p, gx, gy);
    const float3 lengths = sqrt(gx * gx + gy * gy);
    const float e = max(max(lengths.r, max(lengths.g, lengths.b)) - Threshold, 0.0) * ResultScale;
    const float4 c = EdgesLoadInput(p);
    return lerp(c, float4(e, e, e, e), BlendAmount);
}

// The channel's value with the largest magnitude (the first on ties).
float EdgesStrongest(float3 g)
{
    float s = g.r;
    if (abs(g.g) > abs(s)) s = g.g;
    if (abs(g.b) > abs(s)) s = g.b;
    return s;
}

float4 EdgeDetectSobelXYPS(PassVertex v) : SV_Target
{
    float3 gx, gy;
    EdgesSobel(int2(v.position.xy), gx, gy);
    float x = EdgesStrongest(gx), y = EdgesStrongest(gy);
    x = abs(x) < Threshold ? 0.0 : x * ResultScale;
    y = abs(y) < Threshold ? 0.0 : y * ResultScale;
    return float4(x, y, 0, 1);
}

// The gradient magnitude at a pixel of the gradient image (0 outside).
float EdgesMagnitude(int2 p) { return length(EdgesLoadInput(p).xy); }

float4 NonMaximalSupressEdgesPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const float2 g = EdgesLoadInput(p).xy;
    const float m = length(g);
    // The gradient in pixel rows (its y points up).
    const float2 d = float2(g.x, -g.y);
    const int2 s = int2(d.x < 0 ? -1 : 1, d.y < 0 ? -1 : 1);
    const float2 a = abs(d);
    int2 axis;
    float t;
    if (a.x >= a.y) {
        axis = int2(s.x, 0);
        t = a.x > 0 ? a.y / a.x : 0.0;
    } else {
        axis = int2(0, s.y);
        t = a.x / a.y;
    }
    const float ahead = lerp(EdgesMagnitude(p + axis), EdgesMagnitude(p + s), t);
    const float behind = lerp(EdgesMagnitude(p - axis), EdgesMagnitude(p - s), t);
    const float survivor = (m >= ahead && m > behind) ? min(m, 1.0) : 0.0;
    return lerp(EdgesLoadEdge(p), float4(survivor, survivor, survivor, survivor), BlendAmount);
}

// The summed absolute gradients of each 4 x 4 block of the input.
float4 DownsampleEdgeBuffer4x4PS(PassVertex v) : SV_Target
{
    const int2 origin = int2(v.position.xy) * 4;
    float2 sum = float2(0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) sum += abs(EdgesLoadInput(origin + int2(x, y)).xy);
    return float4(sum, 0, 1);
}

float4 CalculateEdgeDensityPS(PassVertex v) : SV_Target
{
    const float2 step = 2.0 * MinimumDistance / float2(EdgesInputSize());
    float2 s = EdgeTexture.Sample(LinearClamp, v.uv).xy;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            if (x != 0 || y != 0) s += EdgeTexture.Sample(LinearClamp, v.uv + float2(x, y) * step).xy;
    const float d = saturate(max(length(s) - Threshold, 0.0) * ResultScale);
    return float4(d, d, d, 1);
}

// Flood fill: the seeds are the solid pixels off the edges.
float EdgesEdgeMean(int2 p) { return dot(EdgesLoadEdge(p).rgb, float3(0.33, 0.33, 0.33)); }

float4 FloodFillSeedPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const float4 c = EdgesLoadInput(p);
    if (c.a > 0.01 && EdgesEdgeMean(p) < EdgeThreshold) return float4(c.rgb, 1);
    return float4(0, 0, 0, 0);
}

// One step: an empty pixel off the edges takes the filled neighbour whose
// colour lies nearest its own input colour.
float4 FloodFillFromSeedPS(PassVertex v) : SV_Target
{
    uint width, height;
    CurrentDeltaTexture.GetDimensions(width, height);
    const int2 p = int2(v.position.xy);
    const float4 own = CurrentDeltaTexture.Load(int3(p, 0));
    if (own.a >= 0.001 || EdgesEdgeMean(p) >= EdgeThreshold) return own;
    const float3 c = EdgesLoadInput(p).rgb;
    float best = 1e30;
    float4 result = own;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            const int2 q = p + int2(x, y);
            if ((x == 0 && y == 0) || any(q < 0) || q.x >= int(width) || q.y >= int(height)) continue;
            const float4 s = CurrentDeltaTexture.Load(int3(q, 0));
            if (s.a < 0.001 || EdgesEdgeMean(q) >= EdgeThreshold) continue;
            const float3 diff = abs(s.rgb - c);
            const float distance = (diff.r + diff.g + diff.b) / 3.0;
            if (distance < best) {
                best = distance;
                result = s;
            }
        }
    return result;
}

float4 RaycastFillPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const int2 size = EdgesEdgeSize();
    const float3 edge = EdgesLoadEdge(p).rgb;
    float enclosed;
    if ((edge.r + edge.g + edge.b) / 3.0 >= 0.1) {
        enclosed = 1.0;
    } else {
        const float a0 = float(EdgesHash(p.y * size.x + p.x)) * 0.388125 * (1.0 / 2147483648.0);
        float hits = 0.0;
        for (int k = 0; k < 16; ++k) {
            const float angle = a0 + float(k) * 0.388125;
            const float2 direction = float2(sin(angle), cos(angle));
            float2 position = v.position.xy;
            for (int s = 0; s < 32; ++s) {
                position += direction;
                const int2 q = int2(floor(position));
                if (any(q < 0) || any(q >= size) || EdgeTexture.Load(int3(q, 0)).r > 0.1) {
                    hits += 1.0;
                    break;
                }
            }
        }
        enclosed = hits / 16.0;
    }
    return enclosed > Threshold ? float4(1, 1, 1, 1) : float4(0, 0, 0, 1);
}

// The image as a height field: its mean colour times alpha, scaled.
float EdgesHeight(float2 uv)
{
    const float4 c = InputTexture.SampleLevel(LinearClamp, uv, 0);
    return (c.r + c.g + c.b) / 3.0 * c.a * ResultScale;
}

float4 RaycastLightingPS(PassVertex v) : SV_Target
{
    const float2 size = float2(EdgesInputSize());
    float3 position = float3(v.uv, EdgesHeight(v.uv));
    const float3 d = normalize(RayLightPos - position);
    const float3 step = float3(1.77 * d.x / size.x, 1.77 * d.y / size.y, d.z / size.x);
    float3 colour = Colour0.rgb;
    float3 shadow = float3(0, 0, 0);
    float fade = 1.0;
    for (int i = 0; i < 200; ++i) {
        position += step;
        fade *= 0.995;
        const float occlusion = saturate((EdgesHeight(position.xy) - position.z) * 200.0) * Threshold * fade;
        shadow += colour * occlusion;
        colour *= ColourAbsorb;
    }
    return float4(saturate(1.0 - shadow), 1);
}

// Histogram equalisation of the luminance (weighted as above), in 256 bins.
// A small margin keeps 8-bit values whose weighted sum rounds just below
// their own level in their bin.
uint EdgesLuminanceBin(float3 c) { return min(uint(saturate(EdgesLuminance(c)) * 255.0 + 0.0001), 255u); }

RWStructuredBuffer<uint> RWHistogramBuffer : RWHISTOGRAMBUFFER;
RWStructuredBuffer<uint> RWHistogramDistribution : RWHISTOGRAMDISTRIBUTION;
StructuredBuffer<uint> HistogramBuffer : HISTOGRAMBUFFER;

[numthreads(8, 8, 1)]
void GenerateLuminanceHistogramCS(uint3 id : SV_DispatchThreadID)
{
    const int2 size = EdgesInputSize();
    if (int(id.x) >= size.x || int(id.y) >= size.y) return;
    uint previous;
    InterlockedAdd(RWHistogramBuffer[EdgesLuminanceBin(InputTexture.Load(int3(id.xy, 0)).rgb)], 1u, previous);
}

[numthreads(256, 1, 1)]
void GenerateHistogramDistributionCS(uint3 id : SV_DispatchThreadID)
{
    uint sum = 0;
    for (uint i = 0; i <= id.x && i < 256u; ++i) sum += RWHistogramBuffer[i];
    RWHistogramDistribution[min(id.x, 255u)] = sum;
}

float4 NormaliseLuminanceHistogramPS(PassVertex v) : SV_Target
{
    const float4 c = EdgesLoadInput(int2(v.position.xy));
    const uint low = uint(clamp(NumRays, 0, 255)), high = uint(clamp(RayLength, 0, 255));
    const float lowCount = float(HistogramBuffer[low]);
    const float value = saturate(max(float(HistogramBuffer[EdgesLuminanceBin(c.rgb)]) - lowCount, 0.0) /
                                 (float(HistogramBuffer[high]) - lowCount + 1.0));
    return lerp(c, float4(value, value, value, 1), BlendAmount);
}

// The signed distance, in texture-coordinate units, to the nearest pixel
// of the other state within 7 pixels (inside: red above 0.5, negative).
float4 GenerateSignedDistanceFieldPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const float2 size = float2(EdgesInputSize());
    const bool inside = EdgesLoadInput(p).r > 0.5;
    float nearest = 200.0;
    for (int y = -7; y <= 7; ++y)
        for (int x = -7; x <= 7; ++x) {
            if ((EdgesLoadInput(p + int2(x, y)).r > 0.5) == inside) continue;
            const float2 d = float2(x, y) / size;
            nearest = min(nearest, dot(d, d));
        }
    const float distance = sqrt(nearest) * (inside ? -1.0 : 1.0);
    return float4(distance, distance, distance, distance);
}

// The fine field where it lies within 1 of a boundary, elsewhere the
// nearer of the fine and the coarse distance with the fine sign.
float4 CombineSignedDistanceFieldLevelsPS(PassVertex v) : SV_Target
{
    const float fine = InputTexture.Load(int3(int2(v.position.xy), 0)).r;
    const float coarse = EdgeTexture.Sample(LinearClamp, v.uv).r;
    float result = fine;
    if (abs(fine) > 1.0) result = min(abs(coarse), abs(fine)) * (fine < 0 ? -1.0 : 1.0);
    return float4(result, result, result, result);
}

// Labels upsampled and smoothed by the colour image: each label of the
// 11 x 11 window weighs by how close its colour lies to the pixel's.
float4 EvaluateColourSegmentationPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const int k = max(KernelWidth, 1);
    const float3 c = EdgesLoadInput(p).rgb;
    float4 sum = float4(0, 0, 0, 0);
    float weights = 0.0;
    for (int j = -5; j <= 5; ++j)
        for (int i = -5; i <= 5; ++i) {
            const float3 diff = abs(EdgesLoadInput(p + k * int2(i, j)).rgb - c);
            const float w = saturate(1.0 - (diff.r + diff.g + diff.b) / 3.0 * EdgeThreshold);
            sum += w * EdgesLoadEdge(p / k + int2(i, j));
            weights += w;
        }
    return weights > 0.0 ? sum / weights : float4(0, 0, 0, 0);
}

technique11 EdgeDetect { VISION_PASS(EdgeDetectPS, NoBlend) }
technique11 EdgeDetectSobel { VISION_PASS(EdgeDetectSobelPS, NoBlend) }
technique11 EdgeDetectSobelXY { VISION_PASS(EdgeDetectSobelXYPS, NoBlend) }
technique11 NonMaximalSupressEdges { VISION_PASS(NonMaximalSupressEdgesPS, NoBlend) }
technique11 DownsampleEdgeBuffer4x4 { VISION_PASS(DownsampleEdgeBuffer4x4PS, NoBlend) }
technique11 CalculateEdgeDensity { VISION_PASS(CalculateEdgeDensityPS, NoBlend) }
technique11 FloodFillSeed { VISION_PASS(FloodFillSeedPS, NoBlend) }
technique11 FloodFillFromSeed { VISION_PASS(FloodFillFromSeedPS, NoBlend) }
technique11 RaycastFill { VISION_PASS(RaycastFillPS, NoBlend) }
technique11 RaycastLighting { VISION_PASS(RaycastLightingPS, NoBlend) }
technique11 GenerateLuminanceHistogram { VISION_COMPUTE_PASS(GenerateLuminanceHistogramCS) }
technique11 GenerateHistogramDistribution { VISION_COMPUTE_PASS(GenerateHistogramDistributionCS) }
technique11 NormaliseLuminanceHistogram { VISION_PASS(NormaliseLuminanceHistogramPS, NoBlend) }
technique11 GenerateSignedDistanceField { VISION_PASS(GenerateSignedDistanceFieldPS, NoBlend) }
technique11 CombineSignedDistanceFieldLevels { VISION_PASS(CombineSignedDistanceFieldLevelsPS, NoBlend) }
technique11 EvaluateColourSegmentation { VISION_PASS(EvaluateColourSegmentationPS, NoBlend) }
