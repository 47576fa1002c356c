// The volume cloner's voxelisation (pass -20 with a voxel normal target
// bound). Clip space is the voxel box (-1..1 on each axis, y up, depth 0..1
// for z -1..1); cell (i, j, k) of a W x H x D grid covers the box from its
// lowest corner (2 i / W - 1, 2 j / H - 1, 2 k / D - 1). A fragment shades
// the surface and visits the cells around its own (3 x 3 across the
// projection, two slices either side along it): a cell that the triangle
// passes through gets the weight alpha, fading to 0 within 1/70 of a cell
// outside it. Both targets take an interlocked maximum of a packed word with
// the weight in the top byte: the colour (red | green << 8 | blue << 16) and
// the normal ((n * 0.5 + 0.5) * 255 in the same byte order), the normal
// being the face normal turned towards the vertex normal by
// saturate(NormalSmoothing). The largest weight wins a cell.

RWTexture3D<uint> CloneVoxelNormalTarget : RWVOXELNORMALTARGETBUFFER;
uint VoxelNormalTargetActive : VOXELNORMALTARGETACTIVE;
float NormalSmoothing : NORMALSMOOTHING;

// The point of triangle (a, b, c) closest to p.
float3 CloneVoxelClosestPoint(float3 p, float3 a, float3 b, float3 c)
{
    float3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0)
        return a;
    float3 bp = p - b;
    float d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3)
        return b;
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0)
        return a + ab * (d1 / max(d1 - d3, 1e-20));
    float3 cp = p - c;
    float d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6)
        return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0)
        return a + ac * (d2 / max(d2 - d6, 1e-20));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0)
        return b + (c - b) * ((d4 - d3) / max((d4 - d3) + (d5 - d6), 1e-20));
    float denominator = va + vb + vc;
    if (abs(denominator) < 1e-20)
        return a;
    float v = vb / denominator, w = vc / denominator;
    return a + ab * v + ac * w;
}

uint CloneVoxelWord(float3 unit, uint weight)
{
    uint3 b = uint3(saturate(unit) * 255.0 + 0.5);
    return b.x | (b.y << 8) | (b.z << 16) | (weight << 24);
}

void CloneVoxelPS(FieldVoxelVertex i)
{
    int3 size = int3(FieldVoxelResolution + 0.5);
    float3 grid = float3(size) * 0.5;
    // Points in cell units, the cell (i, j, k) spanning [i, i + 1).
    float3 p = (i.fieldPoint + 1.0) * grid;
    float3 a = (i.corner0 + 1.0) * grid;
    float3 b = (i.corner1 + 1.0) * grid;
    float3 c = (i.corner2 + 1.0) * grid;
    int3 own = int3(floor(p));

    float4 colour = MaterialColour * i.colour;
#ifdef USE_COLOUR_TEXTURE
    colour *= ColourTexture.SampleLevel(CurrentColourTextureSampler, i.uv * UvScale + UvOffset, 0);
#endif
    float3 n = i.faceNormal;
    float l = length(i.normal);
    if (l > 1e-8)
        n = lerp(n, i.normal / l, saturate(NormalSmoothing));
    l = length(n);
    n = l > 1e-8 ? n / l : float3(0, 0, 0);
    float3 normalBytes = n * 0.5 + 0.5;

    for (int s = -2; s <= 2; ++s) {
        for (int u = -1; u <= 1; ++u) {
            for (int v = -1; v <= 1; ++v) {
                int3 step = i.viewport == 0 ? int3(s, u, v) : (i.viewport == 1 ? int3(u, s, v) : int3(u, v, s));
                int3 cell = own + step;
                if (any(cell < 0) || any(cell >= size))
                    continue;
                float3 centre = float3(cell) + 0.5;
                float3 q = CloneVoxelClosestPoint(centre, a, b, c);
                float3 gap = abs(q - centre);
                float distance = max(max(gap.x, max(gap.y, gap.z)) - 0.5, 0.0);
                float weight = (1.0 - saturate(distance * 70.0)) * saturate(colour.a);
                uint w = uint(weight * 255.0 + 0.5);
                if (w == 0)
                    continue;
                uint previous;
                InterlockedMax(FieldVoxelTarget[cell], CloneVoxelWord(colour.rgb, w), previous);
                InterlockedMax(CloneVoxelNormalTarget[cell], CloneVoxelWord(normalBytes, w), previous);
            }
        }
    }
}
