// What the pattern generators (plasma, tiles, cells, reaction-diffusion)
// share: the quad's vertex stages for a 2D target and for the slices of a
// volume, the integer hash, the output rule that shapes a pattern value for
// the blend mode, and the render states.
//
// The including effect declares its own parameters; this file needs
// UseColourRamp, BlendModeUsesAlpha and ColourRampTexture, which every
// generator receives from the generator base.

#ifndef PATTERN_GENERATOR_COMMON_FXH
#define PATTERN_GENERATOR_COMMON_FXH

float4x4 WorldInverse : WORLDINVERSE;
float3 NoiseAspect : NOISEASPECT;
float3 InvGridSize : INVGRIDSIZE;
int UseColourRamp : USECOLOURRAMP;
int BlendModeUsesAlpha : BLENDMODEUSESALPHA;
Texture2D ColourRampTexture : COLOURRAMPTEXTURE;

SamplerState RampWrapSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = CLAMP; };
SamplerState RampClampSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

BlendState CurrentBlendState {
    BlendEnable[0] = TRUE; SrcBlend[0] = SRC_ALPHA; DestBlend[0] = INV_SRC_ALPHA; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = SRC_ALPHA; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};
BlendState NoBlending { BlendEnable[0] = FALSE; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState NoCull { CullMode = NONE; };

struct PatternVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

struct PatternVolumeVertex {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
    uint slice : TEXCOORD1;
};

struct PatternVolumeTarget {
    float4 position : SV_Position;
    float3 uvw : TEXCOORD0;
    uint slice : SV_RenderTargetArrayIndex;
};

// uv runs from the top-left corner (v grows downwards).
PatternVertex PatternVS(float3 position : POSITION)
{
    PatternVertex o;
    o.position = float4(position.xy, 0.0, 1.0);
    o.uv = float2(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y);
    return o;
}

// One quad instance per slice; slice i is sampled at w = i / depth.
PatternVolumeVertex PatternVolumeVS(float3 position : POSITION, uint instance : SV_InstanceID)
{
    PatternVolumeVertex o;
    o.position = float4(position.xy, 0.0, 1.0);
    o.uvw = float3(0.5 * position.x + 0.5, 0.5 - 0.5 * position.y, float(instance) * InvGridSize.z);
    o.slice = uint(float(instance) + 0.001);
    return o;
}

[maxvertexcount(3)]
void PatternVolumeGS(triangle PatternVolumeVertex input[3], inout TriangleStream<PatternVolumeTarget> output)
{
    [unroll] for (int k = 0; k < 3; ++k) {
        PatternVolumeTarget o;
        o.position = input[k].position;
        o.uvw = input[k].uvw;
        o.slice = input[k].slice;
        output.Append(o);
    }
}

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
