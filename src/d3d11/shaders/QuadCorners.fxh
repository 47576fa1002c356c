// The six corners of a quad drawn as two triangles without a vertex buffer:
// the vertex index (modulo 6) picks one, in clip-space units.
#ifndef QUAD_CORNERS_FXH
#define QUAD_CORNERS_FXH

static const float2 QuadCorners[6] =
{
    float2(-1, 1), float2(-1, -1), float2(1, 1), float2(1, 1), float2(-1, -1), float2(1, -1)
};

#endif
