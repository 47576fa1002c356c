// One radix-2 Stockham pass over every line of complex values: the
// butterflies of sub-transforms of Span values, results in natural order
// after log2(Length) passes.
ByteAddressBuffer Source : FFTSOURCE;
RWByteAddressBuffer Destination : FFTDESTINATION;
uint Length : FFTLENGTH;               // values per line
uint Span : FFTSPAN;                   // size of the sub-transforms merged by this pass
uint Stride : FFTSTRIDE;               // values between neighbours of a line
uint LineStride : FFTLINESTRIDE;       // values between the starts of lines
uint Lines : FFTLINES;
uint ThreadsPerRow : FFTTHREADSPERROW; // threads of one row of thread groups
float Sign : FFTSIGN;                  // -1 forward, +1 inverse
float Scale : FFTSCALE;

float2 LoadValue(uint i) { return asfloat(Source.Load2(i * 8)); }
void StoreValue(uint i, float2 v) { Destination.Store2(i * 8, asuint(v)); }

[numthreads(64, 1, 1)]
void StockhamCS(uint3 id : SV_DispatchThreadID)
{
    uint t = id.x + id.y * ThreadsPerRow;
    uint halfLength = Length / 2;
    if (t >= halfLength * Lines) return;
    uint lineIndex = t / halfLength;
    uint j = t - lineIndex * halfLength;
    uint start = lineIndex * LineStride;
    float2 a = LoadValue(start + j * Stride);
    float2 b = LoadValue(start + (j + halfLength) * Stride);
    uint k = j - (j / Span) * Span;
    float s, c;
    sincos(Sign * 3.14159265358979 * float(k) / float(Span), s, c);
    b = float2(b.x * c - b.y * s, b.x * s + b.y * c);
    uint o = (j / Span) * Span * 2 + k;
    StoreValue(start + o * Stride, (a + b) * Scale);
    StoreValue(start + (o + Span) * Stride, (a - b) * Scale);
}

technique11 StockhamPass { pass P0 { SetComputeShader(CompileShader(cs_5_0, StockhamCS())); } }
