// The environment map: an environment image turned into a prefiltered cube
// (six slices, +x, -x, +y, -y, +z, -z), then added to the samples of a
// deferred layer that show material with environment mapping.
//
// "RenderSphericalToEnvmap" and "RenderDualParabaloidToEnvmap" fill mip 0
// from an equirectangular or dual-paraboloid image; "BlurCubemapBoxFilter"
// (a regular grid) and "BlurCubemap" (hashed random pairs) filter the
// bound level into the next ones by a GGX lobe of roughness ROUGHNESSLEVEL.
// "AnalyseTiles" lists the tiles that hold such material; the apply
// techniques run one group per listed tile: reflection, refraction or the
// environment itself in place of the sample's light.

#include "DeferredTileWork.fxh"
#include "SkyboxCubeLookup.fxh"

float4x4 EnvmapTransform : ENVMAPTRANSFORM;
float4x4 InvEnvmapTransform : INVENVMAPTRANSFORM;
float EnvmapSize : ENVMAPSIZE = 256.0;
float Brightness : BRIGHTNESS = 1.0;
float EnvmapSpecularAmount : ENVMAPSPECULARAMOUNT = 1.0;
float EnvmapDiffuseAmount : ENVMAPDIFFUSEAMOUNT = 0.0;
float RoughnessLevel : ROUGHNESSLEVEL = 0.0;
float NumEnvmapMips : NUMENVMAPMIPS = 1.0;
int NumBlurSamples : NUMBLURSAMPLES = 1024;
int NumBlurSamplesSqrt : NUMBLURSAMPLESQSRT = 32;
Texture2D<float4> DeferredEnvmapTexture : DEFERREDENVMAPTEXTURE;
Texture2DArray<float4> EnvmapCubeMap : ENVMAPCUBEMAP;

SamplerState EnvmapLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState EnvmapLinearWrap { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = CLAMP; };

static const float EnvmapPi = 3.14159265358979;

float4 EnvmapCube(float3 d, float level)
{
    return EnvmapCubeMap.SampleLevel(EnvmapLinearClamp, CubeCoordinates(d), level);
}

// ---- mip 0 from the image

float4 SphericalToEnvmapPS(FaceTarget i) : SV_Target
{
    float3 d = FaceDirection(i.face, i.uv);
    float2 uv = float2(atan2(-d.z, d.x) / (2.0 * EnvmapPi) + 0.5, 0.5 - asin(clamp(d.y, -1.0, 1.0)) / EnvmapPi);
    return float4(DeferredEnvmapTexture.SampleLevel(EnvmapLinearWrap, uv, 0).rgb, 1.0);
}

// Front hemisphere (+z) in the left half, the mirrored back one in the right.
float4 DualParaboloidToEnvmapPS(FaceTarget i) : SV_Target
{
    float3 d = FaceDirection(i.face, i.uv);
    float2 ab;
    float u;
    if (d.z > 0.0) {
        ab = d.xy / (2.0 * (1.0 + d.z)) + 0.5;
        u = ab.x * 0.5;
    } else {
        ab = d.xy / (2.0 * (1.0 - d.z)) + 0.5;
        u = 1.0 - ab.x * 0.5;
    }
    return float4(DeferredEnvmapTexture.SampleLevel(EnvmapLinearClamp, float2(u, 1.0 - ab.y), 0).rgb, 1.0);
}

// ---- the filtered mips

uint EnvmapHash(uint x)
{
    x = (x << 13) ^ x;
    return (x * (x * x * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

// The lobe's light direction for the pair e (both in [0, 1)).
float3 GgxLight(float3 n, float3 t, float3 b, float2 e, float a)
{
    float cosTheta = sqrt((1.0 - e.y) / (1.0 + (a * a - 1.0) * e.y));
    float sinTheta = sqrt(saturate(1.0 - cosTheta * cosTheta));
    float phi = 2.0 * EnvmapPi * e.x;
    float3 h = t * sinTheta * cos(phi) + b * sinTheta * sin(phi) + n * cosTheta;
    return 2.0 * dot(n, h) * h - n;
}

void FilterFrame(float3 n, out float3 t, out float3 b)
{
    float3 up = abs(n.z) < 0.999 ? float3(0, 0, 1) : float3(1, 0, 0);
    t = normalize(cross(up, n));
    b = cross(n, t);
}

float4 BlurCubemapBoxFilterPS(FaceTarget i) : SV_Target
{
    float3 n = FaceDirection(i.face, i.uv);
    float a = RoughnessLevel * RoughnessLevel;
    float3 t, b;
    FilterFrame(n, t, b);
    uint m = uint(2 * clamp(NumBlurSamplesSqrt, 1, 128));
    float3 sum = float3(0, 0, 0);
    float weight = 0.0;
    for (uint y = 0; y < m; ++y)
        for (uint x = 0; x < m; ++x) {
            float3 l = GgxLight(n, t, b, float2(float(x) / m, float(y) / m), a);
            float w = saturate(dot(n, l));
            if (w > 0.0) {
                sum += EnvmapCube(l, 0).rgb * w;
                weight += w;
            }
        }
    return float4(sum / max(weight, 1e-6), 1.0);
}

float4 BlurCubemapPS(FaceTarget i) : SV_Target
{
    float3 n = FaceDirection(i.face, i.uv);
    float a = RoughnessLevel * RoughnessLevel;
    float3 t, b;
    FilterFrame(n, t, b);
    float angle = float(EnvmapHash(3u * uint(int(i.position.y * 4096.0 + i.position.x)))) * 2.938322696e-9;
    float ca = cos(angle), sa = sin(angle);
    uint count = uint(clamp(NumBlurSamples, 1, 8192));
    float3 sum = float3(0, 0, 0);
    float weight = 0.0;
    for (uint k = 0; k < count; ++k) {
        float r1 = float(EnvmapHash(k)) / 1073741824.0 - 1.0;
        float r2 = float(EnvmapHash(7u * k + 4337u)) / 1073741824.0 - 1.0;
        float2 e = float2(ca * r1 - sa * r2, ca * r2 + sa * r1) * 0.5 + 0.5;
        float3 l = GgxLight(n, t, b, saturate(e), a);
        float w = saturate(dot(n, l));
        if (w > 0.0) {
            sum += EnvmapCube(l, 0).rgb * w;
            weight += w;
        }
    }
    return float4(sum / max(weight, 1e-6), 1.0);
}

// ---- the apply over the deferred tiles

[numthreads(64, 1, 1)]
void AnalyseTilesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= WorkRecordCount() || !WorkRecordHasMaterial(id.x, MATERIAL_FLAG_ENVIRONMENT_MAPS))
        return;
    ActiveTileWord w;
    w.Value = id.x;
    ActiveTilesOut.Append(w);
}

float3 EnvmapDirection(float3 v)
{
    return normalize(mul(float4(v, 0.0), EnvmapTransform).xyz);
}

// The light one sample gets from the environment, by mode; false when the
// sample takes none.
float3 EnvmapLight(uint mode, DecodedSurface d, MaterialProperties m, uint2 pixel)
{
    float3 n = d.s.normal;
    float t = d.s.metallicness;
    float rho = saturate(d.s.roughness);
    float m3 = m.m_specularity;
    float3 tint = m.m_specularColour.rgb;
    if (mode == 0) {
        float3 v = d.s.view;
        float f0 = m3 + t * (0.8 + 0.2 * m3 - m3);
        float3 ne = EnvmapDirection(n), ve = EnvmapDirection(v);
        float3 irradiance = EnvmapCube(ne, NumEnvmapMips).rgb;
        float3 r = 2.0 * dot(ne, ve) * ne - ve;
        float3 e = EnvmapCube(r, (NumEnvmapMips - 1.0) * rho).rgb * EnvmapSpecularAmount * Brightness;
        float4 q = rho * float4(-1.0, -0.0275, -0.572, 0.022) + float4(1.0, 0.0425, 1.04, -0.04);
        float a = min(q.x * q.x, exp2(-9.28 * saturate(dot(ne, ve)))) * q.x + q.y;
        float2 ab = a * float2(-1.04, 1.04) + q.zw;
        e *= f0 * ab.x + ab.y;
        float f = pow(1.0 - saturate(dot(n, v)), 4.0) * (1.0 - m3) + m3;
        return lerp(d.s.albedo * irradiance * EnvmapDiffuseAmount + f * e * tint, tint * e, t) * Brightness;
    }
    if (mode == 1) {
        float3 i = -d.s.view;
        float ci = dot(n, i);
        float s5 = pow(1.0 - abs(ci), 5.0);
        float fs = m3 + (1.0 - m3) * s5;
        float fm = 0.95 + 0.05 * s5;
        float f = saturate(fs + t * (fm - fs));
        float k = 1.0 - 1.1025 * (1.0 - ci * ci);
        float3 dir = k < 0.0 ? i : 1.05 * i - (1.05 * ci + sqrt(max(k, 0.0))) * n;
        return EnvmapCube(EnvmapDirection(dir), 10.0 * m.m_roughness).rgb * Brightness * f;
    }
    float3 dir = normalize(mul(float4(d.s.position, 1.0), InvEnvmapTransform).xyz);
    return EnvmapCube(dir, 0).rgb * Brightness;
}

void ApplyEnvmap(uint mode, uint group, uint gi)
{
    uint record;
    if (!WorkActiveRecord(group, record))
        return;
    uint2 pixel = WorkTileOrigin(record) + uint2(gi % DEFERRED_TILE_SIZE, gi / DEFERRED_TILE_SIZE);
    uint2 slots = WorkPixelSlots(record, gi);
    for (uint k = 0; k < slots.y; ++k) {
        uint slot = slots.x + k;
        DecodedSurface d = DecodeSurface(WorkSurfaces[slot].Value, pixel);
        MaterialProperties m = LoadMaterial(d.material);
        if (d.depth >= 1.0 || (m.m_flag & MATERIAL_FLAG_ENVIRONMENT_MAPS) == 0)
            continue;
        float selected = WorkObjectSelected(WorkObjectIndex(pixel, k)) ? 1.0 : 0.0;
        float3 light = max(EnvmapLight(mode, d, m, pixel) * selected, 0.0);
        if (mode == 2)
            WorkLighting[slot].Value = PackLighting(light);
        else
            WorkAddLighting(slot, light);
    }
}

[numthreads(8, 8, 1)]
void ApplyEnvmapReflectionCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex) { ApplyEnvmap(0, group.x, gi); }
[numthreads(8, 8, 1)]
void ApplyEnvmapRefractionCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex) { ApplyEnvmap(1, group.x, gi); }
[numthreads(8, 8, 1)]
void ApplyEnvmapAsMappingCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex) { ApplyEnvmap(2, group.x, gi); }

technique11 AnalyseTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, AnalyseTilesCS())); } }
technique11 ApplyEnvmapReflection { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyEnvmapReflectionCS())); } }
technique11 ApplyEnvmapRefraction { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyEnvmapRefractionCS())); } }
technique11 ApplyEnvmapAsMapping { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyEnvmapAsMappingCS())); } }

DepthStencilState EnvmapNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState EnvmapNoCull { CullMode = NONE; };
BlendState EnvmapNoBlend { BlendEnable[0] = FALSE; };

#define ENVMAP_FACE_PASS(name, ps) \
    technique11 name { pass P0 { \
        SetVertexShader(CompileShader(vs_5_0, FaceVS())); \
        SetGeometryShader(CompileShader(gs_5_0, FaceGS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(EnvmapNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(EnvmapNoDepth, 0); \
        SetRasterizerState(EnvmapNoCull); } }

ENVMAP_FACE_PASS(RenderSphericalToEnvmap, SphericalToEnvmapPS)
ENVMAP_FACE_PASS(RenderDualParabaloidToEnvmap, DualParaboloidToEnvmapPS)
ENVMAP_FACE_PASS(BlurCubemapBoxFilter, BlurCubemapBoxFilterPS)
ENVMAP_FACE_PASS(BlurCubemap, BlurCubemapPS)
