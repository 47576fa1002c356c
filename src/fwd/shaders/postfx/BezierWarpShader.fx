// "Bezier Warp": the image placed on a bicubic Bezier patch of 4 x 4
// control points (row j along y, column i along x; output space 0..1 with
// y up), tessellated into NumSubdivs x NumSubdivs cells of two triangles.
#include "ControlPointWarpCommon.fxh"

float4 ControlPoints[16] : CONTROLPOINTS;
int NumSubdivs : NUMSUBDIVS;

float4 BezierWeights(float x)
{
    float y = 1.0 - x;
    return float4(y * y * y, 3.0 * x * y * y, 3.0 * x * x * y, x * x * x);
}

float2 BezierPatchPoint(float2 st)
{
    float4 bs = BezierWeights(st.x), bt = BezierWeights(st.y);
    float2 p = float2(0, 0);
    [unroll] for (int j = 0; j < 4; ++j) {
        float2 row = float2(0, 0);
        [unroll] for (int i = 0; i < 4; ++i) row += bs[i] * ControlPoints[4 * j + i].xy;
        p += bt[j] * row;
    }
    return p;
}

uint BezierSubdivisions() { return uint(max(NumSubdivs, 1)); }

MeshVertex BezierMeshVS(uint id : SV_VertexID)
{
    uint n = BezierSubdivisions();
    uint quad = id / 6u;
    float2 cell = float2(quad % n, quad / n);
    float2 st = (cell + kControlPointCorners[id % 6u]) / float(n);
    MeshVertex o;
    o.position = ControlPointClip(BezierPatchPoint(st));
    o.uv = float2(st.x, 1.0 - st.y);
    return o;
}

// Per cell its left edge (along t) and its bottom edge (along s); every
// 24th line of the lattice is drawn solid, the others faintly.
OverlayVertex BezierLinesVS(uint id : SV_VertexID)
{
    uint n = BezierSubdivisions();
    uint cellIndex = id / 4u, corner = id % 4u;
    float2 cell = float2(cellIndex % n, cellIndex / n);
    bool left = corner < 2u;
    float2 offset = left ? float2(0, corner) : float2(corner - 2u, 0);
    float lattice = left ? cell.x : cell.y;
    OverlayVertex o;
    o.position = ControlPointClip(BezierPatchPoint((cell + offset) / float(n)));
    o.colour = float4(0.8, 1.0, 0.8, frac(lattice / 24.0) < 0.002083 ? 1.0 : 0.2);
    return o;
}

OverlayVertex BezierPointsVS(uint id : SV_VertexID)
{
    return ControlPointSquare(ControlPoints[min(id / 6u, 15u)].xy, id % 6u);
}

CONTROL_POINT_TECHNIQUES(BezierMeshVS, BezierLinesVS, BezierPointsVS)
