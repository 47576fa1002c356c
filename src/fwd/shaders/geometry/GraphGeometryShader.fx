// The graph geometry's generator: a ring of samples (newest first) turned
// into the area under the curve and the curve itself.
//
// Ring element: x the value's bits, y its time in hundredths of a second;
// 0xFFFFFFFF in y marks an empty element. UpdateGraphBufferHead writes the
// ring shifted by one into a second buffer, the new sample first, and
// counts the samples (at most the ring's size) in the counter's first word.
//
// GenerateGeometryLinear / GenerateGeometryRadial, one thread per element
// i: vertices 4i .. 4i + 3 are the curve and bottom points of sample i and
// of the older sample i + 1; the polygon (4i, 4i + 1, 4i + 3, 4i + 2) is the
// area between them (clockwise as seen from the front, -z) and the edge
// (4i, 4i + 2) the curve. The value is
// normalised over MINVALUE .. MAXVALUE to n in 0 .. 1.
//   linear: y = n x AMPLITUDESCALE over a bottom at 0; x = frac(t / D) x 2 - 1
//           by the sample's time t (add mode 0, head), or 1 - 2 age / D by
//           its age (add mode 1, tail); a segment across the wrap is hidden.
//   radial: radius (0.5 + 0.5 n) x AMPLITUDESCALE over a bottom at half of
//           it, angle 2 pi t / D clockwise from the top (head) or
//           -2 pi age / D (tail).
// D is MAXDISPLAYTIME; a segment whose older sample is more than D old, or
// that lacks a sample, is hidden: its four vertices lie far outside any
// view and its primitives are degenerate.
//
// Every element has its edge and polygon slot (a hidden one is empty), so
// the vertex, edge and polygon counts are fixed by the ring's size.
//
// GenerateLineIndexBuffer and GenerateTriangleIndexBuffer turn the edges
// and polygons into index lists (2 and 6 per element).
//
// Every buffer index is checked against the buffer's length.

struct GraphSample { uint2 v; };
StructuredBuffer<GraphSample> GraphRing : GRAPHBUFFER;
struct GraphSampleOut { uint2 v; };
RWStructuredBuffer<GraphSampleOut> GraphRingOut : RWGRAPHBUFFER;
struct GraphCounter { uint v; };
RWStructuredBuffer<GraphCounter> GraphCount : RWGRAPHCOUNTERBUFFER;

float NewValue : NEWVALUE;
uint NewTime : NEWTIME;
uint GraphBufferSize : GRAPHBUFFERSIZE;
float MaxValue : MAXVALUE;
float MinValue : MINVALUE;
uint GraphAddMode : GRAPHADDMODE;
float AmplitudeScale : AMPLITUDESCALE;
float MaxDisplayTime : MAXDISPLAYTIME;
float4 BottomColour : BOTTOMCOLOUR;
int UseColourRampTexture : USECOLOURRAMPTEXTURE;
Texture2D ColourRampTexture : COLOURRAMPTEXTURE;
SamplerState GraphRampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

struct GraphPosition { float4 v; };
RWStructuredBuffer<GraphPosition> OutPositions : RWPOSITIONBUFFER;
struct GraphNormal { float4 v; };
RWStructuredBuffer<GraphNormal> OutNormals : RWNORMALBUFFER;
struct GraphUV { float4 v; };
RWStructuredBuffer<GraphUV> OutUVs : RWUVBUFFER;
struct GraphColour { float4 v; };
RWStructuredBuffer<GraphColour> OutColours : RWCOLOURBUFFER;
struct GraphPolygonIndex { uint v; };
RWStructuredBuffer<GraphPolygonIndex> OutPolygonIndices : RWPOLYGONINDEXBUFFER;
struct GraphPolygon { uint2 v; };
RWStructuredBuffer<GraphPolygon> OutPolygons : RWPOLYGONOFFSETCOUNTBUFFER;
struct GraphEdge { uint4 v; };
RWStructuredBuffer<GraphEdge> OutEdges : RWWINGEDEDGEBUFFER;

struct GraphEdgeIn { uint4 v; };
StructuredBuffer<GraphEdgeIn> Edges : WINGEDEDGEBUFFER;
struct GraphPolygonIndexIn { uint v; };
StructuredBuffer<GraphPolygonIndexIn> PolygonIndices : POLYGONINDEXBUFFER;
struct GraphPolygonIn { uint2 v; };
StructuredBuffer<GraphPolygonIn> Polygons : POLYGONOFFSETCOUNTBUFFER;
struct GraphIndex { uint v; };
RWStructuredBuffer<GraphIndex> OutIndices : RWINDEXBUFFER;

static const uint kGraphEmpty = 0xFFFFFFFFu;
static const uint kGraphNoWing = 0xFFFFFFFFu;
static const float kGraphTwoPi = 6.28318530718;
static const float4 kGraphHidden = float4(1.0e9, 1.0e9, 1.0e9, 1.0);

uint RingLength()
{
    uint count, stride;
    GraphRing.GetDimensions(count, stride);
    return min(count, GraphBufferSize);
}

[numthreads(64, 1, 1)]
void UpdateGraphBufferHeadCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint inCount, outCount, stride;
    GraphRing.GetDimensions(inCount, stride);
    GraphRingOut.GetDimensions(outCount, stride);
    uint n = min(GraphBufferSize, outCount);
    if (i >= n)
        return;
    if (i == 0) {
        GraphRingOut[0].v = uint2(asuint(NewValue), NewTime);
        uint counters;
        GraphCount.GetDimensions(counters, stride);
        if (counters > 0)
            GraphCount[0].v = min(GraphCount[0].v + 1, n);
    } else {
        GraphRingOut[i].v = i - 1 < inCount ? GraphRing[i - 1].v : uint2(kGraphEmpty, kGraphEmpty);
    }
}

float GraphNormalised(float value)
{
    float range = MaxValue - MinValue;
    return abs(range) > 1e-20 ? saturate((value - MinValue) / range) : 0.5;
}

// Place of a sample along the graph: 0 .. 1 of the width or of the turn.
float GraphPlace(uint time, bool straight)
{
    float d = max(MaxDisplayTime, 0.01);
    float seconds = float(time) * 0.01;
    if (GraphAddMode == 0)
        return frac(seconds / d);
    float age = float(NewTime - min(time, NewTime)) * 0.01;
    return straight ? 1.0 - age / d : -age / d;
}

void GraphPoints(uint2 sample, bool straight, out float4 top, out float4 bottom, out float n, out float place)
{
    n = GraphNormalised(asfloat(sample.x));
    place = GraphPlace(sample.y, straight);
    if (straight) {
        float x = place * 2.0 - 1.0;
        top = float4(x, n * AmplitudeScale, 0.0, 1.0);
        bottom = float4(x, 0.0, 0.0, 1.0);
    } else {
        float a = place * kGraphTwoPi;
        float2 direction = float2(sin(a), cos(a));
        float r = (0.5 + 0.5 * n) * AmplitudeScale;
        top = float4(direction * r, 0.0, 1.0);
        bottom = float4(direction * (0.5 * AmplitudeScale), 0.0, 1.0);
    }
}

float4 GraphTopColour(float n)
{
    if (UseColourRampTexture != 0)
        return ColourRampTexture.SampleLevel(GraphRampSampler, float2(n, 0.5), 0);
    return float4(1, 1, 1, 1);
}

void GenerateGeometry(uint i, bool straight)
{
    uint n = RingLength();
    uint positions, stride;
    OutPositions.GetDimensions(positions, stride);
    if (i >= n || 4 * i + 3 >= positions)
        return;
    uint2 newer = GraphRing[i].v;
    uint2 older = i + 1 < n ? GraphRing[i + 1].v : uint2(kGraphEmpty, kGraphEmpty);
    float d = max(MaxDisplayTime, 0.01);
    bool shown = newer.y != kGraphEmpty && older.y != kGraphEmpty && older.y <= newer.y && newer.y <= NewTime &&
                 float(NewTime - older.y) * 0.01 <= d;
    float4 top0, bottom0, top1, bottom1;
    float n0, n1, place0, place1;
    GraphPoints(newer, straight, top0, bottom0, n0, place0);
    GraphPoints(older, straight, top1, bottom1, n1, place1);
    // Across the wrap the newer sample lies left of the older one.
    if (straight && place0 < place1)
        shown = false;
    uint base = 4 * i;
    if (!shown) {
        top0 = bottom0 = top1 = bottom1 = kGraphHidden;
    }
    OutPositions[base].v = top0;
    OutPositions[base + 1].v = bottom0;
    OutPositions[base + 2].v = top1;
    OutPositions[base + 3].v = bottom1;
    for (uint k = 0; k < 4; ++k)
        OutNormals[base + k].v = float4(0, 0, -1, 0);
    float u0 = straight ? top0.x * 0.5 + 0.5 : frac(place0);
    float u1 = straight ? top1.x * 0.5 + 0.5 : frac(place1);
    OutUVs[base].v = float4(u0, n0, 0, 0);
    OutUVs[base + 1].v = float4(u0, 0, 0, 0);
    OutUVs[base + 2].v = float4(u1, n1, 0, 0);
    OutUVs[base + 3].v = float4(u1, 0, 0, 0);
    OutColours[base].v = GraphTopColour(n0);
    OutColours[base + 1].v = BottomColour;
    OutColours[base + 2].v = GraphTopColour(n1);
    OutColours[base + 3].v = BottomColour;

    uint polygons, edges, corners;
    OutPolygons.GetDimensions(polygons, stride);
    OutEdges.GetDimensions(edges, stride);
    OutPolygonIndices.GetDimensions(corners, stride);
    if (i < polygons)
        OutPolygons[i].v = uint2(base, shown ? 4 : 0);
    if (base + 3 < corners) {
        OutPolygonIndices[base].v = base;
        OutPolygonIndices[base + 1].v = base + 1;
        OutPolygonIndices[base + 2].v = base + 3;
        OutPolygonIndices[base + 3].v = base + 2;
    }
    if (i < edges)
        OutEdges[i].v = shown ? uint4(base, base + 2, kGraphNoWing, kGraphNoWing)
                              : uint4(base, base, kGraphNoWing, kGraphNoWing);
}

[numthreads(64, 1, 1)]
void GenerateGeometryLinearCS(uint3 id : SV_DispatchThreadID) { GenerateGeometry(id.x, true); }

[numthreads(64, 1, 1)]
void GenerateGeometryRadialCS(uint3 id : SV_DispatchThreadID) { GenerateGeometry(id.x, false); }

[numthreads(64, 1, 1)]
void GenerateLineIndexBufferCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint edges, indices, stride;
    Edges.GetDimensions(edges, stride);
    OutIndices.GetDimensions(indices, stride);
    if (i >= edges || 2 * i + 1 >= indices)
        return;
    uint4 e = Edges[i].v;
    OutIndices[2 * i].v = e.x;
    OutIndices[2 * i + 1].v = e.y;
}

[numthreads(64, 1, 1)]
void GenerateTriangleIndexBufferCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint polygons, corners, indices, stride;
    Polygons.GetDimensions(polygons, stride);
    PolygonIndices.GetDimensions(corners, stride);
    OutIndices.GetDimensions(indices, stride);
    if (i >= polygons || 6 * i + 5 >= indices)
        return;
    uint2 p = Polygons[i].v;
    uint c[4] = {4 * i, 4 * i, 4 * i, 4 * i};
    if (p.y >= 4 && p.x + 3 < corners) {
        for (uint k = 0; k < 4; ++k)
            c[k] = PolygonIndices[p.x + k].v;
    }
    OutIndices[6 * i].v = c[0];
    OutIndices[6 * i + 1].v = c[1];
    OutIndices[6 * i + 2].v = c[2];
    OutIndices[6 * i + 3].v = c[0];
    OutIndices[6 * i + 4].v = c[2];
    OutIndices[6 * i + 5].v = c[3];
}

#define GRAPH_TECHNIQUE(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
GRAPH_TECHNIQUE(UpdateGraphBufferHead)
GRAPH_TECHNIQUE(GenerateGeometryLinear)
GRAPH_TECHNIQUE(GenerateGeometryRadial)
GRAPH_TECHNIQUE(GenerateLineIndexBuffer)
GRAPH_TECHNIQUE(GenerateTriangleIndexBuffer)
