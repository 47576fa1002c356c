// The height-map generator root's effect. The procedural shader generator
// puts the tree's distance function (world-space input) in front of this
// source. The root samples the field over a square window of the ground
// plane into maps and draws a tessellated plane displaced by them:
//   "GenerateHeightmap"     texel (i, j) of W x H: the field at the window
//                           point ((u x 2 - 1) x scale, 0, (v x 2 - 1) x
//                           scale) through WORLD, u, v = ((i, j) + 0.5) /
//                           (W, H); its distance is the height (red and
//                           green), its colour the colour map's texel;
//   "GenerateMips"          red the minimum, green the maximum of the 2 x 2
//                           texels of the level above;
//   "GenerateLightingMap"   the normal (from the heights' central
//                           differences) and the light term, ambient
//                           occlusion and bent value of each texel;
//   "ReprojectHeightmap"    a map shifted by whole texels when the window
//                           follows its focus;
//   "RenderHeightmapGeometryTessellation[Deferred]" the terrain, forward
//                           lit or into the G-buffer;
//   "RenderHeightmapShadows" over the layer's pixels: the terrain's shadow
//                           (1 lit, 0 shadowed), marched over the min/max
//                           heights toward the light;
//   "RenderHeightmapColours" the layer's G-buffer colour with the near
//                           terrain's pixels recoloured from the field.
#include "ShaderSharedStructures.h"

float4x4 HmWorld : WORLD;
float4x4 HmWorldInverse : WORLDINVERSE;
float4x4 HmViewProjectionInverse : VIEWPROJINVERSE;
float4x4 HmView : VIEW;
float4x4 HmWorldView : WORLDVIEW;
float4x4 HmWorldViewProjection : WORLDVIEWPROJECTION;
float3 HmEyePosition : EYEPOSITION;
float4 HmMaterialColour : MATERIALCOLOUR;
int HmMaterialIndex : MATERIALINDEX;
int HmObjectIndex : OBJECTINDEX;

uint HmGridWidth : GRIDWIDTH;
uint HmGridHeight : GRIDHEIGHT;
float3 HmGridSize : GRIDSIZE;
float3 HmInvGridSize : INVGRIDSIZE;
float HmHeightmapScale : HEIGHTMAPSCALE;
float HmTessellationDistanceScale : TESSELLATIONDISTANCESCALE;
float HmMaxTessellation : MAXTESSELLATION;
float HmShaderLodDistance : SHADERLODDISTANCE;
float HmRenderContoursBlend : RENDERCONTOURSBLEND;
float HmContourSpacing : CONTOURSPACING;
float HmConstantColourBlend : CONSTANTCOLOURBLEND;
int HmReprojectOffsetX : REPROJECTOFFSETX;
int HmReprojectOffsetY : REPROJECTOFFSETY;
float3 HmLightDirection : VOXELLIGHTDIRECTION;
float4 HmLightAmbientColour : LIGHTAMBIENTCOLOUR;
float4 HmLightFalloffColour : LIGHTFALLOFFCOLOUR;
float4 HmLightReverseColour : LIGHTREVERSECOLOUR;
float4 HmLightColour : LIGHTCOLOUR;
float4 HmHemisphereColour0 : HEMISPHERECOL0;
float4 HmHemisphereColour1 : HEMISPHERECOL1;
float HmNormalSmoothing : NORMALSMOOTHING;

Texture2D<float2> HmHeightmap : HEIGHTMAPTEXTURE;
Texture2D<float4> HmColourMap : HEIGHTCOLOURTEXTURE;
Texture2D<float4> HmNormalMap : HEIGHTNORMALTEXTURE;
Texture2D<float4> HmLightingMap : HEIGHTLIGHTINGTEXTURE;
Texture2D<float4> HmReprojectSource : REPROJECTHEIGHTMAPTEXTURE;
StructuredBuffer<MaterialProperties> HmMaterials : MATERIALPARAMETERSBUFFER;
Texture2D<float> HmDepth : DEPTHBUFFER;
Texture2D<float4> HmLayerNormals : NORMALBUFFER;
Texture2D<float4> HmLayerColours : COLOURBUFFER;

SamplerState HmPointClamp { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState HmLinearClamp { Filter = MIN_MAG_LINEAR_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState HmLinearMipClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

BlendState HmNoBlend { BlendEnable[0] = FALSE; BlendEnable[1] = FALSE; };
DepthStencilState HmNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
DepthStencilState HmDepthLess { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS; };
RasterizerState HmNoCull { CullMode = NONE; };

// ---- the field over the window

float HmField(float3 world, inout float4 colour)
{
#ifdef USE_GENERATED_SHADER
    return EvaluateDistanceFieldLinear(world, colour);
#else
    return 0.0;
#endif
}

// The window point of (u, v) in the terrain's frame (height 0).
float3 HmWindowPoint(float2 uv) { return float3((uv.x * 2.0 - 1.0) * HmHeightmapScale, 0.0, (uv.y * 2.0 - 1.0) * HmHeightmapScale); }

float HmHeightAt(float2 uv) { return HmHeightmap.SampleLevel(HmPointClamp, uv, 0).x; }

struct HmQuadVertex {
    float4 position : SV_Position;
};

HmQuadVertex HmQuadVS(float3 position : POSITION)
{
    HmQuadVertex o;
    o.position = float4(position.xy, 0, 1);
    return o;
}

float2 HmTexelUv(float4 position) { return position.xy * HmInvGridSize.xy; }

struct HmHeightOutput {
    float2 height : SV_Target0;
    float4 colour : SV_Target1;
};

HmHeightOutput GenerateHeightmapPS(HmQuadVertex v)
{
    const float2 uv = HmTexelUv(v.position);
    float4 colour = float4(0.0001, 0.0001, 0.0001, 0.0001);
    const float h = HmField(mul(float4(HmWindowPoint(uv), 1.0), HmWorld).xyz, colour);
    HmHeightOutput o;
    o.height = float2(h, h);
    o.colour = saturate(colour);
    return o;
}

float2 GenerateMipsPS(HmQuadVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy) * 2;
    const float2 a = HmHeightmap.Load(int3(p, 0)), b = HmHeightmap.Load(int3(p + int2(1, 0), 0));
    const float2 c = HmHeightmap.Load(int3(p + int2(0, 1), 0)), d = HmHeightmap.Load(int3(p + int2(1, 1), 0));
    return float2(min(min(a.x, b.x), min(c.x, d.x)), max(max(a.y, b.y), max(c.y, d.y)));
}

// The normal of the heights around uv, with steps of one texel.
float3 HmMapNormal(float2 uv, float2 texel)
{
    const float dx = texel.x * 4.0 * HmHeightmapScale, dz = texel.y * 4.0 * HmHeightmapScale;
    const float hx = HmHeightAt(uv + float2(texel.x, 0)) - HmHeightAt(uv - float2(texel.x, 0));
    const float hz = HmHeightAt(uv + float2(0, texel.y)) - HmHeightAt(uv - float2(0, texel.y));
    return -normalize(cross(normalize(float3(dx, hx, 0)), normalize(float3(0, hz, dz))));
}

// (occlusion term, bent value) at uv: 12 rays over the ground plane.
float2 HmAmbientOcclusion(float2 uv, float h0, float3 n)
{
    const float base = atan2(n.z, n.x);
    const float spread = 1.57 * n.y * n.y + 1.57;
    float total = 0.0;
    float3 bent = float3(0, 0, 0);
    [loop] for (int i = 0; i < 12; ++i) {
        const float angle = base + (float(i) / 11.0 * 2.0 - 1.0) * spread;
        const float2 dir = float2(cos(angle), sin(angle));
        float stepLength = 2.0 * HmInvGridSize.x, along = 0.0, travelled = 0.0, level = 1.0, weight = 1.3, ray = 0.0;
        [loop] for (int k = 0; k < 22; ++k) {
            along += stepLength;
            travelled += 2.0 * HmHeightmapScale * stepLength;
            const float2 range = HmHeightmap.SampleLevel(HmLinearMipClamp, uv + dir * along, level);
            const float rise = (max(range.x - h0, 0.0) + max(range.y - h0, 0.0)) * 0.5;
            ray = max(ray, rise / max(travelled, 0.000001) * weight);
            stepLength += 0.5 * HmInvGridSize.x;
            level += 0.1;
            weight *= 0.96;
        }
        total += saturate(ray);
        bent += float3(dir.x, 0, dir.y) * (1.0 - saturate(ray));
    }
    bent += float3(0, 1, 0);
    const float occlusion = 1.0 - total / 12.0;
    return float2(occlusion * occlusion, normalize(bent).y * 0.5 + 0.5);
}

struct HmLightingOutput {
    float4 lighting : SV_Target0;
    float4 normal : SV_Target1;
};

HmLightingOutput GenerateLightingMapPS(HmQuadVertex v)
{
    const float2 uv = HmTexelUv(v.position);
    const float3 n = HmMapNormal(uv, HmInvGridSize.xy);
    const float2 ao = HmAmbientOcclusion(uv, HmHeightAt(uv), n);
    HmLightingOutput o;
    o.lighting = float4(0.0, saturate(dot(HmLightDirection, n)), ao.x, ao.y);
    o.normal = float4(n * 0.5 + 0.5, 0.0);
    return o;
}

float4 ReprojectHeightmapPS(HmQuadVertex v) : SV_Target
{
    const int2 size = int2(HmGridWidth, HmGridHeight);
    const int2 source = clamp(int2(v.position.xy) + int2(HmReprojectOffsetX, HmReprojectOffsetY), int2(0, 0), size - 1);
    return HmReprojectSource.Load(int3(source, 0));
}

// ---- the terrain

struct HmControlPoint {
    float3 local : TEXCOORD0; // terrain frame, displaced
    float2 uv : TEXCOORD1;
};

HmControlPoint HmPlaneVS(float3 position : POSITION)
{
    HmControlPoint o;
    o.uv = position.xz * 0.5 + 0.5;
    o.local = float3(position.x * HmHeightmapScale, HmHeightmap.SampleLevel(HmLinearClamp, o.uv, 0).x,
                     position.z * HmHeightmapScale);
    return o;
}

struct HmPatchFactors {
    float edges[3] : SV_TessFactor;
    float inside : SV_InsideTessFactor;
};

HmPatchFactors HmPatchConstants(InputPatch<HmControlPoint, 3> patch)
{
    float nearest = 1e20;
    [unroll] for (int i = 0; i < 3; ++i)
        nearest = min(nearest, length(mul(float4(patch[i].local, 1.0), HmWorldView).xyz));
    const float f = clamp(HmMaxTessellation / max(nearest * HmTessellationDistanceScale, 1.0), 1.0, 64.0);
    HmPatchFactors o;
    o.edges[0] = f;
    o.edges[1] = f;
    o.edges[2] = f;
    o.inside = f;
    return o;
}

[domain("tri")]
[partitioning("fractional_even")]
[outputtopology("triangle_cw")]
[outputcontrolpoints(3)]
[patchconstantfunc("HmPatchConstants")]
[maxtessfactor(64.0)]
HmControlPoint HmTerrainHS(InputPatch<HmControlPoint, 3> patch, uint i : SV_OutputControlPointID)
{
    return patch[i];
}

struct HmTerrainVertex {
    float4 position : SV_Position;
    float3 world : TEXCOORD0;
    float2 uv : TEXCOORD1;
    float viewDistance : TEXCOORD2;
};

[domain("tri")]
HmTerrainVertex HmTerrainDS(HmPatchFactors factors, float3 w : SV_DomainLocation,
                            const OutputPatch<HmControlPoint, 3> patch)
{
    const float2 uv = patch[0].uv * w.x + patch[1].uv * w.y + patch[2].uv * w.z;
    const float3 local = float3((uv.x * 2.0 - 1.0) * HmHeightmapScale, HmHeightmap.SampleLevel(HmLinearClamp, uv, 0).x,
                                (uv.y * 2.0 - 1.0) * HmHeightmapScale);
    HmTerrainVertex o;
    o.position = mul(float4(local, 1.0), HmWorldViewProjection);
    o.world = mul(float4(local, 1.0), HmWorld).xyz;
    o.uv = uv;
    o.viewDistance = length(mul(float4(local, 1.0), HmWorldView).xyz);
    return o;
}

// The field's colour and normal at a terrain point (per-pixel detail).
float3 HmPixelNormal(float2 uv)
{
    return HmMapNormal(uv, HmInvGridSize.xy * 0.1);
}

float3 HmTerrainNormal(HmTerrainVertex v)
{
    const float3 mapNormal = HmNormalMap.SampleLevel(HmLinearClamp, v.uv, 0).xyz * 2.0 - 1.0;
    const float nearBlend = saturate((HmShaderLodDistance - v.viewDistance) * 5.0);
    return normalize(lerp(mapNormal, HmPixelNormal(v.uv), nearBlend));
}

float3 HmContours(float3 colour, float height)
{
    const float c = frac((height - HmContourSpacing * 0.5) / HmContourSpacing);
    const float lineShade = saturate(1.0 - c * 20.0);
    return lerp(colour, float3(lineShade, lineShade, lineShade), HmRenderContoursBlend);
}

float4 RenderHeightmapGeometryPS(HmTerrainVertex v) : SV_Target
{
    const float4 lighting = HmLightingMap.SampleLevel(HmLinearClamp, v.uv, 0);
    float4 colour = HmColourMap.SampleLevel(HmLinearClamp, v.uv, 0);
    colour.rgb /= max(colour.a, 0.0001);
    const float3 n = HmTerrainNormal(v);
    const float nearBlend = saturate((HmShaderLodDistance - v.viewDistance) * 5.0);
    const float light = lerp(lighting.y, saturate(dot(HmLightDirection, n)), nearBlend);
    const float3 lightColour = lerp(HmLightFalloffColour.rgb, HmLightColour.rgb, light);
    const float3 ambient = lerp(HmLightReverseColour.rgb, HmLightAmbientColour.rgb, lighting.w) * lighting.z;
    return float4(pow(pow(saturate(colour.rgb), 2.2) * (lightColour + ambient), 1.0 / 2.2), 1.0);
}

GBufferOutput RenderHeightmapGeometryDeferredPS(HmTerrainVertex v)
{
    const float4 lighting = HmLightingMap.SampleLevel(HmLinearClamp, v.uv, 0);
    float4 mapColour = HmColourMap.SampleLevel(HmLinearClamp, v.uv, 0);
    float3 colour = pow(saturate(mapColour.rgb / max(mapColour.a, 0.0001)), 2.2);
    const float height = HmHeightmap.SampleLevel(HmLinearClamp, v.uv, 0).x;
    colour = HmContours(colour, height);
    colour = lerp(colour, float3(1, 1, 1), HmConstantColourBlend) * HmMaterialColour.rgb;
    const float3 face = normalize(cross(ddy(v.world), ddx(v.world)));
    float3 n = normalize(lerp(face, HmTerrainNormal(v), saturate(HmNormalSmoothing)));
    const float3 viewNormal = normalize(mul(float4(n, 0.0), HmView).xyz);
    const MaterialProperties material = HmMaterials[(uint)clamp(HmMaterialIndex, 0, MAX_MATERIAL_RECORDS - 1)];
    return OutputGBuffer(float4(colour, 1.0), v.world, viewNormal, PackMaterialId(HmObjectIndex),
                         PackMaterialId(HmMaterialIndex), colour * material.m_luminosity, material.m_specularity,
                         material.m_roughness, material.m_metallicness, 1.0);
}

// ---- over the layer's pixels

// A pixel of the layer with a surface: its world position, view depth and
// place in the window (uv, the terrain frame's height); false without one.
bool HmLayerPixel(int2 pixel, out float3 world, out float viewDepth, out float2 uv, out float localHeight)
{
    world = float3(0, 0, 0);
    viewDepth = 0.0;
    uv = float2(0, 0);
    localHeight = 0.0;
    uint w = 0, h = 0;
    HmDepth.GetDimensions(w, h);
    if (w == 0 || h == 0 || pixel.x >= int(w) || pixel.y >= int(h))
        return false;
    const float depth = HmDepth.Load(int3(pixel, 0));
    if (depth >= 1.0)
        return false;
    const float2 ndc = float2((pixel.x + 0.5) / w * 2.0 - 1.0, 1.0 - (pixel.y + 0.5) / h * 2.0);
    const float4 p = mul(float4(ndc, depth, 1.0), HmViewProjectionInverse);
    world = p.xyz / p.w;
    viewDepth = mul(float4(world, 1.0), HmView).z;
    const float3 local = mul(float4(world, 1.0), HmWorldInverse).xyz;
    const float scale = abs(HmHeightmapScale) > 1e-6 ? HmHeightmapScale : 1e-6;
    uv = local.xz / (2.0 * scale) + 0.5;
    localHeight = local.y;
    return true;
}

// Whether the G-buffer pixel is the terrain's own.
bool HmOwnPixel(int2 pixel)
{
    uint w = 0, h = 0;
    HmLayerColours.GetDimensions(w, h);
    if (w == 0 || h == 0)
        return false;
    const float4 c = HmLayerColours.Load(int3(min(pixel, int2(w - 1, h - 1)), 0));
    return abs(c.a - PackMaterialId(HmObjectIndex)) < 0.001;
}

// How much light reaches (uv, height) over the height map: 60 steps toward
// the light (its xz in window units), each against the min/max heights of
// a mip level that grows with the distance; heights above the ray by more
// than half the distance occlude. The march ends where it leaves the
// window.
float HmShadowMarch(float2 uv, float height)
{
    const float scale = abs(HmHeightmapScale) > 1e-6 ? HmHeightmapScale : 1e-6;
    const float3 direction = normalize(float3(HmLightDirection.x / (2.0 * scale), HmLightDirection.y,
                                              HmLightDirection.z / (2.0 * scale)));
    float distance = 0.0, sum = 0.0;
    [loop] for (int k = 0; k < 60; ++k) {
        const float level = float(k) / 12.0;
        distance += HmInvGridSize.x * (1.0 + exp2(level)) * 2.0;
        const float3 p = float3(uv.x, height, uv.y) + direction * distance;
        if (any(p.xz < 0.0) || any(p.xz > 1.0))
            break;
        const float2 range = HmHeightmap.SampleLevel(HmLinearMipClamp, p.xz, level);
        const float low = saturate((range.x - p.y - distance * 0.5) / distance * 20.0);
        const float high = saturate((range.y - p.y - distance * 0.5) / distance * 20.0);
        sum += (low + high) * 0.5;
    }
    return saturate(1.0 - sum);
}

float4 RenderHeightmapShadowsPS(HmQuadVertex v) : SV_Target
{
    const int2 pixel = int2(v.position.xy);
    float3 world;
    float viewDepth, height;
    float2 uv;
    float shadow = 1.0;
    if (HmLayerPixel(pixel, world, viewDepth, uv, height) && viewDepth < 20.0) {
        if (HmOwnPixel(pixel))
            height = HmHeightmap.SampleLevel(HmLinearClamp, uv, 0).x;
        shadow = lerp(HmShadowMarch(uv, height), 1.0, saturate((viewDepth - 15.0) / 5.0));
    }
    return float4(shadow, shadow, shadow, shadow);
}

float4 RenderHeightmapColoursPS(HmQuadVertex v) : SV_Target
{
    const int2 pixel = int2(v.position.xy);
    uint w = 0, h = 0;
    HmLayerColours.GetDimensions(w, h);
    if (w == 0 || h == 0)
        return float4(0, 0, 0, 0);
    float4 colour = HmLayerColours.Load(int3(min(pixel, int2(w - 1, h - 1)), 0));
    float3 world;
    float viewDepth, height;
    float2 uv;
    if (!HmLayerPixel(pixel, world, viewDepth, uv, height) || viewDepth >= 10.0 || !HmOwnPixel(pixel))
        return colour;
    float4 field = float4(0.0001, 0.0001, 0.0001, 0.0001);
    HmField(mul(float4(HmWindowPoint(uv), 1.0), HmWorld).xyz, field);
    float3 shaded = pow(saturate(field.rgb / max(field.a, 0.0001)), 2.2);
    const float terrainHeight = HmHeightmap.SampleLevel(HmLinearClamp, uv, 0).x;
    const float c = frac((terrainHeight - HmContourSpacing * 0.5) / HmContourSpacing);
    const float lineShade = saturate(1.0 - c * 15.0) > 0.5 ? 1.0 : 0.0;
    shaded = lerp(shaded, float3(lineShade, lineShade, lineShade), HmRenderContoursBlend);
    // As the G-buffer pass colours the terrain further away.
    shaded = lerp(shaded, float3(1, 1, 1), HmConstantColourBlend) * HmMaterialColour.rgb;
    colour.rgb = lerp(colour.rgb, shaded, 1.0 - saturate((viewDepth - 10.0) * 0.5));
    return colour;
}

#define HM_FULL_SCREEN(ps) pass P0 { \
        SetVertexShader(CompileShader(vs_5_0, HmQuadVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(HmNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(HmNoDepth, 0); \
        SetRasterizerState(HmNoCull); }

#define HM_TERRAIN(ps) pass P0 { \
        SetVertexShader(CompileShader(vs_5_0, HmPlaneVS())); \
        SetHullShader(CompileShader(hs_5_0, HmTerrainHS())); \
        SetDomainShader(CompileShader(ds_5_0, HmTerrainDS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(HmNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(HmDepthLess, 0); \
        SetRasterizerState(HmNoCull); }

technique11 GenerateHeightmap { HM_FULL_SCREEN(GenerateHeightmapPS) }
technique11 GenerateMips { HM_FULL_SCREEN(GenerateMipsPS) }
technique11 GenerateLightingMap { HM_FULL_SCREEN(GenerateLightingMapPS) }
technique11 ReprojectHeightmap { HM_FULL_SCREEN(ReprojectHeightmapPS) }
technique11 RenderHeightmapShadows { HM_FULL_SCREEN(RenderHeightmapShadowsPS) }
technique11 RenderHeightmapColours { HM_FULL_SCREEN(RenderHeightmapColoursPS) }
technique11 RenderHeightmapGeometryTessellation { HM_TERRAIN(RenderHeightmapGeometryPS) }
technique11 RenderHeightmapGeometryTessellationDeferred { HM_TERRAIN(RenderHeightmapGeometryDeferredPS) }
