// Stand-in wave effect for the tests: each technique leaves a mark that a
// test can read back.
//   RenderGeometry: the mesh in white.
//   RenderBackground (0.2, 0, 0) over everything; the three layered mesh
//     techniques raise green, blue and red (max blend), in that order.
//   RenderDepthPeelGeometry: marks the slab whose ZBOUNDS start lies k
//     half-units past SlabOrigin in SlabMarks[k], the pixel raised in green.
//   RenderOIT: marks covered pixels of the slice in the list-head buffer;
//     CompositeOIT paints covered pixels white and the others (0.1, 0, 0).
//   RenderTriangles: marks the grid cells the per-triangle buffer covers;
//     TraceTriangles paints pixels of marked cells white, others (0.1, 0, 0).
float4x4 Placement;
float SlabOrigin;
RWStructuredBuffer<uint> SlabMarks;

float2 ZBounds : ZBOUNDS;
int SliceWidth : SLICEWIDTH;
int SliceX : SLICEX;
uint GridWidth : TRIANGLEGRIDWIDTH;
uint GridHeight : TRIANGLEGRIDHEIGHT;

struct WaveTriangle {
    float3 p0; uint n0;
    float3 p1; uint n1;
    float3 p2; uint n2;
};
StructuredBuffer<WaveTriangle> Triangles : TRIANGLEBUFFER;

RWStructuredBuffer<uint> OitListOut : RWOITLISTBUFFER;
StructuredBuffer<uint> OitListIn : OITLISTBUFFER;
RWStructuredBuffer<uint> GridOut : RWTRIANGLEGRIDBUFFER;
StructuredBuffer<uint> GridIn : TRIANGLEGRIDBUFFER;

struct VSOut { float4 Pos : SV_Position; };

VSOut MeshVS(float3 p : POSITION)
{
    VSOut o;
    o.Pos = mul(float4(p, 1), Placement);
    return o;
}

VSOut TriangleVS(uint id : SV_VertexID)
{
    uint count, stride;
    Triangles.GetDimensions(count, stride);
    const uint t = min(id / 3, count - 1), corner = id % 3;
    const WaveTriangle tri = Triangles[t];
    const float3 p = corner == 0 ? tri.p0 : corner == 1 ? tri.p1 : tri.p2;
    VSOut o;
    o.Pos = mul(float4(p, 1), Placement);
    return o;
}

float4 FullScreenVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
}

float4 WhitePS(VSOut i) : SV_Target { return float4(1, 1, 1, 1); }
float4 BackgroundPS(float4 p : SV_Position) : SV_Target { return float4(0.2, 0, 0, 1); }
float4 GreenPS(VSOut i) : SV_Target { return float4(0, 0.3, 0, 0); }
float4 BluePS(VSOut i) : SV_Target { return float4(0, 0, 0.6, 0); }
float4 RedPS(VSOut i) : SV_Target { return float4(0.8, 0, 0, 0); }

float4 SlabPS(VSOut i) : SV_Target
{
    uint count, stride;
    SlabMarks.GetDimensions(count, stride);
    const int k = int(round((ZBounds.x - SlabOrigin) * 2.0));
    if (k >= 0 && uint(k) < count) SlabMarks[k] = 1;
    return float4(0, 0.3, 0, 0);
}

float4 OitPS(VSOut i) : SV_Target
{
    uint count, stride;
    OitListOut.GetDimensions(count, stride);
    const int column = int(i.Pos.x) - SliceX;
    const uint index = uint(i.Pos.y) * uint(SliceWidth) + uint(column);
    if (column >= 0 && column < SliceWidth && index < count) OitListOut[index] = 1;
    return float4(0, 0, 0, 0);
}

float4 CompositePS(float4 p : SV_Position) : SV_Target
{
    uint count, stride;
    OitListIn.GetDimensions(count, stride);
    const int column = int(p.x) - SliceX;
    const uint index = uint(p.y) * uint(SliceWidth) + uint(column);
    const bool covered = column >= 0 && column < SliceWidth && index < count && OitListIn[index] == 1;
    return covered ? float4(1, 1, 1, 1) : float4(0.1, 0, 0, 1);
}

float4 BinPS(VSOut i) : SV_Target
{
    uint count, stride;
    GridOut.GetDimensions(count, stride);
    const uint cell = uint(i.Pos.y) * GridWidth + uint(i.Pos.x);
    if (uint(i.Pos.x) < GridWidth && uint(i.Pos.y) < GridHeight && cell < count) GridOut[cell] = 1;
    return float4(0, 0, 0, 0);
}

float4 TracePS(float4 p : SV_Position) : SV_Target
{
    uint count, stride;
    GridIn.GetDimensions(count, stride);
    const uint2 cellXY = uint2(p.xy) / 8;
    const uint cell = cellXY.y * GridWidth + cellXY.x;
    const bool marked = cellXY.x < GridWidth && cellXY.y < GridHeight && cell < count && GridIn[cell] == 1;
    return marked ? float4(1, 1, 1, 1) : float4(0.1, 0, 0, 1);
}

DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
BlendState MaxBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend = ONE; DestBlend = ONE; BlendOp = MAX;
    SrcBlendAlpha = ONE; DestBlendAlpha = ONE; BlendOpAlpha = MAX;
};
RasterizerState NoCull { CullMode = NONE; };
RasterizerState NoCullScissor { CullMode = NONE; ScissorEnable = TRUE; };

#define WAVE_PASS(NAME, VS, PS, BLEND, RASTER)                                             \
    technique11 NAME                                                                       \
    {                                                                                      \
        pass P0                                                                            \
        {                                                                                  \
            SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS())); \
            SetDepthStencilState(NoDepth, 0); SetBlendState(BLEND, float4(0, 0, 0, 0), 0xFFFFFFFF);  \
            SetRasterizerState(RASTER);                                                    \
        }                                                                                  \
    }

WAVE_PASS(RenderGeometry, MeshVS, WhitePS, NoBlend, NoCull)
WAVE_PASS(RenderBackground, FullScreenVS, BackgroundPS, NoBlend, NoCull)
WAVE_PASS(RenderDepthGeometry, MeshVS, GreenPS, MaxBlend, NoCull)
WAVE_PASS(RenderBackGeometry, MeshVS, BluePS, MaxBlend, NoCull)
WAVE_PASS(RenderFrontGeometry, MeshVS, RedPS, MaxBlend, NoCull)
WAVE_PASS(RenderDepthPeelGeometry, MeshVS, SlabPS, MaxBlend, NoCull)
WAVE_PASS(RenderOIT, MeshVS, OitPS, NoBlend, NoCullScissor)
WAVE_PASS(CompositeOIT, FullScreenVS, CompositePS, NoBlend, NoCullScissor)
WAVE_PASS(RenderTriangles, TriangleVS, BinPS, NoBlend, NoCull)
WAVE_PASS(TraceTriangles, FullScreenVS, TracePS, NoBlend, NoCull)
