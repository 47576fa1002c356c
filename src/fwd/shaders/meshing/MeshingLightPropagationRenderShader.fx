// The light-propagation root's render effect.
//
// "RenderPoints" splats the points of a point cache into the point volume
// (one slice per render-target array index; each channel keeps the largest
// value written): a point's light is its material's luminosity times its
// colour, plus the light gathered at it.
//
// "AccumulateShadowSlices" sweeps light along +z, one slice a dispatch:
// slice s gathers the previous slice (SLICESRCTEXTURE) over 5 x 5 texels
// with separable weights (0.4, 0.7, 1, 0.7, 0.4), each times the texel's
// alpha, and is absorbed by the field's density a = saturate(-d x
// ALPHADISTANCESCALE) per channel, e^(-a x SHADOWABSORB x TINTCOLOUR). It
// goes to the shadow volume; the next slice's source also takes the point
// volume's light of this slice. Slice 0 starts dark.
//
// "ApplyLighting" runs one group of 8 x 8 threads per deferred tile record:
// each thread takes one pixel's samples, and a lit sample inside the grid
// box (its grid position jittered by a quarter cell) blends its light
// towards BRIGHTNESS times the propagated light there by SUBSURFACEBLEND.
// Every index read from buffers is checked against the buffer.
#include "DeferredLightingCommon.h"

float4x4 LprWorld : WORLD;
float4x4 LprWorldInverse : WORLDINVERSE;
float3 LprGridSize : GRIDSIZE;
float3 LprInvGridSize : INVGRIDSIZE;
uint LprGridWidth : GRIDWIDTH;
uint LprGridHeight : GRIDHEIGHT;
uint LprGridDepth : GRIDDEPTH;
float LprAlphaScale : ALPHADISTANCESCALE = 20.0;
float LprShadowAbsorb : SHADOWABSORB = 0.5;
float LprBrightness : BRIGHTNESS = 1.0;
float LprSubsurfaceBlend : SUBSURFACEBLEND = 0.7;
float4 LprTintColour : TINTCOLOUR = { 1, 1, 1, 1 };
float4 LprShadowTintColour : SHADOWTINTCOLOUR = { 1, 1, 1, 1 };
float LprShadowDecay : SHADOWDECAY = 1.0;
int LprMipLevelIndex : MIPLEVELINDEX = 0;
uint LprShadowSlice : SHADOWSLICE;
float2 LprInvRenderTargetSize : INVRENDERTARGETSIZE;
float4x4 LprPointToVoxel : POINTTOVOXELTRANSFORM;

Texture3D<float> LprVolume : VOLUMETEXTURE;
Texture3D<float4> LprShadowVolume : SHADOWVOLUMETEXTURE;
Texture3D<float4> LprShadowBlur : SHADOWBLURTEXTURE;
Texture3D<float4> LprPointVolume : POINTVOLUMETEXTURE;
// 1 when POINTVOLUMETEXTURE is bound (an unbound texture does not read 0
// everywhere).
uint LprHasPointVolume : POINTVOLUMEPRESENT;
RWTexture3D<float4> LprRWShadowVolume : RWSHADOWVOLUMETEXTURE;
Texture2D<float4> LprSliceSource : SLICESRCTEXTURE;
RWTexture2D<float4> LprRWSliceDestination : RWSLICEDSTTEXTURE;
Texture2D<float4> LprPointHierarchy : POINTCACHEHIERARCHYTEXTURE;

SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };

// ---- the point cache

struct LprPoint { uint2 Position; uint Colour; uint Normal; };
struct LprPointLight { uint2 Value; };
StructuredBuffer<LprPoint> LprPoints : POINTCACHEPOINTBUFFER;
StructuredBuffer<LprPointLight> LprPointLights : POINTCACHELIGHTRESULTBUFFER;
ByteAddressBuffer LprPointCount : POINTCACHECOUNTBUFFER;

struct LprPointVertex {
    float4 voxel : TEXCOORD0; // w 0: nothing to draw
    float4 colour : TEXCOORD1;
};

struct LprPointFragment {
    float4 position : SV_Position;
    float4 colour : TEXCOORD0;
    uint slice : SV_RenderTargetArrayIndex;
};

LprPointVertex LprRenderPointsVS(uint id : SV_VertexID)
{
    LprPointVertex o;
    o.voxel = float4(0, 0, 0, 0);
    o.colour = float4(0, 0, 0, 0);
    uint points, stride, lights, lightStride;
    LprPoints.GetDimensions(points, stride);
    LprPointLights.GetDimensions(lights, lightStride);
    if (id >= min(points, LprPointCount.Load(0)))
        return o;
    LprPoint p = LprPoints[id];
    // The cache's grid position, packed as the cache packs it (y up, as the
    // cache's other readers take it).
    float3 position = float3(float(p.Position.x & 0xFFFFu) / 32768.0 - 1.0,
                             float(p.Position.x >> 16) / 32768.0 - 1.0,
                             float(p.Position.y & 0xFFFFu) / 32768.0 - 1.0);
    float3 colour = float3(p.Colour & 1023u, (p.Colour >> 10) & 1023u, (p.Colour >> 20) & 1023u) / 1023.0;
    float3 light = id < lights ? UnpackLighting(LprPointLights[id].Value) : float3(0, 0, 0);
    o.voxel = float4(mul(float4(position, 1.0), LprPointToVoxel).xyz, 1.0);
    uint materials, materialStride;
    Materials.GetDimensions(materials, materialStride);
    float luminosity = materials > 0 ? LoadMaterial((p.Position.y >> 16) & 255u).m_luminosity : 0.0;
    o.colour = float4(luminosity * colour + light, 1.0);
    return o;
}

[maxvertexcount(1)]
void LprRenderPointsGS(point LprPointVertex i[1], inout PointStream<LprPointFragment> stream)
{
    float3 q = i[0].voxel.xyz;
    if (i[0].voxel.w <= 0.0 || any(q < 0.0) || any(q >= 1.0))
        return;
    LprPointFragment o;
    o.position = float4(2.0 * q.x - 1.0, 1.0 - 2.0 * q.y, 0.0, 1.0);
    o.colour = i[0].colour;
    o.slice = min(uint(q.z * float(LprGridDepth)), max(LprGridDepth, 1u) - 1u);
    stream.Append(o);
}

float4 LprRenderPointsPS(LprPointFragment i) : SV_Target { return i.colour; }

BlendState MaxBlend {
    BlendEnable[0] = TRUE;
    SrcBlend = ONE;
    DestBlend = ONE;
    BlendOp = MAX;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = ONE;
    BlendOpAlpha = MAX;
};
DepthStencilState LprNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState LprNoCull { CullMode = NONE; };

// ---- the sweep

static const float LprWeights[5] = { 0.4, 0.7, 1.0, 0.7, 0.4 };

[numthreads(8, 8, 1)]
void LprAccumulateShadowSlicesCS(uint3 id : SV_DispatchThreadID)
{
    uint s = LprShadowSlice;
    if (id.x >= LprGridWidth || id.y >= LprGridHeight || s >= LprGridDepth)
        return;
    float a = saturate(-LprVolume.Load(int4(id.xy, s, 0)) * LprAlphaScale);
    float3 colour = float3(0, 0, 0);
    float alpha = 0.0;
    if (s > 0) {
        float3 sum = float3(0, 0, 0);
        float weight = 0.0;
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i) {
                int2 t = int2(id.xy) + int2(i - 2, j - 2);
                if (t.x < 0 || t.y < 0 || t.x >= int(LprGridWidth) || t.y >= int(LprGridHeight))
                    continue;
                float4 v = LprSliceSource.Load(int3(t, 0));
                float w = LprWeights[i] * LprWeights[j] * v.a;
                sum += w * v.rgb;
                weight += w;
            }
        colour = sum / (weight + 0.00001);
        alpha = weight / 10.24;
    }
    colour *= exp(-a * LprShadowAbsorb * LprTintColour.rgb);
    LprRWShadowVolume[uint3(id.xy, s)] = float4(colour, alpha);
    float4 entering = LprHasPointVolume != 0 ? LprPointVolume.Load(int4(id.xy, s, 0)) : float4(0, 0, 0, 0);
    LprRWSliceDestination[id.xy] = float4(colour, alpha) + entering;
}

// ---- the light in the deferred loop

StructuredBuffer<TileWord> LprTileInfo : DEFERREDTILEINFOBUFFER;
ByteAddressBuffer LprTileCount : DEFERREDTILEINFOCOUNTBUFFER;
StructuredBuffer<PixelSamples> LprPixelSamples : PIXELSAMPLEINFOBUFFER;
StructuredBuffer<SampleSurface> LprSurfaces : SAMPLESURFACEBUFFER;
RWStructuredBuffer<SampleLighting> LprLighting : RWLIGHTINGMSAABUFFER;

// A 32-bit integer hash onto [-1, 1).
float LprHash(uint n)
{
    n = (n << 13) ^ n;
    n = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
    return float(n) / 1073741824.0 - 1.0;
}

float3 LprPropagated(float3 g)
{
    return LprShadowVolume.SampleLevel(LinearClampSampler, g, 0).rgb;
}

[numthreads(8, 8, 1)]
void LprApplyLightingCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint words, wordStride;
    LprTileInfo.GetDimensions(words, wordStride);
    uint record = group.x;
    if (record >= min(LprTileCount.Load(0), words / DEFERRED_TILE_INFO_WORDS))
        return;
    uint2 pixel = uint2(LprTileInfo[record * DEFERRED_TILE_INFO_WORDS + 8].Value,
                        LprTileInfo[record * DEFERRED_TILE_INFO_WORDS + 9].Value) +
                  uint2(gi % DEFERRED_TILE_SIZE, gi / DEFERRED_TILE_SIZE);
    uint n, nStride, slots, lStride, surfaces, sStride;
    LprPixelSamples.GetDimensions(n, nStride);
    LprLighting.GetDimensions(slots, lStride);
    LprSurfaces.GetDimensions(surfaces, sStride);
    uint index = record * DEFERRED_TILE_PIXELS + gi;
    uint2 info = index < n ? LprPixelSamples[index].Value : uint2(0, 0);
    uint last = min(slots, surfaces);
    uint count = info.x < last ? min(info.y, last - info.x) : 0;
    float3 jitter = 0.25 * LprInvGridSize *
                    float3(LprHash(2049u * pixel.y + 3u * pixel.x), LprHash(1073u * pixel.y + 123u * pixel.x),
                           LprHash(1771u * pixel.y + 215u * pixel.x));
    for (uint k = 0; k < count; ++k) {
        uint slot = info.x + k;
        DecodedSurface d = DecodeSurface(LprSurfaces[slot].Value, pixel);
        if (d.depth >= 1.0 || (LoadMaterial(d.material).m_flag & MATERIAL_FLAG_LIT) == 0)
            continue;
        float3 g = mul(float4(d.s.position, 1.0), LprWorldInverse).xyz * 0.5 + 0.5 + jitter;
        if (any(g <= 0.0) || any(g >= 1.0))
            continue;
        float3 dz = float3(0, 0, LprInvGridSize.z);
        float3 s = 0.5 * LprPropagated(g) + 0.25 * LprPropagated(g - dz) + 0.25 * LprPropagated(g + dz);
        uint2 stored = LprLighting[slot].Value;
        float3 rgb = UnpackLighting(stored);
        uint2 blended = PackLighting(rgb + LprSubsurfaceBlend * (LprBrightness * s - rgb));
        LprLighting[slot].Value = uint2(blended.x, blended.y | (stored.y & 0xFFFF0000u)); // alpha kept
    }
}

technique11 RenderPoints
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, LprRenderPointsVS()));
        SetGeometryShader(CompileShader(gs_5_0, LprRenderPointsGS()));
        SetPixelShader(CompileShader(ps_5_0, LprRenderPointsPS()));
        SetBlendState(MaxBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(LprNoDepth, 0);
        SetRasterizerState(LprNoCull);
    }
}
technique11 AccumulateShadowSlices { pass P0 { SetComputeShader(CompileShader(cs_5_0, LprAccumulateShadowSlicesCS())); } }
technique11 ApplyLighting { pass P0 { SetComputeShader(CompileShader(cs_5_0, LprApplyLightingCS())); } }
