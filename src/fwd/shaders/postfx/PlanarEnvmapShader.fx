// The planar environment map over a deferred layer's tiles: "AnalyseTiles"
// lists the tiles that hold material with environment mapping; "ApplyEnvmap"
// (one group per listed tile) reflects each such sample's view ray about its
// normal into the space of the plane (ENVMAPTRANSFORM: world to the plane's
// space, the image on [-1, 1]^2 of z = 0, facing +z), meets the plane and
// adds the image there, at level 5 x the material's roughness, times a
// Fresnel term and BRIGHTNESS.

#include "DeferredTileWork.fxh"

float4x4 EnvmapTransform : ENVMAPTRANSFORM;
float Brightness : BRIGHTNESS = 1.0;
Texture2D<float4> DeferredEnvmapTexture : DEFERREDENVMAPTEXTURE;
SamplerState EnvmapTextureSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };

[numthreads(64, 1, 1)]
void AnalyseTilesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= WorkRecordCount() || !WorkRecordHasMaterial(id.x, MATERIAL_FLAG_ENVIRONMENT_MAPS))
        return;
    ActiveTileWord w;
    w.Value = id.x;
    ActiveTilesOut.Append(w);
}

float3 PlanarReflection(DecodedSurface d, MaterialProperties m)
{
    float3 n = d.s.normal;
    float3 i = -d.s.view;
    float ci = dot(n, i);
    float s5 = pow(1.0 - abs(ci), 5.0);
    float m3 = m.m_specularity;
    float fs = m3 + (1.0 - m3) * s5;
    float fm = 0.95 + 0.05 * s5;
    float f = saturate(fs + d.s.metallicness * (fm - fs));
    float3 r = normalize(i - 2.0 * ci * n);
    float3 dir = normalize(mul(float4(r, 0.0), EnvmapTransform).xyz);
    if (dir.z <= 1e-5)
        return float3(0, 0, 0);
    float3 q = mul(float4(d.s.position, 1.0), EnvmapTransform).xyz;
    float t = -q.z / dir.z;
    float2 xy = q.xy + t * dir.xy;
    float3 c = DeferredEnvmapTexture.SampleLevel(EnvmapTextureSampler, float2(0.5 + xy.x * 0.5, 0.5 - xy.y * 0.5),
                                                 5.0 * m.m_roughness).rgb;
    return c * Brightness * f;
}

[numthreads(8, 8, 1)]
void ApplyEnvmapCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint record;
    if (!WorkActiveRecord(group.x, record))
        return;
    uint2 pixel = WorkTileOrigin(record) + uint2(gi % DEFERRED_TILE_SIZE, gi / DEFERRED_TILE_SIZE);
    uint2 slots = WorkPixelSlots(record, gi);
    for (uint k = 0; k < slots.y; ++k) {
        uint slot = slots.x + k;
        DecodedSurface d = DecodeSurface(WorkSurfaces[slot].Value, pixel);
        MaterialProperties m = LoadMaterial(d.material);
        if (d.depth >= 1.0 || (m.m_flag & MATERIAL_FLAG_ENVIRONMENT_MAPS) == 0 ||
            !WorkObjectSelected(WorkObjectIndex(pixel, k)))
            continue;
        WorkAddLighting(slot, PlanarReflection(d, m));
    }
}

technique11 AnalyseTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, AnalyseTilesCS())); } }
technique11 ApplyEnvmap { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyEnvmapCS())); } }
