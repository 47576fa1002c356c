#pragma once
// The GPU side of one layer of a loaded object. Once, the layer's points and
// polygons become structured buffers that compute passes and effects read
// (positions, normals, UVs, colours, bone data, triangle corners) and its
// topology tables (see ObjectTopology.h). Every frame the layer fills the
// render context's object geometry state with its buffers where nothing
// else stands in for them, and queues one mesh element per surface.
//
// Subdivision levels are built on first demand and kept: each holds the
// sources of its new points, its triangles and its own topology. The level
// passes (subdivide, smooth, normals, tangents) read and write the buffers
// named in the context's object geometry state; what they borrow comes from
// the render-target cache.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/objectbase/FoldRecordSource.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/familybase/ObjectGeometryState.h"
#include "fwd/objectbase/ObjectTopology.h"
#include "resource/ObjectLayer.h"

#include <array>
#include <memory>
#include <utility>
#include <initializer_list>
#include <vector>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::TessarineResource {
class MaterialShadingState;
}

namespace Tessarine::Fwd {

class BaseShader;
class EffectRenderElement;
class RenderContext;
class RenderManager;
class Shader;

// The drawing state of a surface from its loaded shading state.
void ConvertMaterial(const TessarineResource::MaterialShadingState& from, MaterialShadingState& to);

// A stream a layer's surfaces weld by: `width` floats a row, the row of
// triangle corner t being rows[t] (t itself without rows).
struct WeldStream {
    const std::vector<float>* m_values = nullptr;
    uint32_t m_width = 0;
    const uint32_t* m_rows = nullptr;
};

class ObjectLayer : public TessarineResource::ObjectLayer, public FoldRecordSource {
public:
    using Buffer = Core::Ref<D3D11::StructuredBuffer>;

    // Subdivision levels drawn at most, and the polygon count at which no
    // further level is added.
    static constexpr uint32_t kMaxLevels = 6;
    static constexpr uint32_t kMaxLevelPolygons = 524288;

    // The polygons of one surface, drawn as one mesh element.
    struct DrawGroup {
        TessarineResource::SubMaterial* m_subMaterial = nullptr; // not owned
        MaterialShadingState m_material;
        Buffer m_indices;
        Buffer m_cornerList; // the triangle corners of the surface, by number
        // The corner list welded (level 0 only; see BaseGeometry), when
        // welding shares any corner.
        Buffer m_weldedCorners;
        Core::Ref<D3D11::IndexBuffer> m_weldedIndices;
        // Drawn by shared vertices (level 0 only; see BaseGeometry): the
        // vertex of every entry of the corner list (the welded draw's
        // indices share its storage), and per vertex its point and values.
        Buffer m_vertexList, m_vertexPoints, m_vertexNormals, m_vertexTangents;
        Buffer m_vertexUVs[4];
        Core::Ref<BaseGeometry> m_geometry{new BaseGeometry()};
        MeshRenderData m_mesh;
    };

    // A built subdivision level.
    struct Level {
        enum Slot : int {
            kSources, kSubPatchWeights, kPointPolygons, kTriangleIndices, kCornerSources, kPointCount, kEdgeCount,
            kSpare, kTriangleCount, kWingedEdges, kPolygonEdges, kVertexPolygonList, kCornerPairs, kSmoothingList,
            kSmoothingIndices, kUniqueList, kUniqueIndices, kWeightMapOffsets, kWeightMapEntries, kEdgeGeometry,
            kSlotCount
        };
        std::array<Buffer, kSlotCount> m_slots;
        ObjectTopology::PolygonSet m_polygons;
        std::vector<uint32_t> m_polygonGroups; // draw group of every polygon
        // The layer polygon every polygon of the level lies in, and per
        // point up to four of those of its polygons (four uints, 0xFFFFFFFF
        // for none).
        std::vector<uint32_t> m_cagePolygons;
        Buffer m_pointCagePolygons;
        std::vector<float> m_values;
        std::vector<DrawGroup> m_groups;
        Core::Ref<BaseGeometry> m_edgeGeometry{new BaseGeometry()};
        uint32_t m_numPoints = 0;
        uint32_t m_numTriangleCorners = 0;
    };

    explicit ObjectLayer(TessarineResource::Object* object);
    ~ObjectLayer() override;

    // The render element queueing of Render, for callers of the resource
    // interface: (render context, world matrix, render manager).
    void Draw(void* renderContext, void* worldMatrix, void* renderManager) override;
    // The base's finishing step, then the curve buffers and the GPU data
    // when a device exists.
    void Finish() override;

    // Builds every buffer once (the render meshes' blocks make their
    // source-index buffers when first dispatched or drawn); false without
    // points or without a device.
    bool CreateGPUResources();
    bool HasGPUResources() const { return m_built; }
    // The bytes the buffers of a layer of so many points and triangle
    // corners take at most (with its topology tables and the copies made on
    // the way), for uvSets UV sets (at least one counted).
    static uint64_t EstimateBufferBytes(uint64_t points, uint64_t corners, uint32_t uvSets = 1);
    // Whether the layer's buffers fit the budget; when not, a record names
    // the layer, its triangles and points, the bytes and the budget, and
    // CreateGPUResources makes nothing for it.
    bool FitsMemoryBudget(uint64_t budget) const;
    // The same check from a reader's counts, before the layer is built; a
    // refused layer makes no buffers.
    bool AcceptsMesh(uint64_t points, uint64_t triangleCorners, uint32_t uvSets) override;
    // The point streams; the first time also the triangle-corner streams
    // and the surfaces (later calls keep those and point the surfaces at the
    // new point streams).
    void BuildVertexBuffers();
    // The topology's tables, then their buffers.
    void BuildTopology();
    // The adjacency the GPU passes, the edge lines and the deformers read
    // (point polygon lists, corner pairs, smoothing and neighbour lists,
    // edges, pieces), made the first time one of them asks, once the layer
    // is built: a mesh that is only drawn never holds them. The polygon
    // list and corners are made with the layer.
    void EnsureTopology() const;
    bool HasTopology() const { return m_topologyBuilt; }
    // The curves' GPU form, made again on every call: per curve its first
    // point and point count (curve after curve, list after list), per curve
    // point (x, y, z, its index within the curve). Nothing without curves.
    void BuildCurveBuffers();
    // Fold records on first request.
    void BuildFoldData();
    void GetFoldData(const std::vector<ObjectTopology::FoldRecord>*& records,
                     const std::vector<int32_t>*& recordPerPoint) override;

    // Fills the context's object geometry state where it is empty and
    // queues one mesh element per draw group of the context's level.
    // uberShader: the node's own (not held), null for the meshes' own.
    // With drawOptions the draw settings' option bytes (an object node's
    // "Lit", "Casts Shadows" and "Culling Enabled") switch the elements'
    // lighting (with the material's), shadow casting and frustum culling.
    // With boundsWorld the surfaces' bounds are placed by it, not by the
    // world they are drawn at (a node that draws another node's skinned
    // points at that node's world is culled as at its own).
    void Render(RenderContext* context, const Core::Matrix44& world, RenderManager* manager,
                Shader* uberShader = nullptr, bool drawOptions = false, const Core::Matrix44* boundsWorld = nullptr);
    // Puts the layer's buffers into the context's object geometry state
    // where it holds none (the corner streams made first when the layer
    // draws by shared vertices and has not made them yet).
    void FillGeometryState(RenderContext* context) const;
    // Whether the layer's surfaces draw by shared vertices: every corner's
    // point, normal, tangent and UV sets welded by equality of their bits,
    // drawn from streams per shared vertex, and the streams per triangle
    // corner (m_cornerNormals, m_cornerTangents, m_cornerUVs) made only
    // when a reader by triangle corner asks (a deformation, a skin, a
    // subdivision, a corner pass, an instance record, a draw of clones or
    // of corner colours...). A layer of more triangle corners than one
    // storage-buffer view binds at 4 bytes each, or that carries bones,
    // morphs or a point animation, keeps its corner streams from the start;
    // so does one with a surface of more vertices than a view binds at 16
    // bytes each (that surface draws its corners).
    bool DrawsSharedVertices() const { return m_sharedVertices; }
    bool HasCornerStreams() const { return m_cornerStreamsMade; }
    // Makes the corner streams from the shared vertices' (their values bit
    // for bit) unless they are made; every reader by triangle corner calls
    // it first.
    void EnsureCornerStreams() const;

    // ---- draws now, outside the render elements (instances, bakes, captures)
    // Every surface of the context's level for one pass: opaque surfaces in
    // every pass but 1, transparent ones in every pass but -15 and 0, each
    // through the uber shader's permutation and technique for the pass.
    // Passes -5 and -15 register the surface's material batch first. The
    // context's first material state is put back afterwards.
    void RenderPass(RenderContext* context, const Core::Matrix44& world, int32_t passType);
    // The opaque surfaces with the effect's selected technique.
    void RenderWithShader(RenderContext* context, const Core::Matrix44& world, BaseShader* effect);
    // A material batch for every surface.
    void RegisterMaterials(RenderContext* context);
    // Every surface (of every level built) takes its sub-material's current
    // state again; queued elements keep the state they were queued with.
    void RefreshMaterials();
    // Queues the edges of the context's level as a line element of the
    // uber shader ("LinesExpandedDefault" or "LinesDefault"); nothing for a
    // level not built yet. The context's positions are put back. The queued
    // element, or null.
    EffectRenderElement* DrawLines(RenderContext* context, const Core::Matrix44& world, Shader* uberShader, bool expanded);

    // ---- subdivision, smoothing, normals and tangents (the context's state)
    // Builds records until `count` levels exist (at most kMaxLevels).
    void BuildLevels(uint32_t count);
    uint32_t GetLevelCount() const { return uint32_t(m_levels.size()); }
    const Level* GetLevel(uint32_t level) const { return level >= 1 && level <= m_levels.size() ? m_levels[level - 1].get() : nullptr; }
    void SubdivideLevel(RenderContext* context, BaseShader* effect);
    void SmoothVertices(RenderContext* context, BaseShader* effect, float iterations);
    void GenerateNormals(RenderContext* context, BaseShader* effect);
    void GenerateFlatNormals(RenderContext* context, BaseShader* effect);
    void GenerateIndexedNormals(RenderContext* context, BaseShader* effect, float smoothingAngle);
    void GenerateIndexedTangents(RenderContext* context, BaseShader* effect);

    // One node's skin, normal and tangent passes of this frame, for the
    // other nodes that show the layer with the same joints and settings
    // (ObjectNode::DeformObject): its geometry state, what it was made from
    // (m_key, 0 for nothing), and the give-back serial of deformation
    // buffers it was made at (ObjectDeformerCleanupJob: once any are given
    // back, its buffers may be too). m_users counts the nodes that drew
    // with it; m_reportedUsers the count last logged. Points skinned by
    // bones (m_fromBones) lie in the space of the node that made them, at
    // m_nodeWorld.
    struct SharedSkin {
        uint64_t m_key = 0;
        uint64_t m_serial = 0;
        bool m_fromBones = false;
        Core::Matrix44 m_nodeWorld;
        ObjectGeometryState m_state;
        uint32_t m_users = 0;
        uint32_t m_reportedUsers = 0;
    };
    SharedSkin m_sharedSkin;

    // Whether a buffer is one of the layer's own (never given to the cache).
    bool Owns(const D3D11::StructuredBuffer* buffer) const;

    // The layer's polygons; once the layer is built their corners are given
    // back (the polygon data holds them) and gathered again on demand.
    const ObjectTopology::PolygonSet& GetPolygons() const
    {
        EnsurePolygonCorners();
        return m_polygons;
    }
    // The same count as GetPolygons().GetNumPolygons(), without gathering.
    uint32_t GetNumPolygons() const { return m_polygons.GetNumPolygons(); }
    const std::vector<DrawGroup>& GetDrawGroups() const { return m_groups; }
    const std::vector<ObjectTopology::FoldRecord>& GetFoldRecords() const { return m_foldRecords; }
    const std::vector<int32_t>& GetFoldRecordPerPoint() const { return m_foldRecordPerPoint; }
    // The sub-patch weight of every point (0 smooths fully, 1 keeps the point).
    std::vector<float> GetSubPatchWeights() const;

    // Level-0 buffers.
    Buffer m_pointCountBuffer, m_edgeCountBuffer, m_polygonCountBuffer, m_triangleCountBuffer;
    Buffer m_triangleIndices;
    // The draw group (surface) of every level-0 triangle.
    Buffer m_triangleMaterials;
    Buffer m_cornerUVs[4];
    Buffer m_cornerNormals, m_cornerTangents;
    Buffer m_positions, m_pointNormals, m_boneIndices, m_boneWeights, m_subPatchWeights, m_uvs, m_drawUVs, m_colours;
    Buffer m_edgePairs, m_vertexPolygonList, m_cornerPairs, m_uniqueList, m_uniqueIndices, m_smoothingList,
        m_smoothingIndices, m_chunkIndex, m_chunkCentres, m_polygonList, m_polygonCorners,
        m_polygonEdges, m_wingedEdges, m_weightMapOffsets, m_weightMapEntries, m_foldRecordBuffer;
    Buffer m_curveRanges, m_curvePoints;
    Core::Ref<BaseGeometry> m_edgeGeometry{new BaseGeometry()};

private:
    // BuildVertexBuffers' steps: the point streams (positions, normals,
    // colours, bones, UVs, weights per point), and, once, the triangle
    // corners, their streams and the surfaces (whose geometry then draws
    // the point streams made after them).
    void BuildPointStreams(uint32_t numPoints);
    void BuildTriangleCorners(uint32_t numPoints);
    void PointSurfacesAtPointStreams();
    // BuildTopology's two steps: the tables (the CPU's work only, so it may
    // run beside other work of the layer's that does not touch them) and
    // their buffers (on the device's thread).
    void BuildTopologyTables();
    void CreateTopologyBuffers();
    // The polygon list, corners and count, made with the layer.
    void CreatePolygonBuffers();
    // Whether every polygon is a triangle whose corners are the triangle
    // buffer's, in order (the polygon corner buffer is then that one).
    bool PolygonsAreTriangleCorners() const;
    // Sets m_passesFit and m_cornerPassesInSlices, with a record when
    // passes cannot run.
    void CheckPassBuffers();
    // The surfaces drawn at a subdivision level (level 0, or one not built,
    // the layer's own).
    const std::vector<DrawGroup>& GroupsAt(int32_t level) const;
    // The immediate draws' common start: the world matrix, the layer's
    // buffers where the context holds none, no tessellation.
    void BeginImmediateDraw(RenderContext* context, const Core::Matrix44& world) const;
    void GatherPolygons(bool mayLeaveCorners = false);
    // The polygons (counts, corners) and their draw groups from the polygon
    // data; the surfaces in the order of their first polygon. With
    // `mayLeaveCorners`, corners that are the data's own list (every polygon
    // a valid triangle, each after the one before) are not copied: they
    // count as given back (EnsurePolygonCorners gathers them).
    void GatherPolygonSet(std::vector<const TessarineResource::SubMaterial*>& surfaces,
                          bool mayLeaveCorners = false) const;
    // The polygons' corners and draw groups are read by the GPU passes, the
    // levels and the fold data only, all made on demand: a built layer
    // gives them back, and they are gathered again, as they were, when one
    // of those first asks.
    void ReleasePolygonCorners();
    void EnsurePolygonCorners() const
    {
        if (m_polygonCornersReleased) GatherPolygonCornersAgain();
    }
    void GatherPolygonCornersAgain() const;
    // The values of one drawn stream per triangle corner, on the CPU: `width`
    // floats a row at `values`, drawn as `drawnWidth` (the rest zero); the
    // row of triangle corner t is m_rows[t] (t itself without rows).
    // m_owner: the array that holds them, when nothing else keeps it.
    struct CornerSource {
        const float* m_values = nullptr;
        uint32_t m_width = 0, m_drawnWidth = 0;
        std::vector<float>* m_owner = nullptr;
        const uint32_t* m_rows = nullptr;
        size_t RowOf(size_t corner) const { return m_rows ? m_rows[corner] : corner; }
    };
    // Normals, UV sets 0-3, tangents.
    using CornerSources = std::array<CornerSource, 6>;
    // With sharedSources (and cornerStreams) the surfaces are welded into
    // shared vertices with streams of their own (see DrawsSharedVertices).
    void BuildDrawGroups(std::vector<DrawGroup>& groups, const std::vector<uint32_t>& triangleGroups,
                         const std::vector<uint32_t>& triangles, uint32_t numPoints, bool levelZero,
                         D3D11::StructuredBuffer* cornerPoints,
                         const std::vector<WeldStream>* cornerStreams = nullptr,
                         const CornerSources* sharedSources = nullptr);
    // One surface's shared vertices from its weld (welded: the corner of
    // every vertex; indices: the vertex of every entry of its list). For
    // the last surface each source with an owner is given back once its
    // vertices' stream is made.
    void MakeSharedVertices(DrawGroup& group, const std::vector<uint32_t>& triangles,
                            const std::vector<uint32_t>& welded, std::vector<uint32_t>& indices,
                            const CornerSources& sources, bool lastSurface);
    // Whether the layer may draw by shared vertices: no bones, morphs or
    // point animation of its own.
    bool MayShareVertices() const;
    // Every level-0 surface's corner members (and the streams its welding
    // compared) from the layer's corner streams.
    void PointSurfacesAtCornerStreams();
    // FillGeometryState without making the corner streams (the layer's own
    // draws, which resolve them per draw).
    void FillDrawState(RenderContext* context) const;
    // The corner passes' common steps: the slot's buffer goes back, an
    // output of 16 bytes per triangle corner is borrowed (null without
    // triangles), the positions are bound; then the pass runs over the
    // corners, reading the point pairs and the per-corner inputs (semantic,
    // buffer) given, whole or (m_cornerPassesInSlices) a slice at a time.
    D3D11::StructuredBuffer* BeginCornerPass(RenderContext* context, BaseShader* effect, D3D11::StructuredBuffer*& slot,
                                             D3D11::StructuredBuffer*& triangles);
    void RunCornerPass(RenderContext* context, BaseShader* effect, const char* technique,
                       D3D11::StructuredBuffer* triangles, D3D11::StructuredBuffer* output,
                       D3D11::StructuredBuffer* pairs,
                       std::initializer_list<std::pair<const char*, D3D11::StructuredBuffer*>> cornerInputs = {});
    // The level's cage polygons from its polygons' sources in the level
    // before (none: the layer's own polygons).
    static void BuildCagePolygons(Level& level, const std::vector<uint32_t>& sourcePolygons, const Level* previous);
    void BuildLevel(const ObjectTopology::PolygonSet& polygons, const std::vector<uint32_t>& groups,
                    const std::vector<float>& values, uint32_t total);

    bool m_built = false;
    bool m_sharedVertices = false;
    bool m_cornerStreamsMade = true;
    // While CreateGPUResources builds the layer's streams.
    bool m_buildingLayer = false;
    bool m_overBudget = false;
    // Whether every buffer the GPU passes bind (and each they write) fits
    // one storage-buffer view of the device; a pass that cannot bind them
    // would compute nothing, so none runs (see CheckPassBuffers).
    bool m_passesFit = true;
    // When they do not, whether the corner normal and tangent passes run
    // all the same: their per-corner buffers bound a slice at a time
    // through range views, the point pairs through two views, while what
    // they read by point fits one.
    bool m_cornerPassesInSlices = false;
    bool m_foldBuilt = false;
    bool m_topologyBuilt = false;
    // Whether the polygon data's per-corner normals, tangents and further UV
    // sets were given back (their buffers stay).
    bool m_cornerDataReleased = false;
    mutable ObjectTopology::PolygonSet m_polygons;
    mutable std::vector<uint32_t> m_polygonGroups;
    mutable bool m_polygonCornersReleased = false;
    // The last gather's data had every polygon with corners a triangle right
    // after the one before, from the list's first corner to its last (the
    // polygons' walk is the list's order): for that many polygons and
    // corners, 0 and 0 otherwise.
    mutable size_t m_walkInListOrderPolygons = 0, m_walkInListOrderCorners = 0;
    // Between BuildTopologyTables and CreateTopologyBuffers only.
    ObjectTopology::Tables m_tables;
    std::vector<DrawGroup> m_groups;
    std::vector<std::unique_ptr<Level>> m_levels;
    std::vector<ObjectTopology::FoldRecord> m_foldRecords;
    std::vector<int32_t> m_foldRecordPerPoint;
};

} // namespace Tessarine::Fwd
