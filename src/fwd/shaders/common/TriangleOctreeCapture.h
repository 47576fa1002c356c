// Capture of scene triangles into the triangle octree. While the octree
// captures, the view is world-to-grid and the projection identity, so the
// world-view-projection of a draw takes its vertices into grid space; each
// drawn triangle is written at SCENETRIANGLEINDEXOFFSET plus its index.
#ifndef TRIANGLE_OCTREE_CAPTURE_H
#define TRIANGLE_OCTREE_CAPTURE_H

#include "TriangleOctreeDefs.h"

// An effect that declares the draw's MATERIALINDEX and OBJECTINDEX itself
// (the uber shader) defines TRIANGLE_OCTREE_CAPTURE_HAS_INDICES first.
#ifndef TRIANGLE_OCTREE_CAPTURE_HAS_INDICES
int MaterialIndex : MATERIALINDEX;
int ObjectIndex : OBJECTINDEX;
#endif
uint SceneTriangleIndexOffset : SCENETRIANGLEINDEXOFFSET;
RWStructuredBuffer<TriangleDataRecord> RWSceneTriangleBuffer : RWSCENETRIANGLEBUFFER;

// The normal a captured corner carries: the transformed vertex normal
// blended toward the face normal by the mesh's smoothing (1 keeps the
// vertex normal, 0 gives flat faces).
float3 CaptureCornerNormal(float3 faceNormal, float3 vertexNormal, float smoothing)
{
    float3 n = lerp(faceNormal, vertexNormal, smoothing);
    float l = length(n);
    return l > 0.0 ? n / l : faceNormal;
}

// Builds the record of one triangle from its grid-space corners, normals
// (already transformed), texture coordinates and colours. A mesh without
// vertex colours passes hasColours false.
TriangleData CaptureTriangle(float3 p0, float3 p1, float3 p2, float3 n0, float3 n1, float3 n2, float2 uv0, float2 uv1,
                             float2 uv2, float4 c0, float4 c1, float4 c2, bool hasColours, float smoothing,
                             uint meshGeometryId, uint triangleIndex)
{
    TriangleData t;
    t.m_v0 = p0;
    t.m_v1 = p1;
    t.m_v2 = p2;
    t.m_uv0 = uv0;
    t.m_uv1 = uv1;
    t.m_uv2 = uv2;
    t.m_materialIndex = uint(MaterialIndex);
    t.m_objectTriangleIndex = (meshGeometryId << 20) | (triangleIndex & 0xFFFFF);
    t.m_colour0 = hasColours ? PackTriangleColour(c0) : 0xFFFFFFFF;
    t.m_colour1 = hasColours ? PackTriangleColour(c1) : 0xFFFFFFFF;
    t.m_colour2 = hasColours ? PackTriangleColour(c2) : 0xFFFFFFFF;
    float3 face = cross(p1 - p0, p2 - p0);
    float area = length(face);
    face = area > 0.0 ? face / area : float3(0, 0, 1);
    t.m_normal0 = PackTriangleNormal(CaptureCornerNormal(face, n0, smoothing));
    t.m_normal1 = PackTriangleNormal(CaptureCornerNormal(face, n1, smoothing));
    t.m_normal2 = PackTriangleNormal(CaptureCornerNormal(face, n2, smoothing));
    t.m_objectIndex = uint(ObjectIndex);
    return t;
}

// Writes a captured triangle; the device drops writes past the buffer's end,
// and the next capture sizes the buffer from the larger count.
void WriteCapturedTriangle(uint triangleIndex, TriangleData t)
{
    RWSceneTriangleBuffer[SceneTriangleIndexOffset + triangleIndex] = PackTriangleData(t);
}

#endif
