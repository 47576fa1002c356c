// A baked surface net drawn like a lit object: positions in the grid's unit
// cube, per-vertex normals and grey colours. The colour pass shows the
// normal as a colour times the vertex colour; the G-buffer pass writes the
// colour with the object index, the view-space normal as it is (the
// G-buffer's normal layout, which deferred lighting and the G-buffer
// effects read) with the material index and a white third target; the shadow pass writes nothing but depth. The
// triangle-capture kernel is a placeholder that writes nothing.
//
// A net baked by the lighting bake (HASBAKEDPOINTCOLOURS 1) carries one grey
// RGBA8 word per point; the colour pass then shows the vertex colour times
// that light. The draw is indexed, so the vertex id is the point.

float4x4 World : WORLD;
float4x4 WorldView : WORLDVIEW;
float4x4 View : VIEW;
float4x4 Projection : PROJECTION;
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
uint NumTriangles : NUMTRIANGLES;
uint NumVertices : NUMVERTICES;
float4 MaterialColour : MATERIALCOLOUR = float4(1, 1, 1, 1);
float ObjectIndex : OBJECTINDEX;
float MaterialIndex : MATERIALINDEX;
float4 ViewportSize : VIEWPORTSIZE;
float4x4 ViewProjectionInverse : VIEWPROJECTIONINVERSE;

struct BakedTriangle { uint3 v; };
struct BakedPoint { float4 v; };
StructuredBuffer<BakedTriangle> TriangleIndices : INDEXSTRUCTUREDBUFFER;
StructuredBuffer<BakedPoint> Positions : POSITIONBUFFER;
StructuredBuffer<BakedPoint> Normals : NORMALBUFFER;
StructuredBuffer<uint> BakedPointColours : BAKEDPOINTCOLOURBUFFER;
uint HasBakedPointColours : HASBAKEDPOINTCOLOURS;

DepthStencilState DepthWrite { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
RasterizerState NoCulling { CullMode = NONE; };

struct NetInput {
    float3 position : POSITION;
    float3 normal : NORMAL;
    float4 colour : COLOR;
};

struct NetVertex {
    float4 position : SV_Position;
    float3 worldPosition : TEXCOORD0;
    float4 colour : TEXCOORD1;
    float3 normal : TEXCOORD2;
    float4 baked : TEXCOORD3; // w: 1 when the point carries baked light
};

struct NetGBuffer {
    float4 colour : SV_Target0;
    float4 normal : SV_Target1;
    float4 extra : SV_Target2;
};

NetVertex NetVS(NetInput input, uint vertexId : SV_VertexID)
{
    NetVertex o;
    o.baked = float4(0, 0, 0, 0);
    if (HasBakedPointColours != 0) {
        uint count, stride;
        BakedPointColours.GetDimensions(count, stride);
        if (vertexId < count) {
            const uint word = BakedPointColours[vertexId];
            o.baked = float4(float3(word & 255, (word >> 8) & 255, (word >> 16) & 255) / 255.0, 1.0);
        }
    }
    o.position = mul(float4(input.position, 1), WorldViewProjection);
    o.worldPosition = mul(float4(input.position, 1), World).xyz;
    o.colour = input.colour;
    float3 n = normalize(input.normal);
    o.normal = normalize(mul(n, (float3x3)World));
    return o;
}

float4 NetColourPS(NetVertex input) : SV_Target
{
    if (input.baked.w > 0.5) return float4(input.colour.rgb * input.baked.rgb, 1);
    return float4(input.normal * 0.5 + 0.5, 1) * input.colour;
}

NetGBuffer NetGBufferPS(NetVertex input)
{
    NetGBuffer o;
    o.colour = float4(input.colour.rgb, ObjectIndex / 255.0);
    o.normal = float4(normalize(mul(float4(input.normal, 0.0), View).xyz), MaterialIndex / 255.0);
    o.extra = float4(1, 1, 1, 1);
    return o;
}

float4 NetShadowPS(NetVertex input) : SV_Target
{
    return float4(0, 0, 0, 0);
}

[numthreads(64, 1, 1)]
void CaptureTrianglesCS(uint3 id : SV_DispatchThreadID)
{
}

technique11 RenderVoxels
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, NetVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, NetColourPS()));
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(NoCulling);
    }
}

technique11 RenderVoxelsGBuffer
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, NetVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, NetGBufferPS()));
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(NoCulling);
    }
}

technique11 RenderVoxelsShadow
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, NetVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, NetShadowPS()));
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(NoCulling);
    }
}

technique11 CaptureTriangles
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, CaptureTrianglesCS())); }
}
