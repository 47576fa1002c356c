// A document's own effect: a compute pass that fills a buffer with a value
// set by semantic.
#include "ShaderSharedStructures.h"

uint FillValue : FILLVALUE;
RWStructuredBuffer<uint> Out;

[numthreads(4, 1, 1)]
void FillCS(uint3 id : SV_DispatchThreadID)
{
    Out[id.x & 3] = FillValue + id.x;
}

technique11 Fill { pass P0 { SetComputeShader(CompileShader(cs_5_0, FillCS())); } }
