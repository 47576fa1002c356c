// Does not compile: the pixel stage reads a name nothing declares.
float4 PS() : SV_Target { return undefinedThing; }
technique11 T { pass { SetPixelShader(CompileShader(ps_5_0, PS())); } }
