// A post effect whose parameters are: Speed Size.
Texture2D Input : INPUTBUFFER;
float Speed;
float Size;

float4 PostVS(float3 position : POSITION) : SV_Position { return float4(position.xy, 0, 1); }
float4 PostPS(float4 position : SV_Position) : SV_Target
{
    return Input.Load(int3(int2(position.xy), 0)) + Speed + Size + 0.0;
}

technique11 ApplyPostProcess
{
    pass p0 { SetVertexShader(CompileShader(vs_5_0, PostVS())); SetPixelShader(CompileShader(ps_5_0, PostPS())); }
}
