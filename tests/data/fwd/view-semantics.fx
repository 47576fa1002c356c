// A compute pass that reads the camera's position and inverse view, and one
// more variable the test declares (CASE_DECLARATION) and adds in (CASE_USE).
float4x4 ViewInv : VIEWINVERSE;
float3 Eye : EyePos;
CASE_DECLARATION

RWStructuredBuffer<float4> Out;

[numthreads(1, 1, 1)]
void CS()
{
    Out[0] = float4(Eye, ViewInv[3][2] + CASE_USE);
}

technique11 Main
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); }
}
