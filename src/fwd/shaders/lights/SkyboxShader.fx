// The sky box's passes: the source image projected onto the six faces of
// the cube (+x, -x, +y, -y, +z, -z; texture v runs down each face), the
// variable blur of the faces, the box blur from one mip to the next, the
// pre-blur of the source, and the sky drawn around the camera from the
// cube, forward and into the G-buffer.
//
// Face passes draw one triangle over the target per face (the instance);
// the geometry stage sends it to the face's slice.
//
// "AnalyseTiles" and "ApplyEnvmap" add the cube's diffuse light to the
// samples of a deferred layer's tiles, after the layer's lights.

#include "DeferredLightingCommon.h"
#include "SkyboxCubeLookup.fxh"

float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 View : VIEW;
float4x4 World : WORLD;
int MaterialIndex : MATERIALINDEX;

Texture2DArray<float4> SkyboxCubeMap : SKYBOXCUBEMAP;
Texture2DArray<float4> SkyboxRightCubeMap : SKYBOXRIGHTCUBEMAP;
Texture2D<float4> DualParaboloidMap : DUALPARABOLOIDMAP;
float SkyboxBrightness : SKYBOXBRIGHTNESS = 1.0;
float SkyboxSize : SKYBOXSIZE = 500.0;
float2 SkyboxUVOffset : SKYBOXUVOFFSET = { 0, 0 };
float2 SkyboxUVScale : SKYBOXUVSCALE = { 1, 1 };
float4x4 SkyboxUVTransform : SKYBOXUVTRANSFORM = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
float DualParaboloidBrightness : DUALPARABOLOIDBRIGHTNESS = 1.0;
float BlurAmount : BLURAMOUNT = 0.0;
// 1 when the source picture holds one channel (a grey picture): its red is
// its grey, for all three colours.
int SkyboxSourceGrey : SKYBOXSOURCEGREY = 0;
int CurrentEyeIndex : CURRENTEYEINDEX = 0;

SamplerState SkyboxLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState SkyboxLinearWrap { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = CLAMP; };

static const float SkyboxPi = 3.14159265358979;

// ---- cube faces

float4 SampleCube(Texture2DArray<float4> cube, float3 d, float level)
{
    return cube.SampleLevel(SkyboxLinearClamp, CubeCoordinates(d), level);
}

// ---- source mappings

float2 DualParaboloidUV(float3 d)
{
    if (d.z >= 0.0) {
        float2 p = d.xy / (1.0 + d.z);
        return float2((0.5 + 0.5 * p.x) * 0.5, 0.5 - 0.5 * p.y);
    }
    float2 p = float2(-d.x, d.y) / (1.0 - d.z);
    return float2(0.5 + (0.5 + 0.5 * p.x) * 0.5, 0.5 - 0.5 * p.y);
}

// Angular map: +z at the centre, -z on the rim.
float2 SphericalUV(float3 d)
{
    float r = length(d.xy);
    float2 p = r > 1e-6 ? d.xy / r * (acos(clamp(d.z, -1.0, 1.0)) / SkyboxPi) : float2(0, 0);
    return float2(0.5 + 0.5 * p.x, 0.5 - 0.5 * p.y);
}

// Longitude across (+z in the middle, +x three quarters along), +y on top.
float2 EquirectangularUV(float3 d)
{
    return float2(0.5 + atan2(d.x, d.z) / (2.0 * SkyboxPi), acos(clamp(d.y, -1.0, 1.0)) / SkyboxPi);
}

float4 SourceTexel(float2 t)
{
    float4 c = DualParaboloidMap.SampleLevel(SkyboxLinearWrap, t, 0);
    return SkyboxSourceGrey != 0 ? float4(c.rrr, c.a) : c;
}

float4 FillFrom(float2 uv)
{
    float2 t = mul(float4(uv * 2.0 - 1.0, 0.0, 1.0), SkyboxUVTransform).xy * 0.5 + 0.5;
    t = t * SkyboxUVScale + SkyboxUVOffset;
    return float4(SourceTexel(t).rgb * DualParaboloidBrightness, 1.0);
}

float4 FillDualParaboloidPS(FaceTarget i) : SV_Target { return FillFrom(DualParaboloidUV(FaceDirection(i.face, i.uv))); }
float4 FillSphericalPS(FaceTarget i) : SV_Target { return FillFrom(SphericalUV(FaceDirection(i.face, i.uv))); }
float4 FillEquirectangularPS(FaceTarget i) : SV_Target { return FillFrom(EquirectangularUV(FaceDirection(i.face, i.uv))); }

// ---- blurs

// The mean of the 2 x 2 texels of the level above under this one, so
// every level keeps the face's mean.
float4 BlurCubemapPS(FaceTarget i) : SV_Target
{
    int2 p = int2(i.position.xy) * 2;
    int f = int(i.face);
    float4 sum = SkyboxCubeMap.Load(int4(p, f, 0)) + SkyboxCubeMap.Load(int4(p + int2(1, 0), f, 0)) +
                 SkyboxCubeMap.Load(int4(p + int2(0, 1), f, 0)) + SkyboxCubeMap.Load(int4(p + int2(1, 1), f, 0));
    return sum * 0.25;
}

// The mean over a cone about the direction, BLURAMOUNT radians wide
// (at most a quarter turn).
float4 VariableBlurCubemapPS(FaceTarget i) : SV_Target
{
    float3 d = FaceDirection(i.face, i.uv);
    float3 up = abs(d.y) < 0.99 ? float3(0, 1, 0) : float3(1, 0, 0);
    float3 t = normalize(cross(up, d));
    float3 b = cross(d, t);
    float spread = tan(clamp(BlurAmount, 0.0, SkyboxPi * 0.25));
    float4 sum = float4(0, 0, 0, 0);
    [unroll] for (int y = -3; y <= 3; ++y)
        [unroll] for (int x = -3; x <= 3; ++x)
            sum += SampleCube(SkyboxCubeMap, normalize(d + (t * x + b * y) * (spread / 3.0)), 0);
    return sum / 49.0;
}

struct SourceVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

SourceVertex SourceVS(uint id : SV_VertexID)
{
    float2 corner = float2((id << 1) & 2, id & 2);
    SourceVertex o;
    o.position = float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
    o.uv = corner;
    return o;
}

// A 9 x 9 box over BLURAMOUNT / 10 of the image.
float4 BlurDualParaboloidPS(SourceVertex i) : SV_Target
{
    float step = clamp(BlurAmount, 0.0, 1.0) * 0.1 / 4.0;
    float4 sum = float4(0, 0, 0, 0);
    [unroll] for (int y = -4; y <= 4; ++y)
        [unroll] for (int x = -4; x <= 4; ++x)
            sum += SourceTexel(i.uv + float2(x, y) * step);
    return sum / 81.0;
}

// ---- the sky

struct SkyVertex {
    float4 position : SV_Position;
    float3 direction : TEXCOORD0;
    float3 viewDirection : TEXCOORD1;
};

SkyVertex SkyVS(float3 position : POSITION)
{
    // Turned inside out (mirrored through the centre), so that its faces
    // front the camera inside it whatever culling the draw settings ask.
    position = -position;
    SkyVertex o;
    o.position = mul(float4(position * SkyboxSize, 1.0), WorldViewProjection);
    // On the far plane: the sky is behind everything else.
    o.position.z = o.position.w * 0.99999;
    o.direction = position;
    o.viewDirection = mul(mul(float4(position, 0.0), World), View).xyz;
    return o;
}

float4 SkyColour(SkyVertex i, bool stereo)
{
    float3 d = normalize(i.direction);
    float4 c = (stereo && CurrentEyeIndex == 1) ? SampleCube(SkyboxRightCubeMap, d, 0) : SampleCube(SkyboxCubeMap, d, 0);
    return float4(c.rgb * SkyboxBrightness, 1.0);
}

float4 RenderSkyboxPS(SkyVertex i) : SV_Target { return SkyColour(i, false); }
float4 RenderStereoSkyboxPS(SkyVertex i) : SV_Target { return SkyColour(i, true); }

struct SkyGBuffer {
    float4 colour : SV_Target0;
    float4 normal : SV_Target1;
    float4 specular : SV_Target2;
    float4 bakedLighting : SV_Target3;
};

// The sky's material record is unlit: the composition shows its colour.
SkyGBuffer SkyGBufferOutput(SkyVertex i, bool stereo)
{
    SkyGBuffer o;
    o.colour = float4(SkyColour(i, stereo).rgb, 0.0);
    o.normal = float4(-normalize(i.viewDirection), clamp(MaterialIndex, 0, 255) / 255.0);
    o.specular = float4(1, 0, 0, 0);
    o.bakedLighting = float4(0, 0, 0, 0);
    return o;
}

SkyGBuffer RenderSkyboxGBufferPS(SkyVertex i) { return SkyGBufferOutput(i, false); }
SkyGBuffer RenderStereoSkyboxGBufferPS(SkyVertex i) { return SkyGBufferOutput(i, true); }

// ---- the environment light over the deferred tiles

StructuredBuffer<TileWord> EnvmapTileInfo : DEFERREDTILEINFOBUFFER;
ByteAddressBuffer EnvmapTileCount : DEFERREDTILEINFOCOUNTBUFFER;
StructuredBuffer<PixelSamples> EnvmapPixelSamples : PIXELSAMPLEINFOBUFFER;
StructuredBuffer<SampleSurface> EnvmapSurfaces : SAMPLESURFACEBUFFER;
RWStructuredBuffer<SampleLighting> EnvmapLighting : RWLIGHTINGMSAABUFFER;
struct ActiveTileWord { uint Value; };
AppendStructuredBuffer<ActiveTileWord> ActiveTilesOut : RWACTIVETILEBUFFER;
StructuredBuffer<ActiveTileWord> ActiveTiles : ACTIVETILEBUFFER;
float Brightness : BRIGHTNESS = 1.0;
int UseBakedShadowMapWithEnvmap : USEBAKEDSHADOWMAPWITHENVMAP = 1;

static const uint EnvmapGrid = 6;

uint EnvmapRecordCount()
{
    uint words, stride;
    EnvmapTileInfo.GetDimensions(words, stride);
    return min(EnvmapTileCount.Load(0), words / DEFERRED_TILE_INFO_WORDS);
}

// Every tile with content takes the environment's light.
[numthreads(64, 1, 1)]
void AnalyseTilesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= EnvmapRecordCount())
        return;
    ActiveTileWord w;
    w.Value = id.x;
    ActiveTilesOut.Append(w);
}

// The light a white diffuse surface facing n reflects: the cosine-weighted
// integral of the cube's radiance over n's hemisphere, divided by pi, read
// from the cube's smallest level on a 6 x 6 grid per face.
float3 EnvironmentIrradiance(float3 n)
{
    uint w, h, slices, levels;
    SkyboxCubeMap.GetDimensions(0, w, h, slices, levels);
    float level = float(levels - 1);
    float3 sum = float3(0, 0, 0);
    float cell = 2.0 / float(EnvmapGrid);
    for (uint face = 0; face < 6; ++face)
        for (uint y = 0; y < EnvmapGrid; ++y)
            for (uint x = 0; x < EnvmapGrid; ++x) {
                float2 uv = (float2(x, y) + 0.5) / float(EnvmapGrid);
                float2 p = uv * 2.0 - 1.0;
                float3 d = FaceDirection(face, uv);
                float solidAngle = cell * cell / pow(1.0 + dot(p, p), 1.5);
                float c = max(dot(n, d), 0.0);
                if (c > 0.0)
                    sum += SkyboxCubeMap.SampleLevel(SkyboxLinearClamp, float3(uv, float(face)), level).rgb * c * solidAngle;
            }
    return sum / SkyboxPi;
}

[numthreads(8, 8, 1)]
void ApplyEnvmapCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint active, stride;
    ActiveTiles.GetDimensions(active, stride);
    if (group.x >= active)
        return;
    uint record = ActiveTiles[group.x].Value;
    uint2 pixel = uint2(EnvmapTileInfo[record * DEFERRED_TILE_INFO_WORDS + 8].Value,
                        EnvmapTileInfo[record * DEFERRED_TILE_INFO_WORDS + 9].Value) +
                  uint2(gi % DEFERRED_TILE_SIZE, gi / DEFERRED_TILE_SIZE);
    uint n, nstride;
    EnvmapPixelSamples.GetDimensions(n, nstride);
    uint index = record * DEFERRED_TILE_PIXELS + gi;
    uint2 info = index < n ? EnvmapPixelSamples[index].Value : uint2(0, 0);
    uint slots, lstride;
    EnvmapLighting.GetDimensions(slots, lstride);
    uint count = info.x < slots ? min(info.y, slots - info.x) : 0;
    for (uint k = 0; k < count; ++k) {
        uint slot = info.x + k;
        DecodedSurface d = DecodeSurface(EnvmapSurfaces[slot].Value, pixel);
        if (d.depth >= 1.0 || (LoadMaterial(d.material).m_flag & MATERIAL_FLAG_LIT) == 0)
            continue;
        float3 light = d.s.albedo * EnvironmentIrradiance(d.s.normal) * Brightness;
        EnvmapLighting[slot].Value = PackLighting(UnpackLighting(EnvmapLighting[slot].Value) + light);
    }
}

technique11 AnalyseTiles { pass P0 { SetComputeShader(CompileShader(cs_5_0, AnalyseTilesCS())); } }
technique11 ApplyEnvmap { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyEnvmapCS())); } }

// ---- states and techniques

DepthStencilState SkyboxNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
DepthStencilState SkyboxBehind { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS_EQUAL; };
// The G-buffer keeps the sky's depth: samples left at the far plane are
// the layer's background.
DepthStencilState SkyboxBehindWritten { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
RasterizerState SkyboxNoCull { CullMode = NONE; };
BlendState SkyboxNoBlend { BlendEnable[0] = FALSE; };

#define SKYBOX_FACE_PASS(name, ps) \
    technique11 name { pass P0 { \
        SetVertexShader(CompileShader(vs_5_0, FaceVS())); \
        SetGeometryShader(CompileShader(gs_5_0, FaceGS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(SkyboxNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(SkyboxNoDepth, 0); \
        SetRasterizerState(SkyboxNoCull); } }

#define SKYBOX_SKY_PASS(name, ps, depth) \
    technique11 name { pass P0 { \
        SetVertexShader(CompileShader(vs_5_0, SkyVS())); \
        SetGeometryShader(NULL); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(SkyboxNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(depth, 0); \
        SetRasterizerState(SkyboxNoCull); } }

SKYBOX_FACE_PASS(FillSkyboxDualParabaloid, FillDualParaboloidPS)
SKYBOX_FACE_PASS(FillSkyboxSpherical, FillSphericalPS)
SKYBOX_FACE_PASS(FillSkyboxEquirectangular, FillEquirectangularPS)
SKYBOX_FACE_PASS(BlurCubemap, BlurCubemapPS)
SKYBOX_FACE_PASS(VariableBlurCubemap, VariableBlurCubemapPS)

SKYBOX_SKY_PASS(RenderSkybox, RenderSkyboxPS, SkyboxBehind)
SKYBOX_SKY_PASS(RenderStereoSkybox, RenderStereoSkyboxPS, SkyboxBehind)
SKYBOX_SKY_PASS(RenderSkyboxGBuffer, RenderSkyboxGBufferPS, SkyboxBehindWritten)
SKYBOX_SKY_PASS(RenderStereoSkyboxGBuffer, RenderStereoSkyboxGBufferPS, SkyboxBehindWritten)

technique11 BlurDualParabaloid
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, SourceVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, BlurDualParaboloidPS()));
        SetBlendState(SkyboxNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(SkyboxNoDepth, 0);
        SetRasterizerState(SkyboxNoCull);
    }
}
