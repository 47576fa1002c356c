// A test effect for the voxel renderer: "RaytraceVoxels" marches each pixel
// straight through the grid along +z (pixel (x, y) is voxel column (x, y)),
// compositing the voxels front to back (rgb colour, alpha opacity). The
// result is black where BRICKSIZE is not the renderer's 4.

Texture3D<float4> VoxelTexture : VOXELTEXTURE;
float4x4 GridToWorld : GRIDTOWORLD;
float4x4 WorldToGrid : WORLDTOGRID;
uint BrickSize : BRICKSIZE;
float3 GridSize : GRIDSIZE;
float3 InvGridSize : INVGRIDSIZE;
uint3 GridDimensions : GRIDDIMENSIONS;

float4 MarchVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
}

float4 MarchPS(float4 position : SV_Position) : SV_Target
{
    int2 column = int2(position.xy);
    if (any(column >= int2(GridDimensions.xy)))
        return float4(0, 0, 0, 0);
    float3 colour = float3(0, 0, 0);
    float opacity = 0.0;
    for (uint z = 0; z < min(GridDimensions.z, 64u); ++z) {
        float4 v = VoxelTexture.Load(int4(column, z, 0));
        colour += (1.0 - opacity) * v.a * v.rgb;
        opacity += (1.0 - opacity) * v.a;
    }
    // The sizes must agree with each other and with the volume.
    bool sized = BrickSize == 4 && abs(GridSize.z * InvGridSize.z - 1.0) < 1e-4;
    return sized ? float4(colour, opacity) : float4(0, 0, 0, 0);
}

DepthStencilState MarchNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState MarchNoBlend { BlendEnable[0] = FALSE; };

technique11 RaytraceVoxels
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MarchVS()));
        SetPixelShader(CompileShader(ps_5_0, MarchPS()));
        SetDepthStencilState(MarchNoDepth, 0);
        SetBlendState(MarchNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
    }
}
