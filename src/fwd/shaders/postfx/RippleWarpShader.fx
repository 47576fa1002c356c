// "Ripple": pixels pushed radially from the falloff centre by four
// circular ripple rings that start one after another and travel outwards,
// weighted by the falloff and limited by the maximum displacement.
#include "ImageWarpCommon.fxh"

float DisplacementAmount : DISPLACEMENTAMOUNT;
float MaxDisplacement : MAXDISPLACEMENT;
float RippleSpeed : RIPPLESPEED;
float RipplePeakPower : RIPPLEPEAKPOWER;
float RippleScale : RIPPLESCALE;
float RippleRepeatRate : RIPPLEREPEATRATE;
float AnimationTime : ANIMATIONTIME;

// The four rings at distance r: delays, frequencies and sharpness factors.
float RippleSum(float r)
{
    const float4 delays = float4(0.0, 0.25, 0.5, 0.75);
    const float4 frequencies = float4(24.92, 12.46, 6.23, 3.115);
    const float4 sharpness = float4(1.0, 0.9, 0.8, 0.6);
    float t = max(AnimationTime, 0.0);
    float v = RippleSpeed;
    float sum = 0.0;
    [unroll] for (int j = 0; j < 4; ++j) {
        float tj = max(t - delays[j], 0.0);
        float wave = cos((tj * v * v + r) * RippleScale * frequencies[j]);
        float envelope = pow(max(1.0 - abs(sin((tj * v - r) / (v * RippleRepeatRate) * 3.141)), 0.0),
                             RipplePeakPower * sharpness[j]);
        sum += wave * envelope;
    }
    return sum;
}

float RippleDisplacement(float r)
{
    return clamp(RippleSum(r) * DisplacementAmount * WarpFalloff(r), -MaxDisplacement, MaxDisplacement);
}

float4 RippleWarp2DPS(WarpVertex v) : SV_Target
{
    const float2 here = WarpPixelUV(v);
    float2 p = 2.0 * here - 1.0;
    float3 c = mul(float4(p, 0.0, 1.0), FalloffTransform).xyz;
    float r = length(c.xy);
    float2 n = r > 0.0 ? c.xy / length(c) : float2(0.0, 0.0);
    float2 uv = here + n * RippleDisplacement(r);
    return PostProcessBlend(WarpSource(WarpLinearWrap, here), WarpSource(WarpLinearWrap, uv));
}

float4 RippleWarp3DPS(WarpSliceVertex v) : SV_Target
{
    const float3 here = WarpVoxelUVW(v);
    float3 p = 2.0 * here - 1.0;
    float r = length(mul(float4(p, 1.0), FalloffTransform).xyz);
    return WarpSource3D(WarpLinearWrap, here + RippleDisplacement(r));
}

IMAGE_WARP_2D(ApplyDisplacement2D, RippleWarp2DPS)
IMAGE_WARP_3D(ApplyDisplacement3D, RippleWarp3DPS)
