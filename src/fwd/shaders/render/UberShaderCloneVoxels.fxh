// The volume cloner's voxelisation (pass -20 with a voxel normal target
// bound). Clip space is the voxel box (-1..1 on each axis, y up, depth 0..1
// for z -1..1); cell (i, j, k) of a W x H x D grid covers the box from its
// lowest corner (2 i / W - 1, 2 j / H - 1, 2 k / D - 1); the viewport of a
// projection has one pixel per cell across it, so a fragment's pixel is a
// column of cells. A fragment shades the surface and visits its own cell
// and two cells either side along the projection: a cell that the
// triangle's plane passes through gets the weight alpha, fading to 0
// within 1/70 of a cell outside it. Both targets take an interlocked maximum of a packed word with
// the weight in the top byte: the colour (red | green << 8 | blue << 16) and
// the normal ((n * 0.5 + 0.5) * 255 in the same byte order), the normal
// being the face normal turned towards the vertex normal by
// saturate(NormalSmoothing). The largest weight wins a cell.

RWTexture3D<uint> CloneVoxelNormalTarget : RWVOXELNORMALTARGETBUFFER;

uint CloneVoxelWord(float3 unit, uint weight)
{
    uint3 b = uint3(saturate(unit) * 255.0 + 0.5);
    return b.x | (b.y << 8) | (b.z << 16) | (weight << 24);
}

void CloneVoxelPS(FieldVoxelVertex i)
{
    int3 size = int3(FieldVoxelResolution + 0.5);
    float3 grid = float3(size) * 0.5;
    // The fragment's point in cell units (cell (i, j, k) spans [i, i + 1))
    // and its triangle's plane there.
    float3 p = (i.fieldPoint + 1.0) * grid;
    int3 own = int3(floor(p));
    float3 plane = cross(ddx(p), ddy(p));
    float planeLength = length(plane);
    plane = planeLength > 1e-12 ? plane / planeLength : float3(0, 0, 0);
    // Half the cell's extent along the plane's normal.
    float reach = 0.5 * (abs(plane.x) + abs(plane.y) + abs(plane.z));

    // The geometry stage hands on the surface normal in place of the vertex
    // colour (the colour keeps its alpha).
    float4 colour = MaterialColour * float4(1, 1, 1, i.colour.a);
#ifdef USE_COLOUR_TEXTURE
    colour *= ColourTexture.SampleLevel(CurrentColourTextureSampler, i.uv * UvScale + UvOffset, 0);
#endif
    float3 n = i.colour.xyz;
    float l = length(n);
    n = l > 1e-8 ? n / l : float3(0, 0, 0);
    float3 normalBytes = n * 0.5 + 0.5;

    // The pixel is the cell column across the projection; along it the
    // plane crosses at most a few cells within the pixel.
    for (int s = -2; s <= 2; ++s) {
        int3 step = i.viewport == 0 ? int3(s, 0, 0) : (i.viewport == 1 ? int3(0, s, 0) : int3(0, 0, s));
        int3 cell = own + step;
        if (any(cell < 0) || any(cell >= size))
            continue;
        float3 centre = float3(cell) + 0.5;
        float distance = max(abs(dot(centre - p, plane)) - reach, 0.0);
        float weight = (1.0 - saturate(distance * 70.0)) * saturate(colour.a);
        uint w = uint(weight * 255.0 + 0.5);
        if (w == 0)
            continue;
        uint previous;
        InterlockedMax(FieldVoxelTarget[cell], CloneVoxelWord(colour.rgb, w), previous);
        InterlockedMax(CloneVoxelNormalTarget[cell], CloneVoxelWord(normalBytes, w), previous);
    }
}
