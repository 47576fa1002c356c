// The GPU FFT's butterfly passes: one thread group of FFT_LENGTH threads
// transforms one line (a row, or a column) of an RGB image held as a pair
// of textures (real, imaginary), radix 2, decimation in time. The whole
// line stays in group-shared memory between stages; the butterfly texture
// gives each thread its two inputs and twiddle factor per stage (the first
// stage's inputs in bit-reversed order). Forward is sum x_k e^(-2 pi i jk/N);
// the inverse takes the conjugate twiddle and halves at every stage, so it
// carries the factor 1/N. Only red, green and blue are transformed.
#ifndef GPU_FFT_SHADER_H
#define GPU_FFT_SHADER_H

uint ButterflyCount : BUTTERFLYCOUNT;
uint IsRowPass : ISROWPASS;

Texture2D<float4> TextureSourceR : TEXTURESOURCER;
Texture2D<float4> TextureSourceI : TEXTURESOURCEI;
Texture2D<float4> ButterflyTexture : BUTTERFLYTEXTURE;
RWTexture2D<float4> RWTextureTargetR : RWTEXTURETARGETR;
RWTexture2D<float4> RWTextureTargetI : RWTEXTURETARGETI;

// Rows: 0 and 1 read (real, imaginary), 2 and 3 written; swapped per stage.
groupshared float3 FFTLine[4 * FFT_LENGTH];

void FFTButterfly(uint x, uint stage, uint readBase, bool inverse, out float3 re, out float3 im)
{
    const float4 b = ButterflyTexture.Load(int3(x, stage, 0));
    const uint i0 = min(uint(b.x), FFT_LENGTH - 1), i1 = min(uint(b.y), FFT_LENGTH - 1);
    const float c = b.z, d = b.w;
    const float3 aRe = FFTLine[readBase + i0], aIm = FFTLine[readBase + FFT_LENGTH + i0];
    const float3 bRe = FFTLine[readBase + i1], bIm = FFTLine[readBase + FFT_LENGTH + i1];
    if (inverse) {
        re = (aRe + c * bRe + d * bIm) * 0.5;
        im = (aIm - d * bRe + c * bIm) * 0.5;
    } else {
        re = aRe + c * bRe - d * bIm;
        im = aIm + d * bRe + c * bIm;
    }
}

void FFTLinePass(uint x, uint lineIndex, bool inverse)
{
    const int2 p = IsRowPass != 0 ? int2(x, lineIndex) : int2(lineIndex, x);
    FFTLine[x] = TextureSourceR.Load(int3(p, 0)).rgb;
    FFTLine[FFT_LENGTH + x] = TextureSourceI.Load(int3(p, 0)).rgb;
    const uint stages = min(ButterflyCount, 16u);
    uint readBase = 0;
    float3 re, im;
    for (uint s = 0; s + 1 < stages; ++s) {
        GroupMemoryBarrierWithGroupSync();
        FFTButterfly(x, s, readBase, inverse, re, im);
        const uint writeBase = 2 * FFT_LENGTH - readBase;
        FFTLine[writeBase + x] = re;
        FFTLine[writeBase + FFT_LENGTH + x] = im;
        readBase = writeBase;
    }
    GroupMemoryBarrierWithGroupSync();
    if (stages == 0) return;
    FFTButterfly(x, stages - 1, readBase, inverse, re, im);
    RWTextureTargetR[p] = float4(re, re.r);
    RWTextureTargetI[p] = float4(im, re.r);
}

[numthreads(FFT_LENGTH, 1, 1)]
void ButterflyForwardCS(uint3 thread : SV_GroupThreadID, uint3 group : SV_GroupID)
{
    FFTLinePass(thread.x, group.y, false);
}

[numthreads(FFT_LENGTH, 1, 1)]
void ButterflyInverseCS(uint3 thread : SV_GroupThreadID, uint3 group : SV_GroupID)
{
    FFTLinePass(thread.x, group.y, true);
}

technique11 ButterflySLMForward { pass p0 { SetComputeShader(CompileShader(cs_5_0, ButterflyForwardCS())); } }
technique11 ButterflySLMInverse { pass p0 { SetComputeShader(CompileShader(cs_5_0, ButterflyInverseCS())); } }

#endif
