// Vertex colour words: red in the lowest byte, alpha in the highest, to
// 0..1 channels and back (channels x 255, truncated).
#ifndef VERTEX_COLOUR_WORDS_FXH
#define VERTEX_COLOUR_WORDS_FXH

float4 UnpackVertexColour(uint c)
{
    return float4(c & 255u, (c >> 8) & 255u, (c >> 16) & 255u, (c >> 24) & 255u) / 255.0;
}
uint PackVertexColour(float4 c)
{
    uint4 b = uint4(saturate(c) * 255.0);
    return b.r | (b.g << 8) | (b.b << 16) | (b.a << 24);
}

// Defines `float4 Name(uint v)`: vertex v's colour from whichever of the two
// buffers is bound (packed words or float4 records; an unbound buffer has no
// elements), white with neither. The index is bounded by the buffer.
#define DEFINE_VERTEX_COLOUR_READER(Name, Words, Records)                     \
    float4 Name(uint v)                                                       \
    {                                                                         \
        uint n, s;                                                            \
        Words.GetDimensions(n, s);                                            \
        if (n > 0)                                                            \
            return UnpackVertexColour(Words[min(v, n - 1)]);                  \
        Records.GetDimensions(n, s);                                          \
        return n > 0 ? Records[min(v, n - 1)] : float4(1, 1, 1, 1);           \
    }

#endif
