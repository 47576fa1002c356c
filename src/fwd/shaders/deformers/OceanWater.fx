// The ocean spectrum's GPU steps on its N x N grid (8 x 8 threads a group):
//   UpdateFFT                the spectrum at time t from the initial
//                            amplitudes h0 and the angular frequencies,
//                            written with the zero frequency moved to
//                            element 0 (complex floats, rows of N);
//   GenerateDisplacementMap  from the inverse transform of that spectrum:
//                            the displacement (minus the real part) and
//                            the choppiness (the real part times the
//                            choppy factor, in both channels).

Texture2D<float2> H0Texture : COLH0TEXTURE;
Texture2D<float> AngularFrequencyTexture : COLANGULARFREQTEXTURE;
Texture2D<float> WavenumberScaleTexture : COLKSCALETEXTURE;
int GridSize : GRIDSIZE;
float OceanWaterTime : OCEANWATERTIME;
float ChoppyWaveFactor : CHOPPYWAVEFACTOR;

ByteAddressBuffer FFTResultBuffer : FFTRESULTBUFFER;
RWByteAddressBuffer RWColHBuffer : RWCOLHBUFFER;
RWTexture2D<float> RWDisplacementTexture : RWDISPLACEMENTTEXTURE;
RWTexture2D<float2> RWChoppyTexture : RWCHOPPYTEXTURE;

[numthreads(8, 8, 1)]
void UpdateFFTCS(uint3 id : SV_DispatchThreadID)
{
    int n = GridSize;
    int x = int(id.x), y = int(id.y);
    if (x >= n || y >= n)
        return;
    float2 h0 = H0Texture.Load(int3(x, y, 0));
    float2 h0m = H0Texture.Load(int3(n - x, n - y, 0));
    float w = AngularFrequencyTexture.Load(int3(x, y, 0));
    float c = cos(w * OceanWaterTime);
    float s = sin(w * OceanWaterTime);
    float2 h;
    h.x = (h0.x + h0m.x) * c - (h0.y + h0m.y) * s;
    h.y = (h0.x - h0m.x) * s - (h0.y + h0m.y) * c;
    uint mask = uint(n - 1);
    uint element = (uint(y - n / 2) & mask) * uint(n) + (uint(x - n / 2) & mask);
    RWColHBuffer.Store2(element * 8, asuint(h));
}

[numthreads(8, 8, 1)]
void GenerateDisplacementMapCS(uint3 id : SV_DispatchThreadID)
{
    int n = GridSize;
    if (int(id.x) >= n || int(id.y) >= n)
        return;
    uint mask = uint(n - 1);
    uint element = (id.y & mask) * uint(n) + (id.x & mask);
    float v = asfloat(FFTResultBuffer.Load(element * 8));
    RWDisplacementTexture[id.xy] = -v;
    RWChoppyTexture[id.xy] = float2(v, v) * ChoppyWaveFactor;
}

technique11 UpdateFFT { pass P0 { SetComputeShader(CompileShader(cs_5_0, UpdateFFTCS())); } }
technique11 GenerateDisplacementMap { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateDisplacementMapCS())); } }
