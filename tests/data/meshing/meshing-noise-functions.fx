// Evaluates the functions the generated meshing code calls at the points of
// Points (xyz, w a fourth coordinate or seed) and writes six records per
// point into Out and one of hash bits into OutBits.
#include "FastBicubicFilter.h"
#include "FastPerlinShader.h"
#include "SimplexNoise.h"
#include "QuaternionFunctions.h"
#include "ShaderRandom.h"
#include "WorleyNoiseShader.h"

StructuredBuffer<float4> Points;
Texture2D<float4> Image;
uint PointCount;
RWStructuredBuffer<float4> Out;
RWStructuredBuffer<uint4> OutBits;

[numthreads(64, 1, 1)]
void CS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= PointCount) return;
    float4 q = Points[i];
    float3 p = q.xyz;
    Out[i * 6 + 0] = float4(FbmTexture(p, 4, 2.0, 0.5), FbmTexture(p, 3), FbmSnoise3(p, 4, 2.1, 0.45),
                            FbmSnoise4(float4(p, q.w), 3));
    Out[i * 6 + 1] = float4(Worley3D(p, 1.0, false), Worley3D(p, 0.3, true));
    Out[i * 6 + 2] = float4(FbmHashNoise(p, 4), FbmSnoise3(p, 1), GenerateRandomisedDirection(i).xy);
    float4 rotation = normalize(float4(p.y, q.w, -p.x, 1.5));
    Out[i * 6 + 3] = float4(RotatePointByQuaternion(p, rotation), GenerateRandomisedDirection(i).z);
    Out[i * 6 + 4] = SampleBicubic2D(Image, p.xy * 0.37);
    Out[i * 6 + 5] = float4(FbmSnoise4(float4(p, q.w), 2, 1.9, 0.6), Worley3D(p, 0.0, false).x, 0, 0);
    int n = int(i) * 1000 - 7000;
    OutBits[i] = uint4(uint(IRand(n)), IRand(uint(n)), uint(IRand(int(i))), 0);
}

technique11 Evaluate { pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); } }
