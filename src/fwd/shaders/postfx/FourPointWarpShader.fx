// "Four Point Warp": the image placed on the quadrilateral of four corner
// points (P0 bottom left, P1 bottom right, P2 top left, P3 top right in
// output space 0..1 with y up), as two affinely mapped triangles.
#include "ControlPointWarpCommon.fxh"

float4 ControlPoints[4] : CONTROLPOINTS;

MeshVertex FourPointMeshVS(uint id : SV_VertexID)
{
    float2 ab = kControlPointCorners[id % 6u];
    float2 bottom = lerp(ControlPoints[0].xy, ControlPoints[1].xy, ab.x);
    float2 top = lerp(ControlPoints[2].xy, ControlPoints[3].xy, ab.x);
    MeshVertex o;
    o.position = ControlPointClip(lerp(bottom, top, ab.y));
    o.uv = float2(ab.x, 1.0 - ab.y);
    return o;
}

// The edges P0-P2, P2-P3, P3-P1, P1-P0.
static const uint kFourPointEdges[8] = {0u, 2u, 2u, 3u, 3u, 1u, 1u, 0u};

OverlayVertex FourPointLinesVS(uint id : SV_VertexID)
{
    OverlayVertex o;
    o.position = ControlPointClip(ControlPoints[kFourPointEdges[id % 8u]].xy);
    o.colour = float4(0.8, 1.0, 0.8, 1.0);
    return o;
}

OverlayVertex FourPointPointsVS(uint id : SV_VertexID)
{
    return ControlPointSquare(ControlPoints[min(id / 6u, 3u)].xy, id % 6u);
}

CONTROL_POINT_TECHNIQUES(FourPointMeshVS, FourPointLinesVS, FourPointPointsVS)
