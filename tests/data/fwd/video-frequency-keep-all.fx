// A replacement effect for the video frequency filter whose spectrum edit
// keeps every frequency, so the filter gives back the image's grey.

uint FFTWidth : FFTWIDTH;
uint FFTHeight : FFTHEIGHT;
ByteAddressBuffer ImageFFTBuffer : IMAGEFFTBUFFER;
RWByteAddressBuffer RWImageFFTBuffer : RWIMAGEFFTBUFFER;
Texture2D ImageSourceTexture : IMAGESOURCETEXTURE;

DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };

[numthreads(8, 8, 1)]
void SourceCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= FFTWidth || id.y >= FFTHeight) return;
    uint width, height;
    ImageSourceTexture.GetDimensions(width, height);
    float grey = 0.0;
    if (id.x < width && id.y < height) {
        const float3 c = ImageSourceTexture.Load(int3(id.xy, 0)).rgb;
        grey = (c.r + c.g + c.b) * 0.33333;
    }
    RWImageFFTBuffer.Store2((id.y * FFTWidth + id.x) * 8, asuint(float2(grey, 0.0)));
}

[numthreads(8, 8, 1)]
void KeepCS(uint3 id : SV_DispatchThreadID)
{
}

float4 PositionVS(uint id : SV_VertexID) : SV_Position
{
    const float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
}

float4 CopyPS(float4 position : SV_Position) : SV_Target
{
    const uint2 p = uint2(position.xy);
    const float value = asfloat(ImageFFTBuffer.Load((p.y * FFTWidth + p.x) * 8)) / float(FFTWidth * FFTHeight);
    return float4(value, value, value, 1.0);
}

technique11 GenerateFFTSourceData { pass p0 { SetComputeShader(CompileShader(cs_5_0, SourceCS())); } }
technique11 FilterImage { pass p0 { SetComputeShader(CompileShader(cs_5_0, KeepCS())); } }
technique11 CopyToScreen {
    pass p0 {
        SetVertexShader(CompileShader(vs_5_0, PositionVS()));
        SetPixelShader(CompileShader(ps_5_0, CopyPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
    }
}
