// The layer's G-buffer as the path-tracing effects read it: a pixel's world
// position and normal, and the full-screen triangle their screen passes draw.
#ifndef PATH_TRACE_SCREEN_H
#define PATH_TRACE_SCREEN_H

Texture2D<float> DepthBuffer : DEPTHBUFFER;
Texture2D<float4> NormalBuffer : NORMALBUFFER; // view-space normals, material id in alpha
Texture2D<float4> ColourBuffer : COLOURBUFFER;
float4x4 ViewProjectionInverse : VIEWPROJINVERSE;
float4x4 ViewInverse : VIEWINVERSE;

// Pixels without geometry keep the far depth.
bool PathPixelHasSurface(int2 pixel) { return DepthBuffer.Load(int3(pixel, 0)) < 0.999999; }

// The world position and unit normal of a pixel; false without a surface.
bool PathPixelSurface(uint2 pixel, out float3 world, out float3 normal)
{
    world = float3(0, 0, 0);
    normal = float3(0, 0, 1);
    uint w, h;
    DepthBuffer.GetDimensions(w, h);
    if (pixel.x >= w || pixel.y >= h || !PathPixelHasSurface(int2(pixel))) return false;
    float depth = DepthBuffer.Load(int3(pixel, 0));
    float2 ndc = float2((pixel.x + 0.5) / w * 2.0 - 1.0, 1.0 - (pixel.y + 0.5) / h * 2.0);
    float4 p = mul(float4(ndc, depth, 1.0), ViewProjectionInverse);
    world = p.xyz / p.w;
    float3 n = mul(float4(NormalBuffer.Load(int3(pixel, 0)).xyz, 0.0), ViewInverse).xyz;
    float l = length(n);
    if (!(l > 0.0)) return false;
    normal = n / l;
    return true;
}

// The step from a pixel's surface point to a neighbour's along one screen
// axis: of the two neighbours the one whose G-buffer normal is nearer the
// pixel's (the same surface, where the pixel lies on an edge), the nearer
// in space when both agree; false when neither has a surface.
bool PathPixelStep(uint2 pixel, int2 axis, float3 world, float3 normal, out float3 step)
{
    step = float3(0, 0, 0);
    bool found = false;
    float bestAgreement = -2.0, bestDistance = 3.4e38;
    for (int side = -1; side <= 1; side += 2) {
        int2 q = int2(pixel) + axis * side;
        float3 w, n;
        if (any(q < 0) || !PathPixelSurface(uint2(q), w, n)) continue;
        float3 d = (w - world) * float(side);
        float agreement = dot(n, normal), distance = dot(d, d);
        bool better = !found || agreement > bestAgreement + 0.02 ||
                      (agreement > bestAgreement - 0.02 && distance < bestDistance);
        if (better) {
            found = true;
            bestAgreement = agreement;
            bestDistance = distance;
            step = d;
        }
    }
    return found;
}

// The octree triangle a pixel shows, found by a short ray from the eye
// through the pixel's surface point: its index and the hit's barycentric
// coordinates; false when no triangle lies there.
bool PathPixelTriangle(uint2 pixel, float3 world, out uint hitTriangle, out float2 bary)
{
    bary = float2(0, 0);
    hitTriangle = OCTREE_NO_TRIANGLE;
    float3 eye = ViewInverse[3].xyz;
    float3 d = world - eye;
    float l = length(d);
    if (!(l > 0.0)) return false;
    d /= l;
    float reach = 0.01 * max(l, 1.0);
    float distance;
    hitTriangle = TraceTriangleOctreeWorld(world - d * reach, d, reach * 2.0, OCTREE_NO_TRIANGLE, distance, bary);
    // A ray grazing a cell's side now and then slips past a triangle it
    // should meet: the whole eye ray is asked again before giving up.
    if (hitTriangle == OCTREE_NO_TRIANGLE)
        hitTriangle = TraceTriangleOctreeWorld(eye, d, l + reach, OCTREE_NO_TRIANGLE, distance, bary);
    return hitTriangle != OCTREE_NO_TRIANGLE;
}

// A pixel's surface with the flat normal of the geometry it shows: the
// normal of the octree triangle under the pixel (facing the eye), else one
// rebuilt from its neighbours' positions (facing the G-buffer normal's
// side). Paths bounce off the flat triangles; the G-buffer's interpolated
// corner normals can lean far from them, and starting a path with such a
// normal tilts its whole first vertex. Neighbours across an edge or a
// corner of the room give a leaning normal too, so the triangle comes
// first. The G-buffer normal stays where neither gives one. True when the
// triangle was found (the point is then on it, at bary on hitTriangle).
bool PathPixelFlatNormalOn(uint2 pixel, inout float3 world, inout float3 normal, out uint hitTriangle,
                           out float2 bary)
{
    if (PathPixelTriangle(pixel, world, hitTriangle, bary)) {
        TriangleData tri = OctreeTriangle(hitTriangle);
        float3 a = PathToWorld(tri.m_v0), b = PathToWorld(tri.m_v1), c = PathToWorld(tri.m_v2);
        float3 flatNormal = cross(b - a, c - a);
        float fl = length(flatNormal);
        if (fl > 1e-12) {
            flatNormal /= fl;
            normal = dot(flatNormal, ViewInverse[3].xyz - world) < 0.0 ? -flatNormal : flatNormal;
            world = a + (b - a) * bary.x + (c - a) * bary.y;
            return true;
        }
    }
    float3 du, dv;
    if (!PathPixelStep(pixel, int2(1, 0), world, normal, du) || !PathPixelStep(pixel, int2(0, 1), world, normal, dv))
        return false;
    float3 flat = cross(du, dv);
    float l = length(flat);
    if (!(l > 1e-12)) return false;
    flat /= l;
    normal = dot(flat, normal) < 0.0 ? -flat : flat;
    return false;
}

bool PathPixelFlatNormal(uint2 pixel, inout float3 world, inout float3 normal)
{
    uint hitTriangle;
    float2 bary;
    return PathPixelFlatNormalOn(pixel, world, normal, hitTriangle, bary);
}

// The same with the pixel's surface point; hitTriangle is the triangle it
// lies on (OCTREE_NO_TRIANGLE without one).
bool PathPixelFlatSurfaceOn(uint2 pixel, out float3 world, out float3 normal, out uint hitTriangle, out float2 bary)
{
    hitTriangle = OCTREE_NO_TRIANGLE;
    bary = float2(0, 0);
    if (!PathPixelSurface(pixel, world, normal)) return false;
    bool onTriangle = PathPixelFlatNormalOn(pixel, world, normal, hitTriangle, bary);
    if (!onTriangle) hitTriangle = OCTREE_NO_TRIANGLE;
    // A pixel on the line where two surfaces meet has its point on both
    // planes (either may win the depth test): moved along one normal it
    // can still sit a hair inside the other surface, and every ray it
    // starts is then blocked. The step back toward the eye stays in the
    // open space the eye sees. A point rebuilt from depth alone can lie
    // millimetres behind its surface far from the eye: it steps back
    // further.
    float3 toEye = ViewInverse[3].xyz - world;
    float l = length(toEye);
    if (l > 0.01) world += toEye * ((onTriangle ? 0.005 : 0.01 * max(l, 1.0)) / l);
    return true;
}

bool PathPixelFlatSurface(uint2 pixel, out float3 world, out float3 normal)
{
    uint hitTriangle;
    float2 bary;
    return PathPixelFlatSurfaceOn(pixel, world, normal, hitTriangle, bary);
}

// A world normal in grid space: normals go with the inverse transpose of
// world to grid, which is grid to world transposed.
float3 PathGridNormal(float3 worldNormal)
{
    float3 n = mul((float3x3)GridToWorldTransform, worldNormal);
    return length(n) > 0.0 ? normalize(n) : float3(0, 0, 1);
}

DepthStencilState PathNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState PathNoBlend { BlendEnable[0] = FALSE; };
RasterizerState PathNoCull { CullMode = NONE; };

float4 PathScreenVS(uint id : SV_VertexID) : SV_Position
{
    float2 corner = float2((id << 1) & 2, id & 2);
    return float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
}

#define PATH_SCREEN_TECHNIQUE(name, ps) technique11 name { pass P0 { \
        SetVertexShader(CompileShader(vs_5_0, PathScreenVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(PathNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(PathNoDepth, 0); \
        SetRasterizerState(PathNoCull); } }
#define PATH_COMPUTE_TECHNIQUE(name, cs) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, cs())); } }

#endif
