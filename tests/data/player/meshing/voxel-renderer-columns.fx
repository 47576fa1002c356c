// A played test effect for "Voxel Renderer": "RaytraceVoxels" marches the
// voxel root's grid column by column along +z (2 x 2 pixels a column:
// pixel (x, y) is column (x / 2, y / 2)), compositing every stored grid
// position as a colour of opacity 0.25, front to back. Pixels past the
// grid's columns are left alone; a record whose transforms are not each
// other's inverse, or a brick size other than 4, gives black.

Texture3D<float4> VoxelPositions : VOXELPOSITIONTEXTURE;
float4x4 GridToWorld : GRIDTOWORLD;
float4x4 WorldToGrid : WORLDTOGRID;
int BrickSize : BRICKSIZE;

float4 ColumnsVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
}

float4 ColumnsPS(float4 position : SV_Position) : SV_Target
{
    uint width, height, depth;
    VoxelPositions.GetDimensions(width, height, depth);
    int2 column = int2(position.xy) / 2;
    if (any(column >= int2(width, height)))
        discard;
    float4x4 both = mul(GridToWorld, WorldToGrid);
    float error = 0.0;
    [unroll] for (int r = 0; r < 4; ++r)
        [unroll] for (int c = 0; c < 4; ++c) error += abs(both[r][c] - (r == c ? 1.0 : 0.0));
    if (error > 1e-3 || BrickSize != 4)
        return float4(0, 0, 0, 1);
    float3 colour = float3(0, 0, 0);
    float opacity = 0.0;
    for (uint z = 0; z < min(depth, 64u); ++z) {
        float3 p = VoxelPositions.Load(int4(column, z, 0)).xyz;
        colour += (1.0 - opacity) * 0.25 * p;
        opacity += (1.0 - opacity) * 0.25;
    }
    return float4(colour, 1.0);
}

DepthStencilState ColumnsNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState ColumnsNoBlend { BlendEnable[0] = FALSE; };
RasterizerState ColumnsNoCull { CullMode = NONE; };

technique11 RaytraceVoxels
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ColumnsVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, ColumnsPS()));
        SetDepthStencilState(ColumnsNoDepth, 0);
        SetBlendState(ColumnsNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(ColumnsNoCull);
    }
}
