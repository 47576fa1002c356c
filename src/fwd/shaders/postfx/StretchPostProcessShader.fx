// "Stretch": along an axis turned by StretchRotation (the along-axis
// coordinate a runs with v at rotation 0, the cross-axis coordinate b with
// u), every pixel with a between StretchPosition - Amount x k and
// StretchPosition takes the colour on the stretch line a = StretchPosition
// at its own b; k = 1 - the profile's red where the profile meets the band
// (1 without a profile). Mixed with the input by the common blend; all
// lookups bilinear and clamped.
#include "ImageWarpCommon.fxh"

Texture2D BumpWarpImage : BUMPWARPIMAGE;
float Amount : AMOUNT;
float StretchPosition : STRETCHPOSITION;
float StretchRotation : STRETCHROTATION;

// The texture point of axis coordinates (a, b).
float2 StretchToTexture(float a, float b)
{
    const float s = sin(StretchRotation), c = cos(StretchRotation);
    const float A = 2.0 * a - 1.0, B = 2.0 * b - 1.0;
    const float px = A * c - B * s, py = A * s + B * c;
    return float2(py + 1.0, px + 1.0) * 0.5;
}

// Where the pixel at uv reads the image.
float2 StretchLookup(float2 uv)
{
    const float s = sin(StretchRotation), c = cos(StretchRotation);
    const float2 p = float2(2.0 * uv.y - 1.0, 2.0 * uv.x - 1.0);
    const float a = (p.x * c + p.y * s + 1.0) * 0.5;
    const float b = (p.y * c - p.x * s + 1.0) * 0.5;
    const float m = max(a, StretchPosition);
    const float k = 1.0 - BumpWarpImage.SampleLevel(WarpLinearClamp, StretchToTexture(m, b), 0).r;
    const bool inBand = a <= StretchPosition && a >= StretchPosition - Amount * k;
    return inBand ? StretchToTexture(StretchPosition, b) : uv;
}

float4 Stretch2DPS(WarpVertex v) : SV_Target
{
    const float2 here = WarpPixelUV(v);
    return PostProcessBlend(WarpSource(WarpLinearClamp, here), WarpSource(WarpLinearClamp, StretchLookup(here)));
}

float4 Stretch3DPS(WarpSliceVertex v) : SV_Target
{
    const float3 here = WarpVoxelUVW(v);
    const float3 moved = float3(StretchLookup(here.xy), here.z);
    return PostProcessBlend(WarpSource3D(WarpLinearClamp, here), WarpSource3D(WarpLinearClamp, moved));
}

IMAGE_WARP_2D(ApplyDisplacement2D, Stretch2DPS)
IMAGE_WARP_3D(ApplyDisplacement3D, Stretch3DPS)
