// A test effect for the voxel curl-noise affector: "VoxelCurlNoise" moves
// every stored grid position p (one depth slice per triangle) by one step
// of the curl of a gradient-noise potential read from the flow-noise
// texture. The point is taken to the world through GRIDTOWORLD and into the
// affector's space through its world inverse; the step, falloff(radius) x
// amount x time step x curl(point x noise scale), comes back to the grid
// through WORLDTOGRID. The position's alpha is kept.

Texture3D<float4> VoxelPositions : VOXELPOSITIONTEXTURE;
Texture2D<float4> FlowNoise : FLOWNOISETEXTURE;
float4x4 GridToWorld : GRIDTOWORLD;
float4x4 WorldToGrid : WORLDTOGRID;
float4x4 WorldInverse : WORLDINVERSE;
float3 GridSize : GRIDSIZE;
float3 InvGridSize : INVGRIDSIZE;
uint3 GridDimensions : GRIDDIMENSIONS;
float AffectorRadius : AFFECTORRADIUS;
float NoiseScale : NOISESCALE;
float CurlNoiseAmount : CURLNOISEAMOUNT;
float TimeDelta : TIMEDELTA;

float Corner(float3 f, float3 corner, uint row, int column)
{
    return dot(f - corner, FlowNoise.Load(int3(column, int(row & 255u), 0)).xyz);
}

float Potential(float3 c, int column)
{
    float3 p = c * NoiseScale;
    float3 whole = floor(p);
    float3 f = p - whole;
    float3 cell = whole - 1024.0 * floor(whole / 1024.0);
    float3 u = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    uint base = uint(cell.x) + uint(cell.y) + uint(cell.z);
    float n000 = Corner(f, float3(0, 0, 0), base, column);
    float n100 = Corner(f, float3(1, 0, 0), base + 1u, column);
    float n010 = Corner(f, float3(0, 1, 0), base + 1u, column);
    float n110 = Corner(f, float3(1, 1, 0), base + 2u, column);
    float n001 = Corner(f, float3(0, 0, 1), base + 1u, column);
    float n101 = Corner(f, float3(1, 0, 1), base + 2u, column);
    float n011 = Corner(f, float3(0, 1, 1), base + 2u, column);
    float n111 = Corner(f, float3(1, 1, 1), base + 3u, column);
    return lerp(lerp(lerp(n000, n100, u.x), lerp(n010, n110, u.x), u.y),
                lerp(lerp(n001, n101, u.x), lerp(n011, n111, u.x), u.y), u.z);
}

float3 Curl(float3 q)
{
    const float h = 0.0001;
    float3 c = q * 0.5 + 0.5;
    float3 dx = float3(h, 0, 0), dy = float3(0, h, 0), dz = float3(0, 0, h);
    float dN1dx = (Potential(c + dx, 1) - Potential(c - dx, 1)) * 5000.0;
    float dN2dx = (Potential(c + dx, 2) - Potential(c - dx, 2)) * 5000.0;
    float dN0dy = (Potential(c + dy, 0) - Potential(c - dy, 0)) * 5000.0;
    float dN2dy = (Potential(c + dy, 2) - Potential(c - dy, 2)) * 5000.0;
    float dN0dz = (Potential(c + dz, 0) - Potential(c - dz, 0)) * 5000.0;
    float dN1dz = (Potential(c + dz, 1) - Potential(c - dz, 1)) * 5000.0;
    return float3(dN2dy - dN1dz, dN0dz - dN2dx, dN1dx - dN0dy);
}

struct SliceVertex {
    float4 position : SV_Position;
    uint slice : TEXCOORD0;
};

struct SliceTarget {
    float4 position : SV_Position;
    uint slice : SV_RenderTargetArrayIndex;
};

SliceVertex SliceVS(uint id : SV_VertexID)
{
    SliceVertex o;
    uint corner = id % 3u;
    float2 c = float2(corner == 1u ? 3.0 : -1.0, corner == 2u ? 3.0 : -1.0);
    o.position = float4(c, 0.0, 1.0);
    o.slice = id / 3u;
    return o;
}

[maxvertexcount(3)]
void SliceGS(triangle SliceVertex input[3], inout TriangleStream<SliceTarget> output)
{
    [unroll] for (int k = 0; k < 3; ++k) {
        SliceTarget o;
        o.position = input[k].position;
        o.slice = input[k].slice;
        output.Append(o);
    }
}

float4 CurlStepPS(SliceTarget i) : SV_Target
{
    int3 voxel = int3(int2(i.position.xy), int(i.slice));
    float4 p = VoxelPositions.Load(int4(voxel, 0));
    // The sizes must agree with the position volume.
    if (any(uint3(voxel) >= GridDimensions) || abs(GridSize.x * InvGridSize.x - 1.0) > 1e-4)
        return float4(-1, -1, -1, -1);
    float3 world = mul(float4(p.xyz, 1.0), GridToWorld).xyz;
    float3 q = mul(float4(world, 1.0), WorldInverse).xyz;
    float s = saturate(1.0 - length(q) / AffectorRadius);
    float3 step = s * CurlNoiseAmount * TimeDelta * Curl(q);
    return float4(p.xyz + mul(float4(step, 0.0), WorldToGrid).xyz, p.w);
}

DepthStencilState CurlNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState CurlNoBlend { BlendEnable[0] = FALSE; };
RasterizerState CurlNoCull { CullMode = NONE; };

technique11 VoxelCurlNoise
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, SliceVS()));
        SetGeometryShader(CompileShader(gs_5_0, SliceGS()));
        SetPixelShader(CompileShader(ps_5_0, CurlStepPS()));
        SetDepthStencilState(CurlNoDepth, 0);
        SetBlendState(CurlNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(CurlNoCull);
    }
}
