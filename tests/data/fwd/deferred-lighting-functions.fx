// Includes the deferred lighting functions and reconstructs world
// positions the header test checks.
#include "DeferredLightingFunctions.h"

RWStructuredBuffer<float4> Out;

[numthreads(1, 1, 1)]
void CS()
{
    Out[0] = float4(ReconstructWorldPosition(float2(30, 10), 0.25), 0);
    Out[1] = float4(ReconstructWorldPositionFromUV(float2(0.75, 0.25), 0.25), 0);
}

technique11 Run
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); }
}
