// Edges drawn as lines by the uber shader: an object's edge list (pairs of
// point indices) goes through the mesh vertex stage; a geometry stage looks
// up each edge's two polygons in the winged-edge table, keeps the edge when
// its kind is shown and passes it on as a line ("LinesDefault") or as a
// screen-facing quad of the line thickness ("LinesExpandedDefault"). The
// colour is the current material's (the node's line colour), optionally
// times the points' colours.
//
// Needs the uber shader's MeshVertex, MeshPoint, UnpackMeshVertex,
// GeometryStageVertex (what its geometry stages append), MeshVS, Positions,
// World, ViewProjection, EyePosition, MaterialColour and BoundedIndex.

StructuredBuffer<uint4> LineWingedEdges : OBJECTWINGEDEDGEBUFFER;
float LineThickness : OBJECTLINETHICKNESS;
float LineNormalDifference : OBJECTLINENORMALDIFFERENCE;
float LineZBias : OBJECTLINEZBIAS;
float4 LineWeights : OBJECTLINEWEIGHTS0; // unshared, silhouette, normal difference, other
uint LineMode : OBJECTLINEMODE;          // kinds shown: 1 silhouette, 2 normal difference, 4 unshared, 8 other
uint LineUseVertexColours : OBJECTLINEUSEVERTEXCOLOURS;
// The first edge of the draw: a long edge list is drawn in several draws,
// and the primitive id counts from 0 in each.
uint LineFirstEdge : FIRSTPRIMITIVE;

static const uint kLineNoWing = 0xFFFFFFFFu;
static const uint kLineReversed = 0x80000000u;

RasterizerState LinesDefaultRasterState { CullMode = NONE; FillMode = SOLID; };

// A line's vertex: its position, colour and world position (for the clip
// box); the rest of the geometry stages' structure stays zero.
GeometryStageVertex LineVertex(float4 position, float4 colour, float3 worldPosition)
{
    GeometryStageVertex o = (GeometryStageVertex)0;
    o.position = position;
    o.colour = colour;
    o.worldPosition = worldPosition;
    return o;
}

float3 LineWorldPoint(uint index)
{
    uint count, stride;
    Positions.GetDimensions(count, stride);
    return mul(float4(Positions[BoundedIndex(index, count)].xyz, 1.0), World).xyz;
}

// The world normal of the polygon on one side of the edge (low, high), in
// the polygon's own winding; false when no polygon lies on that side.
bool LineWingNormal(uint low, uint high, uint wing, out float3 normal)
{
    normal = float3(0, 0, 0);
    if (wing == kLineNoWing)
        return false;
    float3 a = LineWorldPoint(low), b = LineWorldPoint(high), c = LineWorldPoint(wing & ~kLineReversed);
    // A reversed wing follows the low point in a polygon running high, low.
    if ((wing & kLineReversed) != 0) {
        float3 t = a;
        a = b;
        b = t;
    }
    normal = cross(b - a, c - a);
    float len = length(normal);
    normal = len > 1e-12 ? normal / len : float3(0, 0, 0);
    return true;
}

// The weight of the edge's kind when that kind is shown, else 0. An edge
// without winged-edge data counts as "other".
float LineKindWeight(uint edge, float3 edgePoint)
{
    uint count, stride;
    LineWingedEdges.GetDimensions(count, stride);
    uint kind = 8;
    float weight = LineWeights.w;
    if (count > 0) {
        uint4 w = LineWingedEdges[BoundedIndex(edge, count)];
        float3 na, nb;
        bool hasA = LineWingNormal(w.x, w.y, w.z, na);
        bool hasB = LineWingNormal(w.x, w.y, w.w, nb);
        if (!hasA || !hasB) {
            kind = 4;
            weight = LineWeights.x;
        } else {
            float3 toEye = EyePosition - edgePoint;
            if (dot(na, toEye) * dot(nb, toEye) < 0.0) {
                kind = 1;
                weight = LineWeights.y;
            } else if (dot(na, nb) < LineNormalDifference) {
                kind = 2;
                weight = LineWeights.z;
            }
        }
    }
    return (LineMode & kind) != 0 ? weight : 0.0;
}

float4 LineColour(MeshPoint v, float weight)
{
    float4 colour = MaterialColour;
    if (LineUseVertexColours != 0)
        colour *= v.colour;
    colour.a *= saturate(weight);
    return colour;
}

// Clip-space position pulled towards the camera by the depth bias.
float4 LineBiased(float4 position)
{
    position.z -= LineZBias * position.w;
    return position;
}

[maxvertexcount(2)]
void LinesGS(line MeshVertex vertices[2], uint edge : SV_PrimitiveID, inout LineStream<GeometryStageVertex> output)
{
    const MeshPoint input[2] = {UnpackMeshVertex(vertices[0]), UnpackMeshVertex(vertices[1])};
    float weight = LineKindWeight(edge + LineFirstEdge, 0.5 * (input[0].worldPosition + input[1].worldPosition));
    if (weight <= 0.0)
        return;
    for (int k = 0; k < 2; ++k)
        output.Append(LineVertex(LineBiased(input[k].position), LineColour(input[k], weight), input[k].worldPosition));
}

[maxvertexcount(4)]
void LinesExpandedGS(line MeshVertex vertices[2], uint edge : SV_PrimitiveID,
                     inout TriangleStream<GeometryStageVertex> output)
{
    const MeshPoint input[2] = {UnpackMeshVertex(vertices[0]), UnpackMeshVertex(vertices[1])};
    float weight = LineKindWeight(edge + LineFirstEdge, 0.5 * (input[0].worldPosition + input[1].worldPosition));
    if (weight <= 0.0)
        return;
    float4 p0 = LineBiased(input[0].position), p1 = LineBiased(input[1].position);
    // Both ends in front of the camera: the quad is built across the
    // edge's direction on screen, the thickness measured in normalised
    // device units.
    if (p0.w <= 1e-6 || p1.w <= 1e-6)
        return;
    float2 s0 = p0.xy / p0.w, s1 = p1.xy / p1.w;
    float2 along = s1 - s0;
    float len = length(along);
    float2 across = len > 1e-8 ? float2(-along.y, along.x) / len : float2(0, 1);
    float2 offset = across * 0.5 * LineThickness;
    const float4 c0 = LineColour(input[0], weight), c1 = LineColour(input[1], weight);
    const float3 w0 = input[0].worldPosition, w1 = input[1].worldPosition;
    output.Append(LineVertex(float4((s0 + offset) * p0.w, p0.z, p0.w), c0, w0));
    output.Append(LineVertex(float4((s0 - offset) * p0.w, p0.z, p0.w), c0, w0));
    output.Append(LineVertex(float4((s1 + offset) * p1.w, p1.z, p1.w), c1, w1));
    output.Append(LineVertex(float4((s1 - offset) * p1.w, p1.z, p1.w), c1, w1));
}

float4 LinesPS(GeometryStageVertex i) : SV_Target
{
    ClipToClipBox(i.worldPosition);
    return i.colour;
}

technique11 LinesDefault
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MeshVS()));
        SetGeometryShader(CompileShader(gs_5_0, LinesGS()));
        SetPixelShader(CompileShader(ps_5_0, LinesPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthTestOnly, 0);
        SetRasterizerState(LinesDefaultRasterState);
    }
}

technique11 LinesExpandedDefault
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MeshVS()));
        SetGeometryShader(CompileShader(gs_5_0, LinesExpandedGS()));
        SetPixelShader(CompileShader(ps_5_0, LinesPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthTestOnly, 0);
        SetRasterizerState(LinesDefaultRasterState);
    }
}
