// A post effect whose parameters are: Size Hue.
Texture2D Input : INPUTBUFFER;
float Size;
float Hue;

float4 PostVS(float3 position : POSITION) : SV_Position { return float4(position.xy, 0, 1); }
float4 PostPS(float4 position : SV_Position) : SV_Target
{
    return Input.Load(int3(int2(position.xy), 0)) + Size + Hue + 0.0;
}

technique11 ApplyPostProcess
{
    pass p0 { SetVertexShader(CompileShader(vs_5_0, PostVS())); SetPixelShader(CompileShader(ps_5_0, PostPS())); }
}
