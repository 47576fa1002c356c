// Life colour: the colour of a particle's age in the baked four-key table
// (256 x 1, age 0 at the left) blended into its shading colour by
// LifeColourWeight; alpha stays.

#include "ParticleShadingCommon.fxh"

float LifeColourWeight : LIFECOLOURWEIGHT;
Texture2D<float4> LifeColourTable : LIFECOLOURTABLE;
SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

[numthreads(64, 1, 1)]
void GenerateAffectorColoursCS(uint3 id : SV_DispatchThreadID)
{
    uint index = ShadingParticleIndex(id);
    if (!ShadingTakesParticle(index))
        return;
    // Texel centres: age 0 reads entry 0, age 1 entry 255, linear between.
    float u = (ShadingAge(index) * 255.0 + 0.5) / 256.0;
    float3 table = LifeColourTable.SampleLevel(LinearClampSampler, float2(u, 0.5), 0).rgb;
    float4 s = LoadShadedColour(index);
    s.rgb = s.rgb + (table - s.rgb) * LifeColourWeight;
    StoreShadedColour(index, s);
}

technique11 GenerateAffectorColours
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorColoursCS())); }
}
