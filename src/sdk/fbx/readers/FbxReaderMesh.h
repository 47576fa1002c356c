#pragma once
// Geometry records of FBX 7, 6 and 5 files: meshes with their layer elements, parametric surfaces, curves and
// lines, and the deformers, shapes and constraints that act on them.
//
// The objects dispatch calls the content readers declared in FbxReaderObjects.h (ReadMesh7/6,
// ReadGeometrySurface7/6, ReadShape7, ReadDeformer7/6, ReadConstraint7/6). The operations below are shared with
// the other readers: the FBX 6 model reader reads geometry kept inside "Model" blocks, the FBX 5 reader its
// surfaces, links and shapes.
//
// Files:
//   FbxReaderMesh.cpp       mesh geometry and the layer elements (both versions), the mode text tables
//   FbxReaderSurfaces.cpp   NURBS, patches, curves, trimmed surfaces, boundaries and lines
//   FbxReaderDeformers.cpp  skins, clusters, embedded links, blend shapes, shapes, vertex caches, constraints
//
// Data from the file is checked before it is used as a size or a position: control points, knots and indices
// are allocated only for values the record holds, and an index outside the array it addresses is skipped with
// status code 3 ("Index out of range in %s"), never written through.

#include <cstdint>

namespace Tessarine::fbx {

class FbxCluster;
class FbxErrorState;
class FbxFieldFile;
class FbxGeometry;
class FbxGeometryBase;
class FbxLayerContainer;
class FbxMesh;
class FbxNurbs;
class FbxPatch;
class FbxShape;
struct FbxFileReader7Private;
struct FbxReaderContext6;

// ---- Text tables ----

// "ByVertice" 1, "ByPolygonVertex" 2, "ByPolygon" 3, "ByEdge" 4, "AllSame" 5, anything else 0 (exact compare).
int32_t MappingModeFromText(const char* text);
// "Index" 1, "IndexToDirect" 2, anything else 0.
int32_t ReferenceModeFromText(const char* text);
// The texture blend modes of FBX 6 layer elements ("Screen\t" and "Hardlight\t" carry their tab); 5 for any
// other text.
int32_t BlendModeFromText(const char* text);

// ---- Meshes and layers ----

// The mesh content of the current block (subdivision settings, "Vertices", "PolygonVertexIndex", "Edges", the
// layers, the embedded links and shapes); the property block is the caller's. Always true.
bool ReadMeshContent7(FbxFileReader7Private& reader, FbxMesh& mesh);
bool ReadMeshContent6(FbxReaderContext6& reader, FbxMesh& mesh);
// Every layer-element record and "Layer" field of the current block onto the geometry; the block stays current.
// Always true.
bool ReadLayers7(FbxFileReader7Private& reader, FbxLayerContainer& geometry);
bool ReadLayers6(FbxReaderContext6& reader, FbxLayerContainer& geometry);

// ---- Surfaces (the current block holds the surface's fields) ----

// FBX 6 model blocks of attribute type "Nurb" and "Patch"; false when a validity test failed (the status says
// which).
bool ReadNurbs6(FbxReaderContext6& reader, FbxNurbs& nurbs);
bool ReadPatch6(FbxReaderContext6& reader, FbxPatch& patch);
// FBX 5: the surface's own fields only. The caller runs the FBX 5 tail (layers, links, shapes or the legacy
// material, texture and layer fields) afterwards.
bool ReadNurbs5(FbxReaderContext6& reader, FbxNurbs& nurbs);
bool ReadPatch5(FbxReaderContext6& reader, FbxPatch& patch);
// "Bezier" 0, "BezierQuadric" 1, "Cardinal" 2, "BSpline" 3, anything else 4 (any letter case).
int32_t PatchTypeFromText(const char* text);

// ---- Deformers ----

// The "Link" fields of the current geometry block as clusters of one skin attached to the geometry; true.
bool ReadLinks7(FbxFileReader7Private& reader, FbxGeometry& geometry);
bool ReadLinks6(FbxReaderContext6& reader, FbxGeometry& geometry);
// The "Shape" fields of the current geometry block as one blend shape with a channel per shape; false when an
// object could not be created.
bool ReadShapes7(FbxFileReader7Private& reader, FbxGeometry& geometry);
bool ReadShapes6(FbxReaderContext6& reader, FbxGeometry& geometry);
// One embedded "Link" field (current) into a new cluster; FBX 5 strips the type prefixes and uses the full
// matrix product. The geometry (may be null) bounds the control-point indices.
bool ReadLink(FbxFieldFile& file, FbxCluster& cluster, const FbxGeometryBase* geometry, bool version5,
              FbxErrorState* status);
// One embedded FBX 6 or FBX 5 "Shape" field (current): the shape becomes the base's points plus the deltas
// ("Indexes" outside the base's points skipped with code 3). FBX 5 applies normals only to an existing element.
bool ReadEmbeddedShape6(FbxFieldFile& file, FbxShape& shape, FbxGeometryBase& base, bool version5,
                        FbxErrorState* status);

} // namespace Tessarine::fbx
