// QDV planes from their blocks: one thread group per 8 x 8 block of output
// pixels; the downsampled plane holds one texel per block corner.
Texture2D<float4> DownsampleTexture : DOWNSAMPLETEXTURE;

struct QDT2Block
{
    uint codes[16];
};
StructuredBuffer<QDT2Block> BlockBuffer : BLOCKBUFFER;
RWTexture2D<float2> OutputTexture : RWOUTPUTTEXTURE;

float4 LoadCorner(int2 position, uint width, uint height)
{
    if (position.x >= int(width) || position.y >= int(height))
        return float4(0, 0, 0, 0);
    return DownsampleTexture.Load(int3(position, 0));
}

[numthreads(8, 8, 1)]
void DecompressCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint width, height;
    DownsampleTexture.GetDimensions(width, height);
    int2 g = int2(group.xy);
    float2 a = LoadCorner(g, width, height).xy;
    float2 b = LoadCorner(g + int2(1, 0), width, height).xy;
    float2 c = LoadCorner(g + int2(0, 1), width, height).xy;
    float2 d = LoadCorner(g + int2(1, 1), width, height).xy;
    float2 f = float2(thread.xy) / 8.0;
    float2 value = lerp(lerp(a, b, f.x), lerp(c, d, f.x), f.y);
    float2 range = max(max(a, b), max(c, d)) - min(min(a, b), min(c, d));

    uint block = group.y * width + group.x;
    uint n = thread.y * 8 + thread.x;
    uint code = (BlockBuffer[block].codes[n / 4] >> ((n % 4) * 8)) & 255;
    float2 error = float2(code & 15, code >> 4);

    uint outputWidth, outputHeight;
    OutputTexture.GetDimensions(outputWidth, outputHeight);
    uint2 pixel = group.xy * 8 + thread.xy;
    if (pixel.x < outputWidth && pixel.y < outputHeight)
        OutputTexture[pixel] = value + (error / 16.0 * 2.0 - 1.0) * range;
}

technique11 DecompressBlocks
{
    pass P0
    {
        SetVertexShader(NULL);
        SetPixelShader(NULL);
        SetComputeShader(CompileShader(cs_5_0, DecompressCS()));
    }
}
