// Surface points of the point cache (pass "RenderGeneratePoints") and the
// projection the voxel passes share. Clip space is the cache's (or field's)
// grid: x and y in -1..1, depth 0..1 for z in -1..1. Each triangle is drawn
// along its dominant axis into one of three viewports (0 seen along x, 1
// along y, 2 along z); every pixel it covers appends one 16-byte point:
// grid x | y << 16 and z | material << 16 | object << 24 (16-bit fixed
// point over the grid), then the surface colour and the normal mapped to
// 0..1, both as 10:10:10 bits.
#ifndef GENERATED_POINTS_H
#define GENERATED_POINTS_H

// A clip-space position in grid space (z back to -1..1).
float3 FieldPointOf(float4 clip)
{
    float w = abs(clip.w) > 1e-8 ? clip.w : 1.0;
    return float3(clip.x / w, clip.y / w, (clip.z / w - 0.5) * 2.0);
}

// The axis a triangle's normal is largest along (0 x, 1 y, 2 z).
uint FieldDominantAxis(float3 a, float3 b, float3 c)
{
    float3 n = abs(cross(b - a, c - a));
    if (n.x > n.y && !(n.x < n.z))
        return 0;
    if (n.x <= n.y && !(n.y < n.z))
        return 1;
    return 2;
}

// The grid point seen along an axis, as a position in that axis's viewport.
float4 FieldAxisPosition(float3 q, uint axis)
{
    const float2 at = axis == 0 ? q.zy : (axis == 1 ? q.xz : q.xy);
    return float4(at.x, -at.y, 0.0, 1.0);
}

#ifndef GENERATED_POINTS_PROJECTION_ONLY
struct GeneratedPoint { uint4 Value; };
AppendStructuredBuffer<GeneratedPoint> GeneratedPoints : RWVOXELPOINTBUFFER;

uint PackPointTriple(float3 v)
{
    const uint3 q = uint3(saturate(v) * 1023.0);
    return q.x | (q.y << 10) | (q.z << 20);
}

// Appends the point of a grid position (-1..1 on each axis) with its
// colour (0..1) and unit normal.
void AppendGeneratedPoint(float3 gridPosition, float3 colour, float3 normal, int materialIndex, int objectIndex)
{
    const float3 grid = saturate(gridPosition * 0.5 + 0.5);
    const uint3 q = uint3(grid * 65535.0);
    GeneratedPoint record;
    record.Value = uint4(q.x | (q.y << 16),
                         (q.z & 0xFFFF) | ((uint(materialIndex) & 255) << 16) | ((uint(objectIndex) & 255) << 24),
                         PackPointTriple(colour), PackPointTriple(normal * 0.5 + 0.5));
    GeneratedPoints.Append(record);
}
#endif

#endif
