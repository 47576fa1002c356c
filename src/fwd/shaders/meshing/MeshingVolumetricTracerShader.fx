// The volumetric tracer's tree effect. The procedural shader generator puts
// the meshing tree's distance function in front of this source (defining
// USE_GENERATED_SHADER); compiled on its own every distance is that of a
// sphere of radius 0.5 about the origin.
//
// The field is sampled in a grid aligned with a view: columns across the
// screen (or a light's view), slices along its depth. A cell c of a grid n
// stands for p = (c + 0.5) / n in [0, 1]^3, placed by one of three mappings:
// perspective (slices linear in view depth up to MAXDEPTH), orthographic
// (through PROJECTIONINVERSE) and spherical (about a point light).
//
// Coarse span:  uint2 (start | end << 16, x | y << 16).
// Span record:  uint4 a, b: a.x = x | y << 16, then seven span words
//               (start | end << 16, 0xffffffff when empty).
#include "ShaderSharedStructures.h"

float4x4 TrProjection : PROJECTION;
float4x4 TrProjectionInverse : PROJECTIONINVERSE;
float4x4 TrViewInverse : VIEWINVERSE;
float3 TrGridSize : GRIDSIZE;
float3 TrInvGridSize : INVGRIDSIZE;
uint TrGridWidth : GRIDWIDTH;
uint TrGridHeight : GRIDHEIGHT;
uint TrGridDepth : GRIDDEPTH;
float TrErrorTolerance : ERRORTOLERANCE;
float TrTotalAlphaThreshold : TOTALALPHATHRESHOLD;
float TrMaxDepth : MAXDEPTH;
float TrAlphaScale : ALPHADISTANCESCALE;
uint TrSpanCapacity : SPANCAPACITY;
float4 TrClearValue : CLEARVALUE;

float4x4 TrShadowTransform0 : SHADOWTRANSFORM0;
float4x4 TrShadowTransform1 : SHADOWTRANSFORM1;
float4x4 TrShadowPointView0 : SHADOWPOINTVIEW0;
float4x4 TrShadowPointView1 : SHADOWPOINTVIEW1;
float4 TrShadowLightColour0 : SHADOWLIGHTCOLOUR0;
float4 TrShadowLightColour1 : SHADOWLIGHTCOLOUR1;
float3 TrShadowAbsorb : SHADOWABSORB;
float3 TrAmbientAbsorb : AMBIENTABSORB;
float TrAmbientIntensity : AMBIENTINTENSITY;

Texture3D<float> TrLevel0 : DISTANCELEVEL0TEXTURE;
RWTexture3D<float> TrRWLevel0 : RWDISTANCELEVEL0TEXTURE;
RWTexture3D<float> TrRWShadowAccum : RWSHADOWACCUMTEXTURE;
RWTexture3D<float4> TrRWResult : RWRESULTBUFFER;
RWTexture3D<float> TrRWClear : RWCLEARTEXTURE;
Texture3D<float> TrShadowAccum0 : SHADOWACCUMTEXTURE0;
Texture3D<float> TrShadowAccum1 : SHADOWACCUMTEXTURE1;
Texture3D<float> TrShadowBlur0 : SHADOWBLURTEXTURE0;
Texture3D<float> TrShadowBlur1 : SHADOWBLURTEXTURE1;

struct TrSpanRecord {
    uint4 a;
    uint4 b;
};

RWStructuredBuffer<uint> TrRWCounter : RWCOUNTERBUFFER;
StructuredBuffer<uint> TrCounter : COUNTERBUFFER;
RWStructuredBuffer<uint2> TrRWSpans : RWSPANBUFFER;
StructuredBuffer<uint2> TrSpans : SPANBUFFER;
RWStructuredBuffer<uint> TrRWSpanStarts : RWSPANSTARTBUFFER;
StructuredBuffer<uint> TrSpanStarts : SPANSTARTBUFFER;
RWStructuredBuffer<TrSpanRecord> TrRWRecords : RWSPANBUFFER2;
StructuredBuffer<TrSpanRecord> TrRecords : SPANBUFFER2;
RWStructuredBuffer<uint> TrRWDispatch : RWDRAWCALLBUFFER;

SamplerState TrLinearClamp
{
    Filter = MIN_MAG_LINEAR_MIP_POINT;
    AddressU = CLAMP;
    AddressV = CLAMP;
    AddressW = CLAMP;
};

#define TR_PERSPECTIVE 0
#define TR_ORTHO 1
#define TR_POINT 2
#define TR_PI 3.14159265f
// Indirect dispatches run this many groups along x, the rest along y.
#define TR_GROUP_ROW 1024u

float TrField(float3 p, inout float4 colour)
{
#ifdef USE_GENERATED_SHADER
    return EvaluateDistanceFieldLinear(p, colour);
#else
    return length(p) - 0.5f;
#endif
}

float TrDistanceToAlpha(float d) { return saturate(-d * TrAlphaScale); }

float3 TrGridToWorld(float3 p, uint mapping)
{
    float3 view;
    if (mapping == TR_ORTHO) {
        const float4 v = mul(float4(2.0f * p.x - 1.0f, 1.0f - 2.0f * p.y, p.z, 1.0f), TrProjectionInverse);
        view = v.xyz / v.w;
    } else if (mapping == TR_POINT) {
        const float theta = p.x * TR_PI, phi = 2.0f * TR_PI * p.y, r = p.z * TrMaxDepth;
        view = float3(r * sin(theta) * cos(phi), r * sin(theta) * sin(phi), r * cos(theta));
    } else {
        const float z = (p.z + 0.001f) * TrMaxDepth;
        view = float3((2.0f * p.x - 1.0f - TrProjection._31) / TrProjection._11 * z,
                      (1.0f - 2.0f * p.y - TrProjection._32) / TrProjection._22 * z, z);
    }
    return mul(float4(view, 1.0f), TrViewInverse).xyz;
}

float TrDistanceAtCell(uint3 c, uint mapping)
{
    float4 colour = float4(1, 1, 1, 1);
    return TrField(TrGridToWorld((float3(c) + 0.5f) * TrInvGridSize, mapping), colour);
}

bool TrInside(uint3 c) { return c.x < TrGridWidth && c.y < TrGridHeight && c.z < TrGridDepth; }

// ---- helpers

[numthreads(4, 4, 4)]
void TrClearCS(uint3 c : SV_DispatchThreadID)
{
    if (TrInside(c)) TrRWClear[c] = TrClearValue.x;
}

// One group per span, rows of TR_GROUP_ROW groups; never more than the
// span buffer holds.
[numthreads(1, 1, 1)]
void TrWriteDispatchCS(uint3 id : SV_DispatchThreadID)
{
    if (any(id != 0u)) return;
    const uint count = min(TrCounter[0], TrSpanCapacity);
    TrRWDispatch[0] = min(count, TR_GROUP_ROW);
    TrRWDispatch[1] = (count + TR_GROUP_ROW - 1u) / TR_GROUP_ROW;
    TrRWDispatch[2] = 1u;
}

uint TrGroupIndex(uint3 group) { return group.y * TR_GROUP_ROW + group.x; }
uint TrSpanCount() { return min(TrCounter[0], TrSpanCapacity); }

// ---- level 0: the distance at every cell

#define TR_LEVEL0(Name, mapping)                                                                                      \
    [numthreads(4, 4, 4)] void Name(uint3 c : SV_DispatchThreadID)                                                   \
    {                                                                                                                 \
        if (TrInside(c)) TrRWLevel0[c] = TrDistanceAtCell(c, mapping);                                                \
    }
TR_LEVEL0(TrLevel0CS, TR_PERSPECTIVE)
TR_LEVEL0(TrLevel0OrthoCS, TR_ORTHO)
TR_LEVEL0(TrLevel0PointCS, TR_POINT)

// ---- coarse spans

// The least distance of a coarse column and its eight neighbours: the fine
// columns of a coarse column lie between its centre and those of the
// columns on either side, so the neighbours on both sides bound them.
float TrCoarseDistance(uint2 xy, uint z)
{
    const int2 last = int2(TrGridWidth, TrGridHeight) - 1;
    float d = 1e20f;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
            d = min(d, TrLevel0.Load(int4(clamp(int2(xy) + int2(i, j), int2(0, 0), last), z, 0)));
    return d;
}

// Walks a column front to back and appends its spans (at most 32).
void TrColumnSpans(uint2 xy, float threshold, bool depthWeighted)
{
    uint spans[32];
    uint n = 0;
    bool inside = TrCoarseDistance(xy, 0) - TrErrorTolerance <= 0.0f;
    uint entry = 0;
    float total = 0.0f;
    for (uint s = 1; s < TrGridDepth; ++s) {
        float d = TrCoarseDistance(xy, s);
        const float alpha = TrDistanceToAlpha(d);
        total += alpha;
        const bool stop = alpha > 0.99f || total > threshold;
        d -= depthWeighted ? TrErrorTolerance * (1.0f - float(s) / float(TrGridDepth)) : TrErrorTolerance;
        const bool now = d <= 0.0f;
        if (now && !inside) entry = s;
        const bool emit = (inside && !now) || (now && (stop || s == TrGridDepth - 1u));
        if (emit && n < 32u) spans[n++] = entry | (s << 16);
        inside = now;
        if (stop) break;
    }
    if (n == 0u) return;
    uint base = 0;
    InterlockedAdd(TrRWCounter[0], n, base);
    for (uint i = 0; i < n; ++i)
        if (base + i < TrSpanCapacity) TrRWSpans[base + i] = uint2(spans[i], xy.x | (xy.y << 16));
}

[numthreads(8, 8, 1)]
void TrGenerateSpansCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x < TrGridWidth && id.y < TrGridHeight) TrColumnSpans(id.xy, TrTotalAlphaThreshold, true);
}

[numthreads(8, 8, 1)]
void TrGenerateShadowSpansCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x < TrGridWidth && id.y < TrGridHeight) TrColumnSpans(id.xy, 2.0f, false);
}

// ---- refinement: the 4 x 4 fine columns of a coarse span

void TrEvaluateSpan(uint3 group, uint thread, uint mapping, bool writeStarts)
{
    const uint index = TrGroupIndex(group);
    if (index >= TrSpanCount()) return;
    const uint2 span = TrSpans[index];
    const uint start = span.x & 0xffffu, end = span.x >> 16;
    const uint2 column = uint2(span.y & 0xffffu, span.y >> 16) * 4u + uint2(thread & 3u, (thread >> 2) & 3u);
    if (column.x >= TrGridWidth || column.y >= TrGridHeight) return;
    if (writeStarts && thread < 16u) {
        uint previous;
        InterlockedMin(TrRWSpanStarts[column.y * TrGridWidth + column.x], start, previous);
    }
    for (uint s = start + thread / 16u; s <= end && s < TrGridDepth; s += 4u)
        TrRWLevel0[uint3(column, s)] = TrDistanceAtCell(uint3(column, s), mapping);
}

#define TR_SPAN(Name, mapping, starts)                                                                                \
    [numthreads(64, 1, 1)] void Name(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)                           \
    {                                                                                                                 \
        TrEvaluateSpan(group, thread, mapping, starts);                                                               \
    }
TR_SPAN(TrEvaluateSpanCS, TR_PERSPECTIVE, true)
TR_SPAN(TrEvaluateSpanOrthoCS, TR_ORTHO, false)
TR_SPAN(TrEvaluateSpanPointCS, TR_POINT, false)
TR_SPAN(TrEvaluateSpanSpotCS, TR_PERSPECTIVE, false)

// ---- fine spans: at most seven per fine column, each at most 16 slices

[numthreads(8, 8, 1)]
void TrGenerateSpans2CS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= TrGridWidth || id.y >= TrGridHeight) return;
    const uint first = TrSpanStarts[id.y * TrGridWidth + id.x];
    if (first >= TrGridDepth) return;
    uint spans[7] = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};
    uint n = 0;
    bool inside = TrLevel0.Load(int4(id.xy, first, 0)) - TrErrorTolerance <= 0.0f;
    uint entry = first;
    float total = 0.0f;
    for (uint s = first + 1u; s < TrGridDepth; ++s) {
        float d = TrLevel0.Load(int4(id.xy, s, 0));
        const float alpha = TrDistanceToAlpha(d);
        total += alpha;
        const bool stop = alpha > 0.99f || total > TrTotalAlphaThreshold;
        d -= TrErrorTolerance * (1.0f - float(s) / float(TrGridDepth));
        const bool now = d <= 0.0f;
        if (now && !inside) entry = s;
        const bool full = now && inside && s >= entry + 15u;
        const bool emit = (inside && !now) || (now && (stop || full || s == TrGridDepth - 1u));
        if (emit) {
            if (n < 7u) spans[n++] = entry | (s << 16);
            else spans[6] = (spans[6] & 0xffffu) | (s << 16);
            entry = s + 1u;
        }
        inside = now && !full;
        if (full) inside = false;
        if (stop) break;
    }
    if (n == 0u) return;
    uint slot = 0;
    InterlockedAdd(TrRWCounter[0], 1u, slot);
    if (slot >= TrSpanCapacity) return;
    TrSpanRecord record;
    record.a = uint4(id.x | (id.y << 16), spans[0], spans[1], spans[2]);
    record.b = uint4(spans[3], spans[4], spans[5], spans[6]);
    TrRWRecords[slot] = record;
}

// ---- shading and compositing

float TrShadowDepth(float4 q, float4x4 transform)
{
    // Orthographic slices are linear in the projected z; perspective ones
    // in view depth up to MAXDEPTH.
    return (transform._44 > 0.5f ? q.z : q.w / TrMaxDepth - 0.001f) - 0.005f;
}

float3 TrLightSpot(float3 world, float4x4 transform, Texture3D<float> accum, Texture3D<float> blur, float4 colour,
                   bool direct)
{
    const float4 q = mul(float4(world, 1.0f), transform);
    const float w = abs(q.w) > 1e-6f ? q.w : 1e-6f;
    const float3 uvw = float3(0.5f * q.x / w + 0.5f, 0.5f - 0.5f * q.y / w, TrShadowDepth(q, transform));
    const float s = accum.SampleLevel(TrLinearClamp, uvw, 0);
    const float b = blur.SampleLevel(TrLinearClamp, uvw, 0);
    float3 light = exp2(-TrAmbientAbsorb * b) * TrAmbientIntensity;
    if (direct)
        light += (exp2(-2.0f * s * TrShadowAbsorb) + 0.2f * exp2(-0.5f * s * TrShadowAbsorb)
                  + 0.1f * exp2(-0.1f * s * TrShadowAbsorb))
                 * colour.rgb;
    return light;
}

float3 TrLightPoint(float3 world, float4x4 view, Texture3D<float> accum, Texture3D<float> blur, float4 colour)
{
    const float3 v = mul(float4(world, 1.0f), view).xyz;
    const float r = max(length(v), 1e-6f);
    const float3 uvw = float3(frac(acos(clamp(v.z / r, -1.0f, 1.0f)) / TR_PI),
                              frac(atan2(v.y, v.x) / (2.0f * TR_PI)), r / TrMaxDepth - 0.005f);
    const float s = accum.SampleLevel(TrLinearClamp, uvw, 0);
    const float b = blur.SampleLevel(TrLinearClamp, uvw, 0);
    const float fade = saturate(1.0f - uvw.z);
    const float3 direct = (exp2(-2.0f * s * TrShadowAbsorb) + 0.2f * exp2(-0.5f * s * TrShadowAbsorb)
                           + 0.1f * exp2(-0.1f * s * TrShadowAbsorb))
                          * colour.rgb;
    return direct * pow(fade, 4.0f) + exp2(-TrAmbientAbsorb * b) * TrAmbientIntensity * fade * fade;
}

#define TR_SAMPLES 512u
groupshared float4 g_trSamples[TR_SAMPLES];

void TrFinal(uint3 group, uint thread, bool points)
{
    const uint index = TrGroupIndex(group);
    if (index >= TrSpanCount()) return;
    const TrSpanRecord record = TrRecords[index];
    const uint2 column = uint2(record.a.x & 0xffffu, record.a.x >> 16);
    const uint words[7] = {record.a.y, record.a.z, record.a.w, record.b.x, record.b.y, record.b.z, record.b.w};
    float3 colour = float3(0, 0, 0);
    float alpha = 0.0f;
    for (uint k = 0; k < 7u; ++k) {
        const uint word = words[k];
        if (word == 0xffffffffu) continue; // uniform across the group
        const uint start = word & 0xffffu, end = word >> 16;
        const uint count = min(end + 1u - min(start, end + 1u), 64u) * 8u;
        for (uint i = thread; i < count; i += 64u) {
            const uint3 cell = uint3(column, start * 8u + i);
            const float3 p = (float3(cell) + 0.5f) * TrInvGridSize;
            const float3 world = TrGridToWorld(p, TR_PERSPECTIVE);
            float4 c = float4(1, 1, 1, 1);
            const float d = TrField(world, c);
            c.a = TrDistanceToAlpha(d) * exp2(-max(p.z - 0.8f, 0.0f) * 30.0f);
            float3 light;
            if (points)
                light = TrLightPoint(world, TrShadowPointView0, TrShadowAccum0, TrShadowBlur0, TrShadowLightColour0)
                        + TrLightPoint(world, TrShadowPointView1, TrShadowAccum1, TrShadowBlur1, TrShadowLightColour1);
            else
                light = TrLightSpot(world, TrShadowTransform0, TrShadowAccum0, TrShadowBlur0, TrShadowLightColour0,
                                    true);
            c.rgb *= light;
            g_trSamples[i] = c;
        }
        GroupMemoryBarrierWithGroupSync();
        if (thread == 0u)
            for (uint j = 0; j < count; ++j) {
                const float4 c = g_trSamples[j];
                colour += c.rgb * c.a * (1.0f - alpha);
                alpha += c.a * (1.0f - alpha);
            }
        GroupMemoryBarrierWithGroupSync();
    }
    if (thread == 0u) TrRWResult[uint3(column, 0)] = float4(colour, alpha);
}

[numthreads(64, 1, 1)]
void TrFinalCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    TrFinal(group, thread, false);
}

[numthreads(64, 1, 1)]
void TrFinalPointsCS(uint3 group : SV_GroupID, uint thread : SV_GroupIndex)
{
    TrFinal(group, thread, true);
}

// ---- shadow accumulation along a light's depth

[numthreads(8, 8, 1)]
void TrCompositeShadowSpansCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= TrGridWidth || id.y >= TrGridHeight) return;
    float a = 0.0f;
    for (uint z = 0; z < TrGridDepth; ++z) {
        TrRWShadowAccum[uint3(id.xy, z)] = a;
        a = 0.98f * a + TrDistanceToAlpha(TrLevel0.Load(int4(id.xy, z, 0)));
    }
}

#define TR_TECHNIQUE(Name, Entry)                                                                                     \
    technique11 Name { pass P0 { SetComputeShader(CompileShader(cs_5_0, Entry())); } }
TR_TECHNIQUE(ClearVolume, TrClearCS)
TR_TECHNIQUE(WriteSpanDispatch, TrWriteDispatchCS)
TR_TECHNIQUE(GenerateDistanceFieldLevel0, TrLevel0CS)
TR_TECHNIQUE(GenerateDistanceFieldLevel0Ortho, TrLevel0OrthoCS)
TR_TECHNIQUE(GenerateDistanceFieldLevel0Point, TrLevel0PointCS)
TR_TECHNIQUE(GenerateSpans, TrGenerateSpansCS)
TR_TECHNIQUE(GenerateShadowSpans, TrGenerateShadowSpansCS)
TR_TECHNIQUE(EvaluateDistanceFieldSpan, TrEvaluateSpanCS)
TR_TECHNIQUE(EvaluateDistanceFieldSpanOrtho, TrEvaluateSpanOrthoCS)
TR_TECHNIQUE(EvaluateDistanceFieldSpanPoint, TrEvaluateSpanPointCS)
TR_TECHNIQUE(EvaluateDistanceFieldSpanSpot, TrEvaluateSpanSpotCS)
TR_TECHNIQUE(GenerateSpans2, TrGenerateSpans2CS)
TR_TECHNIQUE(EvaluateDistanceFieldSpanFinal, TrFinalCS)
TR_TECHNIQUE(EvaluateDistanceFieldSpanFinalPoints, TrFinalPointsCS)
TR_TECHNIQUE(CompositeShadowSpans, TrCompositeShadowSpansCS)
