// "Sine Warp": pixels shifted along the node's local y axis by a sine wave
// running along the direction the two scale factors give, weighted by the
// falloff and limited by the maximum displacement.
#include "ImageWarpCommon.fxh"

float DisplacementAmount : DISPLACEMENTAMOUNT;
float MaxDisplacement : MAXDISPLACEMENT;
float AnimationTime : ANIMATIONTIME;
float SineScaleMajorAxis : SINESCALEMAJORAXIS;
float SineScaleMinorAxis : SINESCALEMINORAXIS;

float4 SineWarp2DPS(WarpVertex v) : SV_Target
{
    const float2 here = WarpPixelUV(v);
    float2 p = 2.0 * here - 1.0;
    float4 q = mul(float4(p, 0.0, 1.0), World);
    float s = sin(q.x * SineScaleMajorAxis + q.y * SineScaleMinorAxis + AnimationTime);
    float3 c = mul(float4(q.xyz, 1.0), FalloffTransform).xyz;
    float f = WarpFalloff(length(c));
    float d = clamp(s * DisplacementAmount * f, -MaxDisplacement, MaxDisplacement);
    q.y += d;
    float2 moved = mul(float4(q.xyz, 1.0), WorldInverse).xy;
    float2 uv = here + (moved - p);
    return PostProcessBlend(WarpSource(WarpLinearWrap, here), WarpSource(WarpLinearWrap, uv));
}

float4 SineWarp3DPS(WarpSliceVertex v) : SV_Target
{
    const float3 here = WarpVoxelUVW(v);
    float3 p = 2.0 * here - 1.0;
    float3 P = mul(float4(p, 1.0), DeformerSpaceTransform).xyz;
    float s = sin(P.z * SineScaleMajorAxis + P.x * SineScaleMinorAxis + AnimationTime);
    float f = WarpVolumeFalloff(length(mul(float4(p, 1.0), FalloffTransform).xyz));
    float d = clamp(s * DisplacementAmount * f, -MaxDisplacement, MaxDisplacement);
    float3 moved = P + float3(0.0, d, 0.0) * BlendAmount.xyz;
    float3 Q = mul(float4(moved, 1.0), InvDeformerSpaceTransform).xyz;
    float3 uvw = here + (Q - p);
    return PostProcessBlend(WarpSource3D(WarpLinearWrap, here), WarpSource3D(WarpLinearWrap, uvw));
}

IMAGE_WARP_2D(ApplyDisplacement2D, SineWarp2DPS)
IMAGE_WARP_3D(ApplyDisplacement3D, SineWarp3DPS)
