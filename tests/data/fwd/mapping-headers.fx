// Includes the mapping headers (and the bicubic filter, whose functions
// take their texture as a parameter) and writes the coordinates and samples the
// mapping test checks. Every mapping is evaluated with explicit values, so
// the renderer's semantic binding does not change them.
#define MAPPING_WORLD_MATRIX TestWorld
float4x4 TestWorld;
#include "MappingShaderDefs.h"
#include "MappingSamplerShaderDefs.h"
#include "FastBicubicFilter.h"

RWStructuredBuffer<float4> Out;

static const float4x4 kIdentity = float4x4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

float3 Map(int type, int channel, float3 position, float3 normal)
{
    return EvaluateMappingWith(type, channel, 3, kIdentity, float2(1, 1), float2(0, 0), position, normal, float2(0, 0), 0);
}

[numthreads(1, 1, 1)]
void CS()
{
    float3 n = float3(0, 0, 1);
    Out[0] = float4(Map(MAPPING_TYPE_PLANAR, 0, float3(0.5, -0.5, 3), n), 0);
    Out[1] = float4(EvaluateMappingWith(1, 0, 3, kIdentity, float2(2, 1), float2(0.1, 0), float3(0.5, -0.5, 3), n,
                                        float2(0, 0), 0), 0);
    Out[2] = float4(EvaluateMappingWith(1, 0, 1, kIdentity, float2(1, 1), float2(0, 0), float3(0.5, -0.5, 3), n,
                                        float2(0, 0), 0).yz,
                    EvaluateMappingWith(1, 0, 2, kIdentity, float2(1, 1), float2(0, 0), float3(0.5, -0.5, 3), n,
                                        float2(0, 0), 0).yz);
    Out[3] = float4(Map(MAPPING_TYPE_CUBIC, 0, float3(2, 1, 0.5), n), 0);
    Out[4] = float4(Map(MAPPING_TYPE_CUBIC, 0, float3(0.2, -3, 1), n), 0);
    Out[5] = float4(Map(MAPPING_TYPE_CUBIC, 0, float3(1, 1, 1), n), 0);
    Out[6] = float4(Map(MAPPING_TYPE_SPHERICAL, 0, float3(0, 0, 1), n), 0);
    Out[7] = float4(Map(MAPPING_TYPE_NORMAL_FACE, 0, float3(0.2, 0.4, 0.6), float3(0, 0, 1)), 0);
    Out[8] = float4(Map(MAPPING_TYPE_NORMAL_FACE, 0, float3(0.2, 0.4, 0.6), float3(0, 1, 0)), 0);
    Out[9] = float4(Map(MAPPING_TYPE_EQUIRECTANGULAR, 0, float3(1, 0, 0), n), 0);
    Out[10] = float4(Map(MAPPING_TYPE_DIRECT, MAPPING_SOURCE_WORLD_POSITION, float3(0, 0, 0), n), 0);
    Out[11] = float4(EvaluateMappingWith(0, MAPPING_SOURCE_TEXTURE_COORDINATE, 3, kIdentity, float2(1, 1), float2(0, 0),
                                         float3(9, 9, 9), n, float2(0.25, 0.75), 0), 0);
    Out[12] = float4(EvaluateMappingWith(0, MAPPING_SOURCE_VERTEX_INDEX, 3, kIdentity, float2(1, 1), float2(0, 0),
                                         float3(9, 9, 9), n, float2(0, 0), 3 + 5 * 128 + 7 * 16384), 0);
    float4x4 lifted = kIdentity;
    lifted[3] = float4(0, 0, 2, 1);
    Out[13] = float4(EvaluateMappingWith(0, 0, 3, lifted, float2(1, 1), float2(0, 0), float3(0, 0, 0), n, float2(0, 0), 0), 0);
    Out[14] = float4(Map(MAPPING_TYPE_PERSPECTIVE, MAPPING_SOURCE_WORLD_NORMAL, float3(0, 0, 0), float3(0, 1, 0)), 0);

    // Samples.
    Out[15] = float4(MappingImageLevel(1.0, 0.5, 1.0), MappingImageLevel(0.3, 0.5, 1.0), MappingImageLevel(0.75, 0.5, 1.0),
                     MappingImageLevel(1.0, 1.0, 1.0));
    float lowest = 2.0, highest = -1.0, none = 0.0;
    for (int i = 0; i < 64; ++i) {
        float3 p = float3(i % 4, (i / 4) % 4, i / 16) * 0.37;
        float r = SampleMappingNoise(p, 10.0, 1.1);
        lowest = min(lowest, r);
        highest = max(highest, r);
        none = max(none, SampleMappingNoise(p, 10.0, 0.0));
    }
    Out[16] = float4(lowest, highest, none, 0);
    Out[17] = float4(LatticeValueNoise(float3(1, 2, 3)), LatticeValueNoise(float3(-4, 0, 7)),
                     SampleMappingFractal(float3(0.3, 0.2, 0.1), 2.0, 0.0, kIdentity, 0), 0);
    Out[18] = float4(SampleMappingTexture(float2(6.5 / 16.0, 0.5)), SampleMappingTexture(float2(9.5 / 16.0, 0.5)),
                     MappingImageGrey(float4(0.5, 0.25, 0.25, 0.5)), SampleBicubic(MappingImageTexture, MappingImageSampler, float2(3.5 / 16.0, 0.5), float2(16, 1)).r);
}

technique11 Run
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); }
}
