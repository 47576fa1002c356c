// "AdvectVoxelIlluminationXCS": one step of the sweep's lateral spread. The
// slice of light that left the previous voxel layer is blurred along the
// slice's lateral axis (seven taps; reads outside the slice count as 0).

#include "VoxelGlobalIlluminationCommon.fxh"

Texture2D<float4> IlluminationSlice : ILLUMINATIONSLICETEXTURE;
RWTexture2D<float4> RWIlluminationSlice : RWILLUMINATIONSLICETEXTURE;

[numthreads(8, 8, 1)]
void AdvectVoxelIlluminationXCS(uint3 id : SV_DispatchThreadID)
{
    uint2 size;
    RWIlluminationSlice.GetDimensions(size.x, size.y);
    if (any(id.xy >= size))
        return;
    float3 sum = float3(0, 0, 0);
    for (int j = -3; j <= 3; ++j) {
        int2 p = int2(id.xy) + int2(j, 0);
        if (SliceInside(p, size))
            sum += VoxelBlurWeights[j + 3] * IlluminationSlice.Load(int3(p, 0)).rgb;
    }
    RWIlluminationSlice[id.xy] = float4(sum, 1.0);
}

technique11 AdvectVoxelIlluminationXCS
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, AdvectVoxelIlluminationXCS())); }
}
