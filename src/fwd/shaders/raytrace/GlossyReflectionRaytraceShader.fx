// Glossy reflections through a triangle octree, added into the deferred
// renderer's per-sample lighting. One thread group per tile record of the
// layer (8 x 8 pixels), one thread per pixel of it, every sample slot the
// pixel lists. Rays are traced in the octree's grid space ([0, 1]^3).
//
// The ray direction is drawn around the mirror direction with a GGX-shaped
// lobe (alpha = roughness^4), stretched in azimuth by the anisotropy; each
// pass draws one stratum of the sample grid, jittered per pixel. A hit reads
// the lit colour of the octree cell it lands in from the light cache and is
// weighted by Schlick's Fresnel (raised by metallicness), the surface's
// specular tint (grey for dielectrics, its colour for metals), 1 / samples
// and the brightness. A ray that leaves the octree adds nothing.

#include "DeferredLightingCommon.h"
#include "TriangleOctreeIntersection.h"

#define GLOSSY_PI 3.14159265

StructuredBuffer<TileWord> GlossyTileInfo : DEFERREDTILEINFOBUFFER;
ByteAddressBuffer GlossyTileCount : DEFERREDTILEINFOCOUNTBUFFER;
StructuredBuffer<PixelSamples> GlossyPixelSamples : PIXELSAMPLEINFOBUFFER;
StructuredBuffer<SampleSurface> GlossySurfaces : SAMPLESURFACEBUFFER;
RWStructuredBuffer<SampleLighting> GlossyLighting : RWLIGHTINGMSAABUFFER;

struct GlossySpan { float2 Value; };           // entry, exit distance
struct GlossySpanRange { uint2 Value; };       // first span, count
struct GlossyCounterWord { uint Value; };
RWStructuredBuffer<GlossySpan> SpansOut : RWSPANBUFFER;
RWStructuredBuffer<GlossySpanRange> SpanRangesOut : RWSPANOFFSETCOUNTBUFFER;
RWStructuredBuffer<GlossyCounterWord> SpanCounter : RWCOUNTERBUFFER;
StructuredBuffer<GlossySpan> Spans : SPANBUFFER;
StructuredBuffer<GlossySpanRange> SpanRanges : SPANOFFSETCOUNTBUFFER;

cbuffer BoundingAcceleratorConstantBuffer
{
    float4 AcceleratorBoxes[64]; // min, max per box
    uint NumAcceleratorBoxes;
};

Texture2D<float4> VoxelLitColourMap : VOXELLITCOLOURMAP;
float Brightness : BRIGHTNESS;
uint NumSamples : NUMSAMPLES;
float2 SampleGridOffset : SAMPLEGRIDOFFSET;
float2 SampleGridSize : SAMPLEGRIDSIZE;
uint GlossyTilesX : NUMTILESX;

// A slot of the layer's lighting and what the ray from it needs.
struct GlossySample {
    uint slot;
    uint2 pixel;
    float3 origin;    // grid space, pushed off the surface
    float3 direction; // unit
    float fresnel;
    float3 tint;
};

uint GlossyTileRecords()
{
    uint words, stride;
    GlossyTileInfo.GetDimensions(words, stride);
    return min(GlossyTileCount.Load(0), words / DEFERRED_TILE_INFO_WORDS);
}

float GlossyHash(uint x)
{
    uint n = (x << 13) ^ x;
    n = n * (n * n * 15731u + 789221u) + 1376312589u;
    return float(n & 0x7FFFFFFFu) * (1.0 / 1073741824.0) - 1.0;
}

float GlossyStretch(float x, float k)
{
    float t = x * x * k * k / max(1.0 - x * x * (1.0 - k * k), 1e-6);
    return 0.5 * GLOSSY_PI * sqrt(saturate(t));
}

// Whether the slot gets a reflection; fills the ray when it does.
bool GlossySetup(uint slot, uint2 pixel, float offsetAlongMirror, out GlossySample g)
{
    g.slot = slot;
    g.pixel = pixel;
    g.origin = float3(0, 0, 0);
    g.direction = float3(0, 0, 1);
    g.fresnel = 0.0;
    g.tint = float3(0, 0, 0);
    DecodedSurface d = DecodeSurface(GlossySurfaces[slot].Value, pixel);
    if (!(d.depth < 0.999999))
        return false;
    MaterialProperties m = LoadMaterial(d.material);
    if ((m.m_flag & MATERIAL_FLAG_REFLECTIONS) == 0)
        return false;
    float3 p = mul(float4(d.s.position, 1.0), WorldToGridTransform).xyz;
    float3 n = normalize(mul(float4(d.s.normal, 0.0), WorldToGridTransform).xyz);
    float3 o = p + 0.02 * n;
    float3 eye = mul(float4(EyePosition, 1.0), WorldToGridTransform).xyz;
    float3 v = normalize(o - eye);
    float c = dot(v, n);
    if (c > 0.0)
        n = -n;
    float3 r = normalize(v - 2.0 * dot(v, n) * n);
    o += offsetAlongMirror * r;

    uint j = pixel.y * uint(LayerSize.x) + pixel.x;
    float2 rho = float2(GlossyHash(64u * j), GlossyHash(64u * j + 1u));
    float2 uw = SampleGridOffset + rho * SampleGridSize * 0.5;
    float u = saturate(uw.x), w = frac(uw.y);
    float alpha = max(pow(m.m_roughness, 4.0), 0.00001);
    float cos2 = u / max(alpha * alpha * (1.0 - u) + u, 1e-8);
    float sinTheta = sqrt(saturate(1.0 - cos2)), cosTheta = sqrt(saturate(cos2));
    float a = m.m_specularAnisotrophy, k = 1.0 - abs(a);
    float phi = w < 0.25 ? GlossyStretch(4.0 * w, k)
              : w < 0.5  ? GLOSSY_PI - GlossyStretch(2.0 - 4.0 * w, k)
              : w < 0.75 ? GLOSSY_PI + GlossyStretch(4.0 * w - 2.0, k)
                         : 2.0 * GLOSSY_PI - GlossyStretch(4.0 - 4.0 * w, k);
    if (a > 0.0)
        phi += 0.5 * GLOSSY_PI;
    float3 x = abs(r.y) < 0.9 ? float3(0, 1, 0) : float3(1, 0, 0);
    float3 t = normalize(cross(x, r));
    float3 b = normalize(cross(r, t));
    g.direction = normalize(r * cosTheta + t * sinTheta * cos(phi) + b * sinTheta * sin(phi));
    g.origin = o;

    float metal = m.m_metallicness;
    g.fresnel = saturate(pow(1.0 - abs(c), 5.0) + metal);
    float3 specular = m.m_specularColour.rgb;
    float grey = dot(specular, float3(0.333, 0.333, 0.333));
    g.tint = grey + metal * (specular - grey);
    return true;
}

// The lit colour of the octree cell holding x; false for an empty cell or
// one without a light-cache texel.
bool GlossyCellColour(float3 x, out float3 colour)
{
    colour = float3(0, 0, 0);
    if (any(x < 0.0) || any(x >= 1.0))
        return false;
    float coarse = float(VoxelResolution.x);
    uint brick = max(OctreeBrickSize, 1u);
    uint location = OctreeBrickLocation(int3(x * coarse));
    if (location == OCTREE_EMPTY_BRICK)
        return false;
    uint3 cell = uint3(x * coarse * float(brick));
    uint value = CellPixelOffsetTexture.Load(int3(OctreeBrickTexel(cell, location, brick), 0));
    if (value == 0xFFFFFFFF)
        return false;
    colour = VoxelLitColourMap.Load(int3(value & 0xFFFF, value >> 16, 0)).rgb;
    return true;
}

void GlossyShade(GlossySample g, float3 colour, float factor)
{
    float3 add = colour * (1.0 / float(max(NumSamples, 1u))) * factor * g.fresnel * g.tint * Brightness;
    uint count, stride;
    GlossyLighting.GetDimensions(count, stride);
    if (g.slot >= count)
        return;
    float3 lit = UnpackLighting(GlossyLighting[g.slot].Value);
    GlossyLighting[g.slot].Value = PackLighting(lit + add);
}

// The slot range of a pixel of a tile record; false past the records.
bool GlossyPixel(uint3 group, uint gi, out uint2 pixel, out uint first, out uint count)
{
    pixel = uint2(0, 0);
    first = 0;
    count = 0;
    uint record = group.y * GlossyTilesX + group.x;
    if (group.x >= GlossyTilesX || record >= GlossyTileRecords())
        return false;
    uint base = record * DEFERRED_TILE_INFO_WORDS;
    pixel = uint2(GlossyTileInfo[base + 8].Value, GlossyTileInfo[base + 9].Value) + uint2(gi % 8, gi / 8);
    uint pixels, stride;
    GlossyPixelSamples.GetDimensions(pixels, stride);
    uint index = record * DEFERRED_TILE_PIXELS + gi;
    if (index >= pixels)
        return false;
    uint2 range = GlossyPixelSamples[index].Value;
    first = range.x;
    count = range.y;
    return true;
}

[numthreads(8, 8, 1)]
void TraceReflectionRayCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint2 pixel;
    uint first, count;
    if (!GlossyPixel(group, gi, pixel, first, count))
        return;
    for (uint k = 0; k < count; ++k) {
        GlossySample g;
        if (!GlossySetup(first + k, pixel, 0.002, g))
            continue;
        float3 o = g.origin + 0.001 * g.direction;
        float distance;
        float2 barycentric;
        uint hit = TraceTriangleOctree(o, g.direction, 4.0, OCTREE_NO_TRIANGLE, distance, barycentric);
        if (hit == OCTREE_NO_TRIANGLE)
            continue;
        // Back faces (seen from the ray) let it through.
        TriangleData t = OctreeTriangle(hit);
        if (dot(cross(t.m_v1 - t.m_v0, t.m_v2 - t.m_v0), g.direction) >= 0.0)
            continue;
        float3 colour;
        if (GlossyCellColour(o + g.direction * distance, colour))
            GlossyShade(g, colour, 1.0);
    }
}

[numthreads(8, 8, 1)]
void GenerateSpansCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint2 pixel;
    uint first, count;
    if (!GlossyPixel(group, gi, pixel, first, count))
        return;
    uint ranges, rangeStride, capacity, spanStride;
    SpanRangesOut.GetDimensions(ranges, rangeStride);
    SpansOut.GetDimensions(capacity, spanStride);
    for (uint k = 0; k < count && first + k < ranges; ++k) {
        GlossySample g;
        SpanRangesOut[first + k].Value = uint2(0, 0);
        if (!GlossySetup(first + k, pixel, 0.01, g))
            continue;
        float3 inverse = SafeInverseRayDirection(g.direction);
        float2 found[32];
        uint n = 0;
        for (uint i = 0; i < min(NumAcceleratorBoxes, 32u); ++i) {
            float3 t0 = (AcceleratorBoxes[i * 2].xyz - g.origin) * inverse;
            float3 t1 = (AcceleratorBoxes[i * 2 + 1].xyz - g.origin) * inverse;
            float3 lo = min(t0, t1), hi = max(t0, t1);
            float enter = max(max(lo.x, lo.y), lo.z), leave = min(min(hi.x, hi.y), hi.z);
            if (leave >= enter && leave >= 0.0)
                found[n++] = float2(max(enter, 0.0), leave);
        }
        for (uint a = 0; a < n; ++a)
            for (uint b = a + 1; b < n; ++b)
                if (found[b].x < found[a].x) {
                    float2 s = found[a];
                    found[a] = found[b];
                    found[b] = s;
                }
        if (n == 0)
            continue;
        uint start;
        InterlockedAdd(SpanCounter[0].Value, n, start);
        // Spans past the buffer are dropped with their slot's reflection.
        if (start + n > capacity)
            continue;
        for (uint s = 0; s < n; ++s)
            SpansOut[start + s].Value = found[s];
        SpanRangesOut[first + k].Value = uint2(start, n);
    }
}

[numthreads(8, 8, 1)]
void TraceReflectionRayAccelCS(uint3 group : SV_GroupID, uint gi : SV_GroupIndex)
{
    uint2 pixel;
    uint first, count;
    if (!GlossyPixel(group, gi, pixel, first, count))
        return;
    uint ranges, rangeStride, spans, spanStride;
    SpanRanges.GetDimensions(ranges, rangeStride);
    Spans.GetDimensions(spans, spanStride);
    for (uint k = 0; k < count && first + k < ranges; ++k) {
        uint2 range = SpanRanges[first + k].Value;
        if (range.y == 0 || range.x + range.y > spans)
            continue;
        GlossySample g;
        if (!GlossySetup(first + k, pixel, 0.01, g))
            continue;
        float3 o = g.origin + 0.01 * g.direction;
        float3 inverse = abs(SafeInverseRayDirection(g.direction));
        float fine = float(VoxelResolution.x) * float(max(OctreeBrickSize, 1u));
        uint span = 0;
        float t = Spans[range.x].Value.x, end = Spans[range.x].Value.y, nearest = 100000.0;
        float3 colour = float3(0, 0, 0);
        for (uint step = 0; step < 80; ++step) {
            float3 x = o + g.direction * t;
            float3 found;
            bool hit = GlossyCellColour(x, found);
            if (hit) {
                colour = found;
                nearest = min(nearest, t);
            }
            float3 f = frac(x * fine);
            float3 remaining = g.direction > 0.0 ? 1.0 - f : f;
            float3 steps = remaining * inverse / fine;
            t += min(min(steps.x, steps.y), steps.z) + 0.00005;
            if (hit || t > end) {
                if (++span >= range.y)
                    break;
                float2 next = Spans[range.x + span].Value;
                t = min(nearest, next.x);
                end = min(min(nearest, next.y), 0.2);
            }
        }
        if (nearest < 100000.0)
            GlossyShade(g, colour, saturate(200.0 * nearest));
    }
}

technique11 TraceReflectionRay { pass P0 { SetComputeShader(CompileShader(cs_5_0, TraceReflectionRayCS())); } }
technique11 GenerateSpans { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateSpansCS())); } }
technique11 TraceReflectionRayAccel { pass P0 { SetComputeShader(CompileShader(cs_5_0, TraceReflectionRayAccelCS())); } }
