// Buffer declarations for deformer kernels. Each buffer gets an element
// type of its own: buffers that share one type would share one block
// declaration in the GLSL the effect becomes. Every index a kernel reads
// from document or mesh data is checked against the buffer's length
// (LENGTH_OF), since OpenGL does not drop out-of-range accesses by itself.
#ifndef DEFORMER_BUFFER_DECL_FXH
#define DEFORMER_BUFFER_DECL_FXH

#define READ_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;
#define WRITE_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; RWStructuredBuffer<Tag> Name : Semantic;
#define LENGTH_OF(Name) uint Length_##Name() { uint n, s; Name.GetDimensions(n, s); return n; }

// Colour words: red in the lowest byte, alpha in the highest.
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
