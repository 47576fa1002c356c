#pragma once

#include <cstdint>

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxVector.h"

namespace Tessarine::fbx {

class FbxCluster;
class FbxGeometry;
class FbxGeometryBase;
class FbxLayerChannel;
class FbxManager;
class FbxMesh;
class FbxNode;
class FbxNodeAttribute;
class FbxNurbs;
class FbxNurbsCurve;
class FbxNurbsSurface;
class FbxPatch;
class FbxScene;
class FbxShape;
class FbxSurfaceEvaluator;
class FbxUserDataChannel;
class FbxWeightedMapping;
struct FbxMeshAdjacency;

// The geometry converter: turns polygons into triangles, surfaces into meshes or into one another, converts
// smoothing forms, splits and merges meshes and tidies scenes. It only holds the manager that every object it
// makes is created with (with an empty name unless said otherwise); it owns nothing.
//
// Each group of operations below sits in its own block; the private part has a matching block per group for the
// working helpers of its implementation file.
class FbxMeshConversion {
public:
    explicit FbxMeshConversion(FbxManager* manager) : mManager(manager) {}
    ~FbxMeshConversion() = default;
    FbxMeshConversion(const FbxMeshConversion&) = delete;
    FbxMeshConversion& operator=(const FbxMeshConversion&) = delete;

    FbxManager* GetManager() const { return mManager; }

    // A mesh replaced by its triangles (Triangulate with replace) whose first layer holds normals by polygon vertex,
    // direct, hands them to the triangles' mesh apart (FbxMesh::GetNormalsApart) rather than carry them to the
    // triangles' corners: for a caller that reads them once through the corner table. Off by default.
    void SetNormalsApart(bool apart) { mNormalsApart = apart; }

    // ---- triangulation ----

    // Triangulates every node attribute connected to the scene's root property, in connection order. False for a
    // null scene or when any attribute gave null (the others are still converted); true otherwise. With replace,
    // an attribute that came back unchanged and lost its last node is destroyed.
    bool TriangulateScene(FbxScene* scene, bool replace, bool legacy = false);
    // A triangle mesh for a mesh (the mesh itself when it already is one; null for a mesh with bad polygons or
    // without control points), a tessellated mesh for a NURBS, a NURBS surface or a patch; any other attribute
    // comes back as it is. The result takes the source's place on every node it hangs under and becomes their
    // default attribute; with replace the source is removed from them and destroyed (so callers take meshes from
    // the nodes afterwards).
    FbxNodeAttribute* Triangulate(FbxNodeAttribute* attribute, bool replace, bool legacy = false);
    // The projection method: each polygon is projected on the plane of its dominant normal axis and handed to the
    // planar triangulator (the strip pattern when that fails). The source keeps its content. Null for null.
    FbxMesh* TriangulateMesh(FbxMesh* mesh);
    // The strip method: each polygon is cut along the strip pattern; the edges are kept and every polygon of n
    // vertices adds its n - 3 diagonals. Null for null.
    FbxMesh* TriangulateMeshLegacy(FbxMesh* mesh);
    // Carries the blend-shape channels' animation (every stack and layer of the scene) from one geometry to
    // another, creating blend shapes and channels on the new one where missing.
    void CopyShapeAnimation(FbxScene* scene, FbxGeometry* oldGeometry, FbxGeometry* newGeometry);
    // Destroys the geometry's blend shapes, their channels and the channels' curve nodes; with destroyCurves also
    // the curves left without any other user. Target shapes are not destroyed.
    void RemoveBlendShapes(FbxGeometry* geometry, bool destroyCurves);
    // Writes the strip pattern of an n-gon (polygon-local indices, three a triangle) into out, which has room for
    // 3(n - 2) entries; the number of entries written (0 for n < 3 or a null out).
    static int32_t FanTriangulationPattern(int32_t* out, int32_t n);

    // ---- smoothing conversions ----

    // The smoothing element of the n-th layer that has one, by edge and Direct, becomes by polygon with 32-bit
    // smoothing-group masks. False, with nothing changed, for a missing layer or element, another mode, or when
    // more than 32 groups would be needed.
    bool ComputePolygonSmoothingFromEdgeSmoothing(FbxMesh* mesh, int32_t n = 0);
    // The smoothing element of the n-th layer that has one, by polygon and Direct, becomes by edge (the AND of the
    // masks of an edge's polygons: non-zero smooth). False, with nothing changed, otherwise.
    bool ComputeEdgeSmoothingFromPolygonSmoothing(FbxMesh* mesh, int32_t n = 0);
    // A by-edge smoothing element from layer 0's normals (by control point: all smooth; by polygon vertex: smooth
    // where both polygons agree at both ends). False without usable normals.
    bool ComputeEdgeSmoothingFromNormals(FbxMesh* mesh);
    // Whether polygon `polygon` can carry smoothing group `bit`: true when its mask has it already; false when a
    // polygon across one of its hard edges has it; otherwise the bit is added to its mask and the answer is true.
    static bool CanTakeSmoothingGroup(uint32_t bit, uint32_t* masks, int32_t polygon,
                                      const FbxMeshAdjacency& edgeToPolygons, const FbxMeshAdjacency& polygonToEdges,
                                      const FbxMesh* mesh, const FbxLayerChannel* smoothing);

    // ---- NURBS and patch tessellation ----

    // A triangle mesh sampled from the surface with its UVs, normals, skin and blend shapes; null for null.
    FbxMesh* ConvertNurbsToMesh(FbxNurbs* nurbs);
    FbxMesh* ConvertPatchToMesh(FbxPatch* patch);
    // Adds a mesh tessellated with both steps multiplied by level next to the node's NURBS or patch, linked to it
    // by a geometry weighted map. False for a null node, a level <= 0 or another geometry.
    bool AddTessellatedMesh(FbxNode* node, int32_t level);
    // Attaches newGeometry to the node next to source and, with a mapping, links them by a weighted map (and with
    // transfer carries the deformers across it).
    bool ConnectAlternateGeometry(FbxNode* node, FbxGeometry* source, FbxGeometry* newGeometry,
                                  const FbxWeightedMapping* mapping, bool transfer);
    // Skin, shapes and shape animation from source to newGeometry through newGeometry's source weighted map.
    bool TransferDeformersThroughMap(FbxNode* node, FbxGeometry* source, FbxGeometry* newGeometry);
    // Replaces the destination's skins by a copy of the source's first skin whose clusters are remapped through
    // the mapping (source control points to destination control points).
    void TransferSkin(FbxGeometry* source, FbxGeometry* destination, FbxWeightedMapping* mapping);
    // New clusters over destinationCount control points, one per source cluster, weighted through the mapping.
    // Indices outside the source's control points are skipped.
    void RemapClusters(const FbxDynArray<FbxCluster*>& clusters, int32_t sourceCount, FbxDynArray<FbxCluster*>& out,
                       int32_t destinationCount, FbxWeightedMapping* mapping);
    // Two triangles per grid cell (closing cells on closed directions) with four UVs each in the diffuse UV set.
    void BuildGridPolygons(FbxMesh* mesh, FbxSurfaceEvaluator* evaluator, int32_t nu, int32_t nv, bool reversed);
    static void SetControlPointWeightsToOne(FbxGeometryBase* geometry);
    static void SetNormalWeightsToOne(FbxGeometryBase* geometry);
    // An empty mesh with the surface's layers and pivot.
    FbxMesh* NewMeshLike(FbxGeometry* surface);
    // Rebuilds the source's blend shapes on the tessellated mesh from evaluated target shapes.
    void TessellateBlendShapes(FbxGeometry* source, FbxMesh* mesh, FbxSurfaceEvaluator* evaluator, int32_t uCount,
                               int32_t vCount);

    // ---- surface type conversions ----

    FbxNurbs* ConvertPatchToNurbs(FbxPatch* patch);
    FbxNurbsSurface* ConvertPatchToNurbsSurface(FbxPatch* patch);
    FbxNurbsSurface* ConvertNurbsToNurbsSurface(FbxNurbs* nurbs);
    FbxNurbs* ConvertNurbsSurfaceToNurbs(FbxNurbsSurface* surface);
    FbxNurbs* CopyNurbsTransposed(FbxNurbs* nurbs, bool exchange, bool remap);
    FbxNurbsSurface* CopyNurbsSurfaceTransposed(FbxNurbsSurface* surface, bool exchange, bool remap);
    bool ConvertPatchToNurbsInPlace(FbxNode* node);
    bool ConvertPatchToNurbsSurfaceInPlace(FbxNode* node);
    bool ConvertNurbsToNurbsSurfaceInPlace(FbxNode* node);
    bool ConvertNurbsSurfaceToNurbsInPlace(FbxNode* node);
    bool ReplaceGeometryInPlace(FbxNode* node, FbxGeometry* geometry);
    void ReplaceNodeAttribute(FbxNode* node, FbxNodeAttribute* attribute);
    static void FixShapeWeights(FbxGeometry* geometry);
    static void TransposeShapeControlPoints(FbxShape* shape, int32_t uCount, int32_t vCount);
    static bool SwapCurveOnSurfaceXY(FbxNurbsCurve* curve);
    static void CopyNurbsSurfaceToNurbs(FbxNurbs* nurbs, const FbxNurbsSurface* surface);
    static void CopyNurbsToNurbsSurface(FbxNurbsSurface* surface, const FbxNurbs* nurbs);
    FbxNurbs* BuildNurbsFromPatch(FbxPatch* patch);
    FbxNurbsSurface* BuildNurbsSurfaceFromPatch(FbxPatch* patch);
    // Fills `count` knots of a direction for a patch type (Bezier, BSpline or Linear).
    static void DefaultKnotVectors(double* knots, int32_t count, int32_t patchType);

    // ---- weighted maps between geometries ----

    bool ComputeGeometryWeightedMap(FbxNodeAttribute* source, FbxNodeAttribute* destination,
                                    FbxWeightedMapping* mapping, bool scaleToKnotRange);
    bool MapPatchToMesh(FbxPatch* patch, FbxMesh* mesh, FbxWeightedMapping* mapping, bool scaleToKnotRange);
    bool MapSurfaceToMesh(FbxNurbsSurface* surface, FbxMesh* mesh, FbxWeightedMapping* mapping, bool scaleToKnotRange,
                          bool exchangeUV);
    bool MapMeshToMesh(FbxMesh* source, FbxMesh* destination, FbxWeightedMapping* mapping);
    void TransferShapesThroughMapping(FbxGeometry* source, FbxGeometry* destination, FbxWeightedMapping* mapping);
    // Möller-Trumbore on the whole line through point along direction; weights are the barycentric weights of
    // a, b and c.
    static bool IntersectLineTriangle(const FbxVec4d& point, const FbxVec4d& direction, const FbxVec4d& a,
                                      const FbxVec4d& b, const FbxVec4d& c, double weights[3]);
    static bool IntersectRayTriangle(const FbxVec4d& point, const FbxVec4d& direction, const FbxVec4d& a,
                                     const FbxVec4d& b, const FbxVec4d& c, double weights[3], double& distance);
    static int32_t FindKnotSpan(double parameter, const double* knots, int32_t start, int32_t order);
    static void ComputeBasisFunctions(double parameter, int32_t span, const double* knots, int32_t order,
                                      double* values);

    // ---- split per material ----

    bool SplitMeshesPerMaterial(FbxScene* scene, bool replace);
    bool SplitMeshPerMaterial(FbxMesh* mesh, bool replace);
    static bool ReplicateLayerStructure(FbxMesh* newMesh, const FbxMesh* source);
    static bool CopyVertexLayerValues(FbxMesh* newMesh, const FbxMesh* source, int32_t polygon, int32_t position,
                                      int32_t sourcePolygonVertex, bool reused, bool perPolygon);
    static bool CopyNormalValue(FbxGeometryBase* newGeometry, const FbxGeometryBase* source, int32_t polygon,
                                int32_t controlPoint, int32_t sourcePolygonVertex, bool reused, bool perPolygon);
    static int32_t CopyUserDataValue(const FbxUserDataChannel* source, FbxUserDataChannel* destination, int32_t column,
                                     int32_t index);

    // ---- merge ----

    // One new node named `name` in the scene holding one mesh baked in world space from the listed nodes' meshes.
    // Null for an empty list or a listed node without mesh (checked before anything is created).
    FbxNode* MergeMeshes(const FbxDynArray<FbxNode*>& nodes, const char* name, FbxScene* scene);
    static FbxAffineMatrix GeometryWorldMatrix(FbxNode* node);
    void MergeSkin(FbxMesh* source, FbxMesh* merged, int32_t offset, FbxScene* scene);

    // ---- clean-up ----

    bool RecenterScene(FbxScene* scene, double thresholdDistance);
    void RemoveBadPolygonsFromMeshes(FbxScene* scene, FbxDynArray<FbxNode*>* nodes);
    bool ExpandControlPointsPerPolygonVertex(FbxMesh* mesh);

private:
    // ---- triangulation helpers ----
    // Both triangulation methods: the projection method, or the strip method with `strip`. With
    // `sourceGoes` (the source is destroyed once it is replaced) the source hands the triangles what they keep of it
    // unchanged rather than have it copied (back to it when the triangulation stops), gives back the rest of what
    // they hold a copy of once its values are carried, before the edges are rebuilt, and a quit request no longer
    // stops the mesh from then on.
    FbxMesh* TriangulateWith(FbxMesh* mesh, bool strip, bool sourceGoes = false);
    // ---- end of triangulation helpers ----

    // ---- smoothing helpers ----
    // ---- end of smoothing helpers ----

    // ---- tessellation helpers ----
    // ---- end of tessellation helpers ----

    // ---- surface conversion helpers ----
    // ---- end of surface conversion helpers ----

    // ---- weighted map helpers ----
    // ---- end of weighted map helpers ----

    // ---- split helpers ----
    // ---- end of split helpers ----

    // ---- merge helpers ----
    // ---- end of merge helpers ----

    // ---- clean-up helpers ----
    // ---- end of clean-up helpers ----

    FbxManager* mManager = nullptr;
    bool mNormalsApart = false;
};

} // namespace Tessarine::fbx
