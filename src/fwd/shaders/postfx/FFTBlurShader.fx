// "FFT Blur / Glow": a convolution of any size at a fixed cost. The image
// is halved (cutting away what lies below the brightness threshold on the
// first step), zero-padded into a power-of-two pair of textures,
// transformed, multiplied with the transform of the kernel (a shape image
// centred on texel (0, 0), normalised by its summed weights), transformed
// back, enlarged again and blended with the input by the common blend.
#include "PostProcessCommon.h"

uint FFTWidth : FFTWIDTH;
uint FFTHeight : FFTHEIGHT;
uint KernelWidth : KERNELWIDTH;
uint KernelHeight : KERNELHEIGHT;
float BrightnessThreshold : BRIGHTNESSTHRESHOLD;
// The size of the target an enlarging step draws into.
float2 TargetSize : TARGETSIZE;

Texture2D<float4> ImageFFTBuffer : IMAGEFFTBUFFER;
Texture2D<float4> ImageFFTImagBuffer : IMAGEFFTIMAGBUFFER;
Texture2D<float4> ImageFFTBuffer2 : IMAGEFFTBUFFER2;
Texture2D<float4> ImageFFTImagBuffer2 : IMAGEFFTIMAGBUFFER2;
Texture2D ImageSourceTexture : IMAGESOURCETEXTURE;
Texture2D SourceTexture : SOURCETEXTURE;
RWTexture2D<float4> RWImageFFTBuffer : RWIMAGEFFTBUFFER;
RWTexture2D<float4> RWImageFFTImagBuffer : RWIMAGEFFTIMAGBUFFER;
RWStructuredBuffer<uint> RWKernelSumBuffer : RWKERNELSUMBUFFER;
StructuredBuffer<uint> KernelSumBuffer : KERNELSUMBUFFER;

SamplerState FFTBlurLinearSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
BlendState FFTBlurAdditive { BlendEnable[0] = TRUE; SrcBlend[0] = ONE; DestBlend[0] = ONE; BlendOp[0] = ADD;
                             SrcBlendAlpha[0] = ONE; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD; };

groupshared uint KernelGroupSum;

float4 DownsampleImagePS(PostProcessVertex v) : SV_Target
{
    uint w, h;
    ImageSourceTexture.GetDimensions(w, h);
    // The target is half the source on each axis, rounded down.
    const float2 uv = v.position.xy / float2(w / 2, h / 2);
    const float4 c = ImageSourceTexture.SampleLevel(FFTBlurLinearSampler, uv, 0);
    const float t = BrightnessThreshold;
    return max(c - t, 0.0) / (1.0 - t);
}

float4 GenerateImagePS(PostProcessVertex v) : SV_Target
{
    return float4(ImageFFTBuffer.Load(int3(v.position.xy, 0)).rgb, 1.0);
}

float4 UpsampleImagePS(PostProcessVertex v) : SV_Target
{
    return ImageSourceTexture.SampleLevel(FFTBlurLinearSampler, v.position.xy / TargetSize, 0);
}

float4 CopyToScreenPS(PostProcessVertex v) : SV_Target
{
    uint w, h;
    SourceTexture.GetDimensions(w, h);
    const float4 result = ImageSourceTexture.SampleLevel(FFTBlurLinearSampler, v.position.xy / float2(w, h), 0);
    const float4 input = SourceTexture.Load(int3(v.position.xy, 0));
    return PostProcessBlend(input, result);
}

[numthreads(8, 8, 1)]
void GenerateFFTKernelDataCS(uint3 id : SV_DispatchThreadID, uint index : SV_GroupIndex)
{
    if (index == 0) KernelGroupSum = 0;
    GroupMemoryBarrierWithGroupSync();
    const uint kw = max(KernelWidth, 1u), kh = max(KernelHeight, 1u);
    const bool inside = id.x < kw && id.y < kh && id.x < FFTWidth && id.y < FFTHeight;
    if (inside) {
        const float4 shape = ImageSourceTexture.SampleLevel(FFTBlurLinearSampler, float2(id.xy) / float2(kw, kh), 0);
        uint unused;
        InterlockedAdd(KernelGroupSum, uint(saturate(shape.a * shape.r) * 256.0), unused);
        // Centred on texel (0, 0); negative positions wrap around.
        int x = int(id.x) - int(kw / 2), y = int(id.y) - int(kh / 2);
        if (x < 0) x += int(FFTWidth);
        if (y < 0) y += int(FFTHeight);
        if (x >= 0 && y >= 0 && x < int(FFTWidth) && y < int(FFTHeight))
            RWImageFFTBuffer[int2(x, y)] = float4(shape.rgb * shape.a, 1.0);
    }
    GroupMemoryBarrierWithGroupSync();
    if (index == 0 && KernelGroupSum != 0) {
        uint unused;
        InterlockedAdd(RWKernelSumBuffer[0], KernelGroupSum, unused);
    }
}

[numthreads(8, 8, 1)]
void GenerateFFTSourceDataCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= FFTWidth || id.y >= FFTHeight) return;
    uint w, h;
    ImageSourceTexture.GetDimensions(w, h);
    // Zero padding beyond the source.
    const float3 c = id.x < w && id.y < h ? ImageSourceTexture.Load(int3(id.xy, 0)).rgb : float3(0, 0, 0);
    RWImageFFTBuffer[id.xy] = float4(c, 1.0);
}

[numthreads(8, 8, 1)]
void MultiplyConvolveBuffersCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= FFTWidth || id.y >= FFTHeight) return;
    const int3 p = int3(id.xy, 0);
    const float3 kr = ImageFFTBuffer.Load(p).rgb, ki = ImageFFTImagBuffer.Load(p).rgb;
    const float3 ir = ImageFFTBuffer2.Load(p).rgb, ii = ImageFFTImagBuffer2.Load(p).rgb;
    const uint sum = KernelSumBuffer[0];
    // A kernel without weight lets the image through unchanged.
    if (sum == 0) {
        RWImageFFTBuffer[id.xy] = float4(ir, 1.0);
        RWImageFFTImagBuffer[id.xy] = float4(ii, 1.0);
        return;
    }
    const float n = 256.0 / float(sum);
    RWImageFFTBuffer[id.xy] = float4((kr * ir - ki * ii) * n, 1.0);
    RWImageFFTImagBuffer[id.xy] = float4((ki * ir + kr * ii) * n, 1.0);
}

#define FFT_BLUR_DRAW(ps, blend) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, PostProcessVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(blend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(PostProcessNoDepth, 0); \
        SetRasterizerState(PostProcessNoCull); }

technique11 GenerateImage { FFT_BLUR_DRAW(GenerateImagePS, FFTBlurAdditive) }
technique11 DownsampleImage { FFT_BLUR_DRAW(DownsampleImagePS, PostProcessNoBlend) }
technique11 UpsampleImage { FFT_BLUR_DRAW(UpsampleImagePS, PostProcessNoBlend) }
technique11 CopyToScreen { FFT_BLUR_DRAW(CopyToScreenPS, PostProcessNoBlend) }
technique11 MultiplyConvolveBuffers { pass p0 { SetComputeShader(CompileShader(cs_5_0, MultiplyConvolveBuffersCS())); } }
technique11 GenerateFFTSourceData { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateFFTSourceDataCS())); } }
technique11 GenerateFFTKernelData { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateFFTKernelDataCS())); } }
