// The video sampler's probe: one thread reads the texel of SOURCEIMAGE
// under the normalised location SAMPLEUV (nearest texel, the location
// clamped to the image) and writes its colour into element 0 of
// RWDESTBUFFER, which the CPU reads back a few frames later.

Texture2D<float4> SourceImage : SOURCEIMAGE;
float2 SampleUV : SAMPLEUV;

struct SampledColour {
    float4 colour;
};
RWStructuredBuffer<SampledColour> DestBuffer : RWDESTBUFFER;

[numthreads(1, 1, 1)]
void SampleImageCS()
{
    uint width = 0, height = 0;
    SourceImage.GetDimensions(width, height);
    SampledColour result;
    result.colour = float4(0, 0, 0, 0);
    if (width > 0 && height > 0) {
        // Whatever the location (negative, past the edge, not a number),
        // the texel index stays inside the image.
        int x = int(floor(clamp(SampleUV.x, 0.0, 1.0) * float(width)));
        int y = int(floor(clamp(SampleUV.y, 0.0, 1.0) * float(height)));
        x = clamp(x, 0, int(width) - 1);
        y = clamp(y, 0, int(height) - 1);
        result.colour = SourceImage.Load(int3(x, y, 0));
    }
    DestBuffer[0] = result;
}

technique11 SampleImage { pass P0 { SetComputeShader(CompileShader(cs_5_0, SampleImageCS())); } }
