// Keyed colour: a keyframed colour baked over the span of its keys into a
// 1024-entry table (entry 0 at time 0, the last at MaxKeyTime), read at
// each particle's time since birth (KeyTimeMode 0) or fraction of life (1)
// and multiplied (0), added (1) or subtracted (2) into all four channels of
// the shading colour.

#include "ParticleShadingCommon.fxh"

float MaxKeyTime : MAXKEYTIME;
uint KeyTimeMode : KEYTIMEMODE;
uint ColourBlendMode : COLOURBLENDMODE;
Texture2D<float4> ColourTableTexture : COLOURTABLETEXTURE;
SamplerState LinearClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

[numthreads(64, 1, 1)]
void GenerateAffectorColoursCS(uint3 id : SV_DispatchThreadID)
{
    uint index = ShadingParticleIndex(id);
    if (!ShadingTakesParticle(index))
        return;
    float life = PositionLifeBuffer[index].w;
    float span = VelocityTimeBuffer[index].w;
    float k = KeyTimeMode == 0u ? span - life : ShadingAge(index);
    // Texel centres: time 0 reads entry 0, MaxKeyTime the last entry.
    float u = (saturate(k / max(MaxKeyTime, 0.001)) * 1023.0 + 0.5) / 1024.0;
    float4 key = ColourTableTexture.SampleLevel(LinearClampSampler, float2(u, 0.5), 0);
    float4 s = LoadShadedColour(index);
    if (ColourBlendMode == 0u) s = s * key;
    else if (ColourBlendMode == 1u) s = s + key;
    else if (ColourBlendMode == 2u) s = s - key;
    StoreShadedColour(index, s);
}

technique11 GenerateAffectorColours
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorColoursCS())); }
}
