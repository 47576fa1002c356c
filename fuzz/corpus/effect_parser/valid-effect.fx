cbuffer Params { float4 Colour; float Gain; };
Texture2D Source; SamplerState Linear { Filter = MIN_MAG_MIP_LINEAR; };
struct V { float4 Pos : SV_Position; float2 Uv : TEXCOORD0; };
V VS(uint id : SV_VertexID) { V v; v.Uv = float2(id & 1, id >> 1); v.Pos = float4(v.Uv * 2 - 1, 0, 1); return v; }
float4 PS(V v) : SV_Target { return Source.Sample(Linear, v.Uv) * Colour * Gain; }
technique11 Draw { pass P0 { SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS())); } }
