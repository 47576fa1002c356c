// Single and array 4x4 matrices in both packings, each read by the kernel so
// that none is optimised away.
row_major float4x4 R;
float4x4 C;
float4x4 M[3];
row_major float4x4 N[3];
RWStructuredBuffer<float4> Result;

[numthreads(1, 1, 1)]
void CS() { Result[0] = R[0] + C[1] + M[2][0] + N[1][3]; }

technique11 T { pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); } }
