// Bakes a generated distance function into a volume: one thread per cell,
// the cell coordinate times INVVOXELRESOLUTION taken through GRIDTOWORLD to
// the position the function is evaluated at. Used as the template of a
// restrictor tree's generated code; alone it bakes a sphere of radius 0.5.
#include "ShaderSharedStructures.h"
#include "ShaderRandom.h"

RWTexture3D<float> RWOutputBuffer : RWOUTPUTBUFFER;
float3 InvVoxelResolution : INVVOXELRESOLUTION;
float4x4 BakeGridToWorld : GRIDTOWORLD;

float EvaluateDistanceVolume(float3 pos)
{
#ifdef USE_GENERATED_SHADER
    return EvaluateDistanceFieldLinear(pos);
#else
    return length(pos) - 0.5f;
#endif
}

[numthreads(4, 4, 4)]
void BakeShader3DCS(uint3 c : SV_DispatchThreadID)
{
    uint w, h, d;
    RWOutputBuffer.GetDimensions(w, h, d);
    if (any(c >= uint3(w, h, d))) return;
    float3 p = float3(c) * InvVoxelResolution;
    float3 world = mul(float4(p, 1.0f), BakeGridToWorld).xyz;
    RWOutputBuffer[c] = EvaluateDistanceVolume(world);
}

technique11 BakeShader3D
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, BakeShader3DCS())); }
}
