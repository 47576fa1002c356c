// Lighting a 3D field with point and spot lights. A pyramid of the field's
// density (alpha, mean of 2 x 2 x 2 cells per level) lets the march towards
// each light take coarser, wider samples as it goes; each light adds
// attenuation x transmittance x its colour into an accumulation volume,
// and "ApplyLighting3D" mixes the sum into the field's colour.
//
// Everything here is in the volume's texture space (0..1 on each axis,
// cell centres at (i + 0.5) / n): the light position arrives in field-cube
// space (-1..1) and is mapped the same way the cube maps onto the volume.
// The attenuation range FIELDLIGHTATTENUATION is in cube units and is
// compared with texture-space distances as it stands. Spot lights light as
// point lights do here.

#include "FieldEmitterSlices.fxh"
#include "FieldPostBlend.fxh"

float ShadowDensity : SHADOWDENSITY = 1.0;
float3 FieldLightPosition : FIELDLIGHTPOSITION;
float FieldLightAttenuation : FIELDLIGHTATTENUATION;
float4 FieldLightColour : FIELDLIGHTCOLOUR;


Texture3D<float4> LightingColour3D : COLOURTEXTURE3D;
Texture3D<float> LightingDensity3D : DENSITYTEXTURE3D;
Texture3D<float4> LightingAccum3D : ACCUMTEXTURE;

BlendState LightingNoBlend { BlendEnable[0] = FALSE; };
BlendState LightingAdd {
    BlendEnable[0] = TRUE; SrcBlend[0] = ONE; DestBlend[0] = ONE; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};
SamplerState LightingLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };

// Marches never take more steps than this, whatever the grid.
static const int kLightingMaxSteps = 4096;

int3 LightingCell(FieldSliceVertex i)
{
    return int3(int2(i.position.xy), int(i.uvw.z / max(FieldInvGridSize.z, 1e-6) + 0.5));
}

float GenerateDensity03DPS(FieldSliceVertex i) : SV_Target
{
    return max(LightingColour3D.Load(int4(LightingCell(i), 0)).a, 0.0);
}

// DENSITYTEXTURE3D is the level above; INVGRIDSIZE the level drawn.
float GenerateDensityMips3DPS(FieldSliceVertex i) : SV_Target
{
    uint3 size;
    LightingDensity3D.GetDimensions(size.x, size.y, size.z);
    const int3 top = int3(size) - 1;
    const int3 base = LightingCell(i) * 2;
    float sum = 0.0;
    [unroll] for (int k = 0; k < 8; ++k) {
        const int3 cell = min(base + int3(k & 1, (k >> 1) & 1, (k >> 2) & 1), top);
        sum += LightingDensity3D.Load(int4(cell, 0));
    }
    return sum * 0.125;
}

// The light one cell receives from the current light.
float4 LightCell(float3 p)
{
    const float3 l = FieldLightPosition * 0.5 + 0.5;
    const float3 delta = l - p;
    const float dist = length(delta);
    const float3 dir = dist > 0.00001 ? delta / dist : float3(0.0, 0.0, 1.0);
    float att = 0.0;
    if (FieldLightAttenuation > 0.0) {
        const float r = dist / FieldLightAttenuation;
        const float fall = max(1.0 - r * r * r * r, 0.0);
        att = fall * fall / (dist * dist + 1.0);
    }
    if (att <= 0.0) return float4(0.0, 0.0, 0.0, 0.0);

    // Where the ray leaves the unit cube (the cell is inside it).
    const float3 safeDir = float3(abs(dir.x) > 1e-8 ? dir.x : 1e-8, abs(dir.y) > 1e-8 ? dir.y : 1e-8,
                                  abs(dir.z) > 1e-8 ? dir.z : 1e-8);
    const float3 t0 = (0.0 - p) / safeDir;
    const float3 t1 = (1.0 - p) / safeDir;
    const float3 tFar = max(t0, t1);
    const float3 tNear = min(t0, t1);
    const float exitT = max(min(min(tFar.x, tFar.y), tFar.z), max(max(tNear.x, tNear.y), tNear.z));
    const float marchLength = min(dist, max(exitT, 0.0));

    const float g = max(FieldInvGridSize.x, 1e-6);
    float t = g;
    float acc = 0.0;
    [loop] for (int k = 0; k < kLightingMaxSteps && t < marchLength; ++k) {
        // Never finer than a cell, never coarser than 1/16 of the cube.
        const float step = max(min(0.1 * t, 0.0625), g);
        const float lod = log2(step / g);
        acc += LightingDensity3D.SampleLevel(LightingLinearClamp, p + dir * t, lod) * (lod + 1.0);
        t += step * (lod * step + 1.0);
    }
    const float transmittance = exp2(-acc * ShadowDensity);
    return float4(att * transmittance, att * transmittance, att * transmittance, 1.0) * FieldLightColour;
}

float4 PointLight3DPS(FieldSliceVertex i) : SV_Target
{
    const float3 p = (float3(LightingCell(i)) + 0.5) * FieldInvGridSize;
    return LightCell(p);
}

float4 ApplyLighting3DPS(FieldSliceVertex i) : SV_Target
{
    const int4 cell = int4(LightingCell(i), 0);
    const float4 c = LightingColour3D.Load(cell);
    return float4(FieldPostBlend(c.rgb, LightingAccum3D.Load(cell).rgb), c.a);
}

FIELD_EMIT_3D(GenerateDensity03D, GenerateDensity03DPS, LightingNoBlend)
FIELD_EMIT_3D(GenerateDensityMips3D, GenerateDensityMips3DPS, LightingNoBlend)
FIELD_EMIT_3D(OmniLight3D, PointLight3DPS, LightingAdd)
FIELD_EMIT_3D(SpotLight3D, PointLight3DPS, LightingAdd)
FIELD_EMIT_3D(ApplyLighting3D, ApplyLighting3DPS, LightingNoBlend)
