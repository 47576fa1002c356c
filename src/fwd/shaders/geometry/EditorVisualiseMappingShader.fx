// The editor's guide of a texture projection: the mapping node's unit
// shape (a plane for planar, a box for cubic, a sphere for spherical
// mapping) under its world matrix, drawn translucent with a checker of the
// coordinates the projection gives its surface (scaled and offset by the
// node's UV transform), so the user sees where and how often the texture
// repeats. Depth-tested against the scene, no depth written.
float4x4 World : WORLD;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4 EditorLightColour : EDITORLIGHTCOLOUR;
float4 ConeColour : CONECOLOUR;
float2 MapUVScale : MAPUVSCALE;
float2 MapUVOffset : MAPUVOFFSET;
float2 MVScale : MVSCALE;
int MVOffset : MVOFFSET;

BlendState MappingBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ZERO;
    DestBlendAlpha[0] = ONE;
    BlendOpAlpha[0] = ADD;
};
DepthStencilState MappingDepth { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS_EQUAL; };
RasterizerState MappingRaster { CullMode = NONE; FillMode = SOLID; };

struct MappingVertex {
    float4 position : SV_Position;
    float3 local : TEXCOORD0;
};

MappingVertex MappingVS(float3 position : POSITION)
{
    MappingVertex o;
    o.position = mul(float4(position, 1.0), WorldViewProjection);
    o.local = position;
    return o;
}

static const float kMappingPi = 3.14159265;

float2 PlanarCoordinates(float3 p) { return p.xy * 0.5 + 0.5; }

// The face of the largest axis projects along it.
float2 CubicCoordinates(float3 p)
{
    float3 a = abs(p);
    if (a.x >= a.y && a.x >= a.z)
        return p.zy * 0.5 + 0.5;
    if (a.y >= a.z)
        return p.xz * 0.5 + 0.5;
    return p.xy * 0.5 + 0.5;
}

float2 SphericalCoordinates(float3 p)
{
    float3 d = normalize(p + float3(0.0, 0.0, 1e-6));
    return float2(atan2(d.x, d.z) / (2.0 * kMappingPi) + 0.5, asin(clamp(d.y, -1.0, 1.0)) / kMappingPi + 0.5);
}

// Eight checker squares over the unit of the coordinates.
float4 MappingGuideColour(float2 uv)
{
    float2 cell = floor((uv * MapUVScale + MapUVOffset) * 8.0);
    float checker = fmod(abs(cell.x + cell.y), 2.0);
    float3 light = 0.5 + 0.5 * EditorLightColour.rgb;
    return float4(ConeColour.rgb * light * lerp(0.5, 1.0, checker), ConeColour.a);
}

float4 PlanarPS(MappingVertex i) : SV_Target { return MappingGuideColour(PlanarCoordinates(i.local)); }
float4 CubicPS(MappingVertex i) : SV_Target { return MappingGuideColour(CubicCoordinates(i.local)); }
float4 SphericalPS(MappingVertex i) : SV_Target { return MappingGuideColour(SphericalCoordinates(i.local)); }

technique11 PlanarMap
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MappingVS()));
        SetPixelShader(CompileShader(ps_5_0, PlanarPS()));
        SetBlendState(MappingBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(MappingDepth, 0);
        SetRasterizerState(MappingRaster);
    }
}

technique11 CubicMap
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MappingVS()));
        SetPixelShader(CompileShader(ps_5_0, CubicPS()));
        SetBlendState(MappingBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(MappingDepth, 0);
        SetRasterizerState(MappingRaster);
    }
}

technique11 SphericalMap
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MappingVS()));
        SetPixelShader(CompileShader(ps_5_0, SphericalPS()));
        SetBlendState(MappingBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(MappingDepth, 0);
        SetRasterizerState(MappingRaster);
    }
}
