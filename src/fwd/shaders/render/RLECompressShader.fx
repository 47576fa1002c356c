// Run-length compression of an image on the GPU, in three steps:
//   RLECompressLines     one group per row: the row's pixels (RGBA, eight
//                        bits each, red lowest) as runs of two words, the
//                        run's pixel count then the pixel, written at the
//                        row's own place (row y at word y x width x 8); the
//                        row's byte count into the length buffer.
//   GenerateLineOffsets  one thread: each row's byte offset in the output,
//                        rows one after another, and the total byte count.
//   CompactLines         one group per row: the row's runs copied to its
//                        offset in the output.
// A row of w pixels takes at most 8 x w bytes, so the output of w x h x 2
// words always holds the image. Every index is checked against its buffer.

#define READ_BUFFER(Tag, Name, Semantic) struct Tag { uint v; }; StructuredBuffer<Tag> Name : Semantic;
#define WRITE_BUFFER(Tag, Name, Semantic) struct Tag { uint v; }; RWStructuredBuffer<Tag> Name : Semantic;

Texture2D<float4> InputBuffer : INPUTBUFFER;
uint ImageWidth : IMAGEWIDTH;
uint ImageHeight : IMAGEHEIGHT;

READ_BUFFER(LineLengthElement, LineRLELengthBuffer, LINERLELENGTHBUFFER)
READ_BUFFER(LineDataElement, LineRLEBuffer, LINERLEBUFFER)
READ_BUFFER(LineOffsetElement, LineRLEOffsetBuffer, LINERLEOFFSETBUFFER)
WRITE_BUFFER(RWLineLengthElement, RWLineRLELengthBuffer, RWLINERLELENGTHBUFFER)
WRITE_BUFFER(RWLineDataElement, RWLineRLEBuffer, RWLINERLEBUFFER)
WRITE_BUFFER(RWLineOffsetElement, RWLineRLEOffsetBuffer, RWLINERLEOFFSETBUFFER)
WRITE_BUFFER(TotalSizeElement, RWTotalSizeBuffer, RWTOTALSIZEBUFFER)
WRITE_BUFFER(OutputElement, RWOutputBuffer, RWOUTPUTBUFFER)

#define LENGTH_OF(Name) uint Length_##Name() { uint n, s; Name.GetDimensions(n, s); return n; }
LENGTH_OF(LineRLELengthBuffer)
LENGTH_OF(LineRLEBuffer)
LENGTH_OF(LineRLEOffsetBuffer)
LENGTH_OF(RWLineRLELengthBuffer)
LENGTH_OF(RWLineRLEBuffer)
LENGTH_OF(RWLineRLEOffsetBuffer)
LENGTH_OF(RWTotalSizeBuffer)
LENGTH_OF(RWOutputBuffer)

uint PackPixel(float4 c)
{
    uint4 b = uint4(saturate(c) * 255.0 + 0.5);
    return b.r | (b.g << 8) | (b.b << 16) | (b.a << 24);
}

[numthreads(1, 1, 1)]
void CompressLinesCS(uint3 group : SV_GroupID)
{
    uint y = group.y;
    if (y >= ImageHeight || y >= Length_RWLineRLELengthBuffer()) return;
    uint base = y * ImageWidth * 8;
    uint end = Length_RWLineRLEBuffer();
    uint words = 0;
    uint x = 0;
    while (x < ImageWidth) {
        uint pixel = PackPixel(InputBuffer.Load(int3(x, y, 0)));
        uint count = 1;
        while (x + count < ImageWidth && PackPixel(InputBuffer.Load(int3(x + count, y, 0))) == pixel) ++count;
        if (base + words + 1 < end) {
            RWLineRLEBuffer[base + words].v = count;
            RWLineRLEBuffer[base + words + 1].v = pixel;
        }
        words += 2;
        x += count;
    }
    RWLineRLELengthBuffer[y].v = words * 4;
}

[numthreads(1, 1, 1)]
void GenerateOffsetsCS()
{
    uint total = 0;
    uint rows = min(ImageHeight, min(Length_LineRLELengthBuffer(), Length_RWLineRLEOffsetBuffer()));
    for (uint y = 0; y < rows; ++y) {
        RWLineRLEOffsetBuffer[y].v = total;
        total += LineRLELengthBuffer[y].v;
    }
    if (Length_RWTotalSizeBuffer() > 0) RWTotalSizeBuffer[0].v = total;
}

[numthreads(1, 1, 1)]
void CompactLinesCS(uint3 group : SV_GroupID)
{
    uint y = group.y;
    if (y >= ImageHeight || y >= Length_LineRLELengthBuffer() || y >= Length_LineRLEOffsetBuffer()) return;
    uint words = LineRLELengthBuffer[y].v / 4;
    uint source = y * ImageWidth * 8;
    uint target = LineRLEOffsetBuffer[y].v / 4;
    uint sourceEnd = Length_LineRLEBuffer();
    uint targetEnd = Length_RWOutputBuffer();
    for (uint i = 0; i < words; ++i) {
        if (source + i >= sourceEnd || target + i >= targetEnd) return;
        RWOutputBuffer[target + i].v = LineRLEBuffer[source + i].v;
    }
}

technique11 RLECompressLines { pass P0 { SetComputeShader(CompileShader(cs_5_0, CompressLinesCS())); } }
technique11 GenerateLineOffsets { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateOffsetsCS())); } }
technique11 CompactLines { pass P0 { SetComputeShader(CompileShader(cs_5_0, CompactLinesCS())); } }
