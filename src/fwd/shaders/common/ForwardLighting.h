// Forward lighting of one surface point from the frame's light buffer.
#ifndef TESS_FORWARD_LIGHTING_H
#define TESS_FORWARD_LIGHTING_H

#include "ShadingModels.h"

cbuffer ForwardRenderLightBuffer
{
    ForwardLightingConstantBufferStruct ForwardLights;
};

// The frame's lights in one loop: directional lights first, then point
// lights, then spot lights, each adding its term in that order. One body
// serves every kind, and the loop tests its end after the body: a
// rasterizer that steps all its pixels through a loop together (a CPU one
// does) runs the body once per light, and not once more per kind, empty
// kinds included. Such a rasterizer also runs the point and spot lights'
// side for a directional light: a draw whose frame has neither compiles
// with DIRECTIONAL_LIGHTS_ONLY, which leaves that side out (the sum is the
// same, term for term).
float3 ForwardLighting(SurfaceInfo s)
{
    float3 result = ForwardLights.m_ambientColour.rgb * s.albedo;
    const uint directional = min(ForwardLights.m_numDirectionalLights, (uint)MAX_DIRECTIONAL_LIGHTS);
#ifdef DIRECTIONAL_LIGHTS_ONLY
    const uint count = directional;
#else
    const uint local = directional + min(ForwardLights.m_numPointLights, (uint)MAX_POINT_LIGHTS);
    const uint count = local + min(ForwardLights.m_numSpotLights, (uint)MAX_SPOT_LIGHTS);
#endif
    if (count == 0)
        return result;
    uint k = 0;
    do {
        float3 l, radiance;
#ifdef DIRECTIONAL_LIGHTS_ONLY
        {
#else
        if (k < directional) {
#endif
            DirectionalLight light = ForwardLights.m_directionalLights[k];
            l = -normalize(light.m_direction);
            radiance = light.m_colour.rgb;
        }
#ifndef DIRECTIONAL_LIGHTS_ONLY
        else {
            // A point or a spot light: both attenuate with distance, a spot
            // also by its cone. Indices stay inside the arrays.
            const bool spot = k >= local;
            PointLight p = ForwardLights.m_pointLights[min(k - directional, (uint)(MAX_POINT_LIGHTS - 1))];
            SpotLight sl = ForwardLights.m_spotLights[spot ? k - local : 0];
            const float3 position = spot ? sl.m_position : p.m_position;
            const float3 toLight = position - s.position;
            const float d = length(toLight);
            l = toLight / max(d, 1e-4);
            float a = DistanceAttenuation(d, spot ? sl.m_attenuationInner : p.m_attenuationInner,
                                          spot ? sl.m_attenuationOuter : p.m_attenuationOuter,
                                          spot ? sl.m_falloffPower : p.m_falloffPower, spot ? sl.m_flags : p.m_flags);
            if (spot) {
                const float cosAngle = dot(-l, normalize(sl.m_direction));
                const float cone = saturate((cosAngle - sl.m_spotAngleOuter) /
                                            max(sl.m_spotAngleInner - sl.m_spotAngleOuter, 1e-4));
                a *= pow(cone, max(sl.m_penumbraPower, 1e-3));
            }
            radiance = (spot ? sl.m_colour.rgb : p.m_colour.rgb) * a;
        }
#endif
        result += EvaluateBRDF(s, l, radiance);
    } while (++k < count);
    return result;
}

#endif
