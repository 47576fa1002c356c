// What the pattern generators (plasma, tiles, cells, reaction-diffusion)
// share beyond the quad's stages of PatternGeneratorStages.fxh: the integer
// hash, the output rule that shapes a pattern value for the blend mode, and
// the ramp samplers.
//
// The including effect declares its own parameters; this file needs
// UseColourRamp, BlendModeUsesAlpha and ColourRampTexture, which every
// generator receives from the generator base.

#ifndef PATTERN_GENERATOR_COMMON_FXH
#define PATTERN_GENERATOR_COMMON_FXH

#include "PatternGeneratorStages.fxh"

float4x4 WorldInverse : WORLDINVERSE;
float3 NoiseAspect : NOISEASPECT;
int UseColourRamp : USECOLOURRAMP;
int BlendModeUsesAlpha : BLENDMODEUSESALPHA;
Texture2D ColourRampTexture : COLOURRAMPTEXTURE;

SamplerState RampWrapSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = CLAMP; };

BlendState NoBlending { BlendEnable[0] = FALSE; };

// The integer hash, as a 31-bit number.
uint PatternHashBits(int value)
{
    uint n = uint(value);
    n = (n << 13) ^ n;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

// The integer hash in [0, 1).
float PatternHash(int value)
{
    return float(PatternHashBits(value)) / 2147483648.0;
}

// A value shaped for the blend mode: through the colour ramp (read with
// wrapping, shifted by the palette offset), into alpha over the colour, or
// into the colour itself.
float4 PatternOutput(float value, float4 colour, float amount, float paletteOffset)
{
    if (UseColourRamp != 0) {
        float4 ramp = ColourRampTexture.SampleLevel(RampWrapSampler, float2(value + paletteOffset, 0.5), 0);
        return float4(ramp.rgb, ramp.a * amount);
    }
    if (BlendModeUsesAlpha != 0) return float4(colour.rgb, colour.a * value * amount);
    return float4(colour.rgb * value * amount, colour.a);
}

#endif
