// "Turbulence Warp": fractal noise drawn into a half-size two-channel image
// (GenerateNoise2D), then every pixel offset by it (ApplyDisplacement2D),
// fading towards the border and mixed with the input by the blend amount
// alone. The volume form displaces a field volume by 4D simplex noise.
#include "ImageWarpCommon.fxh"
#include "PerlinShader.h"
#include "SimplexNoise4D.fxh"

float DisplacementAmount : DISPLACEMENTAMOUNT;
float NoiseScale : NOISESCALE;
float Lacunarity : LACUNARITY;
float Gain : GAIN;
float MaxDisplacement : MAXDISPLACEMENT;
float EdgeFadeDistance : EDGEFADEDISTANCE;
float AnimationTime : ANIMATIONTIME;
float NoiseAspect : NOISEASPECT;
Texture2D Noise2DTexture : NOISE2DTEXTURE;

// Four octaves: frequency 1, amplitude 0.5, scaled by the lacunarity and
// the gain after each.
float TurbulenceFbm(float3 x)
{
    float sum = 0.0, frequency = 1.0, amplitude = 0.5;
    [unroll] for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * PerlinNoise(x * frequency);
        frequency *= Lacunarity;
        amplitude *= Gain;
    }
    return sum;
}

float4 TurbulenceNoisePS(WarpVertex v) : SV_Target
{
    float3 x = float3(v.uv.x * NoiseScale * NoiseAspect, v.uv.y * NoiseScale, AnimationTime);
    return float4(TurbulenceFbm(x), TurbulenceFbm(x + float3(1.2, 1.2, 0.3)), 0.0, 1.0);
}

float4 TurbulenceWarp2DPS(WarpVertex v) : SV_Target
{
    const float2 here = WarpPixelUV(v);
    float2 uv = here;
    float e = saturate(min(min(uv.x, uv.y), min(1.0 - uv.x, 1.0 - uv.y)) / EdgeFadeDistance);
    float m = WarpMask(uv);
    float k = EdgeFadeDistance > 0.0 ? e * m : m;
    float2 n = Noise2DTexture.SampleLevel(WarpLinearWrap, uv, 0).xy * DisplacementAmount;
    float2 moved = saturate(uv + k * float2(n.x / NoiseAspect, n.y));
    float4 input = WarpSource(WarpLinearWrap, uv);
    return input + BlendAmount * (WarpSource(WarpLinearWrap, moved) - input);
}

float4 TurbulenceWarp3DPS(WarpSliceVertex v) : SV_Target
{
    const float3 here = WarpVoxelUVW(v);
    float3 p = 2.0 * here - 1.0;
    float3 P = mul(float4(p, 1.0), DeformerSpaceTransform).xyz;
    float4 x4 = float4(P * NoiseScale, AnimationTime);
    float3 d = 24.5 * float3(SimplexSum4D(x4), SimplexSum4D(x4 + float4(0.3, 0.7, 0.5, 0.2)),
                             SimplexSum4D(x4 + float4(0.7, 0.3, 0.8, 0.6)));
    float f = WarpVolumeFalloff(length(mul(float4(p, 1.0), FalloffTransform).xyz));
    d = clamp(d * f * DisplacementAmount, -MaxDisplacement, MaxDisplacement) * BlendAmount.xyz;
    float3 Q = mul(float4(P + d, 1.0), InvDeformerSpaceTransform).xyz;
    return WarpSource3D(WarpLinearWrap, here + (Q - p));
}

IMAGE_WARP_2D(GenerateNoise2D, TurbulenceNoisePS)
IMAGE_WARP_2D(ApplyDisplacement2D, TurbulenceWarp2DPS)
IMAGE_WARP_3D(ApplyDisplacement3D, TurbulenceWarp3DPS)
