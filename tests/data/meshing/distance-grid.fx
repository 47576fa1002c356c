// Evaluates the generated distance function on a 128^3 grid over the cube
// -3..3 and writes one distance per cell (the meshing benchmark's pass).
RWStructuredBuffer<float> Out;

[numthreads(4, 4, 4)]
void GridCS(uint3 id : SV_DispatchThreadID)
{
    float3 pos = (float3(id) + 0.5f) * (6.0f / 128.0f) - 3.0f;
    float distance = 0.0f;
#ifdef USE_GENERATED_SHADER
    distance = EvaluateDistanceFieldLinear(pos);
#endif
    Out[id.x + id.y * 128 + id.z * 16384] = distance;
}

technique11 Run
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GridCS())); }
}
