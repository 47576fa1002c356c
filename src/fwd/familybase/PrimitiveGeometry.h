#pragma once
// Builders of unit primitives as drawable geometry: the full-screen
// triangle, quads, boxes, planes, spheres, cylinders and cones, discs,
// volume slices, a single point, and line-list gizmos. Each call returns a
// new geometry holding one reference (the caller's); every buffer keeps its
// data as its CPU copy. Users share them through a global per kind: the
// first builds it, later users add a reference.
//
// Streams (offset 0, per-vertex): positions "POSITION" R32G32B32_FLOAT,
// normals "NORMAL" R32G32B32_FLOAT, texture coordinates "TEXCOORD" 0 and the
// same buffer again as "TEXCOORD" 4 (R32G32_FLOAT), tangents "TANGENT"
// R32G32B32A32_FLOAT, colours "COLOR" R8G8B8A8_UNORM (opaque white).
// "Encoded" unit vectors are stored as v × 0.5 + 0.5; tangents hold the
// direction's z, y, x (encoded), then the handedness ±1. Indices are 32-bit.
// A triangle (A, B, C) faces (B − A) × (C − A).

#include <cstdint>

namespace Tessarine::Fwd {

class BaseGeometry;

// Plane and grid builders: which plane the shape lies in.
enum : uint32_t { kPlaneXZ = 1, kPlaneXY = 2 };

BaseGeometry* CreateFullScreenTriangleGeometry();
BaseGeometry* CreateQuadGeometry(bool normals, bool tangents, bool colours);
BaseGeometry* CreateBoxGeometry(bool separateFaces, bool normals, float sizeX, bool textureCoordinates, float sizeY,
                                float sizeZ);
// plane: kPlaneXZ or kPlaneXY; other values are treated as kPlaneXY.
BaseGeometry* CreatePlaneGeometry(uint32_t columns, uint32_t rows, float sizeX, uint32_t plane, float sizeSecond);
BaseGeometry* CreateSphereGeometry(uint32_t longitudeSegments, uint32_t latitudeSegments, float radius);
// axis 2: along Z; otherwise along Y.
BaseGeometry* CreateCylinderGeometry(uint32_t segments, bool caps, float bottomRadius, bool normals, float topRadius,
                                     uint32_t axis, float halfHeight);
BaseGeometry* CreateDiscGeometry(uint32_t segments, float radius);
BaseGeometry* CreateVolumeSliceGeometry(uint32_t sliceCount);
BaseGeometry* CreatePointGeometry();
// A triangle list of positions (x, y, z per vertex) only.
BaseGeometry* CreateTriangleMeshGeometry(const float* positions, uint32_t vertexCount, const uint32_t* indices,
                                         uint32_t indexCount);

BaseGeometry* CreateBoxLinesGeometry();
BaseGeometry* CreateCircleLinesGeometry(uint32_t pointCount);
BaseGeometry* CreateCylinderLinesGeometry(uint32_t segments);
BaseGeometry* CreateSphereLinesGeometry(uint32_t pointsPerCircle, uint32_t circleCount);
BaseGeometry* CreateGridLinesGeometry(uint32_t columns, uint32_t rows, uint32_t plane);
BaseGeometry* CreateConeLinesGeometry();
// The cone's rim, eight sides from the apex and eight radii of the base
// from the axis' end: 32 segments.
BaseGeometry* CreateConeAxisLinesGeometry();
BaseGeometry* CreatePyramidLinesGeometry();
BaseGeometry* CreateCameraGizmoLinesGeometry();

// Per-vertex normals (x, y, z) of a triangle list: every triangle adds its
// unit face normal to its three vertices, whatever its area; the sums are
// normalised (zero vectors stay zero).
void ComputeVertexNormals(const float* positions, float* normals, const uint32_t* indices, uint32_t vertexCount,
                          uint32_t triangleCount);

} // namespace Tessarine::Fwd
