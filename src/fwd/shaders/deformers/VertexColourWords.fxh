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

#endif
