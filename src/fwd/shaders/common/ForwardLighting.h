// Forward lighting of one surface point from the frame's light buffer.
#ifndef TESS_FORWARD_LIGHTING_H
#define TESS_FORWARD_LIGHTING_H

#include "ShadingModels.h"

cbuffer ForwardRenderLightBuffer
{
    ForwardLightingConstantBufferStruct ForwardLights;
};

float3 ForwardLighting(SurfaceInfo s)
{
    float3 result = ForwardLights.m_ambientColour.rgb * s.albedo;
    uint i;
    uint directional = min(ForwardLights.m_numDirectionalLights, (uint)MAX_DIRECTIONAL_LIGHTS);
    for (i = 0; i < directional; ++i) {
        DirectionalLight light = ForwardLights.m_directionalLights[i];
        result += EvaluateBRDF(s, -normalize(light.m_direction), light.m_colour.rgb);
    }
    uint points = min(ForwardLights.m_numPointLights, (uint)MAX_POINT_LIGHTS);
    for (i = 0; i < points; ++i) {
        PointLight light = ForwardLights.m_pointLights[i];
        float3 toLight = light.m_position - s.position;
        float d = length(toLight);
        float a = DistanceAttenuation(d, light.m_attenuationInner, light.m_attenuationOuter, light.m_falloffPower,
                                      light.m_flags);
        result += EvaluateBRDF(s, toLight / max(d, 1e-4), light.m_colour.rgb * a);
    }
    uint spots = min(ForwardLights.m_numSpotLights, (uint)MAX_SPOT_LIGHTS);
    for (i = 0; i < spots; ++i) {
        SpotLight light = ForwardLights.m_spotLights[i];
        float3 toLight = light.m_position - s.position;
        float d = length(toLight);
        float3 l = toLight / max(d, 1e-4);
        float a = DistanceAttenuation(d, light.m_attenuationInner, light.m_attenuationOuter, light.m_falloffPower,
                                      light.m_flags);
        float cosAngle = dot(-l, normalize(light.m_direction));
        float cone = saturate((cosAngle - light.m_spotAngleOuter) /
                              max(light.m_spotAngleInner - light.m_spotAngleOuter, 1e-4));
        a *= pow(cone, max(light.m_penumbraPower, 1e-3));
        result += EvaluateBRDF(s, l, light.m_colour.rgb * a);
    }
    return result;
}

#endif
