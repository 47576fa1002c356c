// One pixel shader whose result is written A * B + C; the test defines
// QUALIFIER as the qualifier it tries on the result, or as nothing (this
// text names no qualifier itself, so the plain case holds none).
float4 A;
float4 B;
float4 C;

float4 PS() : SV_Target
{
    QUALIFIER float4 r = A * B + C;
    return r;
}

technique11 T
{
    pass P
    {
        SetPixelShader(CompileShader(ps_5_0, PS()));
    }
}
