// Sample 3 of the multisampled G-buffer texture that Which names, depth in red.
int Which : WHICHBUFFER;
Texture2DMS<float> Depth : DEPTHBUFFERMS;
Texture2DMS<float4> Colour : COLOURBUFFERMS;
Texture2DMS<float4> Normal : NORMALBUFFERMS;
Texture2DMS<float4> Composite : COMPOSITEBUFFERMS;
Texture2DMS<float4> Motion : MOTIONBUFFERMS;
Texture2DMS<float4> World : WORLDSPACEPOSITIONBUFFERMS;
BlendState ReadBlend { BlendEnable[0] = FALSE; };
DepthStencilState ReadDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState ReadRaster { CullMode = NONE; };
float4 ReadVS(uint id : SV_VertexID) : SV_Position
{
    float2 p = float2((id << 1) & 2, id & 2);
    return float4(p * float2(2, -2) + float2(-1, 1), 0, 1);
}
float4 ReadPS(float4 position : SV_Position) : SV_Target
{
    int2 p = int2(position.xy);
    if (Which == 0) return float4(Depth.Load(p, 3), 0, 0, 1);
    if (Which == 1) return Colour.Load(p, 3);
    if (Which == 2) return Normal.Load(p, 3);
    if (Which == 3) return Composite.Load(p, 3);
    if (Which == 4) return Motion.Load(p, 3);
    return World.Load(p, 3);
}
technique11 ReadSample { pass p0 {
    SetVertexShader(CompileShader(vs_5_0, ReadVS()));
    SetPixelShader(CompileShader(ps_5_0, ReadPS()));
    SetDepthStencilState(ReadDepth, 0);
    SetBlendState(ReadBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
    SetRasterizerState(ReadRaster); } }
