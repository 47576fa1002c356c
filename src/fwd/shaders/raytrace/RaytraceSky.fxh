// The sky the raytracers see where a ray leaves the scene: the linked sky
// box's cube (its six slices) read along the ray's world direction turned
// into the sky box's own axes, times ENVMAPBRIGHTNESS. Without a sky box
// the brightness is 0 and the sky is black.
#ifndef RAYTRACE_SKY_FXH
#define RAYTRACE_SKY_FXH

#include "SkyboxCubeLookup.fxh"

float EnvmapBrightness : ENVMAPBRIGHTNESS;
Texture2DArray<float4> SkyboxCubeMap : SKYBOXCUBEMAP;
float4x4 WorldToSkybox : SKYBOXWORLDTOCUBE = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
SamplerState RaytraceSkySampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

float3 RaytraceSkyColour(float3 worldDirection)
{
    if (EnvmapBrightness <= 0.0) return float3(0, 0, 0);
    float3 d = mul(float4(worldDirection, 0.0), WorldToSkybox).xyz;
    float l = length(d);
    if (!(l > 0.0)) return float3(0, 0, 0);
    return SkyboxCubeMap.SampleLevel(RaytraceSkySampler, CubeCoordinates(d / l), 0).rgb * EnvmapBrightness;
}

#endif
