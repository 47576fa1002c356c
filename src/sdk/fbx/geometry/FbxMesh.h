#pragma once

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/geometry/FbxGeometry.h"

#include <cstdint>
#include <vector>

namespace Tessarine::fbx {

class FbxLayerChannelArray;
class FbxMesh;

// For each control point, the polygon-vertex indices that use it (in polygon-vertex order).
class FbxControlPointVertexTable {
public:
    FbxControlPointVertexTable() = default;
    ~FbxControlPointVertexTable();
    FbxControlPointVertexTable(const FbxControlPointVertexTable&) = delete;
    FbxControlPointVertexTable& operator=(const FbxControlPointVertexTable&) = delete;

    // One list per control point of the mesh, filled from its polygon vertices; no work for a null mesh.
    // Polygon vertices whose control point lies outside the control points are listed nowhere.
    void Fill(const FbxMesh* mesh);
    // Appends `count` empty lists; false for a count of 0 or less.
    bool CreateLists(int32_t count);
    // Frees every list and the table.
    void Clear();
    int32_t GetCount() const { return m_lists.GetCount(); }
    // The list of a control point, null out of range.
    FbxDynArray<int32_t>* GetList(int32_t controlPoint) const;
    bool HasEntries() const { return m_lists.GetCount() > 0; }
    // Entry `position` of list `list`; 0 when either is out of range.
    int32_t GetAt(int32_t list, int32_t position) const;

private:
    FbxDynArray<FbxDynArray<int32_t>*> m_lists;
};

// Edge-to-polygon or polygon-to-edge adjacency: the range of item k is values[offsets[k] .. offsets[k + 1]).
struct FbxMeshAdjacency {
    FbxDynArray<int32_t> values;
    FbxDynArray<int32_t> offsets;
};

// The polygon mesh: control points (from the geometry base) joined into polygons of any size, the edge array
// that ByEdge layer elements follow, and the subdivision settings the files carry.
class FbxMesh : public FbxGeometry {
public:
    FBX_DECLARE_CLASS(FbxMesh);

    // One polygon: its first polygon vertex, its size and its group (-1 for none).
    struct PolygonRecord {
        int32_t first;
        int32_t size;
        int32_t group;
    };

    // What SplitPoints keeps of one polygon vertex while it gives it a control point of its own.
    struct SplitRecord {
        int32_t polygonVertex;
        int32_t newControlPoint;
        FbxVec4d normal;
        double uv[2];
        int32_t edge;
    };

    // Called once per distinct edge with the polygon vertex where it starts; must add 1 to `counter`.
    using EdgeCallback = void (*)(void* userData, int32_t polygonVertex, int32_t& counter);

    ~FbxMesh() override;
    FbxObject& Copy(const FbxObject& other) override;
    void Compact() override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void Teardown(bool recursive) override;
    void ClearContent() override;
    int32_t GetAttributeType() const override;

    // The cube named "TestMesh": 8 control points (all zero), six quadrilaterals, 24 polygon vertices.
    static FbxMesh* CreateTestMesh(FbxManager* manager);

    // ---- polygons ----

    // Opens a polygon: appends its record and records the material index (and with `legacyTexture` the diffuse
    // texture index) in layer 0's elements when they are indexed ByPolygon.
    void BeginPolygon(int32_t material = -1, int32_t texture = -1, int32_t group = -1, bool legacyTexture = true);
    // The same with group -1 and one texture index per layer element type (entries 14..30 are read).
    void BeginPolygonExt(int32_t material, const int32_t* textures);
    // Appends a vertex to the open polygon and records its UV index (-1 none) in layer 0's diffuse UV element.
    // Ignored when no polygon has been begun.
    void AddPolygon(int32_t controlPoint, int32_t uvIndex = -1);
    void EndPolygon();
    // The polygons of a mesh that has none yet, from a stored polygon vertex list as the calls above would make
    // them one vertex at a time: each entry a control point, a negative one (-point - 1) closing its polygon, the
    // last polygon left open when the list does not close it; an entry at or past `limit` is left out of its
    // polygon (leftOut set). False, with nothing changed, when the mesh has polygons or layer 0 has a material or
    // diffuse texture element (whose indices the calls above would record), or when memory runs out: the caller
    // then makes them with the calls above.
    bool SetPolygonsFromVertexList(const int32_t* entries, size_t count, int32_t limit, bool& leftOut);
    // The same from a list the caller hands over: the vertices are written over its entries and its block becomes
    // theirs (`entries` left empty); false with `entries` as it was.
    bool SetPolygonsFromVertexList(FbxDynArray<int32_t>& entries, int32_t limit, bool& leftOut);

    int32_t GetPolygonCount() const { return m_polygons.GetCount(); }
    int32_t GetPolygonVertexCount() const { return m_polygonVertices.GetCount(); }
    // -1 when the polygon is out of range.
    int32_t PolygonSize(int32_t polygon) const;
    int32_t GetPolygonGroup(int32_t polygon) const;
    int32_t PolygonFirstVertexIndex(int32_t polygon) const;
    // The control-point index of every polygon vertex; null when there are none.
    int32_t* GetPolygonVertices() const;
    // -1 when the polygon or the position is out of range.
    int32_t GetPolygonVertex(int32_t polygon, int32_t position) const;
    // True when every polygon has three vertices (also without polygons).
    bool IsTriangleMesh() const;

    // Removes the polygon with its per-polygon and per-polygon-vertex values, keeping the edges it shares
    // with other polygons; the index, or -1 out of range.
    int32_t RemovePolygon(int32_t polygon);
    // A polygon is bad when it has fewer than 3 vertices, a vertex outside the control points or two
    // vertices on one control point.
    bool HasBadPolygons() const;
    // Removes every bad polygon, highest first; how many were removed.
    int32_t RemoveBadPolygons();
    // Appends the bad polygons in ascending order; true when the list is non-empty. With `stopAtFirst`, answers
    // at the first bad polygon.
    bool CollectBadPolygons(FbxDynArray<int32_t>& out, bool stopAtFirst = false) const;

    // Subdivision settings, stored for the files; the division levels are never negative.
    int32_t GetSmoothness() const { return m_smoothness; }
    void SetSmoothness(int32_t value) { m_smoothness = value; }
    int32_t GetPreviewDivisionLevels() const { return m_previewDivisionLevels; }
    void SetPreviewDivisionLevels(int32_t value) { m_previewDivisionLevels = value < 0 ? 0 : value; }
    int32_t GetRenderDivisionLevels() const { return m_renderDivisionLevels; }
    void SetRenderDivisionLevels(int32_t value) { m_renderDivisionLevels = value < 0 ? 0 : value; }
    bool GetDisplaySubdivisions() const { return m_displaySubdivisions; }
    void SetDisplaySubdivisions(bool value) { m_displaySubdivisions = value; }
    int32_t GetBoundaryRule() const { return m_boundaryRule; }
    void SetBoundaryRule(int32_t value) { m_boundaryRule = value; }
    bool GetPreserveBorders() const { return m_preserveBorders; }
    void SetPreserveBorders(bool value) { m_preserveBorders = value; }
    bool GetPreserveHardEdges() const { return m_preserveHardEdges; }
    void SetPreserveHardEdges(bool value) { m_preserveHardEdges = value; }
    bool GetPropagateEdgeHardness() const { return m_propagateEdgeHardness; }
    void SetPropagateEdgeHardness(bool value) { m_propagateEdgeHardness = value; }

    void FillControlPointVertexTable(FbxControlPointVertexTable& table) const { table.Fill(this); }

    // Frees polygons, edges, control points, layers and caches; settings back to 0 and false.
    void ResetContent();

    // ---- edges ----

    int32_t EdgeCount() const { return m_edges.GetCount(); }
    // Resizes the edge array to exactly `count` entries (new ones 0); false for a negative count.
    bool SetEdgeCount(int32_t count);
    // Rebuilds the edge array from the polygons: one entry per distinct edge, where it is first met. A spare array
    // given lends its block (and its pages) to the work and is left empty.
    void BuildEdgeArray(FbxDynArray<int32_t>* spare = nullptr);
    // Visits every distinct undirected edge once, in polygon and position order. Vertices outside the control
    // points start and end no edge.
    void EnumerateEdges(EdgeCallback callback, void* userData, int32_t& counter) const;
    // The edge joining two control points, -1 when none; `reversed` tells whether it runs from `end` to
    // `start`. `limit` bounds the edges searched (-1 for all).
    int32_t FindEdgeIndex(int32_t start, int32_t end, bool& reversed, int32_t limit = -1) const;
    // Both control points of an edge; -1 and -1 out of range.
    void EdgeVertices(int32_t edge, int32_t& start, int32_t& end) const;
    // True when an element of the mesh holds values by edge (numbered as the edge array holds the edges).
    bool HasValuesByEdge() const;
    // The edge from a polygon's vertex to the next one; -1 when none.
    int32_t EdgeIndexForPolygon(int32_t polygon, int32_t position);
    // The polygon holding the edge's start vertex; -1 when none.
    int32_t EdgePolygon(int32_t edge) const;
    // Appends the edge between two control points; -1 when checking finds it already or no polygon has it.
    int32_t AddEdge(int32_t start, int32_t end, bool checkExisting);
    // Sets an edge to the polygon vertex joining two control points; the edge index, -1 for an invalid argument
    // or when no polygon has that edge, -2 when checking finds the edge already.
    int32_t SetEdge(int32_t edge, int32_t start, int32_t end, bool checkExisting, int32_t limit = -1);
    int32_t AddEdgeForPolygon(int32_t polygon, int32_t position);
    bool SetEdgeForPolygon(int32_t edge, int32_t polygon, int32_t position);
    // Removes the edges of an ascending list with their ByEdge values in layer 0; the list's length, -1 when
    // an index is out of range or there is no layer 0.
    int32_t RemoveEdges(const FbxDynArray<int32_t>& edges);

    void BeginEdgeBuilding();
    void EndEdgeBuilding();
    void BeginEdgeLookup();
    void EndEdgeLookup();
    void BeginEdgeVertexLookup();
    void EndEdgeVertexLookup();
    bool IsEdgeBuildingActive() const { return m_edgeLookup.active; }

    // Which polygons each edge borders and which edges each polygon has (up to its size).
    void BuildEdgeAdjacency(FbxMeshAdjacency& edgeToPolygons, FbxMeshAdjacency& polygonToEdges);

    // Creases and holes, from the first layer holding such an element, when it has the stated modes
    // (edge crease ByEdge Direct, vertex crease ByVertice Direct, hole ByPolygon Direct).
    double GetEdgeCrease(int32_t edge) const;
    bool EdgeCreaseArray(FbxLayerChannelArray*& out) const;
    bool SetEdgeCrease(int32_t edge, double value);
    bool SetEdgeCreases(const double* values);
    double GetVertexCrease(int32_t controlPoint) const;
    bool VertexCreaseArray(FbxLayerChannelArray*& out) const;
    bool SetVertexCrease(int32_t controlPoint, double value);
    bool SetVertexCreases(const double* values);
    bool GetPolygonHole(int32_t polygon) const;
    bool PolygonHoleArray(FbxLayerChannelArray*& out) const;
    bool SetPolygonHole(int32_t polygon, bool value);
    bool SetPolygonHoles(const bool* values);

    // ---- splitting and merging control points ----

    // Gives every polygon vertex a control point of its own, carrying normals, the UVs of `channel` (14..30),
    // edges, skin weights and blend-shape targets along; false, with nothing changed, without layer 0 or control
    // points, or when a polygon vertex lies outside the control points.
    bool SplitPoints(int32_t channel = 14);
    // Maps every control point onto the first one closer than 1e-4; true when such a pair exists.
    bool FindCoincidentControlPoints(FbxDynArray<int32_t>& map) const;
    // Folds a split mesh (every control point used by exactly one polygon vertex, one normal per control point)
    // back onto the map's representatives; false, with nothing changed, for any other mesh or a map of the
    // wrong size.
    bool MergeControlPoints(const FbxDynArray<int32_t>& map);

    // ---- elements, normals and tangents ----

    // A running sum of normals and how many were added; its final normal is (0, 0, 0, 1) below one entry, else
    // the mean, normalised.
    struct NormalAccumulator {
        FbxVec4d sum;
        int32_t count;
    };

    // One polygon vertex while tangents are merged across the polygons sharing its control point.
    struct TangentRecord {
        bool live;
        int32_t group;
        int32_t polygon;
        int32_t polygonVertex;
        int32_t uvValue; // index into the UV element's direct array, -1 when unmapped
        int32_t controlPoint;
        FbxVec4d normal;
        FbxVec4d tangent; // w holds the handedness, +1 or -1
        FbxVec4d binormal;
    };

    // Normals into layer 0: by control point (corner normals summed, each weighed by its corner's area) or by
    // polygon vertex (each corner's own normal, replaced by its control point's where a smoothing element smooths
    // it, by polygon or by edge). Counter-clockwise winding faces the viewer unless `clockwise` is set. False
    // without layer 0; without `overwrite` an existing normal element is kept. Polygons with a vertex outside the
    // control points add nothing and get zero normals.
    bool GenerateNormals(bool overwrite = false, bool byControlPoint = false, bool clockwise = false);
    // The by-control-point branch of GenerateNormals; false when layer 0's normal element cannot be had.
    bool GenerateControlPointNormals(bool clockwise);
    // One accumulator per control point, summed over the corners that use it (unnormalised).
    void AccumulateControlPointNormals(FbxDynArray<NormalAccumulator>& out, bool clockwise) const;
    // One accumulator per polygon vertex: its unit corner normal, count 1.
    void ComputePolygonVertexNormals(FbxDynArray<NormalAccumulator>& out, bool clockwise) const;
    // True when a control point's stored normal in layer 0 agrees (within 0.01) with the counter-clockwise one.
    bool NormalsFollowCounterClockwise() const;
    // Averages this mesh's normals over the polygon vertices of each control point whose normals are equal in
    // the reference mesh, which must have the same topology and normal elements; false when it does not.
    bool SmoothNormalsFromReference(const FbxMesh* reference);

    // Tangents and binormals for the UV element of that name (the first found, layers in order, channels 14..30
    // in each); false when none has the name.
    bool GenerateTangents(const char* uvSetName, bool overwrite = false);
    // The same for a layer's diffuse UV element; false when the layer or the element is missing.
    bool GenerateTangentsForLayer(int32_t layer, bool overwrite = false);
    // For every UV element of every layer; the last run's result, true with layers but no UVs, false without
    // layers.
    bool GenerateTangentsForAllUVSets(bool overwrite = false);
    // Tangents and binormals, in polygon-vertex order, into layer `layer` for one UV element; false for a null
    // element or without normals in layer 0; without `overwrite`, true at once when layer 0 has tangents.
    bool GenerateTangentsForElement(const FbxUVChannel* uvElement, int32_t layer, bool overwrite = false);
    // The tangent frame of one triangle at its three vertices; answers the sum of the vertices' handedness.
    // (FbxVec2d is named with its class key: this header does not include the UV value type.)
    static double TriangleTangentFrame(const FbxVec4d positions[3], const struct FbxVec2d uvs[3],
                                       const FbxVec4d normals[3], FbxVec4d tangents[3], FbxVec4d binormals[3]);

    // The direct-array index of an element's value for a polygon vertex, through the mapping and reference
    // modes (-1 where the index array holds -1); false, with -1, when the vertex cannot be addressed.
    bool ElementValueIndex(const FbxLayerChannel* element, int32_t polygon, int32_t position, int32_t& index) const;
    // What ElementValueIndex resolves against (FbxResolveValueIndex), for readers addressing many polygon
    // vertices of one element: valid while the polygons are not changed.
    struct FbxPolygonVertexSpace PolygonVertexSpace() const;
    // A UV element's value for a polygon vertex; true without a value for an unmapped vertex when
    // `acceptUnmapped`; false when the vertex cannot be addressed or the index is outside the values.
    bool GetPolygonVertexElementValue(const FbxLayerChannel* element, int32_t polygon, int32_t position,
                                      FbxVec2d& value, bool acceptUnmapped) const;
    // The vertex's normal in the mesh's first normal element.
    bool GetPolygonVertexNormal(int32_t polygon, int32_t position, FbxVec4d& normal) const;
    // Every polygon vertex's normal in order; emptied and false on any failure.
    bool GetPolygonVertexNormals(FbxDynArray<FbxVec4d>& normals) const;
    // The vertex's UV from the UV element of that name; an unmapped vertex answers true with `unmapped` set and
    // the value untouched.
    bool GetPolygonVertexUV(int32_t polygon, int32_t position, const char* uvSetName, FbxVec2d& uv,
                            bool& unmapped) const;
    // Every polygon vertex's UV in order; unmapped ones get (0, 0) and are listed when a list is given. On
    // failure the UVs (not the list) are emptied and the result is false.
    bool GetPolygonVertexUVs(const char* uvSetName, FbxDynArray<FbxVec2d>& uvs,
                             FbxDynArray<int32_t>* unmappedVertices = nullptr) const;

    // Element set-up in layer 0 (layer and element created when missing).
    // Material element, IndexToDirect: ByVertice (not without control points), ByPolygon, or else AllSame.
    void InitMaterialIndices(FbxLayerChannel::MappingInformationType mapping);
    // A channel's texture element, IndexToDirect: ByPolygon, or else AllSame.
    void InitTextureIndices(FbxLayerChannel::MappingInformationType mapping, int32_t channel = 14);
    // A channel's UV element, emptied: ByVertice Direct, ByPolygonVertex IndexToDirect, AllSame Direct, or else
    // NoMappingInformation Direct.
    void InitTextureUVIndices(FbxLayerChannel::MappingInformationType mapping, int32_t channel = 14);
    // A channel's UV element with `count` zero UVs.
    void InitTextureUV(int32_t count, int32_t channel = 14);
    // Appends a UV to layer 0's UV element of the channel, when there is one.
    void AddTextureUV(const FbxVec2d& uv, int32_t channel = 14);
    // UVs in layer 0's UV element of the channel; 0 when missing.
    int32_t CountUVs(int32_t channel = 14) const;
    // Layers holding at least one UV element.
    int32_t UVLayerCount() const;
    // Channels 14..30 with a UV element in the layer, ascending (empty for a missing layer).
    void GetUVChannels(int32_t layer, FbxDynArray<int32_t>& channels) const;
    // The UV index of a polygon vertex in layer 0's ByPolygonVertex IndexToDirect UV element; -1 otherwise.
    int32_t GetTextureUVIndex(int32_t polygon, int32_t position, int32_t channel = 14) const;
    // Sets it, growing the index array to the polygon-vertex count when shorter; no work otherwise.
    void SetTextureUVIndex(int32_t polygon, int32_t position, int32_t uvIndex, int32_t channel = 14);
    // Layer 0's UV direct array of the channel; false with null when missing.
    bool UVDirectArray(FbxLayerChannelArray*& out, int32_t channel = 14) const;
    // Layer 0's material (texture) element's index array when it is indexed; false otherwise.
    bool MaterialIndexArray(FbxLayerChannelArray*& out) const;
    bool TextureIndexArray(FbxLayerChannelArray*& out, int32_t channel = 14) const;

    // ---- end of elements, normals and tangents ----

    // ---- triangulation ----
    // Keeps a copy of the source's polygon records, polygon vertices and control-point count: the topology this
    // mesh was triangulated from.
    void KeepSourceTopology(const FbxMesh& source);
    // Empties the polygon records and the polygon vertices (the edges, control points and layers stay).
    void ClearPolygons();
    // Appends triangles (three control points each, group -1) in one step; false, with nothing added, for a null
    // list or when memory runs out.
    bool AppendTriangles(const int32_t* corners, int32_t triangleCount);
    // Makes the polygons of a mesh without any the triangles of `corners` (three control points each, group -1),
    // taking the array's block as the polygon vertices (`corners` is left empty); false, with nothing changed, for a
    // mesh with polygons, a count that is not a multiple of three or when memory runs out.
    bool TakeTriangles(FbxDynArray<int32_t>& corners);
    // The edge array for rewriting in place (null without edges).
    int32_t* EdgeArrayData() { return m_edges.GetData(); }
    // Exchanges the control points and the edges with the arrays given: they pass between meshes without a copy.
    void SwapPointsAndEdges(FbxDynArray<FbxVec4d>& points, FbxDynArray<int32_t>& edges);
    // The edges alone (from a reader's block, or between meshes).
    void SwapEdges(FbxDynArray<int32_t>& edges);
    // Exchanges the polygon records and the polygon vertices with the arrays given.
    void SwapPolygons(FbxDynArray<PolygonRecord>& polygons, FbxDynArray<int32_t>& vertices);
    // The first layer's normals by polygon vertex (direct) of the mesh a triangulation asked to
    // (FbxMeshConversion::SetNormalsApart) replaced with this one: left by the source's corners rather than carried
    // to the triangles' own, and not in this mesh's layers (it holds no normals there). `values` holds the source's
    // values (FbxVec4d), `corners` the source corner of every polygon vertex of this mesh; every source polygon had
    // at most `largestPolygon` corners, `sourceCorners` in all, and with `cornersInOrder` each source polygon's
    // corners followed the one's before (so that `corners` never goes back by more than a polygon). Null when there
    // are none; ResetContent drops them, and a copy of the mesh holds none (nor normals in that layer).
    // `uvIndices` holds the source's index arrays (by the source's corners) of this mesh's UV elements mapped by
    // polygon vertex through an index array, read through `corners` in the same way: those elements' own index
    // arrays stay empty (a copy of the mesh holds no indices there).
    struct UVIndicesApart {
        const FbxLayerChannel* element = nullptr; // this mesh's element
        FbxLayerChannelArray* indices = nullptr;  // owned
    };
    struct NormalsApart {
        NormalsApart() = default;
        NormalsApart(const NormalsApart&) = delete;
        NormalsApart& operator=(const NormalsApart&) = delete;
        ~NormalsApart();
        FbxLayerChannelArray* values = nullptr; // owned; null once the normals went (DropNormalsApartValues)
        FbxDynArray<int32_t> corners;
        FbxDynArray<UVIndicesApart> uvIndices;
        // The index array set apart for `element`; null when it has none here.
        const FbxLayerChannelArray* UVIndicesOf(const FbxLayerChannel* element) const;
        int32_t sourceCorners = 0;
        int32_t largestPolygon = 0;
        bool cornersInOrder = false;
    };
    const NormalsApart* GetNormalsApart() const { return m_normalsApart; }
    // Takes `apart` (null drops what the mesh holds).
    void SetNormalsApart(NormalsApart* apart);
    // Drops the normals set apart but keeps their corner table while UV indices set apart still read it.
    void DropNormalsApartValues();
    // ---- end of triangulation ----

protected:
    friend class FbxObject;
    FbxMesh(FbxManager* manager, const char* name);

    // The two SetPolygonsFromVertexList: the vertices written into a block of their own, or over the entries
    // (inPlace), whose block they then take.
    bool SetPolygonsFromEntries(int32_t* entries, size_t count, int32_t limit, bool& leftOut, bool inPlace);

    // One use of a control point by a polygon vertex.
    struct VertexUse {
        int32_t polygon;
        int32_t position;
    };

    // Lets edge look-ups by control point run in constant time per use.
    struct EdgeLookupCache {
        FbxDynArray<VertexUse> uses;               // grouped by control point, each group in polygon order
        FbxDynArray<int32_t> useOffsets;           // control-point count + 1 entries
        FbxDynArray<int32_t> useCounts;            // one per control point
        std::vector<std::vector<int32_t>> endSets; // sorted end control points of the edges starting at each
        bool active = false;
        FbxDynArray<int32_t> edgeOfPolygonVertex; // edge registered at each polygon vertex (0 where none)
    };

    // The polygon vertex each polygon's last vertex wraps to (-1 at every other vertex): the end of an edge is the
    // vertex after its start, or this one. Vertex indices, unlike control points, are never -1 themselves.
    struct EdgeEndCache {
        FbxDynArray<int32_t> nextVertex;
        bool active = false;
    };

    // True when `controlPoint` indexes a control point of the mesh.
    bool IsValidControlPoint(int32_t controlPoint) const;
    // The polygon holding a polygon vertex (binary search over the records); -1 when none.
    int32_t PolygonOfVertex(int32_t polygonVertex) const;
    // The polygon vertex after `polygonVertex` in its polygon (wrapping); -1 out of range.
    int32_t NextPolygonVertex(int32_t polygonVertex) const;
    void FreeEdgeLookup();
    // The polygon vertex where every distinct edge starts, in the order EnumerateEdges visits them (written over
    // what `starts` held, in its block), working in the block of `spare` when given (left empty); false, with
    // `starts` empty, when memory runs out.
    bool CollectEdgeStarts(FbxDynArray<int32_t>& starts, FbxDynArray<int32_t>* spare) const;
    // Starts a polygon of the group at the end of the polygon vertices and answers layer 0, created when missing;
    // null when the polygon cannot be recorded or the layer cannot be had.
    FbxGeometryLayer* OpenPolygonRecord(int32_t group);

    FbxDynArray<PolygonRecord> m_polygons;
    FbxDynArray<int32_t> m_polygonVertices;
    FbxDynArray<int32_t> m_edges;
    // The topology a triangulated mesh was made from, kept beside a source that stays (not for one replaced by
    // the triangles); kept and freed, never read back here.
    FbxDynArray<PolygonRecord> m_sourcePolygons;
    FbxDynArray<int32_t> m_sourcePolygonVertices;
    int32_t m_sourceControlPointCount = 0;
    NormalsApart* m_normalsApart = nullptr;

    int32_t m_smoothness = 0;
    int32_t m_previewDivisionLevels = 0;
    int32_t m_renderDivisionLevels = 0;
    bool m_displaySubdivisions = false;
    int32_t m_boundaryRule = 0;
    bool m_preserveBorders = false;
    bool m_preserveHardEdges = false;
    bool m_propagateEdgeHardness = false;

    EdgeLookupCache m_edgeLookup;
    EdgeEndCache m_edgeEnd;
};

} // namespace Tessarine::fbx
