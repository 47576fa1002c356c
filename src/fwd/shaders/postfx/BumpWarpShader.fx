// "Bump Map Warp": every pixel displaced along the normal the normal map
// gives there (colour x 2 - 1, unit length, times its alpha), times the
// displacement amount, each axis by its own amount, and by the falloff
// about the falloff transform; the displaced point goes back through the
// node's inverse transform. A normal map texel of no direction displaces
// nothing. Mixed with the undisplaced image by the common blend.
#include "ImageWarpCommon.fxh"

Texture2D BumpWarpImage : BUMPWARPIMAGE;
float DisplacementAmount : DISPLACEMENTAMOUNT;
float DisplacementXAmt : DISPLACEMENTXAMT;
float DisplacementYAmt : DISPLACEMENTYAMT;

// The displacement at warp-space point p from the normal map texel b.
float3 BumpDisplacement(float4 b, float3 p)
{
    const float3 direction = b.rgb * 2.0 - 1.0;
    const float len = length(direction);
    const float f = WarpFalloff(length(mul(float4(p, 1.0), FalloffTransform).xyz));
    float3 n = (len > 0.0 ? direction / len : float3(0, 0, 0)) * b.a * DisplacementAmount * f;
    n.x *= DisplacementXAmt;
    n.y *= DisplacementYAmt;
    return n;
}

float4 BumpWarp2DPS(WarpVertex v) : SV_Target
{
    const float2 here = WarpPixelUV(v);
    const float4 s = WarpSource(WarpLinearClamp, here);
    const float2 p = 2.0 * here - 1.0;
    const float3 n = BumpDisplacement(BumpWarpImage.SampleLevel(WarpLinearWrap, here, 0), float3(p, 0.0));
    const float2 r = mul(float4(p + n.xy, n.z, 1.0), WorldInverse).xy;
    return PostProcessBlend(s, WarpSource(WarpLinearClamp, here + (r - p)));
}

float4 BumpWarp3DPS(WarpSliceVertex v) : SV_Target
{
    const float3 here = WarpVoxelUVW(v);
    const float3 p = 2.0 * here - 1.0;
    const float3 n = BumpDisplacement(BumpWarpImage.SampleLevel(WarpLinearWrap, here.xy, 0), p);
    const float3 r = mul(float4(p + n, 1.0), WorldInverse).xyz;
    return PostProcessBlend(WarpSource3D(WarpLinearWrap, here), WarpSource3D(WarpLinearWrap, here + (r - p)));
}

IMAGE_WARP_2D(ApplyDisplacement2D, BumpWarp2DPS)
IMAGE_WARP_3D(ApplyDisplacement3D, BumpWarp3DPS)
