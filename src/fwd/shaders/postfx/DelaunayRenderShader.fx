// Draws the 2D Voronoi generator's triangulation as a faceted surface.
// Every vertex is a Delaunay point fetched through the index list by vertex
// id (the draw is unindexed, its count written by the generator). Each
// triangle takes one colour (the darkest of its three point colours, or the
// mean of sixteen video samples inside it) and its face normal, so the
// surface is flat-shaded; a depth video displaces the points along z.
//
// RenderTriangles      forward colour, blended by CurrentBlendState.
// DeferredGBufferPass  the engine's G-buffer layout (albedo and object
//                      index; view-space normal and material index;
//                      roughness, metallicness, specularity; emission).
// RenderLines          the edges added over the scene at LINEALPHA.
// ...Subd, Shadow      the same split by the tessellator (patches of three
//                      points): the depth video displaces the new points
//                      too; a linked gradient lowers the split where it is
//                      bright; with CULLALPHATRIANGLES and video colours a
//                      triangle over transparent video is dropped. Shadow
//                      writes depth only.
// CaptureTriangleOctreeGeometry  compute, one thread per drawn triangle
//                      (the count is the first word of the draw arguments,
//                      DELAUNAYDRAWARGUMENTS): the triangle as the scene
//                      triangle record of the octree's capture, at
//                      SCENETRIANGLEINDEXOFFSET plus its index.
// RenderGeneratePoints the surface points of the point cache (see
//                      GeneratedPoints.h), no depth test.
//
// Every technique places a point the same way: bounds space, the depth
// video's displacement, BOUNDSTRANSFORM, WORLD, the clone instance's
// transform (with NUMCLONEINSTANCES above 0), VIEW, the second eye's
// sideways shift of an omnidirectional stereo camera, PROJECTION.

#include "ShaderSharedStructures.h"
#include "CloneInstancing.h"

#define READ_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;

READ_BUFFER(float4, PointElement, DelaunayPointBuffer, DELAUNAYPOINTBUFFER)
READ_BUFFER(float4, ColourElement, DelaunayColourBuffer, DELAUNAYCOLOURBUFFER)
READ_BUFFER(float4, NormalElement, DelaunayNormalBuffer, DELAUNAYNORMALBUFFER)
READ_BUFFER(uint, IndexElement, IndexBuffer, INDEXBUFFER)
READ_BUFFER(uint, DrawWordElement, DelaunayDrawArguments, DELAUNAYDRAWARGUMENTS)

float4x4 World : WORLD;
float4x4 View : VIEW;
float4x4 Projection : PROJECTION;
float4x4 BoundsTransform : BOUNDSTRANSFORM;
float4x4 InvBoundsTransform : INVBOUNDSTRANSFORM;
float4 MaterialColour : MATERIALCOLOUR = float4(1, 1, 1, 1);
int MaterialIndex : MATERIALINDEX;
int ObjectIndex : OBJECTINDEX;
MaterialProperties CurrentMaterial : CURRENTMATERIALPARAMETERS;
float ColourAlphaThreshold : COLOURALPHATHRESHOLD = 0;
float ConstantColourBlend : CONSTANTCOLOURBLEND = 0;
float DepthDisplaceAmount : DEPTHDISPLACEAMOUNT = 0.1;
float LineAlpha : LINEALPHA = 0;
float TessellationAmount : TESSELLATIONAMOUNT = 0;
int CullAlphaTriangles : CULLALPHATRIANGLES = 0;
int UseVideoTextureColours : USEVIDEOTEXTURECOLOURS = 0;
int UseGradient : USEGRADIENT = 0;
float4 BarycentricCoords[32] : BARYCENTRICCOORDS;
uint NumCloneInstances : NUMCLONEINSTANCES = 0;
StructuredBuffer<CloneMatrix> CloneTransforms : CLONETRANSFORMBUFFER;
float4x4 GradientTransform : GRADIENTTRANSFORM;
float GradientInnerRange : GRADIENTINNERRANGE = 0;
float GradientOuterRange : GRADIENTOUTERRANGE = 1;
float GradientFalloffPower : GRADIENTFALLOFFPOWER = 1;
int GradientIsLinear : GRADIENTISLINEAR = 1;
float4 GradientColour0 : GRADIENTCOLOUR0 = float4(0, 0, 0, 1);
float4 GradientColour1 : GRADIENTCOLOUR1 = float4(1, 1, 1, 1);
Texture2D VideoTexture : VIDEOTEXTURE;
Texture2D DepthVideoTexture : DEPTHVIDEOTEXTURE;

SamplerState LinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

BlendState CurrentBlendState {
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = INV_SRC_ALPHA;
    BlendOpAlpha = ADD;
};
BlendState NoBlend { BlendEnable[0] = FALSE; };
BlendState AdditiveBlend {
    BlendEnable[0] = TRUE;
    SrcBlend = ONE;
    DestBlend = ONE;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = ONE;
    BlendOpAlpha = ADD;
};
DepthStencilState DepthWrite { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
DepthStencilState DepthTestOnly { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS_EQUAL; };
DepthStencilState NoDepthTest { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState NoCulling { CullMode = NONE; FillMode = SOLID; };

static const float3 kLuminance = float3(0.62, 0.21, 0.11);

struct DelaunayVertex {
    float4 world : TEXCOORD0;
    float4 colour : TEXCOORD1;
    float2 uv : TEXCOORD2;
    float3 bounds : TEXCOORD3;               // the point before displacement
    uint instance : TEXCOORD4;
};

// One structure for every geometry stage of the effect (see the uber
// shader: glslang wants the appended structures alike).
struct FacetVertex {
    float4 position : SV_Position;
    float4 colour : TEXCOORD0;
    float3 normal : TEXCOORD1;
    float3 world : TEXCOORD2;
    uint viewport : SV_ViewportArrayIndex; // 0 but for the point generation
};

// The video's texture coordinate of a bounds-space point.
float2 VideoCoordinate(float3 P)
{
    uint w, h;
    VideoTexture.GetDimensions(w, h);
    float aspect = w > 0 ? float(h) / float(w) : 1.0;
    float2 screen = mul(float4(P, 1), BoundsTransform).xy;
    return float2(aspect * screen.x * 0.5 + 0.5, -screen.y * 0.5 + 0.5);
}

// A bounds-space point in the world: pushed back by the depth video's
// luminance, then through the bounds, the node and the clone instance.
float4 DelaunayWorld(float3 P, float2 uv, uint instance)
{
    float depth = dot(DepthVideoTexture.SampleLevel(LinearClamp, uv, 0).rgb, kLuminance);
    P.z -= depth * DepthDisplaceAmount;
    float4 world = mul(mul(float4(P, 1), BoundsTransform), World);
    uint clones, s;
    CloneTransforms.GetDimensions(clones, s);
    if (NumCloneInstances > 0 && clones > 0) {
        uint cloneIndex;
        world = mul(world, CloneTransformOf(CloneTransforms[min(instance, clones - 1)], cloneIndex));
    }
    return world;
}

// The vertex of index-list entry id in a clone instance.
DelaunayVertex DelaunayVertexAt(uint id, uint instance)
{
    uint n, s, points;
    IndexBuffer.GetDimensions(n, s);
    DelaunayPointBuffer.GetDimensions(points, s);
    uint p = id < n ? IndexBuffer[id].v : 0;
    DelaunayVertex o;
    o.instance = instance;
    if (p >= points) {
        o.world = float4(0, 0, 0, 1);
        o.colour = float4(0, 0, 0, 0);
        o.uv = float2(0, 0);
        o.bounds = float3(0, 0, 0);
        return o;
    }
    float3 P = DelaunayPointBuffer[p].v.xyz;
    uint colours;
    DelaunayColourBuffer.GetDimensions(colours, s);
    o.colour = p < colours ? DelaunayColourBuffer[p].v : float4(0, 0, 0, 0);
    o.uv = VideoCoordinate(P);
    o.bounds = P;
    o.world = DelaunayWorld(P, o.uv, instance);
    return o;
}

DelaunayVertex DelaunayVS(uint id : SV_VertexID, uint instance : SV_InstanceID)
{
    return DelaunayVertexAt(id, instance);
}

#include "StereoPanoramaOffset.h"

float4 ToClip(float3 world)
{
    float3 view = StereoOffset(mul(float4(world, 1), View).xyz);
    return mul(float4(view, 1), Projection);
}

// The facet's colour: sixteen video samples inside it, or the darkest of
// its points (the earlier one on a tie).
float4 FacetColour(DelaunayVertex v[3])
{
    float4 c;
    if (UseVideoTextureColours != 0) {
        c = float4(0, 0, 0, 0);
        [unroll] for (int k = 0; k < 16; ++k) {
            float2 b = BarycentricCoords[k].xy;
            float2 uv = v[0].uv + (v[1].uv - v[0].uv) * b.x + (v[2].uv - v[0].uv) * b.y;
            c += VideoTexture.SampleLevel(LinearClamp, uv, 0);
        }
        c /= 16.0;
    } else {
        c = v[0].colour;
        float darkest = dot(c.rgb, kLuminance);
        [unroll] for (int k = 1; k < 3; ++k) {
            float l = dot(v[k].colour.rgb, kLuminance);
            if (l < darkest) {
                darkest = l;
                c = v[k].colour;
            }
        }
    }
    return max(c, 0);
}

float3 FaceNormal(float3 p0, float3 p1, float3 p2)
{
    float3 a = p1 - p0, b = p2 - p0;
    float la = length(a), lb = length(b);
    if (la <= 0 || lb <= 0)
        return float3(0, 0, -1);
    float3 n = cross(a / la, b / lb);
    float ln = length(n);
    return ln > 0 ? n / ln : float3(0, 0, -1);
}

[maxvertexcount(3)]
void FacetGS(triangle DelaunayVertex input[3], inout TriangleStream<FacetVertex> stream)
{
    float4 c = FacetColour(input);
    if (c.a + 0.0001 < ColourAlphaThreshold)
        return;
    float3 normal = FaceNormal(input[0].world.xyz, input[1].world.xyz, input[2].world.xyz);
    [unroll] for (int k = 0; k < 3; ++k) {
        FacetVertex o;
        o.position = ToClip(input[k].world.xyz);
        o.colour = c;
        o.normal = normal;
        o.world = input[k].world.xyz;
        o.viewport = 0;
        stream.Append(o);
    }
}

[maxvertexcount(4)]
void EdgesGS(triangle DelaunayVertex input[3], inout LineStream<FacetVertex> stream)
{
    [unroll] for (int k = 0; k < 4; ++k) {
        DelaunayVertex v = input[k % 3];
        FacetVertex o;
        o.position = ToClip(v.world.xyz);
        // A little towards the camera, over the facets.
        o.position.z -= 0.0001 * o.position.w;
        o.colour = v.colour * LineAlpha;
        o.normal = float3(0, 0, -1);
        o.world = v.world.xyz;
        o.viewport = 0;
        stream.Append(o);
    }
}

// ---------------------------------------------------------------------------
// The subdivided techniques: each triangle is a patch of three points.

struct FacetPatchFactors {
    float edges[3] : SV_TessFactor;
    float inside : SV_InsideTessFactor;
};

// The split of a triangle: TESSELLATIONAMOUNT (at least 1, at most the
// tessellator's 64), lowered where a linked gradient is bright at the
// triangle's centre on the screen; 0 (the patch is dropped) for a triangle
// over transparent video when CULLALPHATRIANGLES asks.
float FacetTessellationFactor(float3 world0, float3 world1, float3 world2, float2 uv)
{
    if (CullAlphaTriangles != 0 && UseVideoTextureColours != 0 &&
        VideoTexture.SampleLevel(LinearClamp, uv, 0).a < 0.01)
        return 0;
    // NaN fails the comparison and ends at 1.
    float f = TessellationAmount >= 1.0 ? min(TessellationAmount, 64.0) : 1.0;
    if (UseGradient != 0) {
        float4 clip = ToClip((world0 + world1 + world2) / 3.0);
        float2 screen = clip.w != 0 ? clip.xy / clip.w : float2(0, 0);
        float2 g = mul(float4(screen, 0, 1), GradientTransform).xy;
        float d = GradientIsLinear != 0 ? abs(g.y) : length(g);
        float range = GradientOuterRange - GradientInnerRange;
        float t = range != 0 ? saturate((d - GradientInnerRange) / range) : (d >= GradientInnerRange ? 1.0 : 0.0);
        float4 colour = lerp(GradientColour0, GradientColour1, pow(t, GradientFalloffPower));
        f = max(f * saturate(1 - dot(colour.rgb, float3(1, 1, 1) / 3.0)), 1.0);
    }
    return f;
}

FacetPatchFactors FacetPatchConstants(InputPatch<DelaunayVertex, 3> patch)
{
    FacetPatchFactors o;
    float f = FacetTessellationFactor(patch[0].world.xyz, patch[1].world.xyz, patch[2].world.xyz,
                                      (patch[0].uv + patch[1].uv + patch[2].uv) / 3.0);
    o.edges[0] = f;
    o.edges[1] = f;
    o.edges[2] = f;
    o.inside = f;
    return o;
}

[domain("tri")]
[partitioning("integer")]
[outputtopology("triangle_cw")]
[outputcontrolpoints(3)]
[patchconstantfunc("FacetPatchConstants")]
[maxtessfactor(64.0)]
DelaunayVertex FacetHS(InputPatch<DelaunayVertex, 3> patch, uint i : SV_OutputControlPointID)
{
    return patch[i];
}

// A new point takes its triangle's point, colour and video coordinate
// barycentrically, and the depth video displaces it where it lies.
[domain("tri")]
DelaunayVertex FacetDS(FacetPatchFactors factors, float3 uvw : SV_DomainLocation,
                       const OutputPatch<DelaunayVertex, 3> patch)
{
    DelaunayVertex o;
    o.bounds = patch[0].bounds * uvw.x + patch[1].bounds * uvw.y + patch[2].bounds * uvw.z;
    o.colour = patch[0].colour * uvw.x + patch[1].colour * uvw.y + patch[2].colour * uvw.z;
    o.uv = patch[0].uv * uvw.x + patch[1].uv * uvw.y + patch[2].uv * uvw.z;
    o.instance = patch[0].instance;
    o.world = DelaunayWorld(o.bounds, o.uv, o.instance);
    return o;
}

float4 SurfaceColour(float4 c)
{
    return (c + ConstantColourBlend * (1 - c)) * MaterialColour;
}

float4 TrianglesPS(FacetVertex i) : SV_Target
{
    return SurfaceColour(i.colour);
}

GBufferOutput GBufferPS(FacetVertex i)
{
    float4 c = SurfaceColour(i.colour);
    float3 viewNormal = normalize(mul(float4(i.normal, 0), View).xyz);
    return OutputGBuffer(c, float3(0, 0, 0), viewNormal, PackMaterialId(ObjectIndex), PackMaterialId(MaterialIndex),
                         c.rgb * CurrentMaterial.m_luminosity, CurrentMaterial.m_specularity,
                         CurrentMaterial.m_roughness, CurrentMaterial.m_metallicness, 1.0);
}

float4 LinesPS(FacetVertex i) : SV_Target
{
    return i.colour;
}

float4 ShadowPS(FacetVertex i) : SV_Target
{
    return float4(1, 1, 1, 1);
}

// ---------------------------------------------------------------------------
// The triangle octree's capture and the point cache's surface points.

#define TRIANGLE_OCTREE_CAPTURE_HAS_INDICES
#include "TriangleOctreeCapture.h"
#include "GeneratedPoints.h"

// The triangles the last triangulation drew.
uint DrawnTriangleCount()
{
    uint words, s;
    DelaunayDrawArguments.GetDimensions(words, s);
    return words > 0 ? DelaunayDrawArguments[0].v / 3 : 0;
}

[numthreads(64, 1, 1)]
void CaptureTriangleOctreeGeometryCS(uint3 id : SV_DispatchThreadID)
{
    uint captured, stride;
    RWSceneTriangleBuffer.GetDimensions(captured, stride);
    if (id.x >= DrawnTriangleCount() || SceneTriangleIndexOffset + id.x >= captured)
        return;
    // While the octree captures, the view and projection take the world
    // into its grid.
    float3 p[3];
    float2 uv[3];
    float4 c[3];
    [unroll] for (uint k = 0; k < 3; ++k) {
        const DelaunayVertex v = DelaunayVertexAt(3 * id.x + k, 0);
        p[k] = mul(mul(v.world, View), Projection).xyz;
        uv[k] = v.uv;
        c[k] = UseVideoTextureColours != 0 ? VideoTexture.SampleLevel(LinearClamp, v.uv, 0) : v.colour;
    }
    const float3 face = FaceNormal(p[0], p[1], p[2]);
    WriteCapturedTriangle(id.x, CaptureTriangle(p[0], p[1], p[2], face, face, face, uv[0], uv[1], uv[2],
                                                saturate(c[0]), saturate(c[1]), saturate(c[2]), true, 0.0, 0, id.x));
}

[maxvertexcount(3)]
void PointGenerationGS(triangle DelaunayVertex input[3], inout TriangleStream<FacetVertex> stream)
{
    const float4 c = SurfaceColour(FacetColour(input));
    if (c.a + 0.0001 < ColourAlphaThreshold)
        return;
    float3 q[3];
    [unroll] for (int k = 0; k < 3; ++k)
        q[k] = FieldPointOf(mul(mul(input[k].world, View), Projection));
    const uint axis = FieldDominantAxis(q[0], q[1], q[2]);
    const float3 normal = FaceNormal(input[0].world.xyz, input[1].world.xyz, input[2].world.xyz);
    [unroll] for (int j = 0; j < 3; ++j) {
        FacetVertex o;
        o.position = FieldAxisPosition(q[j], axis);
        o.colour = c;
        o.normal = normal;
        o.world = input[j].world.xyz;
        o.viewport = axis;
        stream.Append(o);
    }
}

float4 PointGenerationPS(FacetVertex i) : SV_Target
{
    AppendGeneratedPoint(mul(float4(i.world, 1.0), View).xyz, saturate(i.colour.rgb), i.normal, MaterialIndex,
                         ObjectIndex);
    return float4(0, 0, 0, 0);
}

technique11 CaptureTriangleOctreeGeometry
{
    pass P0
    {
        SetComputeShader(CompileShader(cs_5_0, CaptureTriangleOctreeGeometryCS()));
    }
}

technique11 RenderGeneratePoints
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, DelaunayVS()));
        SetGeometryShader(CompileShader(gs_5_0, PointGenerationGS()));
        SetPixelShader(CompileShader(ps_5_0, PointGenerationPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthTest, 0);
        SetRasterizerState(NoCulling);
    }
}

technique11 RenderTriangles
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, DelaunayVS()));
        SetGeometryShader(CompileShader(gs_5_0, FacetGS()));
        SetPixelShader(CompileShader(ps_5_0, TrianglesPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(NoCulling);
    }
}

technique11 DeferredGBufferPass
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, DelaunayVS()));
        SetGeometryShader(CompileShader(gs_5_0, FacetGS()));
        SetPixelShader(CompileShader(ps_5_0, GBufferPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(NoCulling);
    }
}

technique11 RenderLines
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, DelaunayVS()));
        SetGeometryShader(CompileShader(gs_5_0, EdgesGS()));
        SetPixelShader(CompileShader(ps_5_0, LinesPS()));
        SetBlendState(AdditiveBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthTestOnly, 0);
        SetRasterizerState(NoCulling);
    }
}

technique11 RenderTrianglesSubd
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, DelaunayVS()));
        SetHullShader(CompileShader(hs_5_0, FacetHS()));
        SetDomainShader(CompileShader(ds_5_0, FacetDS()));
        SetGeometryShader(CompileShader(gs_5_0, FacetGS()));
        SetPixelShader(CompileShader(ps_5_0, TrianglesPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(NoCulling);
    }
}

technique11 DeferredGBufferPassSubd
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, DelaunayVS()));
        SetHullShader(CompileShader(hs_5_0, FacetHS()));
        SetDomainShader(CompileShader(ds_5_0, FacetDS()));
        SetGeometryShader(CompileShader(gs_5_0, FacetGS()));
        SetPixelShader(CompileShader(ps_5_0, GBufferPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(NoCulling);
    }
}

technique11 Shadow
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, DelaunayVS()));
        SetHullShader(CompileShader(hs_5_0, FacetHS()));
        SetDomainShader(CompileShader(ds_5_0, FacetDS()));
        SetGeometryShader(CompileShader(gs_5_0, FacetGS()));
        SetPixelShader(CompileShader(ps_5_0, ShadowPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(NoCulling);
    }
}
