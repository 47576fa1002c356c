// The height-field water surface: a grid of cells (height h, vertical
// velocity v, decaying peak of |h|, 0) advanced by the wave equation.
// - "AddForces": every interior cell's height grows by |f.x| + |f.y| of the
//   force texture sampled at the cell;
// - "AddForcePosition": a cone of ForceInfo.w at ForceInfo.xy (grid space,
//   -1..1), radius 1 / ForceInfo.z;
// - "UpdateVelocity": one explicit step with the nine-point Laplacian
//   (edges 1, diagonals 0.5, centre -6), v' = v + L DtC2H2,
//   h' = (h + v' dt) damping; border and colliding cells are still (0);
// - "UpdateNormalMap": the surface normal from central differences, height
//   in alpha;
// - "DisplaceTarget": the colour buffer refracted through the surface.
// The compute passes run in groups of 8 x 8 over the grid; cells past it
// are skipped.

float4 ForceInfo : FORCEINFO;
float TimeDelta : TIMEDELTA;
float DtC2H2 : DTC2H2;
float ZScale : ZSCALE;
float VelocityDampening : VELOCITYDAMPENING;
float AspectRatio : ASPECTRATIO;
float2 GridSize : GRIDSIZE;
float CollisionTextureAmount : COLLISIONTEXTUREAMOUNT;
row_major float4x4 CollisionTextureTransform : COLLISIONTEXTURETRANSFORM;
float DisplacementAmount : DISPLACEMENTAMOUNT;
float Brightness : BRIGHTNESS;
float WaterBlendAmount : BLENDAMOUNT;

Texture2D<float4> StateTexture : STATETEXTURE;
RWTexture2D<float4> StateOut : RWSTATETEXTURE;
RWTexture2D<float4> NormalMapOut : RWNORMALMAPTEXTURE;
Texture2D<float4> NormalMap : NORMALMAPTEXTURE;
Texture2D<float4> ForceTexture : FORCETEXTURE;
Texture2D<float4> CollisionTexture : COLLISIONTEXTURE;
Texture2D<float4> ColourTexture : WATERCOLOURBUFFER;

SamplerState WaterLinearClamp { Filter = MIN_MAG_LINEAR_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };

DepthStencilState WaterNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState WaterNoBlend { BlendEnable[0] = FALSE; };
RasterizerState WaterNoCull { CullMode = NONE; };

int2 WaterGrid() { return int2(GridSize); }

bool WaterOutside(int2 c) { return any(c < 0) || any(c >= WaterGrid()); }

bool WaterBorder(int2 c) { return any(c <= 0) || any(c >= WaterGrid() - 1); }

// A cell's state; reads past the grid take the nearest border cell.
float4 WaterCell(int2 c) { return StateTexture.Load(int3(clamp(c, int2(0, 0), WaterGrid() - 1), 0)); }

// The state of the cell at c + d where that lies inside the grid (no clamp).
float4 WaterInteriorCell(int2 c, int2 d) { return StateTexture.Load(int3(c + d, 0)); }

// The cell's centre in texture space (0..1, row 0 at the top).
float2 WaterCellUV(int2 c) { return (float2(c) + 0.5) / GridSize; }

[numthreads(8, 8, 1)]
void AddForcesCS(uint3 id : SV_DispatchThreadID)
{
    int2 c = int2(id.xy);
    if (WaterOutside(c)) return;
    float4 s = WaterCell(c);
    if (WaterBorder(c)) {
        StateOut[c] = float4(0, 0, 0, 0);
        return;
    }
    float4 f = ForceTexture.SampleLevel(WaterLinearClamp, WaterCellUV(c), 0);
    s.x += abs(f.x) + abs(f.y);
    StateOut[c] = s;
}

[numthreads(8, 8, 1)]
void AddForcePositionCS(uint3 id : SV_DispatchThreadID)
{
    int2 c = int2(id.xy);
    if (WaterOutside(c)) return;
    float4 s = WaterCell(c);
    if (WaterBorder(c)) {
        StateOut[c] = float4(0, 0, 0, 0);
        return;
    }
    float2 p = 2.0 * float2(c) / GridSize - 1.0;
    s.x += ForceInfo.w * (1.0 - saturate(length(p - ForceInfo.xy) * ForceInfo.z));
    StateOut[c] = s;
}

// Whether the collision image blocks the cell: its position in warp space
// (x right, y up) through the collision transform, read back as texture
// coordinates, red x alpha above 0.5.
bool WaterCollides(int2 c)
{
    if (CollisionTextureAmount <= 0.0) return false;
    float2 uv = WaterCellUV(c);
    float4 p = mul(float4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, 0.0, 1.0), CollisionTextureTransform);
    float2 at = float2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
    float4 k = CollisionTexture.SampleLevel(WaterLinearClamp, at, 0);
    return k.r * k.a > 0.5;
}

[numthreads(8, 8, 1)]
void UpdateVelocityCS(uint3 id : SV_DispatchThreadID)
{
    int2 c = int2(id.xy);
    if (WaterOutside(c)) return;
    if (WaterBorder(c) || WaterCollides(c)) {
        StateOut[c] = float4(0, 0, 0, 0);
        return;
    }
    // An interior cell: its eight neighbours lie inside the grid.
    float4 s = WaterInteriorCell(c, int2(0, 0));
    float edges = WaterInteriorCell(c, int2(1, 0)).x + WaterInteriorCell(c, int2(-1, 0)).x
                  + WaterInteriorCell(c, int2(0, 1)).x + WaterInteriorCell(c, int2(0, -1)).x;
    float diagonals = WaterInteriorCell(c, int2(1, 1)).x + WaterInteriorCell(c, int2(-1, 1)).x
                      + WaterInteriorCell(c, int2(1, -1)).x + WaterInteriorCell(c, int2(-1, -1)).x;
    float laplacian = edges + 0.5 * diagonals - 6.0 * s.x;
    float v = s.y + laplacian * DtC2H2;
    float h = (s.x + v * TimeDelta) * VelocityDampening;
    float peak = max(s.z * 0.9995, abs(h));
    StateOut[c] = float4(h, v, peak, 0.0);
}

[numthreads(8, 8, 1)]
void UpdateNormalMapCS(uint3 id : SV_DispatchThreadID)
{
    int2 c = int2(id.xy);
    if (WaterOutside(c)) return;
    float dx = WaterCell(c + int2(1, 0)).x - WaterCell(c - int2(1, 0)).x;
    float dy = WaterCell(c + int2(0, 1)).x - WaterCell(c - int2(0, 1)).x;
    float3 n = normalize(float3(-dx * ZScale, -dy * ZScale, 1.0));
    NormalMapOut[c] = float4(n * 0.5 + 0.5, WaterCell(c).x);
}

struct WaterVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

WaterVertex WaterVS(float3 position : POSITION)
{
    WaterVertex o;
    o.position = float4(position.xy, 0, 1);
    o.uv = float2(position.x * 0.5 + 0.5, 0.5 - position.y * 0.5);
    return o;
}

float4 DisplaceTargetPS(WaterVertex v) : SV_Target
{
    // The pixel's own texel read exactly; the target has the colour
    // buffer's size.
    uint w, h;
    ColourTexture.GetDimensions(w, h);
    float2 uv = v.position.xy / float2(w, h);
    float4 surface = NormalMap.SampleLevel(WaterLinearClamp, uv, 0);
    float3 n = normalize(surface.xyz * 2.0 - 1.0);
    float4 input = ColourTexture.Load(int3(v.position.xy, 0));
    float4 c = ColourTexture.SampleLevel(WaterLinearClamp, uv + n.xy * DisplacementAmount, 0);
    c.rgb += Brightness * surface.w;
    return input + WaterBlendAmount * (c - input);
}

#define WATER_COMPUTE(name, cs) \
    technique11 name { pass p0 { SetComputeShader(CompileShader(cs_5_0, cs())); } }

WATER_COMPUTE(AddForces, AddForcesCS)
WATER_COMPUTE(AddForcePosition, AddForcePositionCS)
WATER_COMPUTE(UpdateVelocity, UpdateVelocityCS)
WATER_COMPUTE(UpdateNormalMap, UpdateNormalMapCS)

technique11 DisplaceTarget
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, WaterVS()));
        SetPixelShader(CompileShader(ps_5_0, DisplaceTargetPS()));
        SetBlendState(WaterNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(WaterNoDepth, 0);
        SetRasterizerState(WaterNoCull);
    }
}
