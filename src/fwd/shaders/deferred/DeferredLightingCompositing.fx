// Tile classification, composition, multisample resolve and linear-to-gamma
// of the deferred renderer (see DeferredLightingCommon.h for the tiles).
#include "DeferredLightingCommon.h"

// ---- tile classification
//
// Two passes of one thread a tile: the first finds the tiles with content
// (a sample in front of the far plane) and gives each a record, in the
// order found; the second classifies the tile of each record and copies
// its samples. Tiles without content get no record and cost the first
// pass's depth reads alone.

RWStructuredBuffer<TileWord> TileInfoOut : RWDEFERREDTILEINFOBUFFER;
RWByteAddressBuffer TileCountOut : RWCOUNTERBUFFER;
RWStructuredBuffer<PixelSamples> PixelSampleInfoOut : RWPIXELSAMPLEINFOBUFFER;
RWStructuredBuffer<SampleSurface> SampleSurfacesOut : RWSAMPLESURFACEBUFFER;
RWStructuredBuffer<SampleLighting> LightingOut : RWLIGHTINGMSAABUFFER;
RWStructuredBuffer<SampleCountWord> SampleCountsOut : RWTILEMSAACOUNTSBUFFER;

// The tiles with content by record: x | y << 16.
struct ContentTileWord { uint Value; };
RWStructuredBuffer<ContentTileWord> ContentTiles : RWCONTENTTILEBUFFER;

uint NumMultisamples : RENDERLAYERNUMMULTISAMPLES;
uint SampleCount() { return clamp(NumMultisamples, 1u, 16u); }

uint LayerTilesX() { return ((uint)LayerSize.x + DEFERRED_TILE_SIZE - 1) / DEFERRED_TILE_SIZE; }
uint LayerTilesY() { return ((uint)LayerSize.y + DEFERRED_TILE_SIZE - 1) / DEFERRED_TILE_SIZE; }
uint RecordCapacity()
{
    uint words, stride;
    TileInfoOut.GetDimensions(words, stride);
    uint listed, lstride;
    ContentTiles.GetDimensions(listed, lstride);
    return min(words / DEFERRED_TILE_INFO_WORDS, listed);
}

bool InsideLayer(uint2 pixel) { return pixel.x < (uint)LayerSize.x && pixel.y < (uint)LayerSize.y; }
uint2 TilePixel(uint2 tile, uint p) { return tile * DEFERRED_TILE_SIZE + uint2(p % DEFERRED_TILE_SIZE, p / DEFERRED_TILE_SIZE); }

GBufferSample LoadSample(uint2 pixel, uint s, uint samples)
{
    return samples == 1 ? LoadGBuffer1(int2(pixel)) : LoadGBufferMS(int2(pixel), s);
}

// Whether a sample of the tile's pixels inside the layer has content. One
// sample: 2 x 2 pixels a read (at the corner the four share), the reads of
// pixels past the layer's edge left out. More: pixel by pixel, a pixel past
// the edge read as the edge's own (of the same tile).
SamplerState TileDepthPoint { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };

bool TileHasContent(uint2 tile, uint samples)
{
    uint2 last = uint2(LayerSize) - 1;
    uint2 origin = tile * DEFERRED_TILE_SIZE;
    if (samples == 1) {
        // The depth buffer may be larger than the layer.
        uint width, height;
        DepthBuffer.GetDimensions(width, height);
        float2 step = 1.0 / float2(width, height);
        for (uint y = 0; y < DEFERRED_TILE_SIZE; y += 2) {
            uint top = origin.y + y;
            bool content = false;
            [unroll] for (uint x = 0; x < DEFERRED_TILE_SIZE; x += 2) {
                uint left = origin.x + x;
                // The four in the read's order: (left, top + 1), (left + 1,
                // top + 1), (left + 1, top), (left, top).
                float4 depth = DepthBuffer.GatherRed(TileDepthPoint, float2(left + 1, top + 1) * step);
                bool2 column = bool2(left <= last.x, left + 1 <= last.x);
                bool2 row = bool2(top <= last.y, top + 1 <= last.y);
                float4 inside = float4(column.x && row.y, column.y && row.y, column.y && row.x, column.x && row.x);
                // Depths are never below zero: a pixel past the edge is
                // compared with a limit no depth is below.
                content = content || any(depth < inside * 2.0 - 1.0);
            }
            if (content)
                return true;
        }
        return false;
    }
    for (uint y = 0; y < DEFERRED_TILE_SIZE; ++y) {
        int py = (int)min(origin.y + y, last.y);
        bool content = false;
        for (uint s = 0; s < samples; ++s) {
            [unroll] for (uint x = 0; x < DEFERRED_TILE_SIZE; ++x) {
                int2 p = int2(min(origin.x + x, last.x), py);
                content = content || DepthBufferMS.Load(p, s).r < 1.0;
            }
        }
        if (content)
            return true;
    }
    return false;
}

void FindContentTile(uint2 tile, uint samples)
{
    if (tile.x >= LayerTilesX() || tile.y >= LayerTilesY() || !TileHasContent(tile, samples))
        return;
    uint record;
    TileCountOut.InterlockedAdd(0, 1, record);
    // More tiles than records (never for buffers of the layer's size): the
    // tile is left out.
    if (record < RecordCapacity())
        ContentTiles[record].Value = tile.x | (tile.y << 16);
}

// Floats ordered as integers (for the tile's minimum and maximum).
int OrderedInt(float f)
{
    int i = asint(f);
    return i >= 0 ? i : i ^ 0x7FFFFFFF;
}
float OrderedFloat(int i) { return asfloat(i >= 0 ? i : i ^ 0x7FFFFFFF); }
// Signed order as unsigned: the sign bit flipped.
uint3 OrderedWorld(float3 w) { return uint3(asuint(OrderedInt(w.x)), asuint(OrderedInt(w.y)), asuint(OrderedInt(w.z))) ^ 0x80000000u; }
float WorldFromOrdered(uint v) { return OrderedFloat(asint(v ^ 0x80000000u)); }

// The layer's unshadowed directional lights (the lighting effect's buffer),
// lit here for a layer of one sample without baked shadows where no light
// goes before them: a slot's light is then theirs alone, as the lighting
// pass would add it to the zero it starts from.
cbuffer DirectionalLightBuffer
{
    DeferredDirectionalLight DirectionalLights[DEFERRED_MAX_DIRECTIONAL_LIGHTS];
    uint NumDirectionalLights;
};

uint2 DirectionalLighting(uint4 surface, uint2 pixel)
{
    DecodedSurface d = DecodeSurface(surface, pixel);
    if (!(d.depth < 1.0 && (LoadMaterial(d.material).m_flag & MATERIAL_FLAG_LIT) != 0))
        return uint2(0, 0);
    float3 sum = float3(0, 0, 0);
    uint n = min(NumDirectionalLights, (uint)DEFERRED_MAX_DIRECTIONAL_LIGHTS);
    for (uint i = 0; i < n; ++i) {
        DeferredDirectionalLight light = DirectionalLights[i];
        sum += EvaluateBRDF(d.s, -light.m_direction, light.m_colour.rgb);
    }
    return PackLighting(sum);
}

// The tile of a record: its pixels' sample slots and the record's words
// (with `directional`, their slots lit by the directional lights).
void ClassifyRecord(uint record, uint samples, bool directional)
{
    if (record >= min(TileCountOut.Load(0), RecordCapacity()))
        return;
    uint packed = ContentTiles[record].Value;
    uint2 tile = uint2(packed & 0xFFFF, packed >> 16);
    uint slots, sstride;
    SampleSurfacesOut.GetDimensions(slots, sstride);
    uint pixels, pstride;
    PixelSampleInfoOut.GetDimensions(pixels, pstride);

    uint flags = 0, depthMin = 0x7F800000, depthMax = 0, maxSamples = 1;
    uint3 worldMin = uint3(0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF), worldMax = uint3(0x80000000, 0x80000000, 0x80000000);
    for (uint p = 0; p < DEFERRED_TILE_PIXELS; ++p) {
        uint2 pixel = TilePixel(tile, p);
        uint4 surfaces[16];
        uint count = 0;
        if (InsideLayer(pixel)) {
            bool content = false;
            for (uint s = 0; s < samples; ++s) {
                GBufferSample g = LoadSample(pixel, s, samples);
                surfaces[s] = EncodeSurface(g);
                if (HasContent(g)) {
                    content = true;
                    uint material = (surfaces[s].z >> 24) & 255;
                    flags |= (LoadMaterial(material).m_flag & MATERIAL_FLAG_LIT) ? DEFERRED_TILE_LIT : DEFERRED_TILE_UNLIT;
                    depthMin = min(depthMin, asuint(g.depth));
                    depthMax = max(depthMax, asuint(g.depth));
                    uint3 world = OrderedWorld(SampleWorldPosition(pixel, g.depth));
                    worldMin = min(worldMin, world);
                    worldMax = max(worldMax, world);
                }
            }
            if (content) {
                count = 1;
                for (uint t = 1; t < samples; ++t)
                    if (!SameSurface(surfaces[t], surfaces[0]))
                        count = samples;
                maxSamples = max(maxSamples, count);
            }
        }
        uint index = record * DEFERRED_TILE_PIXELS + p;
        uint first = index * samples;
        if (index < pixels)
            PixelSampleInfoOut[index].Value = uint2(first, count);
        if (samples == 1) {
            // One sample: the array indexed by constants alone.
            if (count == 1 && first < slots) {
                SampleSurfacesOut[first].Value = surfaces[0];
                LightingOut[first].Value = directional ? DirectionalLighting(surfaces[0], pixel) : uint2(0, 0);
                SampleCountsOut[first].Value = 1;
            }
            continue;
        }
        for (uint k = 0; k < count && first + k < slots; ++k) {
            SampleSurfacesOut[first + k].Value = surfaces[k];
            LightingOut[first + k].Value = uint2(0, 0);
            SampleCountsOut[first + k].Value = count;
        }
    }

    uint base = record * DEFERRED_TILE_INFO_WORDS;
    for (uint a = 0; a < 3; ++a) {
        TileInfoOut[base + a].Value = asuint(WorldFromOrdered(worldMin[a]));
        TileInfoOut[base + 3 + a].Value = asuint(WorldFromOrdered(worldMax[a]));
    }
    TileInfoOut[base + 6].Value = depthMin;
    TileInfoOut[base + 7].Value = depthMax;
    TileInfoOut[base + 8].Value = tile.x * DEFERRED_TILE_SIZE;
    TileInfoOut[base + 9].Value = tile.y * DEFERRED_TILE_SIZE;
    TileInfoOut[base + 10].Value = record * DEFERRED_TILE_PIXELS * samples;
    TileInfoOut[base + 11].Value = maxSamples;
    TileInfoOut[base + 12].Value = flags | (maxSamples > 1 ? DEFERRED_TILE_EDGE : 0u);
    TileInfoOut[base + 13].Value = 0;
}

[numthreads(8, 8, 1)] void FindTiles1CS(uint3 id : SV_DispatchThreadID) { FindContentTile(id.xy, 1); }
[numthreads(8, 8, 1)] void FindTilesMSCS(uint3 id : SV_DispatchThreadID) { FindContentTile(id.xy, SampleCount()); }
[numthreads(64, 1, 1)] void TileList1CS(uint3 id : SV_DispatchThreadID) { ClassifyRecord(id.x, 1, false); }
[numthreads(64, 1, 1)] void TileList1DirectionalCS(uint3 id : SV_DispatchThreadID) { ClassifyRecord(id.x, 1, true); }
[numthreads(64, 1, 1)] void TileList4CS(uint3 id : SV_DispatchThreadID) { ClassifyRecord(id.x, SampleCount(), false); }
[numthreads(64, 1, 1)] void TileList8CS(uint3 id : SV_DispatchThreadID) { ClassifyRecord(id.x, SampleCount(), false); }
[numthreads(64, 1, 1)] void TileList16CS(uint3 id : SV_DispatchThreadID) { ClassifyRecord(id.x, SampleCount(), false); }

// ---- composition

StructuredBuffer<TileWord> TileInfo : DEFERREDTILEINFOBUFFER;
ByteAddressBuffer TileCount : DEFERREDTILEINFOCOUNTBUFFER;
StructuredBuffer<PixelSamples> PixelSampleInfo : PIXELSAMPLEINFOBUFFER;
StructuredBuffer<SampleSurface> SampleSurfaces : SAMPLESURFACEBUFFER;
StructuredBuffer<SampleLighting> LightingIn : LIGHTINGMSAABUFFER;
struct CompositeTileOut { uint Value; };
struct CompositeTileIn { uint Value; };
AppendStructuredBuffer<CompositeTileOut> UnlitTilesOut : RWUNLITTILEBUFFER;
AppendStructuredBuffer<CompositeTileOut> LitTilesOut : RWLITTILEBUFFER;
AppendStructuredBuffer<CompositeTileOut> LitEdgeTilesOut : RWLITTILEMSAABUFFER;
StructuredBuffer<CompositeTileIn> CompositeTiles : COMPOSITETILEBUFFER;
float4 TotalAmbientColour : TOTALAMBIENTCOLOUR;
float4 LayerClearColour : LAYERCLEARCOLOUR;
uint BackgroundEnabled : BACKGROUNDENABLED;
Texture2D BackgroundBuffer : BACKGROUNDBUFFER;

uint TileRecordCount()
{
    uint words, stride;
    TileInfo.GetDimensions(words, stride);
    return min(TileCount.Load(0), words / DEFERRED_TILE_INFO_WORDS);
}
uint TileWordAt(uint record, uint word) { return TileInfo[record * DEFERRED_TILE_INFO_WORDS + word].Value; }

void AppendTile(uint list, uint record)
{
    CompositeTileOut t;
    t.Value = record;
    if (list == 0)
        UnlitTilesOut.Append(t);
    else if (list == 1)
        LitTilesOut.Append(t);
    else
        LitEdgeTilesOut.Append(t);
}

// One thread per tile record, 64 records a group: unlit tiles, lit tiles,
// lit tiles with edges.
[numthreads(64, 1, 1)]
void AnalyseCompositeTilesCS(uint3 id : SV_DispatchThreadID)
{
    uint record = id.x;
    if (record >= TileRecordCount())
        return;
    uint flags = TileWordAt(record, 12);
    if ((flags & DEFERRED_TILE_LIT) == 0)
        AppendTile(0, record);
    else
        AppendTile((flags & DEFERRED_TILE_EDGE) ? 2 : 1, record);
}

// The record and its tile's first pixel, the same at every corner.
struct TileVertex {
    float4 position : SV_Position;
    nointerpolation uint record : TEXCOORD0;
    nointerpolation uint2 origin : TEXCOORD1;
};

// Six vertices per listed tile: two triangles over its 8 x 8 pixels.
TileVertex TileVS(uint id : SV_VertexID)
{
    uint count, stride;
    CompositeTiles.GetDimensions(count, stride);
    uint listed = id / 6;
    uint record = CompositeTiles[min(listed, count > 0 ? count - 1 : 0)].Value;
    const float2 corners[6] = {float2(0, 0), float2(1, 0), float2(0, 1), float2(1, 0), float2(1, 1), float2(0, 1)};
    uint2 origin = uint2(TileWordAt(record, 8), TileWordAt(record, 9));
    float2 pixel = float2(origin) + corners[id % 6] * DEFERRED_TILE_SIZE;
    TileVertex v;
    v.position = float4(pixel.x / LayerSize.x * 2.0 - 1.0, 1.0 - pixel.y / LayerSize.y * 2.0, 0.0, 1.0);
    if (listed >= count)
        v.position = float4(2.0, 2.0, 2.0, 1.0); // outside the view
    v.record = record;
    v.origin = origin;
    return v;
}

float4 Background(uint2 pixel)
{
    return BackgroundEnabled ? BackgroundBuffer.Load(int3(pixel, 0)) : LayerClearColour;
}

// The final colour of one sample slot (the pixel's background where it
// holds no surface).
float4 CompositeSlot(uint slot, uint2 pixel, bool lit, float4 background)
{
    DecodedSurface d = DecodeSurface(SampleSurfaces[slot].Value, pixel);
    if (d.depth >= 1.0)
        return background;
    MaterialProperties material = LoadMaterial(d.material);
    if (!lit || (material.m_flag & MATERIAL_FLAG_LIT) == 0)
        return float4(d.s.albedo * max(material.m_luminosity, 1.0), 1.0);
    // A baked sample (specular alpha set) adds the baked lighting buffer:
    // at 1 its light is all there; at 0.5 the bake holds the ambient light
    // and its own lights' light (they leave the sample out), the other
    // lights light it live.
    if (d.emissive > 0.75)
        return float4(0, 0, 0, 1);
    uint2 packed = LightingIn[slot].Value;
    const float ambient = d.emissive > 0.25 ? 0.0 : AmbientVisibility(packed);
    return float4(UnpackLighting(packed) + TotalAmbientColour.rgb * d.s.albedo * ambient, 1.0);
}

float4 CompositePixel(TileVertex v, bool lit, bool edge)
{
    uint2 pixel = uint2(v.position.xy);
    uint2 local = min(pixel - v.origin, uint2(DEFERRED_TILE_SIZE - 1, DEFERRED_TILE_SIZE - 1));
    uint index = v.record * DEFERRED_TILE_PIXELS + local.y * DEFERRED_TILE_SIZE + local.x;
    uint pixels, stride;
    PixelSampleInfo.GetDimensions(pixels, stride);
    uint2 info = index < pixels ? PixelSampleInfo[index].Value : uint2(0, 0);
    uint slots, sstride;
    LightingIn.GetDimensions(slots, sstride);
    uint count = info.x < slots ? min(info.y, slots - info.x) : 0;
    const float4 background = Background(pixel);
    if (count == 0)
        return background;
    if (!edge)
        count = 1;
    float4 sum = float4(0, 0, 0, 0);
    for (uint k = 0; k < count; ++k)
        sum += CompositeSlot(info.x + k, pixel, lit, background);
    // A multisampled layer keeps its baked light per sample: their mean.
    float3 baked = float3(0, 0, 0);
    const uint layerSamples = SampleCount();
    if (layerSamples > 1) {
        for (uint s = 0; s < layerSamples; ++s)
            baked += BakedLightingBufferMS.Load(int2(pixel), s).rgb;
        baked /= float(layerSamples);
    } else {
        baked = BakedLightingBuffer.Load(int3(pixel, 0)).rgb;
    }
    return sum / count + float4(lit ? baked : float3(0, 0, 0), 0.0);
}

float4 CompositeUnlitPS(TileVertex v) : SV_Target { return CompositePixel(v, false, true); }
float4 CompositeLitPS(TileVertex v) : SV_Target { return CompositePixel(v, true, false); }
float4 CompositeLitEdgePS(TileVertex v) : SV_Target { return CompositePixel(v, true, true); }

// ---- full-screen passes

Texture2D CompositeBuffer : COMPOSITEBUFFER;
Texture2DMS<float4> CompositeBufferMS : COMPOSITEBUFFERMS;
uint CompositeSamples : COMPOSITESAMPLES;

float4 FullScreenVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
}

float3 LinearToGamma(float3 c) { return pow(max(c, 0.0), 1.0 / 2.2); }

float4 ResolveMSAAPS(float4 position : SV_Position) : SV_Target
{
    float4 sum = float4(0, 0, 0, 0);
    uint n = max(CompositeSamples, 1u);
    for (uint s = 0; s < n; ++s)
        sum += CompositeBufferMS.Load(int2(position.xy), s);
    sum /= n;
    if (LinearSpaceLighting)
        sum.rgb = LinearToGamma(sum.rgb);
    return sum;
}

float4 ResolveLinearToGammaPS(float4 position : SV_Position) : SV_Target
{
    float4 c = CompositeBuffer.Load(int3(position.xy, 0));
    return float4(LinearToGamma(c.rgb), c.a);
}

// ---- the copy of the layers to the output

float RenderLayerAlpha : RENDERLAYERALPHA;
uint RenderLayerAlphaMode : RENDERLAYERALPHAMODE;
uint RenderLayerShowAlpha : RENDERLAYERSHOWALPHA;
uint DitherEnabled : DITHERENABLED;

float Luminance(float3 c) { return dot(c, float3(0.2126, 0.7152, 0.0722)); }

// The viewport's corner and reciprocal size when the layer is of another
// size than the viewport (scaled to it, filtered), else zero (copied pixel
// for pixel).
float4 CompositeViewportFit : COMPOSITEVIEWPORTFIT;
SamplerState CompositeSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

// The layer's pixel as the output takes it: in gamma space, dithered by a
// 4 x 4 ordered pattern of +-half a step of eight bits when asked.
float4 LayerPixel(float4 position)
{
    float4 c = CompositeViewportFit.z > 0.0
                   ? CompositeBuffer.SampleLevel(CompositeSampler, (position.xy - CompositeViewportFit.xy) * CompositeViewportFit.zw, 0)
                   : CompositeBuffer.Load(int3(position.xy, 0));
    if (LinearSpaceLighting)
        c.rgb = LinearToGamma(c.rgb);
    if (DitherEnabled) {
        const float pattern[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
        uint2 p = uint2(position.xy) & 3u;
        c.rgb += ((pattern[p.y * 4 + p.x] + 0.5) / 16.0 - 0.5) / 255.0;
    }
    return c;
}

// How much of the layer covers the pixel under its blend mode: 1 "Blend"
// (the opacity alone), 2 the alpha channel, 3 the alpha channel clipped at
// one half, 4 the luminance, 5 the luminance clipped at one half; other
// modes take the alpha channel.
float LayerCoverage(float4 c)
{
    switch (RenderLayerAlphaMode) {
    case 1: return 1.0;
    case 3: return c.a >= 0.5 ? 1.0 : 0.0;
    case 4: return saturate(Luminance(c.rgb));
    case 5: return Luminance(c.rgb) >= 0.5 ? 1.0 : 0.0;
    default: return saturate(c.a);
    }
}

// The layer as premultiplied colour and coverage, times its opacity.
// "Additive" (6) covers nothing, so the blend adds its colour (weighted by
// its alpha: where the layer drew nothing it adds nothing); "Blend - Unmul
// Alpha" (8) takes black as transparent: the brightest channel is the
// coverage and the colour counts as premultiplied by it.
float4 BlendedLayer(float4 c)
{
    float opacity = saturate(RenderLayerAlpha);
    if (RenderLayerAlphaMode == 6)
        return float4(c.rgb * saturate(c.a) * opacity, 0.0);
    if (RenderLayerAlphaMode == 8)
        return float4(c.rgb, saturate(max(c.r, max(c.g, c.b)))) * opacity;
    float a = LayerCoverage(c) * opacity;
    return float4(c.rgb * a, a);
}

float4 ShowAlpha(float a) { return float4(a, a, a, 1.0); }

float4 CopyToScreenPS(float4 position : SV_Position) : SV_Target
{
    float4 c = LayerPixel(position);
    return RenderLayerShowAlpha ? ShowAlpha(c.a) : c;
}

float4 CopyToScreenBlendPS(float4 position : SV_Position) : SV_Target
{
    float4 c = BlendedLayer(LayerPixel(position));
    return RenderLayerShowAlpha ? ShowAlpha(c.a) : c;
}

DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
// Premultiplied colour over the output; the output keeps the larger alpha.
BlendState LinearBlendMax
{
    BlendEnable[0] = TRUE;
    SrcBlend = ONE;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = ONE;
    BlendOpAlpha = MAX;
};
RasterizerState NoCull { CullMode = NONE; };

#define COMPUTE_TECHNIQUE(NAME, FUNCTION) \
    technique11 NAME { pass P0 { SetComputeShader(CompileShader(cs_5_0, FUNCTION())); } }
#define DRAW_TECHNIQUE(NAME, VS, PS)                                   \
    technique11 NAME                                                   \
    {                                                                  \
        pass P0                                                        \
        {                                                              \
            SetVertexShader(CompileShader(vs_5_0, VS()));              \
            SetPixelShader(CompileShader(ps_5_0, PS()));               \
            SetDepthStencilState(NoDepth, 0);                          \
            SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);    \
            SetRasterizerState(NoCull);                                \
        }                                                              \
    }

COMPUTE_TECHNIQUE(FindContentTiles1Sample, FindTiles1CS)
COMPUTE_TECHNIQUE(FindContentTilesMSAA, FindTilesMSCS)
COMPUTE_TECHNIQUE(GenerateTileMSAAList1Sample, TileList1CS)
COMPUTE_TECHNIQUE(GenerateTileMSAAList1SampleDirectional, TileList1DirectionalCS)
COMPUTE_TECHNIQUE(GenerateTileMSAAList4Samples, TileList4CS)
COMPUTE_TECHNIQUE(GenerateTileMSAAList8Samples, TileList8CS)
COMPUTE_TECHNIQUE(GenerateTileMSAAList16Samples, TileList16CS)
COMPUTE_TECHNIQUE(AnalyseCompositeTiles, AnalyseCompositeTilesCS)
DRAW_TECHNIQUE(CompositeLightingMSAAUnlit, TileVS, CompositeUnlitPS)
DRAW_TECHNIQUE(CompositeLightingNoMSAA, TileVS, CompositeLitPS)
DRAW_TECHNIQUE(CompositeLightingMSAA, TileVS, CompositeLitEdgePS)
DRAW_TECHNIQUE(ResolveMSAA, FullScreenVS, ResolveMSAAPS)
DRAW_TECHNIQUE(ResolveLinearToGamma, FullScreenVS, ResolveLinearToGammaPS)
DRAW_TECHNIQUE(CopyToScreen, FullScreenVS, CopyToScreenPS)
DRAW_TECHNIQUE(CopyToScreenBlendNoAlphaBlend, FullScreenVS, CopyToScreenBlendPS)

technique11 CopyToScreenBlend
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, CopyToScreenBlendPS()));
        SetDepthStencilState(NoDepth, 0);
        SetBlendState(LinearBlendMax, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}

float4 CompositeBackgroundPS(float4 position : SV_Position) : SV_Target
{
    return BackgroundBuffer.Load(int3(position.xy, 0));
}
DRAW_TECHNIQUE(CompositeBackground, FullScreenVS, CompositeBackgroundPS)

// ---- view modes: one G-buffer value per pixel, averaged over its samples

Texture2D MotionBuffer : MOTIONBUFFER;
Texture2DMS<float4> MotionBufferMS : MOTIONBUFFERMS;
uint MotionBufferEnabled : MOTIONBUFFERENABLED;

// What a view mode shows of one G-buffer sample.
#define VIEW_NORMALS 0
#define VIEW_COLOURS 1
#define VIEW_METALLICNESS 2
#define VIEW_ROUGHNESS 3
#define VIEW_DIFFUSE_LIGHT_MAP 4
#define VIEW_SPECULAR_COLOURS 5

float3 ViewedValue(GBufferSample g, int2 pixel, uint s, uint samples, uint view)
{
    switch (view) {
    case VIEW_NORMALS: return normalize(mul(float4(g.normal.xyz, 0.0), ViewInverse).xyz) * 0.5 + 0.5;
    case VIEW_METALLICNESS: return g.specular.ggg;
    case VIEW_ROUGHNESS: return g.specular.rrr;
    case VIEW_DIFFUSE_LIGHT_MAP:
        return samples == 1 ? BakedLightingBuffer.Load(int3(pixel, 0)).rgb : BakedLightingBufferMS.Load(pixel, s).rgb;
    case VIEW_SPECULAR_COLOURS: {
        float dielectric = 0.04 * g.specular.b;
        return lerp(float3(dielectric, dielectric, dielectric), g.colour.rgb, g.specular.g);
    }
    default: return g.colour.rgb;
    }
}

// The pixel's mean over the samples that hold a surface; the layer's clear
// colour where none does.
float4 ShowGBuffer(float4 position, uint view)
{
    int2 pixel = int2(position.xy);
    uint samples = SampleCount();
    float3 sum = float3(0, 0, 0);
    uint covered = 0;
    for (uint s = 0; s < samples; ++s) {
        GBufferSample g = samples == 1 ? LoadGBuffer1(pixel) : LoadGBufferMS(pixel, s);
        if (!HasContent(g))
            continue;
        sum += ViewedValue(g, pixel, s, samples, view);
        ++covered;
    }
    return covered > 0 ? float4(sum / covered, 1.0) : LayerClearColour;
}

float4 ShowNormalsPS(float4 p : SV_Position) : SV_Target { return ShowGBuffer(p, VIEW_NORMALS); }
float4 ShowColoursPS(float4 p : SV_Position) : SV_Target { return ShowGBuffer(p, VIEW_COLOURS); }
float4 ShowMetallicnessPS(float4 p : SV_Position) : SV_Target { return ShowGBuffer(p, VIEW_METALLICNESS); }
float4 ShowRoughnessPS(float4 p : SV_Position) : SV_Target { return ShowGBuffer(p, VIEW_ROUGHNESS); }
float4 ShowDiffuseLightMapPS(float4 p : SV_Position) : SV_Target { return ShowGBuffer(p, VIEW_DIFFUSE_LIGHT_MAP); }
float4 ShowSpecularColoursPS(float4 p : SV_Position) : SV_Target { return ShowGBuffer(p, VIEW_SPECULAR_COLOURS); }

// Screen motion as colour: no motion is mid-grey, red and green grow with
// the motion to the right and downwards (in pixels, 1/64 of a step each).
float4 ShowMotionVectorsPS(float4 position : SV_Position) : SV_Target
{
    int2 pixel = int2(position.xy);
    float2 motion = float2(0, 0);
    if (MotionBufferEnabled)
        motion = SampleCount() == 1 ? MotionBuffer.Load(int3(pixel, 0)).xy : MotionBufferMS.Load(pixel, 0).xy;
    return float4(saturate(0.5 + motion / 128.0), 0.5, 1.0);
}

DRAW_TECHNIQUE(ShowNormalsMSAA, FullScreenVS, ShowNormalsPS)
DRAW_TECHNIQUE(ShowColoursMSAA, FullScreenVS, ShowColoursPS)
DRAW_TECHNIQUE(ShowMetallicnessMSAA, FullScreenVS, ShowMetallicnessPS)
DRAW_TECHNIQUE(ShowRoughnessMSAA, FullScreenVS, ShowRoughnessPS)
DRAW_TECHNIQUE(ShowDiffuseLightMap, FullScreenVS, ShowDiffuseLightMapPS)
DRAW_TECHNIQUE(ShowSpecularColoursMSAA, FullScreenVS, ShowSpecularColoursPS)
DRAW_TECHNIQUE(ShowMotionVectors, FullScreenVS, ShowMotionVectorsPS)

// ---- the layer's lighting alone: every tile record drawn as a quad (six
// vertices a record; vertices of records beyond the count fall outside)

TileVertex AllTilesVS(uint id : SV_VertexID)
{
    uint record = id / 6;
    const float2 corners[6] = {float2(0, 0), float2(1, 0), float2(0, 1), float2(1, 0), float2(1, 1), float2(0, 1)};
    TileVertex v;
    v.record = record;
    v.origin = uint2(0, 0);
    if (record >= TileRecordCount()) {
        v.position = float4(2.0, 2.0, 2.0, 1.0);
        v.record = 0;
        return v;
    }
    v.origin = uint2(TileWordAt(record, 8), TileWordAt(record, 9));
    float2 pixel = float2(v.origin) + corners[id % 6] * DEFERRED_TILE_SIZE;
    v.position = float4(pixel.x / LayerSize.x * 2.0 - 1.0, 1.0 - pixel.y / LayerSize.y * 2.0, 0.0, 1.0);
    return v;
}

// The light each pixel's surface reflects (the lights' sum plus the
// ambient light on its albedo), alpha 1; transparent black where the tile
// has no surface.
float4 OutputLightingBufferPS(TileVertex v) : SV_Target
{
    uint2 pixel = uint2(v.position.xy);
    uint2 local = min(pixel - v.origin, uint2(DEFERRED_TILE_SIZE - 1, DEFERRED_TILE_SIZE - 1));
    uint index = v.record * DEFERRED_TILE_PIXELS + local.y * DEFERRED_TILE_SIZE + local.x;
    uint pixels, stride;
    PixelSampleInfo.GetDimensions(pixels, stride);
    uint2 info = index < pixels ? PixelSampleInfo[index].Value : uint2(0, 0);
    uint slots, sstride;
    LightingIn.GetDimensions(slots, sstride);
    uint count = info.x < slots ? min(info.y, slots - info.x) : 0;
    float3 sum = float3(0, 0, 0);
    uint covered = 0;
    for (uint k = 0; k < count; ++k) {
        DecodedSurface d = DecodeSurface(SampleSurfaces[info.x + k].Value, pixel);
        if (d.depth >= 1.0)
            continue;
        uint2 packed = LightingIn[info.x + k].Value;
        sum += UnpackLighting(packed) + TotalAmbientColour.rgb * d.s.albedo * AmbientVisibility(packed);
        ++covered;
    }
    return covered > 0 ? float4(sum / covered, 1.0) : float4(0, 0, 0, 0);
}

DRAW_TECHNIQUE(OutputLightingBuffer, AllTilesVS, OutputLightingBufferPS)

// ---- picking: the node id the picking pass wrote under one position

struct PickingWord { uint2 Value; };
RWStructuredBuffer<PickingWord> PickingOut : RWPICKINGBUFFER;
float2 PickingPosition : PICKINGPOSITION;
Texture2D PickingTexture : PICKINGTEXTURE;
Texture2DMS<float4> PickingTextureMS : PICKINGTEXTUREMS;
uint PickingSamples : PICKINGSAMPLES;

// The picking target holds (node id, view depth) as floats; the answer is
// (id, depth bits), 0 outside the target.
[numthreads(1, 1, 1)]
void EvaluatePickingCS()
{
    uint width, height, samples;
    if (PickingSamples > 1)
        PickingTextureMS.GetDimensions(width, height, samples);
    else
        PickingTexture.GetDimensions(width, height);
    int2 pixel = int2(floor(PickingPosition));
    uint2 answer = uint2(0, 0);
    if (width > 0 && height > 0) {
        pixel = clamp(pixel, int2(0, 0), int2(width - 1, height - 1));
        float4 v = PickingSamples > 1 ? PickingTextureMS.Load(pixel, 0) : PickingTexture.Load(int3(pixel, 0));
        answer = uint2((uint)max(v.x + 0.5, 0.0), asuint(v.y));
    }
    PickingOut[0].Value = answer;
}

COMPUTE_TECHNIQUE(EvaluatePicking, EvaluatePickingCS)

// ---- several passes of one frame added up, and their mean

uint ColourPassSamples : COLOURBUFFERSAMPLES;
float InvNumPasses : INVNUMPASSES;

float4 ColourPass(int2 pixel)
{
    uint n = clamp(ColourPassSamples, 1u, 16u);
    if (n == 1)
        return ColourBuffer.Load(int3(pixel, 0));
    float4 sum = float4(0, 0, 0, 0);
    for (uint s = 0; s < n; ++s)
        sum += ColourBufferMS.Load(pixel, s);
    return sum / n;
}

float4 AccumulateRenderPassPS(float4 position : SV_Position) : SV_Target { return ColourPass(int2(position.xy)); }
float4 CompositeAccumulationBufferPS(float4 position : SV_Position) : SV_Target
{
    return ColourPass(int2(position.xy)) * InvNumPasses;
}

BlendState AdditiveBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend = ONE;
    DestBlend = ONE;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = ONE;
    BlendOpAlpha = ADD;
};

technique11 AccumulateRenderPass
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, FullScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, AccumulateRenderPassPS()));
        SetDepthStencilState(NoDepth, 0);
        SetBlendState(AdditiveBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(NoCull);
    }
}
DRAW_TECHNIQUE(CompositeAccumulationBuffer, FullScreenVS, CompositeAccumulationBufferPS)
