// What the image-warp effects share: the source image or volume, the
// node's transform, the falloff and mask, and the 2D and volume passes.
//
// 2D: the node's shared quad; uv = (0.5 x + 0.5, 0.5 - 0.5 y), warp space
// p = 2 uv - 1. Volume: the quad drawn once per slice (instance i to
// render-target slice i), uvw = (0.5 x + 0.5, 0.5 - 0.5 y, (i + 0.5) / depth),
// the slice's centre, p = 2 uvw - 1. v runs down the rows in both, as the
// textures' own coordinate does. The pixel shaders take u and v from the
// pixel's position (WarpPixelUV, WarpVoxelUVW) rather than from the
// interpolated coordinate, which rasterisers may carry a fraction of a
// pixel off: a pass without displacement then reads every texel at its
// own centre and returns the image or volume unchanged.
#ifndef IMAGE_WARP_COMMON_FXH
#define IMAGE_WARP_COMMON_FXH

#include "PostProcessCommon.h"

float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;

Texture2D SourceTexture : SOURCETEXTURE;
Texture3D Source3DTexture : SOURCE3DTEXTURE;
float3 Inv3DTextureSize : INV3DTEXTURESIZE;

// Falloff: the falloff transform (or its inverse, per member) and the range.
float4x4 FalloffTransform : FALLOFFTRANSFORM;
float FalloffRange : FALLOFFRANGE;

// The mask's red channel scales the displacement; amount 0 without a mask.
Texture2D MaskTexture : MASKTEXTURE;
float MaskTextureAmount : MASKTEXTUREAMOUNT;

// The volume passes' deformer space and falloff shape.
float4x4 DeformerSpaceTransform : DEFORMERSPACETRANSFORM;
float4x4 InvDeformerSpaceTransform : INVDEFORMERSPACETRANSFORM;
float FalloffInnerRange : FALLOFFINNERRANGE;
float FalloffPower : FALLOFFPOWER;
int FalloffEnabled : FALLOFFENABLED;
int InvertFalloff : INVERTFALLOFF;

SamplerState WarpLinearWrap { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; AddressW = WRAP; };
SamplerState WarpLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };
SamplerState WarpPointWrap { Filter = MIN_MAG_MIP_POINT; AddressU = WRAP; AddressV = WRAP; AddressW = WRAP; };

// The falloff of a point c in falloff space at distance r = |c|: 1 at the
// centre falling to 0 at |FalloffRange|, inverted for a negative range;
// a range of 0 gives 0 everywhere (no displacement).
float WarpFalloff(float r)
{
    float range = abs(FalloffRange);
    float f = range > 0.0 ? max(0.0, 1.0 - r / range) : 0.0;
    return FalloffRange < 0.0 ? 1.0 - f : f;
}

// The volume falloff: inner range, power, inversion and the enable flag.
float WarpVolumeFalloff(float r)
{
    if (FalloffEnabled == 0) return 1.0;
    float span = FalloffRange - FalloffInnerRange;
    // An empty span (a range of 0 among them) leaves nothing inside.
    float t = span > 0.0 ? saturate((r - FalloffInnerRange) / span) : 1.0;
    float f = pow(max(1.0 - t, 0.0), FalloffPower);
    return InvertFalloff != 0 ? 1.0 - f : f;
}

// The mask factor at uv: 1 without a mask.
float WarpMask(float2 uv)
{
    return 1.0 + MaskTextureAmount * (MaskTexture.SampleLevel(WarpLinearWrap, uv, 0).r - 1.0);
}

float4 WarpSource(SamplerState s, float2 uv) { return SourceTexture.SampleLevel(s, uv, 0); }
float4 WarpSource3D(SamplerState s, float3 uvw) { return Source3DTexture.SampleLevel(s, uvw, 0); }

struct WarpVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

// The pixel's texel centre in the source (the 2D pass draws into a target
// of the source's size).
float2 WarpPixelUV(WarpVertex v)
{
    float2 size;
    SourceTexture.GetDimensions(size.x, size.y);
    return v.position.xy / size;
}

WarpVertex WarpVS(float3 position : POSITION)
{
    WarpVertex o;
    o.position = float4(position.xy, 0.0, 1.0);
    o.uv = float2(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y);
    return o;
}

struct WarpVolumeVertex {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
    float slice : TEXCOORD1;
};

struct WarpSliceVertex {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
    uint slice : SV_RenderTargetArrayIndex;
};

// The voxel's centre in the source volume: x and y from the pixel's
// position, the slice's centre from the vertex (constant over the slice).
float3 WarpVoxelUVW(WarpSliceVertex v)
{
    return float3(v.position.xy * Inv3DTextureSize.xy, v.uvw.z);
}

WarpVolumeVertex WarpVolumeVS(float3 position : POSITION, uint instance : SV_InstanceID)
{
    WarpVolumeVertex o;
    o.position = float4(position.xy, 0.0, 1.0);
    o.uvw = float3(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y, (float(instance) + 0.5) * Inv3DTextureSize.z);
    o.slice = float(instance);
    return o;
}

[maxvertexcount(3)]
void WarpVolumeGS(triangle WarpVolumeVertex input[3], inout TriangleStream<WarpSliceVertex> output)
{
    [unroll] for (int k = 0; k < 3; ++k) {
        WarpSliceVertex o;
        o.position = input[k].position;
        o.uvw = input[k].uvw;
        o.slice = uint(floor(input[k].slice + 0.001));
        output.Append(o);
    }
}

// A 2D warp technique of one pass.
#define IMAGE_WARP_2D(NAME, PS)                                                                                    \
    technique11 NAME                                                                                               \
    {                                                                                                              \
        pass p0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, WarpVS()));                                                      \
            SetGeometryShader(NULL);                                                                               \
            SetPixelShader(CompileShader(ps_5_0, PS()));                                                           \
            SetBlendState(PostProcessNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);                                     \
            SetDepthStencilState(PostProcessNoDepth, 0);                                                           \
            SetRasterizerState(PostProcessNoCull);                                                                 \
        }                                                                                                          \
    }

// A volume warp technique: one slice per instance.
#define IMAGE_WARP_3D(NAME, PS)                                                                                    \
    technique11 NAME                                                                                               \
    {                                                                                                              \
        pass p0                                                                                                    \
        {                                                                                                          \
            SetVertexShader(CompileShader(vs_5_0, WarpVolumeVS()));                                                \
            SetGeometryShader(CompileShader(gs_5_0, WarpVolumeGS()));                                              \
            SetPixelShader(CompileShader(ps_5_0, PS()));                                                           \
            SetBlendState(PostProcessNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);                                     \
            SetDepthStencilState(PostProcessNoDepth, 0);                                                           \
            SetRasterizerState(PostProcessNoCull);                                                                 \
        }                                                                                                          \
    }

#endif
