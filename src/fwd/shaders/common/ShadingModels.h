// BRDF terms of the engine's physically based shading (metallic-roughness):
// Lambert diffuse, GGX (Trowbridge-Reitz) distribution, Smith height-correlated
// visibility, Schlick Fresnel; distance attenuation of local lights.
#ifndef TESS_SHADING_MODELS_H
#define TESS_SHADING_MODELS_H

#include "ShaderSharedStructures.h"

#define PI 3.14159265

struct SurfaceInfo {
    float3 position;   // world space
    float3 normal;     // world space, unit
    float3 view;       // unit vector towards the eye
    float3 albedo;
    float roughness;
    float metallicness;
    float specularity;
};

float DistributionGGX(float nh, float roughness)
{
    float a = max(roughness * roughness, 0.002);
    float a2 = a * a;
    float d = nh * nh * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}

float VisibilitySmithGGX(float nv, float nl, float roughness)
{
    float a = max(roughness * roughness, 0.002);
    float a2 = a * a;
    float gv = nl * sqrt(nv * nv * (1.0 - a2) + a2);
    float gl = nv * sqrt(nl * nl * (1.0 - a2) + a2);
    return 0.5 / max(gv + gl, 1e-5);
}

// Outgoing radiance from one light of radiance `radiance` arriving along l.
float3 EvaluateBRDF(SurfaceInfo s, float3 l, float3 radiance)
{
    float nl = saturate(dot(s.normal, l));
    if (nl <= 0.0)
        return float3(0, 0, 0);
    float3 h = normalize(l + s.view);
    float nv = max(dot(s.normal, s.view), 1e-4);
    float nh = saturate(dot(s.normal, h));
    float3 f0 = lerp(0.04 * s.specularity.xxx, s.albedo, s.metallicness);
    float3 f = FresnelSchlick(f0, saturate(dot(h, s.view)));
    float3 specular = f * DistributionGGX(nh, s.roughness) * VisibilitySmithGGX(nv, nl, s.roughness);
    float3 diffuse = (1.0 - f) * (1.0 - s.metallicness) * s.albedo / PI;
    return (diffuse + specular) * radiance * nl * PI;
}

// 1 inside the inner distance, 0 beyond the outer one, smooth between;
// with the inverse-square flag, divided by the squared distance as well.
float DistanceAttenuation(float d, float inner, float outer, float falloffPower, uint flags)
{
    float t = outer > inner ? saturate((d - inner) / (outer - inner)) : (d <= inner ? 0.0 : 1.0);
    float a = pow(1.0 - t, max(falloffPower, 1e-3));
    if (flags & LIGHT_FLAG_INVERSE_SQUARE)
        a /= max(d * d, 1e-4);
    return a;
}

#endif
