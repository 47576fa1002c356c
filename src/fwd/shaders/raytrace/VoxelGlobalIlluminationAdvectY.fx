// "AdvectVoxelIlluminationYCS": the rest of one sweep step. The laterally
// blurred slice is blurred along the slice's up axis and attenuated; the
// voxel layer at AXISPOSITION then replaces it by its own injected light in
// proportion to its occupancy. The result goes to the slice (the next
// step's input) and to the layer of the output volume.

#include "VoxelGlobalIlluminationCommon.fxh"

int3 AxisPosition : AXISPOSITION;
Texture2D<float4> IlluminationSlice : ILLUMINATIONSLICETEXTURE;
Texture3D<float4> VoxelIllumination : VOXELILLUMINATIONTEXTURE;
RWTexture2D<float4> RWIlluminationSlice : RWILLUMINATIONSLICETEXTURE;
RWTexture3D<float4> RWVoxelIllumination : RWVOXELILLUMINATIONTEXTURE;

[numthreads(8, 8, 1)]
void AdvectVoxelIlluminationYCS(uint3 id : SV_DispatchThreadID)
{
    uint2 size;
    RWIlluminationSlice.GetDimensions(size.x, size.y);
    uint3 volume;
    RWVoxelIllumination.GetDimensions(volume.x, volume.y, volume.z);
    if (any(id.xy >= size))
        return;
    float3 sum = float3(0, 0, 0);
    for (int j = -3; j <= 3; ++j) {
        int2 p = int2(id.xy) + int2(0, j);
        if (SliceInside(p, size))
            sum += VoxelBlurWeights[j + 3] * IlluminationSlice.Load(int3(p, 0)).rgb;
    }
    float3 c = VOXEL_ILLUMINATION_ATTENUATION * sum;
    int3 voxel = AxisPosition + int(id.x) * LatDirection + int(id.y) * UpDirection;
    if (!VoxelInside(voxel, volume))
        return;
    float4 v = VoxelIllumination.Load(int4(voxel, 0));
    float4 result = float4(c + v.a * (v.rgb - c), v.a);
    RWIlluminationSlice[id.xy] = result;
    RWVoxelIllumination[voxel] = result;
}

technique11 AdvectVoxelIlluminationYCS
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, AdvectVoxelIlluminationYCS())); }
}
