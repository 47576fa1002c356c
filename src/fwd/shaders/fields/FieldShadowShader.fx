// Field self-shadowing. The generate passes walk each line of cells along
// the light direction, storing in every cell the density met before it
// (cells earlier on the line shade the later ones), partly forgotten behind
// dense cells by the scatter term; the apply passes turn that sum into a
// transmittance and mix it into the field's output. "ApplyToLayer" casts
// the 3D shadow onto the lit samples of a deferred layer that lie inside
// the field's box.
//
// 2D fields: the light always travels from the last row to the first.
// 3D fields: the axis is fixed by the technique, REVERSEDIRECTION marches
// from the far end. Transmittance in 3D is 2^(-sum x density x tint); the
// tint arrives as its complement (white tint: no attenuation).

#include "FieldEmitterSlices.fxh"
#include "FieldPostBlend.fxh"
#include "DeferredLightingCommon.h"

float ShadowDensity : SHADOWDENSITY = 1.0;
float ScatterAmount : SCATTERAMOUNT = 0.98;
float4 TintColour : TINTCOLOUR = { 0.5, 0.5, 0.5, 1.0 };
float TemperaturePower : TEMPERATUREPOWER = 2.0;
float TemperatureIntensity : TEMPERATUREINTENSITY = 1.0;
float4 TemperatureColour : TEMPERATURECOLOUR = { 1, 1, 1, 1 };
int ReverseDirection : REVERSEDIRECTION = 0;
float4x4 ShadowWorldInverse : WORLDINVERSE;

Texture2D<float4> ShadowColour2D : COLOURTEXTURE2D;
Texture3D<float4> ShadowColour3D : COLOURTEXTURE3D;
Texture3D<float4> ShadowDensity3D : DENSITYTEXTURE3D;
Texture2D<float> ShadowAccum2D : SHADOWACCUM2DTEXTURE;
Texture3D<float> ShadowAccum3D : SHADOWACCUMTEXTURE;
RWTexture2D<float> RWShadowAccum2D : RWSHADOWACCUM2DTEXTURE;
RWTexture3D<float> RWShadowAccum3D : RWSHADOWACCUMTEXTURE;

BlendState ShadowNoBlend { BlendEnable[0] = FALSE; };

// ---- accumulation

[numthreads(64, 1, 1)]
void GenerateShadow2DCS(uint3 id : SV_DispatchThreadID)
{
    uint w, h;
    RWShadowAccum2D.GetDimensions(w, h);
    uint cw, ch;
    ShadowColour2D.GetDimensions(cw, ch);
    w = min(w, cw);
    h = min(h, ch);
    if (id.x >= w) return;
    float acc = 0.0;
    for (int y = int(h) - 1; y >= 0; --y) {
        const int2 cell = int2(id.x, y);
        RWShadowAccum2D[cell] = acc;
        acc = acc * ScatterAmount + saturate(ShadowColour2D.Load(int3(cell, 0)).a) * ShadowDensity;
    }
}

// The line of cells at (a, b) across the axis, walked in the light's order.
void MarchLine(uint axis, uint2 ab, bool density)
{
    uint3 size;
    RWShadowAccum3D.GetDimensions(size.x, size.y, size.z);
    uint3 colourSize;
    ShadowColour3D.GetDimensions(colourSize.x, colourSize.y, colourSize.z);
    size = min(size, colourSize);
    const uint length = axis == 0 ? size.x : (axis == 1 ? size.y : size.z);
    const uint2 plane = axis == 0 ? size.yz : (axis == 1 ? size.xz : size.xy);
    if (any(ab >= plane)) return;
    float acc = 0.0;
    for (uint k = 0; k < length; ++k) {
        const uint i = ReverseDirection != 0 ? length - 1 - k : k;
        const uint3 cell = axis == 0 ? uint3(i, ab) : (axis == 1 ? uint3(ab.x, i, ab.y) : uint3(ab, i));
        RWShadowAccum3D[cell] = acc;
        const float d = density ? saturate(ShadowDensity3D.Load(int4(cell, 0)).x)
                                : saturate(ShadowColour3D.Load(int4(cell, 0)).a);
        acc = acc * saturate(1.0 - d * (1.0 - ScatterAmount)) + d;
    }
}

[numthreads(8, 8, 1)] void GenerateShadow3DXCS(uint3 id : SV_DispatchThreadID) { MarchLine(0, id.xy, false); }
[numthreads(8, 8, 1)] void GenerateShadow3DYCS(uint3 id : SV_DispatchThreadID) { MarchLine(1, id.xy, false); }
[numthreads(8, 8, 1)] void GenerateShadow3DZCS(uint3 id : SV_DispatchThreadID) { MarchLine(2, id.xy, false); }
[numthreads(8, 8, 1)] void GenerateShadow3DDensityXCS(uint3 id : SV_DispatchThreadID) { MarchLine(0, id.xy, true); }
[numthreads(8, 8, 1)] void GenerateShadow3DDensityYCS(uint3 id : SV_DispatchThreadID) { MarchLine(1, id.xy, true); }
[numthreads(8, 8, 1)] void GenerateShadow3DDensityZCS(uint3 id : SV_DispatchThreadID) { MarchLine(2, id.xy, true); }

// ---- applying

float3 ShadowTransmittance(float acc) { return exp2(-acc * ShadowDensity * TintColour.rgb); }

int4 SliceCell(FieldSliceVertex i)
{
    return int4(int2(i.position.xy), int(i.uvw.z / max(FieldInvGridSize.z, 1e-6) + 0.5), 0);
}

float4 ApplyShadow2DPS(FieldVertex i) : SV_Target
{
    const int3 cell = int3(int2(i.position.xy), 0);
    const float4 c = ShadowColour2D.Load(cell);
    const float s = saturate(1.0 - ShadowAccum2D.Load(cell));
    return float4(FieldPostBlend(c.rgb, float3(s, s, s)), c.a);
}

float4 ApplyShadow3DPS(FieldSliceVertex i) : SV_Target
{
    const int4 cell = SliceCell(i);
    const float4 c = ShadowColour3D.Load(cell);
    const float s = exp2(-ShadowAccum3D.Load(cell) * ShadowDensity * TintColour.x);
    return float4(FieldPostBlend(c.rgb, float3(s, s, s)), c.a);
}

float4 ApplyShadowDensity3DPS(FieldSliceVertex i) : SV_Target
{
    const int4 cell = SliceCell(i);
    const float density = ShadowDensity3D.Load(cell).x;
    return max(float4(ShadowTransmittance(ShadowAccum3D.Load(cell)), density), 0.0);
}

float4 ApplyShadowDensityTemperature3DPS(FieldSliceVertex i) : SV_Target
{
    const int4 cell = SliceCell(i);
    const float density = max(ShadowDensity3D.Load(cell).x, 0.0);
    const float3 glow = pow(density, TemperaturePower) * TemperatureIntensity * TemperatureColour.rgb;
    return float4(0.5 * ShadowTransmittance(ShadowAccum3D.Load(cell)) + glow, density);
}

// ---- the shadow on a deferred layer's lit samples

StructuredBuffer<TileWord> ShadowTileInfo : DEFERREDTILEINFOBUFFER;
ByteAddressBuffer ShadowTileCount : DEFERREDTILEINFOCOUNTBUFFER;
StructuredBuffer<PixelSamples> ShadowPixelSamples : PIXELSAMPLEINFOBUFFER;
StructuredBuffer<SampleSurface> ShadowSurfaces : SAMPLESURFACEBUFFER;
RWStructuredBuffer<SampleLighting> ShadowLighting : RWLIGHTINGMSAABUFFER;
SamplerState ShadowLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };

// One group per tile record, one thread per pixel of the tile.
[numthreads(64, 1, 1)]
void ApplyToLayerCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint words, wstride;
    ShadowTileInfo.GetDimensions(words, wstride);
    const uint records = min(ShadowTileCount.Load(0), words / DEFERRED_TILE_INFO_WORDS);
    const uint record = group.x;
    if (record >= records) return;
    const uint2 pixel = uint2(ShadowTileInfo[record * DEFERRED_TILE_INFO_WORDS + 8].Value,
                              ShadowTileInfo[record * DEFERRED_TILE_INFO_WORDS + 9].Value) +
                        uint2(gi % DEFERRED_TILE_SIZE, gi / DEFERRED_TILE_SIZE);
    uint n, nstride;
    ShadowPixelSamples.GetDimensions(n, nstride);
    const uint index = record * DEFERRED_TILE_PIXELS + gi;
    const uint2 info = index < n ? ShadowPixelSamples[index].Value : uint2(0, 0);
    uint slots, lstride, surfaces, sstride;
    ShadowLighting.GetDimensions(slots, lstride);
    ShadowSurfaces.GetDimensions(surfaces, sstride);
    const uint limit = min(slots, surfaces);
    const uint count = info.x < limit ? min(info.y, limit - info.x) : 0;
    for (uint k = 0; k < count; ++k) {
        const uint slot = info.x + k;
        const DecodedSurface d = DecodeSurface(ShadowSurfaces[slot].Value, pixel);
        if (d.depth >= 1.0) continue;
        const float4 local = mul(float4(d.s.position, 1.0), ShadowWorldInverse);
        const float3 p = local.xyz / (abs(local.w) > 1e-20 ? local.w : 1.0);
        // Only what lies inside the field's box is in its shadow.
        if (any(abs(p) > 1.0)) continue;
        const float3 uvw = p * 0.5 + 0.5;
        const float acc = ShadowAccum3D.SampleLevel(ShadowLinearClamp, uvw, 0);
        ShadowLighting[slot].Value = PackLighting(UnpackLighting(ShadowLighting[slot].Value) * ShadowTransmittance(acc));
    }
}

#define SHADOW_COMPUTE(NAME, CS) technique11 NAME { pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); } }
SHADOW_COMPUTE(GenerateShadow2D, GenerateShadow2DCS)
SHADOW_COMPUTE(GenerateShadow3DX, GenerateShadow3DXCS)
SHADOW_COMPUTE(GenerateShadow3DY, GenerateShadow3DYCS)
SHADOW_COMPUTE(GenerateShadow3DZ, GenerateShadow3DZCS)
SHADOW_COMPUTE(GenerateShadow3DDensityX, GenerateShadow3DDensityXCS)
SHADOW_COMPUTE(GenerateShadow3DDensityY, GenerateShadow3DDensityYCS)
SHADOW_COMPUTE(GenerateShadow3DDensityZ, GenerateShadow3DDensityZCS)
SHADOW_COMPUTE(ApplyToLayer, ApplyToLayerCS)

FIELD_EMIT_2D(ApplyShadow2D, ApplyShadow2DPS, ShadowNoBlend)
FIELD_EMIT_3D(ApplyShadow3D, ApplyShadow3DPS, ShadowNoBlend)
FIELD_EMIT_3D(ApplyShadowDensity3D, ApplyShadowDensity3DPS, ShadowNoBlend)
FIELD_EMIT_3D(ApplyShadowDensityTemperature3D, ApplyShadowDensityTemperature3DPS, ShadowNoBlend)
