// Lighting shading: each particle summed over the frame's forward lights
// (ambient, directional, point, spot with exponential variance shadows,
// rectangular area) and the sum combined with its shading colour. The
// particle's normal matters by UseNormalAmount: a facing term x enters as
// lerp(1, x, UseNormalAmount), so 0 lights every particle whatever its
// orientation. Every count read from the light record is bounded by the
// record's arrays; distances of 0 and equal radii or cone angles are
// guarded instead of divided by.

#include "ParticleShadingCommon.fxh"

uint ColourBlendMode : COLOURBLENDMODE;
float ColourBlendAmount : COLOURBLENDAMOUNT;
float UseNormalAmount : USENORMALAMOUNT;

struct ParticleNormalElement { uint2 v; };
StructuredBuffer<ParticleNormalElement> ParticleNormalBuffer : PARTICLENORMALBUFFER;

cbuffer ForwardRenderLightBuffer
{
    ForwardLightingConstantBufferStruct ParticleLights;
};

Texture2DArray<float2> ForwardRenderSpotShadowBuffer : FORWARDRENDERSPOTSHADOWBUFFER;
SamplerState ExponentialShadowLinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

#define LIGHTING_MIN_DISTANCE 1e-6

float Facing(float x) { return 1.0 + UseNormalAmount * (x - 1.0); }

// 1 - smoothstep between the radii (a hard step where they are equal), or
// the windowed inverse square (flag 2); then raised to the power.
float LightAttenuation(float d, float inner, float outer, float power, uint flags)
{
    float a;
    if ((flags & 2u) != 0u) {
        float r = d / max(outer, LIGHTING_MIN_DISTANCE);
        float w = max(1.0 - r * r * r * r, 0.0);
        a = w * w / (d * d + 1.0);
    } else {
        float t = outer > inner ? saturate((d - inner) / (outer - inner)) : (d <= inner ? 0.0 : 1.0);
        a = 1.0 - min(t * t * (3.0 - 2.0 * t), 1.0);
    }
    return pow(max(a, 0.0), power);
}

// The exponential variance shadow of a spot light's map: 1 lit, 0 shadowed.
float SpotShadow(SpotLight light, float3 p)
{
    if (light.m_shadowMapIndex == 0xFFFFFFFFu)
        return 1.0;
    uint width, height, slices;
    ForwardRenderSpotShadowBuffer.GetDimensions(width, height, slices);
    if (light.m_shadowMapIndex >= slices)
        return 1.0;
    float4 h = mul(float4(p, 1.0), light.m_shadowMapTransform);
    if (abs(h.w) < LIGHTING_MIN_DISTANCE)
        return 1.0;
    float2 uv = h.xy / h.w;
    float z = h.w / max(light.m_shadowMapFarPlane, LIGHTING_MIN_DISTANCE) * 2.0 - 1.0;
    float e = exp2(z * 14.4269505);
    float2 moments = ForwardRenderSpotShadowBuffer.SampleLevel(ExponentialShadowLinearClampSampler,
                                                               float3(uv, float(light.m_shadowMapIndex)), 0);
    if (moments.x >= e)
        return 1.0;
    float variance = max((0.001 * e) * (0.001 * e), moments.y - moments.x * moments.x);
    float difference = e - moments.x;
    float q = variance / (variance + difference * difference);
    return saturate((q - 0.1) * 1.11111116);
}

float3 ParticleLight(float3 p, float3 n)
{
    float3 sum = ParticleLights.m_ambientColour.rgb;
    uint i;
    uint directional = min(ParticleLights.m_numDirectionalLights, (uint)MAX_DIRECTIONAL_LIGHTS);
    for (i = 0; i < directional; ++i) {
        DirectionalLight light = ParticleLights.m_directionalLights[i];
        sum += light.m_colour.rgb * Facing(saturate(dot(n, -light.m_direction)));
    }
    uint points = min(ParticleLights.m_numPointLights, (uint)MAX_POINT_LIGHTS);
    for (i = 0; i < points; ++i) {
        PointLight light = ParticleLights.m_pointLights[i];
        float3 l = light.m_position - p;
        float d = length(l);
        float3 toLight = d > LIGHTING_MIN_DISTANCE ? l / d : float3(0.0, 0.0, 0.0);
        sum += light.m_colour.rgb * Facing(saturate(dot(n, toLight))) *
               LightAttenuation(d, light.m_attenuationInner, light.m_attenuationOuter, light.m_falloffPower,
                                light.m_flags);
    }
    uint spots = min(ParticleLights.m_numSpotLights, (uint)MAX_SPOT_LIGHTS);
    for (i = 0; i < spots; ++i) {
        SpotLight light = ParticleLights.m_spotLights[i];
        float3 l = light.m_position - p;
        float d = length(l);
        float3 toLight = d > LIGHTING_MIN_DISTANCE ? l / d : float3(0.0, 0.0, 0.0);
        float c = saturate(dot(-toLight, light.m_direction));
        float range = light.m_spotAngleOuter - light.m_spotAngleInner;
        // Equal cone angles: a hard edge at the cone.
        float s = abs(range) > 1e-6 ? saturate((c - light.m_spotAngleInner) / range)
                                    : (c >= light.m_spotAngleInner ? 0.0 : 1.0);
        float cone = max(1.0 - s * s * (3.0 - 2.0 * s), 0.0);
        sum += light.m_colour.rgb * Facing(saturate(dot(n, toLight))) *
               LightAttenuation(d, light.m_attenuationInner, light.m_attenuationOuter, light.m_falloffPower,
                                light.m_flags) *
               cone * SpotShadow(light, p);
    }
    uint areas = min(ParticleLights.m_numAreaLights, (uint)MAX_AREA_LIGHTS);
    for (i = 0; i < areas; ++i) {
        AreaLight light = ParticleLights.m_areaLights[i];
        float3 q = mul(float4(p, 1.0), light.m_worldToLocal).xyz;
        if ((light.m_flags & 256u) != 0u && q.z < 0.0)
            continue;
        float3 localNormal = mul(n, (float3x3)light.m_worldToLocal);
        float ln = length(localNormal);
        localNormal = ln > LIGHTING_MIN_DISTANCE ? localNormal / ln : float3(0.0, 0.0, 0.0);
        float3 nearest = float3(clamp(q.x, -light.m_areaLightScale.x, light.m_areaLightScale.x),
                                clamp(q.y, -light.m_areaLightScale.y, light.m_areaLightScale.y), 0.0);
        float3 v = nearest - q;
        float d = length(v);
        float3 w = d > LIGHTING_MIN_DISTANCE ? v / d : float3(0.0, 0.0, 0.0);
        float f = w.z * w.z * saturate(dot(w, localNormal));
        sum += light.m_colour.rgb * Facing(f) *
               LightAttenuation(d, light.m_attenuationInner, light.m_attenuationOuter, light.m_falloffPower,
                                light.m_flags);
    }
    return sum;
}

[numthreads(64, 1, 1)]
void GenerateAffectorColoursCS(uint3 id : SV_DispatchThreadID)
{
    uint index = ShadingParticleIndex(id);
    if (!ShadingTakesParticle(index))
        return;
    uint normals, stride;
    ParticleNormalBuffer.GetDimensions(normals, stride);
    float3 n = index < normals ? ShadingUnpackHalves(ParticleNormalBuffer[index].v).xyz : float3(0.0, 0.0, 0.0);
    float3 light = ParticleLight(PositionLifeBuffer[index].xyz, n);
    float4 s = LoadShadedColour(index);
    StoreShadedColour(index, ShadingBlend(s, light, ColourBlendAmount, ColourBlendMode == 4u ? 5u : ColourBlendMode,
                                          s.a));
}

technique11 GenerateAffectorColours
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorColoursCS())); }
}
