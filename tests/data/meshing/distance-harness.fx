// The compute harness of the meshing tests: evaluates the generated
// distance function at each point of HarnessPoints and writes the distance
// (first record) and the nearest shape's colour (second record) per point.
StructuredBuffer<float4> HarnessPoints;
RWStructuredBuffer<float4> Out;

[numthreads(64, 1, 1)]
void HarnessCS(uint3 id : SV_DispatchThreadID)
{
    float4 colour = float4(0.0f, 0.0f, 0.0f, 0.0f);
    float distance = 0.0f;
#ifdef USE_GENERATED_SHADER
    distance = EvaluateDistanceFieldLinear(HarnessPoints[id.x].xyz, colour);
#endif
    Out[id.x * 2] = float4(distance, 0.0f, 0.0f, 0.0f);
    Out[id.x * 2 + 1] = colour;
}

technique11 Run
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, HarnessCS())); }
}
