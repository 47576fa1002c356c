// A template for the meshing generator: evaluates the generated distance
// function at the world positions of HarnessPoints and writes two records
// per point into HarnessOut: (distance, colour r, g, b) and (uv, colour a, 0).
StructuredBuffer<float4> HarnessPoints;
RWStructuredBuffer<float4> HarnessOut;
uint HarnessPointCount;

#ifdef USE_GENERATED_SHADER
[numthreads(64, 1, 1)]
void HarnessCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= HarnessPointCount) return;
    float4 colour;
    float2 uv;
    float d = EvaluateDistanceFieldLinear(HarnessPoints[id.x].xyz, colour, uv);
    HarnessOut[id.x * 2] = float4(d, colour.rgb);
    HarnessOut[id.x * 2 + 1] = float4(uv, colour.a, 0);
}

technique11 Evaluate { pass P0 { SetComputeShader(CompileShader(cs_5_0, HarnessCS())); } }
#endif
