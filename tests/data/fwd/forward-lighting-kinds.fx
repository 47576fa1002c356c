// The forward lighting of 32 surface points, each written twice into Out:
// Out[2t] as ForwardLighting sums it, Out[2t + 1] as separate passes over
// the directional, the point and the spot lights sum it (the plain form,
// each kind its own loop), so the light test can compare the two.
#include "ForwardLighting.h"

RWStructuredBuffer<float4> Out;

float3 LightingByKind(SurfaceInfo s)
{
    float3 result = ForwardLights.m_ambientColour.rgb * s.albedo;
    uint i;
    for (i = 0; i < min(ForwardLights.m_numDirectionalLights, (uint)MAX_DIRECTIONAL_LIGHTS); ++i) {
        DirectionalLight light = ForwardLights.m_directionalLights[i];
        result += EvaluateBRDF(s, -normalize(light.m_direction), light.m_colour.rgb);
    }
    for (i = 0; i < min(ForwardLights.m_numPointLights, (uint)MAX_POINT_LIGHTS); ++i) {
        PointLight light = ForwardLights.m_pointLights[i];
        float3 toLight = light.m_position - s.position;
        float d = length(toLight);
        float a = DistanceAttenuation(d, light.m_attenuationInner, light.m_attenuationOuter, light.m_falloffPower,
                                      light.m_flags);
        result += EvaluateBRDF(s, toLight / max(d, 1e-4), light.m_colour.rgb * a);
    }
    for (i = 0; i < min(ForwardLights.m_numSpotLights, (uint)MAX_SPOT_LIGHTS); ++i) {
        SpotLight light = ForwardLights.m_spotLights[i];
        float3 toLight = light.m_position - s.position;
        float d = length(toLight);
        float3 l = toLight / max(d, 1e-4);
        float a = DistanceAttenuation(d, light.m_attenuationInner, light.m_attenuationOuter, light.m_falloffPower,
                                      light.m_flags);
        float cone = saturate((dot(-l, normalize(light.m_direction)) - light.m_spotAngleOuter) /
                              max(light.m_spotAngleInner - light.m_spotAngleOuter, 1e-4));
        a *= pow(cone, max(light.m_penumbraPower, 1e-3));
        result += EvaluateBRDF(s, l, light.m_colour.rgb * a);
    }
    return result;
}

[numthreads(32, 1, 1)]
void CS(uint t : SV_GroupIndex)
{
    // Points on a 4 x 8 patch of the plane z = 0, normals leaning over it,
    // seen from (0, 0, -4); rougher and more metallic along the patch.
    const float u = float(t % 4) - 1.5, v = float(t / 4) - 3.5;
    SurfaceInfo s;
    s.position = float3(u * 0.8, v * 0.5, 0.0);
    s.normal = normalize(float3(0.3 * sin(float(t)), 0.3 * cos(float(t) * 1.7), -1.0));
    s.view = normalize(float3(0, 0, -4) - s.position);
    s.albedo = float3(0.9, 0.6, 0.3);
    s.roughness = 0.15 + 0.025 * float(t);
    s.metallicness = float(t % 3) * 0.4;
    s.specularity = 0.5;
    Out[2 * t] = float4(ForwardLighting(s), 0);
    Out[2 * t + 1] = float4(LightingByKind(s), 0);
}

technique11 Run { pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); } }
