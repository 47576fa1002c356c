// The video frequency filter's passes around a two-dimensional FFT: the
// image as a grey complex signal, the spectrum edit, and the real part of
// the inverse transform back into an image. The spectrum is FFTWIDTH x
// FFTHEIGHT complex values of two floats (real, imaginary), row after row.

uint FFTWidth : FFTWIDTH;
uint FFTHeight : FFTHEIGHT;
ByteAddressBuffer ImageFFTBuffer : IMAGEFFTBUFFER;
RWByteAddressBuffer RWImageFFTBuffer : RWIMAGEFFTBUFFER;
Texture2D ImageSourceTexture : IMAGESOURCETEXTURE;

DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };

bool InsideSpectrum(uint2 p)
{
    return p.x < FFTWidth && p.y < FFTHeight;
}

uint SpectrumAddress(uint2 p)
{
    return (p.y * FFTWidth + p.x) * 8;
}

// Grey (mean of red, green and blue) as the real part; 0 beyond the image.
[numthreads(8, 8, 1)]
void GenerateFFTSourceDataCS(uint3 id : SV_DispatchThreadID)
{
    if (!InsideSpectrum(id.xy)) return;
    uint width, height;
    ImageSourceTexture.GetDimensions(width, height);
    float grey = 0.0;
    if (id.x < width && id.y < height) {
        const float3 c = ImageSourceTexture.Load(int3(id.xy, 0)).rgb;
        grey = (c.r + c.g + c.b) * 0.33333;
    }
    RWImageFFTBuffer.Store2(SpectrumAddress(id.xy), asuint(float2(grey, 0.0)));
}

// Removes every frequency whose index is below 150 on either axis.
[numthreads(8, 8, 1)]
void FilterImageCS(uint3 id : SV_DispatchThreadID)
{
    if (!InsideSpectrum(id.xy)) return;
    if (id.x < 150 || id.y < 150) RWImageFFTBuffer.Store2(SpectrumAddress(id.xy), uint2(0, 0));
}

struct PassVertex {
    float4 position : SV_Position;
};

PassVertex PassThroughVS(uint id : SV_VertexID)
{
    PassVertex o;
    const float2 corner = float2((id << 1) & 2, id & 2);
    o.position = float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
    return o;
}

// The unnormalised inverse transform's real part, divided by its size.
float4 CopyToScreenPS(PassVertex v) : SV_Target
{
    const uint2 p = uint2(v.position.xy);
    float value = 0.0;
    if (InsideSpectrum(p)) value = asfloat(ImageFFTBuffer.Load(SpectrumAddress(p))) / float(FFTWidth * FFTHeight);
    return float4(value, value, value, 1.0);
}

technique11 GenerateFFTSourceData { pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateFFTSourceDataCS())); } }
technique11 FilterImage { pass p0 { SetComputeShader(CompileShader(cs_5_0, FilterImageCS())); } }
technique11 CopyToScreen {
    pass p0 {
        SetVertexShader(CompileShader(vs_5_0, PassThroughVS()));
        SetPixelShader(CompileShader(ps_5_0, CopyToScreenPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
    }
}
