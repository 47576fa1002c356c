// Tile shadow buffers: how much of one shadowed light reaches each pixel of
// a layer, 0 (in shadow) to 1 (lit), written as 8 bits into the channel of
// the pixel's 32-bit word that the light was given (bits ChannelShift to
// ChannelShift + 7), one thread per pixel, 8 x 8 a group. The pixel's world
// position comes back from the layer's depth; pixels without a surface are
// left at 0. The view-space depth goes beside it for the blur. How each
// kind of light is compared: TileShadowCompare.h.
#include "TileShadowCompare.h"

Texture2D<float> DepthBuffer : DEPTHBUFFER;
Texture2D<float4> NormalBuffer : NORMALBUFFER; // view-space normals
float4x4 ViewProjectionInverse : VIEWPROJINVERSE;
float4x4 ViewInverse : VIEWINVERSE;
float4x4 View : VIEW;

// A ray tracer's per-pixel shadows of the light (1 lit, 0 shadowed), read
// in place of its maps.
Texture2D<float4> BakedShadowBuffer : BAKEDSHADOWBUFFER;

RWTexture2D<uint> TileShadowOut : RWTILESHADOWBUFFER;
RWTexture2D<float> TileShadowDepthOut : RWTILESHADOWDEPTHBUFFER;

// The world position of a pixel with a surface; false without one.
bool PixelWorld(uint2 pixel, out float3 world)
{
    uint w, h;
    TileShadowOut.GetDimensions(w, h);
    world = float3(0, 0, 0);
    if (pixel.x >= w || pixel.y >= h)
        return false;
    float depth = DepthBuffer.Load(int3(pixel, 0));
    if (depth >= 1.0)
        return false;
    float2 ndc = float2((pixel.x + 0.5) / w * 2.0 - 1.0, 1.0 - (pixel.y + 0.5) / h * 2.0);
    float4 p = mul(float4(ndc, depth, 1.0), ViewProjectionInverse);
    world = p.xyz / p.w;
    TileShadowDepthOut[pixel] = mul(float4(world, 1.0), View).z;
    return true;
}

void Store(uint2 pixel, float visibility)
{
    uint bits = (uint)(saturate(visibility) * 255.0 + 0.5) << (ChannelShift & 31);
    uint previous;
    InterlockedOr(TileShadowOut[pixel], bits, previous);
}

// The pixel's world normal (unnormalised; zero where the G-buffer has
// none).
float3 PixelNormal(uint2 pixel)
{
    return mul(float4(NormalBuffer.Load(int3(pixel, 0)).xyz, 0.0), ViewInverse).xyz;
}

[numthreads(8, 8, 1)]
void SpotCS(uint3 id : SV_DispatchThreadID)
{
    float3 world;
    if (PixelWorld(id.xy, world))
        Store(id.xy, CompareMap(world, PixelNormal(id.xy)));
}

[numthreads(8, 8, 1)]
void SpotVarianceCS(uint3 id : SV_DispatchThreadID)
{
    float3 world;
    if (PixelWorld(id.xy, world))
        Store(id.xy, CompareVariance(world));
}

[numthreads(8, 8, 1)]
void AreaDeepVolumeCS(uint3 id : SV_DispatchThreadID)
{
    float3 world;
    if (PixelWorld(id.xy, world))
        Store(id.xy, CompareDeepVolume(world, PixelNormal(id.xy)));
}

[numthreads(8, 8, 1)]
void PointCS(uint3 id : SV_DispatchThreadID)
{
    float3 world;
    if (PixelWorld(id.xy, world))
        Store(id.xy, ComparePoint(world));
}

[numthreads(8, 8, 1)]
void PointVarianceCS(uint3 id : SV_DispatchThreadID)
{
    float3 world;
    if (PixelWorld(id.xy, world))
        Store(id.xy, ComparePointVariance(world));
}

[numthreads(8, 8, 1)]
void CopyBakedShadowCS(uint3 id : SV_DispatchThreadID)
{
    float3 world;
    if (PixelWorld(id.xy, world))
        Store(id.xy, BakedShadowBuffer.Load(int3(id.xy, 0)).r);
}

technique11 CopyBakedShadowTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, CopyBakedShadowCS())); } }
technique11 EvaluateSpotLightShadowTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, SpotCS())); } }
technique11 EvaluateSpotLightVarianceShadowTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, SpotVarianceCS())); } }
technique11 EvaluateAreaLightShadowTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, SpotCS())); } }
technique11 EvaluateAreaLightDeepVolumeShadowTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, AreaDeepVolumeCS())); } }
technique11 EvaluatePointLightShadowTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, PointCS())); } }
technique11 EvaluatePointLightVarianceShadowTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, PointVarianceCS())); } }
