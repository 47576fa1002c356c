// Per-pixel fragment lists. Full-screen passes count fragments per pixel
// and build a histopyramid of the counts: each coarser level sums 2 x 2
// cells of the finer one (cells past the finer level's edge count 0); the
// offsets start at the coarsest level (cells in row order) and go down,
// each finer cell's offset being its parent's plus the counts of the
// siblings before it in the order (0,0), (1,0), (0,1), (1,1). A compute
// pass then sorts each pixel's fragments, found at its offset, by the
// absolute value of their first float. Every read is bounded by the size
// of what it reads.

uint2 SampleBufferSize : SAMPLEBUFFERSIZE;
uint MaxSampleCount : MAXSAMPLECOUNT;

Texture2D<float> PixelCountBuffer : PIXELCOUNTBUFFER;
Texture2D<float> CellCountBuffer : CELLCOUNTBUFFER;
Texture2D<float> CellOffsetBuffer : CELLOFFSETBUFFER;
Texture2D<float> PrevCellCountBuffer : PREVCELLCOUNTBUFFER;

struct DeepPixelSample { uint2 v; }; // the first word is the depth key (a float)
RWStructuredBuffer<DeepPixelSample> RWSampleBuffer8 : RWSAMPLEBUFFER8;

BlendState DeepPixelNoBlend { BlendEnable[0] = FALSE; };
DepthStencilState DeepPixelNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState DeepPixelRaster { CullMode = NONE; };

#define DEEP_PIXEL_MAX_SORT 64u
#define DEEP_PIXEL_PADDING 100000.0

struct DeepPixelVertex {
    float4 m_position : SV_Position;
};

DeepPixelVertex DeepPixelFullScreenVS(uint vertex : SV_VertexID)
{
    DeepPixelVertex o;
    o.m_position = float4(vertex == 1u ? 3.0 : -1.0, vertex == 2u ? 3.0 : -1.0, 0.0, 1.0);
    return o;
}

// A texel, 0 outside the texture.
float DeepPixelTexel(Texture2D<float> t, int2 p)
{
    uint w, h;
    t.GetDimensions(w, h);
    if (p.x < 0 || p.y < 0 || uint(p.x) >= w || uint(p.y) >= h)
        return 0.0;
    return t.Load(int3(p, 0));
}

float GenerateCellCountsPS(DeepPixelVertex i) : SV_Target
{
    int2 p = int2(i.m_position.xy);
    return float(min(uint(DeepPixelTexel(PixelCountBuffer, p) + 0.001), MaxSampleCount));
}

float HistopyramidCountDownPS(DeepPixelVertex i) : SV_Target
{
    int2 p = int2(i.m_position.xy) * 2;
    return DeepPixelTexel(CellCountBuffer, p) + DeepPixelTexel(CellCountBuffer, p + int2(1, 0)) +
           DeepPixelTexel(CellCountBuffer, p + int2(0, 1)) + DeepPixelTexel(CellCountBuffer, p + int2(1, 1));
}

float HistopyramidCountUp0PS(DeepPixelVertex i) : SV_Target
{
    int2 p = int2(i.m_position.xy);
    uint w, h;
    CellCountBuffer.GetDimensions(w, h);
    float offset = 0.0;
    [loop] for (int y = 0; y <= p.y; ++y)
        [loop] for (int x = 0; x < (y < p.y ? int(w) : p.x); ++x)
            offset += DeepPixelTexel(CellCountBuffer, int2(x, y));
    return offset;
}

float HistopyramidCountUpPS(DeepPixelVertex i) : SV_Target
{
    int2 p = int2(i.m_position.xy);
    int2 parent = p / 2;
    int2 first = parent * 2;
    float offset = DeepPixelTexel(PrevCellCountBuffer, parent);
    int2 siblings[3] = {int2(0, 0), int2(1, 0), int2(0, 1)};
    int index = (p.x - first.x) + 2 * (p.y - first.y);
    for (int s = 0; s < 3; ++s)
        if (s < index)
            offset += DeepPixelTexel(CellCountBuffer, first + siblings[s]);
    return offset;
}

[numthreads(8, 8, 1)]
void SortFragments8CS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= SampleBufferSize.x || id.y >= SampleBufferSize.y)
        return;
    uint length, stride;
    RWSampleBuffer8.GetDimensions(length, stride);
    uint start = uint(DeepPixelTexel(CellOffsetBuffer, int2(id.xy)) + 0.5);
    uint count = min(min(uint(DeepPixelTexel(CellCountBuffer, int2(id.xy)) + 0.5), MaxSampleCount), DEEP_PIXEL_MAX_SORT);
    if (start >= length)
        return;
    count = min(count, length - start);
    if (count < 2u)
        return;
    uint2 samples[DEEP_PIXEL_MAX_SORT];
    float keys[DEEP_PIXEL_MAX_SORT];
    uint n = 2u;
    while (n < count)
        n *= 2u;
    for (uint k = 0u; k < DEEP_PIXEL_MAX_SORT; ++k) {
        bool inside = k < count;
        samples[k] = inside ? RWSampleBuffer8[start + k].v : uint2(0u, 0u);
        keys[k] = inside ? abs(asfloat(samples[k].x)) : DEEP_PIXEL_PADDING;
    }
    // Bitonic network over n entries, ascending.
    for (uint size = 2u; size <= n; size *= 2u)
        for (uint stride2 = size / 2u; stride2 > 0u; stride2 /= 2u)
            for (uint a = 0u; a < n; ++a) {
                uint b = a ^ stride2;
                if (b <= a)
                    continue;
                bool ascending = (a & size) == 0u;
                if ((keys[a] > keys[b]) == ascending) {
                    float key = keys[a];
                    keys[a] = keys[b];
                    keys[b] = key;
                    uint2 sample = samples[a];
                    samples[a] = samples[b];
                    samples[b] = sample;
                }
            }
    for (uint w = 0u; w < count; ++w)
        RWSampleBuffer8[start + w].v = samples[w];
}

#define DEEP_PIXEL_TECHNIQUE(name)                                                                          \
    technique11 name                                                                                         \
    {                                                                                                        \
        pass p0                                                                                              \
        {                                                                                                    \
            SetVertexShader(CompileShader(vs_5_0, DeepPixelFullScreenVS()));                                 \
            SetGeometryShader(NULL);                                                                         \
            SetPixelShader(CompileShader(ps_5_0, name##PS()));                                               \
            SetBlendState(DeepPixelNoBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);                          \
            SetDepthStencilState(DeepPixelNoDepth, 0);                                                       \
            SetRasterizerState(DeepPixelRaster);                                                             \
        }                                                                                                    \
    }
DEEP_PIXEL_TECHNIQUE(GenerateCellCounts)
DEEP_PIXEL_TECHNIQUE(HistopyramidCountDown)
DEEP_PIXEL_TECHNIQUE(HistopyramidCountUp)
DEEP_PIXEL_TECHNIQUE(HistopyramidCountUp0)
technique11 SortFragments8 { pass p0 { SetComputeShader(CompileShader(cs_5_0, SortFragments8CS())); } }
