// The stereo effect of the vision operations: disparity between the two
// halves of a side-by-side stereo image (left eye left, right eye right) and
// edge-aware (bilateral) smoothing.
//
// The disparity error volume is a four-slice RGBA8 array of half the stereo
// image's width: slice s, channel c holds the matching error of candidate
// 4s + c (16 candidates). Compute kernels run 8 x 8 threads per group over
// groups rounded up to cover the volume; threads outside write nothing.

#include "VisionProcessingCommon.fxh"

float InteroccularDistance : INTEROCCULARDISTANCE;
float BackPlaneBias : BACKPLANEBIAS;
float PrevDisparityWeight : PREVDISPARITYWEIGHT;
float DepthClipNear : DEPTHCLIPNEAR;
float DepthClipFar : DEPTHCLIPFAR;
// The x offset of the eye's half in the colour image, or the candidate shown.
int DisparityOffset : DISPARITYOFFSET;
float2 CopyToScreenPos : COPYTOSCREENPOS;
float2 CopyToScreenSize : COPYTOSCREENSIZE;

Texture2D ColourInputTexture : COLOURINPUTTEXTURE;
Texture2D ColourInputTexture2 : COLOURINPUTTEXTURE2;
Texture2D DisparityTexture : DISPARITYTEXTURE;
Texture2D DisparityRightTexture : DISPARITYRIGHTTEXTURE;
Texture2D DifferenceTexture0 : DIFFERENCETEXTURE0;
Texture2DArray ErrorTextureArray : ERRORTEXTUREARRAY;
Texture2DArray ErrorTextureArray2 : ERRORTEXTUREARRAY2;
RWTexture2DArray<float4> RWErrorTextureArray : RWERRORTEXTUREARRAY;

#define STEREO_CANDIDATES 16
#define STEREO_SLICES 4

float StereoSad(float3 a, float3 b)
{
    const float3 d = abs(a - b);
    return d.x + d.y + d.z;
}

int2 StereoVolumeSize(Texture2DArray volume)
{
    uint width, height, slices;
    volume.GetDimensions(width, height, slices);
    return int2(width, height);
}

bool StereoOutsideVolume(uint2 id)
{
    uint width, height, slices;
    RWErrorTextureArray.GetDimensions(width, height, slices);
    return id.x >= width || id.y >= height;
}

// The colour of a pixel, its position clamped into the image.
float3 StereoColour(Texture2D image, int2 p)
{
    return image.Load(int3(VisionClampPixel(p, VisionTextureSize(image)), 0)).rgb;
}

// ---- the error volume

void StereoEvaluate(uint2 id, bool left)
{
    if (StereoOutsideVolume(id)) return;
    const int2 size = VisionTextureSize(InputTexture);
    const float halfWidth = float(size.x / 2);
    const int2 reference = int2(id.x + (left ? 0 : size.x / 2), id.y);
    const float3 colour = StereoColour(InputTexture, reference);
    // The candidates are searched in the other half: rightwards from the
    // left eye, leftwards from the right eye. Samples are taken about texel
    // centres, so that candidate d of a pair shifted by d pixels matches
    // exactly and rows are not blended.
    const float base = (left ? 0.5 : 0.0) + 0.5 * (id.x + 0.5) / halfWidth;
    const float direction = left ? 1.0 : -1.0;
    const float v = (id.y + 0.5) / float(size.y);
    float errors[STEREO_CANDIDATES];
    [loop] for (int d = 0; d < STEREO_CANDIDATES; ++d) {
        float best = 1e20;
        [loop] for (int k = -4; k <= 4; ++k) {
            const float u = base + direction * (8 * d + k) * InteroccularDistance / 128.0;
            best = min(best, StereoSad(colour, InputTexture.SampleLevel(LinearClamp, float2(u, v), 0).rgb));
        }
        errors[d] = best;
    }
    errors[0] = max(errors[0] - BackPlaneBias, 0);
    [unroll] for (int s = 0; s < STEREO_SLICES; ++s)
        RWErrorTextureArray[uint3(id, s)] =
            saturate(float4(errors[4 * s], errors[4 * s + 1], errors[4 * s + 2], errors[4 * s + 3]));
}

[numthreads(8, 8, 1)]
void EvaluatePixelDisparities16LeftCS(uint3 id : SV_DispatchThreadID) { StereoEvaluate(id.xy, true); }

[numthreads(8, 8, 1)]
void EvaluatePixelDisparities16RightCS(uint3 id : SV_DispatchThreadID) { StereoEvaluate(id.xy, false); }

// The colour-weighted mean of the volume over a square window; window
// texels outside the volume take no part.
void StereoSmooth(uint2 id, int radius)
{
    if (StereoOutsideVolume(id)) return;
    const int2 size = StereoVolumeSize(ErrorTextureArray);
    const int2 offset = int2(DisparityOffset, 0);
    const float3 centre = StereoColour(ColourInputTexture, int2(id) + offset);
    float4 sums[STEREO_SLICES] = {float4(0, 0, 0, 0), float4(0, 0, 0, 0), float4(0, 0, 0, 0), float4(0, 0, 0, 0)};
    float total = 0.0001;
    [loop] for (int y = -radius; y <= radius; ++y) {
        [loop] for (int x = -radius; x <= radius; ++x) {
            const int2 q = int2(id) + int2(x, y);
            if (any(q < 0) || any(q >= size)) continue;
            const float w = exp2(-StereoSad(centre, StereoColour(ColourInputTexture, q + offset)) * EdgeThreshold);
            total += w;
            [unroll] for (int s = 0; s < STEREO_SLICES; ++s) sums[s] += w * ErrorTextureArray.Load(int4(q, s, 0));
        }
    }
    [unroll] for (int s = 0; s < STEREO_SLICES; ++s) RWErrorTextureArray[uint3(id, s)] = sums[s] / total;
}

[numthreads(8, 8, 1)]
void SmoothPixelDisparitiesCS(uint3 id : SV_DispatchThreadID) { StereoSmooth(id.xy, 2); }

[numthreads(8, 8, 1)]
void SmoothPixelDisparitiesLargeCS(uint3 id : SV_DispatchThreadID) { StereoSmooth(id.xy, 10); }

[numthreads(8, 8, 1)]
void DownsampleDisparitiesCS(uint3 id : SV_DispatchThreadID)
{
    if (StereoOutsideVolume(id.xy)) return;
    const int2 source = VisionClampPixel(int2(id.xy) * 2, StereoVolumeSize(ErrorTextureArray));
    [unroll] for (int s = 0; s < STEREO_SLICES; ++s)
        RWErrorTextureArray[uint3(id.xy, s)] = ErrorTextureArray.Load(int4(source, s, 0));
}

// The coarse estimate around p / 2 weighted by the colour likeness of the
// fine and coarse images, moved towards the fine volume by the weight.
[numthreads(8, 8, 1)]
void UpsampleDisparitiesCS(uint3 id : SV_DispatchThreadID)
{
    if (StereoOutsideVolume(id.xy)) return;
    const int2 p = int2(id.xy);
    const int2 coarseSize = StereoVolumeSize(ErrorTextureArray2);
    const int2 c = p / 2;
    const float3 fine = StereoColour(ColourInputTexture, p + int2(DisparityOffset, 0));
    float4 sums[STEREO_SLICES] = {float4(0, 0, 0, 0), float4(0, 0, 0, 0), float4(0, 0, 0, 0), float4(0, 0, 0, 0)};
    float total = 0.0001;
    [unroll] for (int y = -1; y <= 1; ++y) {
        [unroll] for (int x = -1; x <= 1; ++x) {
            const int2 q = c + int2(x, y);
            if (any(q < 0) || any(q >= coarseSize)) continue;
            const float3 coarse = StereoColour(ColourInputTexture2, q + int2(DisparityOffset / 2, 0));
            const float w = exp2(-30.0 * StereoSad(fine, coarse));
            total += w;
            [unroll] for (int s = 0; s < STEREO_SLICES; ++s) sums[s] += w * ErrorTextureArray2.Load(int4(q, s, 0));
        }
    }
    [unroll] for (int s = 0; s < STEREO_SLICES; ++s) {
        const float4 coarse = sums[s] / total;
        RWErrorTextureArray[uint3(id.xy, s)] =
            coarse + PrevDisparityWeight * (ErrorTextureArray.Load(int4(p, s, 0)) - coarse);
    }
}

// ---- reading the volume

float StereoError(int2 p, int candidate)
{
    const float4 slice = ErrorTextureArray.Load(int4(p, clamp(candidate, 0, STEREO_CANDIDATES - 1) >> 2, 0));
    const int channel = candidate & 3;
    return channel == 0 ? slice.x : channel == 1 ? slice.y : channel == 2 ? slice.z : slice.w;
}

// The candidate of the lowest error (the lower index on ties) and a
// sub-step towards the lower of its neighbours; a flat neighbourhood
// (equal errors) gives no sub-step.
float4 GetBestDisparityWeightPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    int best = 0;
    float lowest = 100000.0;
    [loop] for (int d = 0; d < STEREO_CANDIDATES; ++d) {
        const float e = StereoError(p, d);
        if (e < lowest) {
            lowest = e;
            best = d;
        }
    }
    const float e0 = StereoError(p, best);
    const float em = StereoError(p, max(best - 1, 0));
    const float ep = StereoError(p, min(best + 1, STEREO_CANDIDATES - 1));
    const float spread = (em - e0) + (ep - e0);
    const float disparity = spread > 0 ? best + (em - ep) / spread : float(best);
    return float4(disparity.xxx / STEREO_CANDIDATES, 1);
}

// White where both eyes' disparities lie strictly inside the clip window.
float4 GenerateMaskFromDisparityPS(PassVertex v) : SV_Target
{
    const int2 size = VisionTextureSize(DisparityTexture);
    const int2 p = VisionClampPixel(int2(v.position.xy), size);
    const float2 uv = (float2(p) + 0.5) / float2(size);
    const float left = DisparityTexture.Load(int3(p, 0)).r;
    const float right =
        DisparityRightTexture.SampleLevel(LinearClamp, uv + float2(2 * left * InteroccularDistance, 0), 0).r;
    const bool inside = DepthClipNear < left && left < DepthClipFar && DepthClipNear < right && right < DepthClipFar;
    return float4((inside ? 1 : 0).xxx, 1);
}

// One cell of a 4 x 4 grid over the bound target: three times the error of
// candidate DisparityOffset in grey, the image filling 0.9 of the cell.
float4 CopyDisparityToScreenPS(PassVertex v) : SV_Target
{
    const float2 corner = CopyToScreenPos + CopyToScreenSize * 0.05;
    const float2 local = (v.uv - corner) / (CopyToScreenSize * 0.9);
    if (any(local < 0) || any(local >= 1)) discard;
    const int2 size = StereoVolumeSize(ErrorTextureArray);
    const int2 p = VisionClampPixel(int2(local * float2(size)), size);
    return float4((3.0 * StereoError(p, DisparityOffset)).xxx, 1);
}

// ---- bilateral smoothing

float4 SolveBilateralKernel1PS(PassVertex v) : SV_Target
{
    const int2 size = VisionTextureSize(DifferenceTexture0);
    const int2 p = int2(v.position.xy);
    const float3 centre = StereoColour(ColourInputTexture, p);
    const float4 own = DifferenceTexture0.Load(int3(p, 0));
    float4 sum = 0;
    float total = 0;
    [loop] for (int dy = -7; dy <= 7; ++dy) {
        [loop] for (int dx = -7; dx <= 7; ++dx) {
            const int2 q = p + int2(dx, dy);
            if (any(q < 0) || any(q >= size)) continue;
            const float w = exp2(-length(float2(dx, dy)) / 32.0) *
                            exp2(-length(centre - StereoColour(ColourInputTexture, q)) * EdgeThreshold);
            sum += w * DifferenceTexture0.Load(int3(q, 0));
            total += w;
        }
    }
    return own + BlendAmount * (sum / total - own);
}

float4 SolveBilateralKernelColourPS(PassVertex v) : SV_Target
{
    const int2 size = VisionTextureSize(ColourInputTexture);
    const int2 p = int2(v.position.xy);
    const float4 own = ColourInputTexture.Load(int3(p, 0));
    float4 sum = 0;
    float total = 0;
    [loop] for (int j = -5; j <= 5; ++j) {
        [loop] for (int i = -5; i <= 5; ++i) {
            const int2 q = p + 2 * int2(i, j);
            if (any(q < 0) || any(q >= size)) continue;
            const float4 c = ColourInputTexture.Load(int3(q, 0));
            const float w = exp2(-length(own.rgb - c.rgb) * EdgeThreshold);
            sum += w * c;
            total += w;
        }
    }
    return own + BlendAmount * (sum / total - own);
}

technique11 EvaluatePixelDisparities16Left { VISION_COMPUTE_PASS(EvaluatePixelDisparities16LeftCS) }
technique11 EvaluatePixelDisparities16Right { VISION_COMPUTE_PASS(EvaluatePixelDisparities16RightCS) }
technique11 SmoothPixelDisparities { VISION_COMPUTE_PASS(SmoothPixelDisparitiesCS) }
technique11 SmoothPixelDisparitiesLarge { VISION_COMPUTE_PASS(SmoothPixelDisparitiesLargeCS) }
technique11 DownsampleDisparities { VISION_COMPUTE_PASS(DownsampleDisparitiesCS) }
technique11 UpsampleDisparities { VISION_COMPUTE_PASS(UpsampleDisparitiesCS) }
technique11 GetBestDisparityWeight { VISION_PASS(GetBestDisparityWeightPS, NoBlend) }
technique11 GenerateMaskFromDisparity { VISION_PASS(GenerateMaskFromDisparityPS, NoBlend) }
technique11 CopyDisparityToScreen { VISION_PASS(CopyDisparityToScreenPS, NoBlend) }
technique11 SolveBilateralKernel1 { VISION_PASS(SolveBilateralKernel1PS, NoBlend) }
technique11 SolveBilateralKernelColour { VISION_PASS(SolveBilateralKernelColourPS, NoBlend) }
