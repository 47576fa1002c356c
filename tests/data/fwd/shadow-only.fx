// An uber shader with only the shadow pass's technique: every other pass
// finds no technique and draws nothing.
float4 VS(uint id : SV_VertexID) : SV_Position { return float4(0, 0, 0.5, 1); }
technique11 Shadow { pass P0 { SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(NULL); } }
