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
// Shadow               depth only.

#include "ShaderSharedStructures.h"

#define READ_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;

READ_BUFFER(float4, PointElement, DelaunayPointBuffer, DELAUNAYPOINTBUFFER)
READ_BUFFER(float4, ColourElement, DelaunayColourBuffer, DELAUNAYCOLOURBUFFER)
READ_BUFFER(float4, NormalElement, DelaunayNormalBuffer, DELAUNAYNORMALBUFFER)
READ_BUFFER(uint, IndexElement, IndexBuffer, INDEXBUFFER)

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
RasterizerState NoCulling { CullMode = NONE; FillMode = SOLID; };

static const float3 kLuminance = float3(0.62, 0.21, 0.11);

struct DelaunayVertex {
    float4 world : TEXCOORD0;
    float4 colour : TEXCOORD1;
    float2 uv : TEXCOORD2;
};

// One structure for every geometry stage of the effect (see the uber
// shader: glslang wants the appended structures alike).
struct FacetVertex {
    float4 position : SV_Position;
    float4 colour : TEXCOORD0;
    float3 normal : TEXCOORD1;
    float3 world : TEXCOORD2;
};

DelaunayVertex DelaunayVS(uint id : SV_VertexID)
{
    uint n, s, points;
    IndexBuffer.GetDimensions(n, s);
    DelaunayPointBuffer.GetDimensions(points, s);
    uint p = id < n ? IndexBuffer[id].v : 0;
    DelaunayVertex o;
    if (p >= points) {
        o.world = float4(0, 0, 0, 1);
        o.colour = float4(0, 0, 0, 0);
        o.uv = float2(0, 0);
        return o;
    }
    float3 P = DelaunayPointBuffer[p].v.xyz;
    uint colours;
    DelaunayColourBuffer.GetDimensions(colours, s);
    o.colour = p < colours ? DelaunayColourBuffer[p].v : float4(0, 0, 0, 0);
    uint w, h;
    VideoTexture.GetDimensions(w, h);
    float aspect = w > 0 ? float(h) / float(w) : 1.0;
    float2 screen = mul(float4(P, 1), BoundsTransform).xy;
    o.uv = float2(aspect * screen.x * 0.5 + 0.5, -screen.y * 0.5 + 0.5);
    float depth = dot(DepthVideoTexture.SampleLevel(LinearClamp, o.uv, 0).rgb, kLuminance);
    P.z -= depth * DepthDisplaceAmount;
    o.world = mul(mul(float4(P, 1), BoundsTransform), World);
    return o;
}

float4 ToClip(float3 world)
{
    return mul(mul(float4(world, 1), View), Projection);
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
        stream.Append(o);
    }
}

float4 SurfaceColour(float4 c)
{
    return (c + ConstantColourBlend * (1 - c)) * MaterialColour;
}

float4 TrianglesPS(FacetVertex i) : SV_Target
{
    return SurfaceColour(i.colour);
}

struct GBufferOutput {
    float4 colour : SV_Target0;
    float4 normal : SV_Target1;
    float4 specular : SV_Target2;
    float4 bakedLighting : SV_Target3;
};

GBufferOutput GBufferPS(FacetVertex i)
{
    GBufferOutput o;
    float4 c = SurfaceColour(i.colour);
    o.colour = float4(c.rgb, clamp(ObjectIndex, 0, 255) / 255.0);
    float3 viewNormal = normalize(mul(float4(i.normal, 0), View).xyz);
    o.normal = float4(viewNormal, clamp(MaterialIndex, 0, MAX_MATERIAL_RECORDS - 1) / 255.0);
    o.specular = float4(CurrentMaterial.m_roughness, CurrentMaterial.m_metallicness, CurrentMaterial.m_specularity, 0);
    o.bakedLighting = float4(c.rgb * CurrentMaterial.m_luminosity, 0);
    return o;
}

float4 LinesPS(FacetVertex i) : SV_Target
{
    return i.colour;
}

float4 ShadowPS(FacetVertex i) : SV_Target
{
    return float4(1, 1, 1, 1);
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

technique11 Shadow
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, DelaunayVS()));
        SetGeometryShader(CompileShader(gs_5_0, FacetGS()));
        SetPixelShader(CompileShader(ps_5_0, ShadowPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(NoCulling);
    }
}
