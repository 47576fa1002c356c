#pragma once
// Alembic polygon meshes ("AbcGeom_PolyMesh_v1") as FbxMesh, and the positions, normals and UV values of one
// mesh at one time for the point caches. Every read takes the sample nearest the requested time (seconds).
//
// Faces: the archive stores faces clockwise seen from their front; every face is reversed into the counter-
// clockwise order FBX meshes use, and per-corner values (normals, UV indices) are reversed with their faces, so a
// corner keeps its own normal and UV. A face is dropped, and counted in the log, when its corner count is negative
// or runs past the index array (then the faces after it are dropped too, since nothing says where they start) or
// when one of its indices lies outside the points; faces of fewer than 3 corners are skipped (also counted).
//
// Normals are read when their scope is vertex, varying or face-varying; one per corner gives a by-polygon-vertex
// element, one per point a by-control-point element, one per face (varying) an index-to-direct element repeating
// each face's normal at its corners. Otherwise the mesh generates its normals. UVs per corner give a by-polygon-
// vertex, index-to-direct element; UVs per point a by-control-point, direct element.
//
// The bake flag moves points into archive space through the object's world matrix at the time (row vector times
// matrix, divided by w); normals are directions and go through the matrix's inverse transpose, normalised. UVs are
// never transformed.

#include <Imath/ImathMatrix.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::fbx {

class AlembicObject;
class FbxMesh;
class FbxScene;

// The faces of a mesh as FBX builds them: for every polygon vertex the file corner it comes from (corners of each
// kept face in reverse order), for every polygon the file face it comes from.
struct AlembicFaceOrder {
    std::vector<int32_t> cornerSource;
    std::vector<int32_t> faceSource;
    std::vector<int32_t> polygonStart; // first polygon vertex of every polygon
    int64_t dropped = 0;               // faces with bad counts or indices
    int64_t skipped = 0;               // faces of fewer than 3 corners
};
AlembicFaceOrder AlembicOrderFaces(const std::vector<int32_t>& counts, const std::vector<int32_t>& indices,
                                   int64_t pointCount);

class FbxAlembicMeshBuilder {
public:
    FbxAlembicMeshBuilder() = default;
    FbxAlembicMeshBuilder(const FbxAlembicMeshBuilder&) = delete;
    FbxAlembicMeshBuilder& operator=(const FbxAlembicMeshBuilder&) = delete;

    // A new mesh (empty name) in the scene, or null: not a polygon mesh, no positions, a position count that
    // differs from time 0's, no face indices or counts.
    FbxMesh* BuildMesh(const AlembicObject& object, FbxScene* scene, bool bake, double seconds);

    // Counts of the sample nearest time 0: positions; normals after expansion through their indices (vertex,
    // varying or face-varying scope only); UV values (not indices). False when not available.
    bool CountPoints(const AlembicObject& object, int& count) const;
    bool CountNormals(const AlembicObject& object, int& count) const;
    bool CountUVs(const AlembicObject& object, int& count) const;

    // The values nearest the time into the caller's buffer (3, 3 and 2 floats per value); false, buffer
    // untouched, when the value count differs from `count`. Face-varying normals come in the mesh's corner order.
    bool ReadPointsAt(const AlembicObject& object, float* buffer, int count, bool bake, double seconds) const;
    bool ReadNormalsAt(const AlembicObject& object, float* buffer, int count, bool bake, double seconds) const;
    bool ReadUVsAt(const AlembicObject& object, float* buffer, int count, bool bake, double seconds) const;

    // Faces dropped and skipped by the last BuildMesh.
    int64_t GetLastDroppedFaces() const { return mLastDropped; }
    int64_t GetLastSkippedFaces() const { return mLastSkipped; }

private:
    int64_t mLastDropped = 0;
    int64_t mLastSkipped = 0;
};

} // namespace Tessarine::fbx
