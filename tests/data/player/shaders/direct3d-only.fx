// An effect written for Direct3D's own compiler: a shader-model-3 sampler
// with an inline assembly block that the engine's front end does not take.
float4 Colour = float4(1, 0, 0, 1);

float4 MainPS() : SV_Target
{
    float4 c;
    asm { mov c, c0 };
    return c * Colour;
}

technique10 Main { pass P0 { SetPixelShader(CompileShader(ps_4_0, MainPS())); } }
