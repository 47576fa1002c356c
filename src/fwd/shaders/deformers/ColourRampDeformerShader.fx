// The colour ramp deformer: per vertex a source value s (SOURCECHANNEL:
// 0 texture u, 1 texture v, 2-4 the point's x, y, z in falloff space, 5 its
// distance there, 6 |fractal noise|, 7 the vertex (or chunk) index x 0.01,
// 8 the weight-map factor), s x SOURCESCALE + SOURCEOFFSET shaped by
// MODULATEFUNCTION (0 saturate, 1 frac, 2 sin x 0.5 + 0.5), the ramp read
// at (s, 0) (transparent black without a ramp), blended into the vertex
// colour by the falloff x BLENDAMOUNT. The fractal noise: four octaves of
// 4D improved noise of (P x NOISESCALE x f, time x f), the frequency f
// growing by LACUNARITY and the amplitude (from 0.5) by GAIN, doubled.
#include "ColourDeformerCommon.fxh"
#include "ImprovedNoise4D.h"

float CurrentTime : TIME;
float NoiseScale : NOISESCALE;
float Lacunarity : LACUNARITY;
float Gain : GAIN;
int UseColourRamp : USECOLOURRAMP;
Texture2D ColourRampTexture : COLOURRAMPTEXTURE;
int SourceChannel : SOURCECHANNEL;
int ModulateFunction : MODULATEFUNCTION;
float SourceScale : SOURCESCALE;
float SourceOffset : SOURCEOFFSET;

SamplerState RampLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };

float RampFractalNoise(float3 p)
{
    float3 q = p * NoiseScale;
    float sum = 0.0, frequency = 1.0, amplitude = 0.5;
    [unroll] for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * ImprovedNoise4(float4(q * frequency, CurrentTime * frequency));
        frequency *= Lacunarity;
        amplitude *= Gain;
    }
    return 2.0 * sum;
}

[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    DeformerPoint p;
    if (!DeformerMeshPoint(i, p))
        return;
    uint index = i;
    if (UseChunks != 0 && i < Length_VertexChunkIndexBuffer())
        index = VertexChunkIndexBuffer[i].v;
    float2 uv = DeformerVertexUV(i);
    float3 f = mul(float4(p.q, 1.0), FalloffTransform).xyz;
    float s = 0.0;
    if (SourceChannel == 0) s = uv.x;
    else if (SourceChannel == 1) s = uv.y;
    else if (SourceChannel == 2) s = f.x;
    else if (SourceChannel == 3) s = f.y;
    else if (SourceChannel == 4) s = f.z;
    else if (SourceChannel == 5) s = length(f);
    else if (SourceChannel == 6) s = abs(RampFractalNoise(p.q));
    else if (SourceChannel == 7) s = float(index) * 0.01;
    else if (SourceChannel == 8) s = p.weight;
    s = s * SourceScale + SourceOffset;
    if (ModulateFunction == 0) s = saturate(s);
    else if (ModulateFunction == 1) s = frac(s);
    else if (ModulateFunction == 2) s = sin(s) * 0.5 + 0.5;
    float4 ramp = UseColourRamp != 0 ? ColourRampTexture.SampleLevel(RampLinearClamp, float2(s, 0.0), 0) : float4(0, 0, 0, 0);
    ColourDeformerBlend(i, ramp, DeformerFalloff(p.q));
}

DEFORMER_COMPUTE_TECHNIQUE(ApplyDisplacement, ApplyDisplacementCS)
DEFORMER_COMPUTE_TECHNIQUE(ApplyParticleDisplacement, ColourDeformerParticlesCS)
