// Follows the test's generated Mask(), one bit per feature define: writes
// the mask, the multi-view count, the generated-code value and the custom
// define the permutation was compiled with.
#ifndef NUM_MULTI_VIEWPORTS
#define NUM_MULTI_VIEWPORTS 0
#endif
#include "GeneratedProceduralShaderCode.h"
#ifndef GENERATED_VALUE
#define GENERATED_VALUE 0
#endif
#ifdef MY_CUSTOM
#define CUSTOM_VALUE 1
#else
#define CUSTOM_VALUE 0
#endif
[numthreads(1, 1, 1)]
void CS()
{
    Out[0] = Mask(); Out[1] = NUM_MULTI_VIEWPORTS; Out[2] = GENERATED_VALUE; Out[3] = CUSTOM_VALUE;
}
technique11 ColorNormal { pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); } }
technique11 Shadow { pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); } }
