// "Field Warp": the input read where a 2D field's values move each pixel,
// along the direction from the image centre (ApplyDistort: the field's x
// scales the radial x, its y the radial y) or directly (as a velocity);
// what comes in from beyond the image fades to black over the outer 2 %.
#include "ImageWarpCommon.fxh"

float Amount : AMOUNT;
Texture2D FieldTexture : FIELDTEXTURE;
Texture2D InputBuffer : INPUTBUFFER;

float4 FieldWarpResult(float2 uv, float2 q)
{
    float2 moved = q * 0.5 + 0.5;
    float edge = min(min(moved.x - 0.02, moved.y - 0.02), min(0.98 - moved.x, 0.98 - moved.y));
    float fade = 1.0 - saturate(-50.0 * edge);
    float4 c = InputBuffer.SampleLevel(WarpLinearClamp, moved, 0);
    return PostProcessBlend(InputBuffer.SampleLevel(WarpLinearClamp, uv, 0), float4(c.rgb * fade, c.a));
}

float4 FieldWarpRadialPS(WarpVertex v) : SV_Target
{
    // The pixel's coordinate from its position, exact at the centre of
    // the image (the output has the input's size).
    float2 size;
    InputBuffer.GetDimensions(size.x, size.y);
    float2 uv = v.position.xy / size;
    float2 f = FieldTexture.SampleLevel(WarpLinearClamp, uv, 0).xy;
    float2 p = 2.0 * uv - 1.0;
    // The centre has no direction: it stays where it is.
    float d = length(p);
    float2 n = d > 0.0 ? p / d : float2(0.0, 0.0);
    return FieldWarpResult(uv, p - Amount * f * n);
}

float4 FieldWarpVelocityPS(WarpVertex v) : SV_Target
{
    float2 f = FieldTexture.SampleLevel(WarpLinearClamp, v.uv, 0).xy;
    return FieldWarpResult(v.uv, 2.0 * v.uv - 1.0 - Amount * f);
}

IMAGE_WARP_2D(ApplyDistort, FieldWarpRadialPS)
IMAGE_WARP_2D(ApplyDistortAsVelocity, FieldWarpVelocityPS)
