/*
 * Builds, stores and edits the polygons of a mesh as one flat array of control-point indices, with
 * a record of first vertex, size and group for each polygon laid over it in order. BeginPolygon
 * must come before the AddPolygon calls that fill it, or SetPolygonsFromVertexList makes all
 * polygons at once; the step-by-step path also records material, texture and UV indices in layer
 * 0. An edge is stored as the polygon vertex where it starts, so edges and layer values depend on
 * vertex numbering. RemovePolygon therefore rehomes edges, removes layer values, shifts the later
 * indices and ends the edge caches together.
 */
#include "sdk/fbx/geometry/FbxMesh.h"

#include "sdk/fbx/geometry/FbxMeshInternal.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"

#include <algorithm>

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxMesh, Mesh);

// ---- control-point vertex table ----

FbxControlPointVertexTable::~FbxControlPointVertexTable() { Clear(); }

// Also run by the destructor. Pointers obtained from GetList dangle afterwards, because the table
// owns its lists.
void FbxControlPointVertexTable::Clear() { m_lists.DeleteAll(); }

// When an allocation fails part-way, the lists already added stay in the table until Clear.
bool FbxControlPointVertexTable::CreateLists(int32_t count)
{
    if (count <= 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (m_lists.AddNew() == nullptr) return false;
    }
    return true;
}

// Works in one pass: each polygon vertex s is appended to the list of the control point it uses,
// so every list comes out ascending. Lists are appended to what the table already holds, so list k
// belongs to control point k only when the table was empty before the call.
void FbxControlPointVertexTable::Fill(const FbxMesh* mesh)
{
    if (mesh == nullptr) return;
    const int32_t count = mesh->GetControlPointsCount();
    // A count of 0 skips CreateLists, which would answer false for it; the loop below then drops
    // every vertex, since no index is under 0 and at least 0 at once.
    if (count > 0 && !CreateLists(count)) return;
    // First of the lists just added. With 3 lists held before and 8 control points, the table has
    // 11 lists and control point 0 fills list 3.
    const int32_t base = m_lists.GetCount() - count;
    const int32_t* vertices = mesh->GetPolygonVertices();
    for (int32_t s = 0; s < mesh->GetPolygonVertexCount(); ++s) {
        const int32_t c = vertices[s];
        if (c < 0 || c >= count) continue;
        m_lists[base + c]->Add(s);
    }
    m_lists.Resize(m_lists.GetCount());
    for (FbxDynArray<int32_t>* list : m_lists) list->Resize(list->GetCount());
}

FbxDynArray<int32_t>* FbxControlPointVertexTable::GetList(int32_t controlPoint) const
{
    if (controlPoint < 0 || controlPoint >= m_lists.GetCount()) return nullptr;
    return m_lists[controlPoint];
}

// The 0 for a bad argument is also a real polygon-vertex index, so a caller that has to tell them
// apart checks the list and its count through GetList first.
int32_t FbxControlPointVertexTable::GetAt(int32_t list, int32_t position) const
{
    const FbxDynArray<int32_t>* entries = GetList(list);
    if (entries == nullptr || position < 0 || position >= entries->GetCount()) return 0;
    return (*entries)[position];
}

// ---- object ----

FbxMesh::FbxMesh(FbxManager* manager, const char* name) : FbxGeometry(manager, name) {}

FbxMesh::~FbxMesh()
{
    // m_normalsApart is a plain owning pointer; passing null is what deletes it.
    SetNormalsApart(nullptr);
    m_edgeEnd.nextVertex.Free();
    FreeEdgeLookup();
    m_edgeLookup.edgeOfPolygonVertex.Free();
}

int32_t FbxMesh::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::Mesh); }

// Replaces polygons, edges and subdivision settings with those of a mesh of the same class; an
// object of another class leaves this one as it is. The kept source topology (m_sourcePolygons and
// its companions) is not taken over.
FbxObject& FbxMesh::Copy(const FbxObject& other)
{
    if (!IsSameClass(other)) return *this;
    FbxGeometry::Copy(other);
    const auto& mesh = static_cast<const FbxMesh&>(other);
    // Stops a self-copy before the arrays are copied onto themselves.
    if (&mesh == this) return *this;
    // The caches describe the polygons being replaced.
    EndEdgeBuilding();
    EndEdgeVertexLookup();
    FbxMeshCopyArray(m_polygons, mesh.m_polygons);
    FbxMeshCopyArray(m_polygonVertices, mesh.m_polygonVertices);
    FbxMeshCopyArray(m_edges, mesh.m_edges);
    m_smoothness = mesh.m_smoothness;
    m_previewDivisionLevels = mesh.m_previewDivisionLevels;
    m_renderDivisionLevels = mesh.m_renderDivisionLevels;
    m_displaySubdivisions = mesh.m_displaySubdivisions;
    m_boundaryRule = mesh.m_boundaryRule;
    m_preserveBorders = mesh.m_preserveBorders;
    m_preserveHardEdges = mesh.m_preserveHardEdges;
    m_propagateEdgeHardness = mesh.m_propagateEdgeHardness;
    return *this;
}

// Resizes each array to its own count, which keeps every entry and its index, so edges and polygon
// records still refer to the same vertices.
void FbxMesh::Compact()
{
    m_polygons.Resize(m_polygons.GetCount());
    m_polygonVertices.Resize(m_polygonVertices.GetCount());
    m_edges.Resize(m_edges.GetCount());
    m_edgeLookup.edgeOfPolygonVertex.Resize(m_edgeLookup.edgeOfPolygonVertex.GetCount());
    m_edgeLookup.uses.Resize(m_edgeLookup.uses.GetCount());
    m_edgeEnd.nextVertex.Resize(m_edgeEnd.nextVertex.GetCount());
    FbxGeometry::Compact();
}

// Leaves the mesh empty with default settings. The clone source is only passed on to the base;
// polygons are brought over by Copy, not here.
void FbxMesh::ConstructProperties(const FbxObject* cloneSource)
{
    FbxGeometry::ConstructProperties(cloneSource);
    m_sourcePolygons.Free();
    m_sourcePolygonVertices.Free();
    m_sourceControlPointCount = 0;
    ResetContent();
}

void FbxMesh::Teardown(bool recursive)
{
    // Runs before the base teardown because ResetContent still works on the control points and
    // layers that the base holds.
    ResetContent();
    FbxGeometry::Teardown(recursive);
}

// Of this class's own arrays, only the kept source topology is freed here. Polygons, edges and
// settings are the business of ResetContent.
void FbxMesh::ClearContent()
{
    m_sourcePolygons.Free();
    m_sourcePolygonVertices.Free();
    m_sourceControlPointCount = 0;
    FbxGeometry::ClearContent();
}

FbxMesh::NormalsApart::~NormalsApart()
{
    // The record owns the values and the index arrays, but not the elements its UV entries point
    // to; those belong to the mesh's layers.
    delete values;
    for (const UVIndicesApart& uv : uvIndices) delete uv.indices;
}

// Matches by element address, so the answer holds only for this mesh's own elements; an equal
// element in a copy of the mesh finds nothing.
const FbxLayerChannelArray* FbxMesh::NormalsApart::UVIndicesOf(const FbxLayerChannel* element) const
{
    for (const UVIndicesApart& uv : uvIndices)
        if (uv.element == element) return uv.indices;
    return nullptr;
}

void FbxMesh::DropNormalsApartValues()
{
    if (m_normalsApart == nullptr) return;
    // Without UV indices nothing else reads the corner table, so the whole record goes.
    if (m_normalsApart->uvIndices.IsEmpty()) return SetNormalsApart(nullptr);
    delete m_normalsApart->values;
    // Must become null: the record's destructor deletes this pointer again when the record itself
    // goes.
    m_normalsApart->values = nullptr;
}

void FbxMesh::SetNormalsApart(NormalsApart* apart)
{
    // Handing back the record already held must do nothing, otherwise it would be deleted and then
    // kept.
    if (apart == m_normalsApart) return;
    delete m_normalsApart;
    m_normalsApart = apart;
}

void FbxMesh::ResetContent()
{
    // The UV entries of this record point at layer elements, so it goes together with the layers
    // cleared below.
    SetNormalsApart(nullptr);
    m_sourcePolygons.Free();
    m_sourcePolygonVertices.Free();
    m_polygons.Free();
    m_polygonVertices.Free();
    m_edges.Free();
    SetControlPointCount(0);
    ClearLayers();
    FreeEdgeLookup();
    m_edgeLookup.active = false;
    m_edgeEnd.nextVertex.Free();
    m_edgeEnd.active = false;
    m_smoothness = 0;
    m_previewDivisionLevels = 0;
    m_renderDivisionLevels = 0;
    m_displaySubdivisions = false;
    m_boundaryRule = 0;
    m_preserveBorders = false;
    m_preserveHardEdges = false;
    m_propagateEdgeHardness = false;
}

// Builds the cube through the ordinary polygon calls. Material, texture and UV are all passed as
// -1, so no layer element is created for them.
FbxMesh* FbxMesh::CreateTestMesh(FbxManager* manager)
{
    FbxMesh* mesh = Create(manager, "TestMesh");
    if (mesh == nullptr) return nullptr;
    mesh->InitControlPoints(8);
    static const int32_t kCube[6][4] = {{0, 1, 3, 2}, {2, 3, 5, 4}, {4, 5, 7, 6},
                                        {6, 7, 1, 0}, {1, 7, 5, 3}, {6, 0, 2, 4}};
    for (const auto& face : kCube) {
        mesh->BeginPolygon(-1, -1, -1, true);
        for (int32_t c : face) mesh->AddPolygon(c, -1);
        mesh->EndPolygon();
    }
    return mesh;
}

// ---- layer element upkeep ----

namespace {

using Mapping = FbxLayerChannel::MappingInformationType;

// Which of an element's values go with a removed polygon or edge.
struct MeshRemoval {
    int32_t polygon;
    int32_t first;
    int32_t size;
    // Ascending edge indices, numbered as before the removal; null when no edges go.
    const FbxDynArray<int32_t>* edges;
};

// Each element is passed the mappings in which it may lose entries. An element mapped in any other
// way, such as by control point, keeps everything, since its values do not follow polygons or
// edges.
enum MeshRemovalModes : uint32_t {
    kMeshRemoveByPolygon = 1,
    kMeshRemoveByPolygonVertex = 2,
    kMeshRemoveByEdge = 4,
    kMeshRemoveIndexedOnly = 8, // a Direct element keeps its values (materials)
};

// Takes the removed polygon's, polygon vertices' or edges' entries out of one array, according to
// how the array is mapped.
void RemoveArrayEntries(FbxLayerChannelArray* array, Mapping mapping, const MeshRemoval& removal)
{
    if (array == nullptr) return;
    alignas(8) unsigned char scratch[128];
    // RemoveValueAt is given the scratch buffer, so an array whose entries would not fit into it
    // is left alone.
    if (array->ElementStride() > sizeof(scratch)) return;
    if (mapping == FbxLayerChannel::eByPolygon) {
        array->RemoveValueAt(removal.polygon, scratch, 0);
    } else if (mapping == FbxLayerChannel::eByPolygonVertex) {
        const int32_t count = array->GetCount();
        if (removal.first < 0 || removal.first >= count) return;
        // An array may be shorter than the polygon-vertex count, so only entries that exist are
        // removed: with first 4, size 3 and 6 entries, n is 2.
        const int32_t n = removal.size < count - removal.first ? removal.size : count - removal.first;
        // The index stays the same because later entries move down after each removal; for first 4
        // and size 3, the old entries 4, 5 and 6 each go while at index 4.
        for (int32_t i = 0; i < n; ++i) array->RemoveValueAt(removal.first, scratch, 0);
    } else if (mapping == FbxLayerChannel::eByEdge && removal.edges != nullptr) {
        // Last to first, so the edge indices still to come keep their meaning.
        for (int32_t i = removal.edges->GetCount() - 1; i >= 0; --i) {
            array->RemoveValueAt((*removal.edges)[i], scratch, 0);
        }
    }
}

void RemoveElementEntries(const FbxLayerChannel* element, uint32_t modes, const MeshRemoval& removal)
{
    if (element == nullptr) return;
    const Mapping mapping = element->GetMappingMode();
    const bool wanted = (mapping == FbxLayerChannel::eByPolygon && (modes & kMeshRemoveByPolygon) != 0)
                        || (mapping == FbxLayerChannel::eByPolygonVertex && (modes & kMeshRemoveByPolygonVertex) != 0)
                        || (mapping == FbxLayerChannel::eByEdge && (modes & kMeshRemoveByEdge) != 0);
    if (!wanted) return;
    const bool direct = element->GetReferenceMode() == FbxLayerChannel::eDirect;
    if (!direct) {
        // Only the index entries go. The direct values stay, as other polygons may refer to them
        // and removing one would renumber the rest.
        RemoveArrayEntries(element->GetIndexArray(), mapping, removal);
        return;
    }
    if ((modes & kMeshRemoveIndexedOnly) != 0) return;
    if (element->GetChannelClass() == FbxLayerChannelClass::UserData) {
        const auto* userData = static_cast<const FbxUserDataChannel*>(element);
        // User data holds one direct array per field, and all of them must shrink together to stay
        // aligned.
        for (int32_t f = 0; f < userData->GetFieldCount(); ++f) {
            RemoveArrayEntries(userData->GetFieldArray(f), mapping, removal);
        }
        return;
    }
    RemoveArrayEntries(element->GetDirectArray(), mapping, removal);
}

// Grows an indexed element's index array to `count` entries and stores the value in the last one, when the element
// has the mapping; `indexToDirectOnly` refuses the plain index reference as well as the direct one.
void RecordLastIndex(FbxLayerChannel* element, Mapping mapping, bool indexToDirectOnly, int32_t count, int32_t value)
{
    if (element == nullptr || element->GetMappingMode() != mapping) return;
    const auto reference = element->GetReferenceMode();
    if (reference == FbxLayerChannel::eDirect || (indexToDirectOnly && reference != FbxLayerChannel::eIndexToDirect)) {
        return;
    }
    FbxLayerChannelArray* indices = element->GetIndexArray();
    if (indices == nullptr) return;
    // Callers append the polygon or vertex before coming here, so count is at least 1 and its last
    // entry is the new one. Resizing to the full count also covers earlier vertices that were
    // added without an index.
    indices->Resize(count);
    indices->SetAt(count - 1, &value, kFbxInt32Type);
}

} // namespace

// Records the material or texture index of the polygon just opened; the polygon's record must
// already be appended, since the polygon count gives the position.
void FbxMeshRecordPolygonIndex(FbxMesh& mesh, FbxGeometryLayer& layer, int32_t type, int32_t value)
{
    const bool material = type == kFbxLayerMaterial;
    FbxLayerChannel* element = material ? static_cast<FbxLayerChannel*>(layer.GetMaterials())
                                        : static_cast<FbxLayerChannel*>(layer.GetTextures(type));
    // The element is created only by the first polygon, and only for a real index. Once a second
    // polygon exists, a missing element stays missing and the value is not recorded.
    if (element == nullptr && mesh.GetPolygonCount() == 1 && value != -1) {
        element = layer.CreateElementOfType(type, false);
    }
    RecordLastIndex(element, FbxLayerChannel::eByPolygon, false, mesh.GetPolygonCount(), value);
}

// Records the UV index of the vertex just appended. Unlike the per-polygon elements, a missing UV
// element is created at any vertex, not just the first.
void FbxMeshRecordVertexUV(FbxMesh& mesh, int32_t uvIndex)
{
    FbxGeometryLayer* layer = mesh.GetLayer(0);
    if (layer == nullptr) return;
    FbxLayerChannel* element = layer->GetUVs(kFbxLayerTextureDiffuse);
    if (element == nullptr) element = layer->CreateElementOfType(kFbxLayerTextureDiffuse, true);
    RecordLastIndex(element, FbxLayerChannel::eByPolygonVertex, true, mesh.GetPolygonVertexCount(), uvIndex);
}

void FbxMeshRemovePolygonValues(FbxGeometryLayer& layer, int32_t polygon, int32_t first, int32_t size,
                                const FbxDynArray<int32_t>& droppedEdges)
{
    const MeshRemoval removal{polygon, first, size, &droppedEdges};
    const uint32_t perPolygon = kMeshRemoveByPolygon | kMeshRemoveByPolygonVertex;
    RemoveElementEntries(layer.GetNormals(), perPolygon, removal);
    RemoveElementEntries(layer.TangentElement(), perPolygon, removal);
    RemoveElementEntries(layer.BinormalElement(), perPolygon, removal);
    RemoveElementEntries(layer.VertexColorElement(), perPolygon, removal);
    // A Direct material element keeps its values: they are the materials themselves, not one entry
    // per polygon.
    RemoveElementEntries(layer.GetMaterials(), perPolygon | kMeshRemoveIndexedOnly, removal);
    for (int32_t channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
        RemoveElementEntries(layer.GetTextures(channel), perPolygon, removal);
    }
    for (int32_t channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
        RemoveElementEntries(layer.GetUVs(channel), perPolygon, removal);
    }
    RemoveElementEntries(layer.PolygonGroupElement(), perPolygon, removal);
    // Smoothing is handled by polygon or by edge only; the elements below may also follow edges.
    RemoveElementEntries(layer.SmoothingElement(), kMeshRemoveByPolygon | kMeshRemoveByEdge, removal);
    RemoveElementEntries(layer.UserDataElement(), perPolygon | kMeshRemoveByEdge, removal);
    RemoveElementEntries(layer.VisibilityElement(), perPolygon | kMeshRemoveByEdge, removal);
    RemoveElementEntries(layer.EdgeCreaseElement(), kMeshRemoveByEdge, removal);
}

void FbxMeshRemoveEdgeValues(FbxGeometryLayer& layer, const FbxDynArray<int32_t>& edges)
{
    // The polygon fields are placeholders, never read here because only the by-edge mode is asked
    // for below.
    const MeshRemoval removal{-1, -1, 0, &edges};
    RemoveElementEntries(layer.SmoothingElement(), kMeshRemoveByEdge, removal);
    RemoveElementEntries(layer.UserDataElement(), kMeshRemoveByEdge, removal);
    RemoveElementEntries(layer.VisibilityElement(), kMeshRemoveByEdge, removal);
    RemoveElementEntries(layer.EdgeCreaseElement(), kMeshRemoveByEdge, removal);
}

// ---- helpers ----

bool FbxMesh::IsValidControlPoint(int32_t controlPoint) const
{
    return controlPoint >= 0 && controlPoint < GetControlPointsCount();
}

int32_t FbxMesh::PolygonOfVertex(int32_t polygonVertex) const
{
    if (polygonVertex < 0 || polygonVertex >= m_polygonVertices.GetCount()) return -1;
    // The last record whose first is not above the vertex: among records sharing a first (empty polygons), the
    // last one is the one holding vertices.
    const PolygonRecord* begin = m_polygons.begin();
    const PolygonRecord* end = m_polygons.end();
    // Needs the records' first values in ascending order, which appending and RemovePolygon both
    // keep. With records (first 0, size 4), (4, 0) and (4, 3), vertex 5 finds the end of the
    // records, and one step back gives polygon 2.
    const PolygonRecord* it =
            std::upper_bound(begin, end, polygonVertex, [](int32_t s, const PolygonRecord& r) { return s < r.first; });
    if (it == begin) return -1;
    --it;
    if (polygonVertex >= it->first + it->size) return -1;
    return static_cast<int32_t>(it - begin);
}

int32_t FbxMesh::NextPolygonVertex(int32_t polygonVertex) const
{
    const int32_t p = PolygonOfVertex(polygonVertex);
    if (p < 0) return -1;
    const PolygonRecord& r = m_polygons[p];
    // For a polygon with first 4 and size 3, vertex 4 leads to 5, 5 to 6, and 6 back to 4.
    return polygonVertex + 1 < r.first + r.size ? polygonVertex + 1 : r.first;
}

// ---- polygons ----

FbxGeometryLayer* FbxMesh::OpenPolygonRecord(int32_t group)
{
    // The new polygon starts where the vertices end now, with size 0; AddPolygon grows it. The
    // record stays even if layer 0 cannot be had.
    if (m_polygons.Add(PolygonRecord{m_polygonVertices.GetCount(), 0, group}) < 0) return nullptr;
    FbxGeometryLayer* layer = GetLayer(0);
    if (layer == nullptr) {
        CreateLayer();
        layer = GetLayer(0);
    }
    return layer;
}

void FbxMesh::BeginPolygon(int32_t material, int32_t texture, int32_t group, bool legacyTexture)
{
    FbxGeometryLayer* layer = OpenPolygonRecord(group);
    if (layer == nullptr) return;
    FbxMeshRecordPolygonIndex(*this, *layer, kFbxLayerMaterial, material);
    if (legacyTexture) FbxMeshRecordPolygonIndex(*this, *layer, kFbxLayerTextureDiffuse, texture);
}

void FbxMesh::BeginPolygonExt(int32_t material, const int32_t* textures)
{
    FbxGeometryLayer* layer = OpenPolygonRecord(-1);
    if (layer == nullptr) return;
    FbxMeshRecordPolygonIndex(*this, *layer, kFbxLayerMaterial, material);
    if (textures == nullptr) return;
    for (int32_t channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
        // The array is indexed by the channel number itself, not from 0, so it has to reach up to
        // the last channel.
        FbxMeshRecordPolygonIndex(*this, *layer, channel, textures[channel]);
    }
}

void FbxMesh::AddPolygon(int32_t controlPoint, int32_t uvIndex)
{
    // A vertex belongs to the last polygon begun; without one there is nothing to add it to.
    if (m_polygons.IsEmpty()) return;
    // The vertex goes in before its UV index because the UV index array is sized from the vertex
    // count. If it cannot be stored, neither the UV nor the polygon size changes.
    if (m_polygonVertices.Add(controlPoint) < 0) return;
    if (uvIndex != -1) FbxMeshRecordVertexUV(*this, uvIndex);
    ++m_polygons[m_polygons.GetCount() - 1].size;
}

// Nothing is left to do: AddPolygon keeps the size current, and a polygon simply ends when the
// next one begins.
void FbxMesh::EndPolygon() {}

namespace {

// The control point of a stored polygon vertex entry (a negative entry closes its polygon).
int32_t StoredPolygonPoint(int32_t entry)
{
    // A closing entry stores -point - 1, so that point 0 can be marked too: -1 gives 0 and -4
    // gives 3.
    if (entry >= 0) return entry;
    // INT32_MIN cannot be negated in 32 bits, so it gets a fixed large value instead of
    // overflowing.
    return entry == INT32_MIN ? INT32_MAX - 1 : -entry - 1;
}

} // namespace

bool FbxMesh::SetPolygonsFromVertexList(const int32_t* entries, size_t count, int32_t limit, bool& leftOut)
{
    // The cast only fits the shared signature; without inPlace the entries are read and never
    // written.
    return SetPolygonsFromEntries(const_cast<int32_t*>(entries), count, limit, leftOut, false);
}

bool FbxMesh::SetPolygonsFromVertexList(FbxDynArray<int32_t>& entries, int32_t limit, bool& leftOut)
{
    if (!SetPolygonsFromEntries(entries.GetData(), size_t(entries.GetCount()), limit, leftOut, true)) return false;
    // Runs only on success. The mesh has adopted the block by then, so the caller's array must let
    // go of it or both would free it.
    static_cast<void>(entries.Release()); // the mesh's vertices now
    return true;
}

// Two passes: the first counts polygons and kept vertices, the second fills records and vertices.
// For the entries 0, 1, -3, 3, 4, -6 and limit 5, the points are 0, 1, 2 and 3, 4, 5; point 5 is
// left out, giving vertices 0 to 4, records (first 0, size 3) and (3, 2), and leftOut true.
bool FbxMesh::SetPolygonsFromEntries(int32_t* entries, size_t count, int32_t limit, bool& leftOut, bool inPlace)
{
    leftOut = false;
    if (entries == nullptr || count == 0 || count > size_t(INT32_MAX)) return false;
    if (!m_polygons.IsEmpty() || !m_polygonVertices.IsEmpty()) return false;
    if (const FbxGeometryLayer* layer = GetLayer(0)) {
        if (layer->GetMaterials() != nullptr || layer->GetTextures(kFbxLayerTextureDiffuse) != nullptr) return false;
    }
    // Sized once: a polygon opens at the start and after every closing entry but the last.
    int32_t polygons = 1;
    int32_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        kept += StoredPolygonPoint(entries[i]) < limit;
        polygons += entries[i] < 0 && i + 1 < count;
    }
    if (GetLayer(0) == nullptr) CreateLayer();
    if (!m_polygons.ResizeForOverwrite(polygons)
        || (!inPlace && kept > 0 && !m_polygonVertices.ResizeForOverwrite(kept))) {
        // Both arrays were empty on entry, so freeing them puts the polygons back as they were and
        // the caller can still add them one by one.
        m_polygons.Free();
        m_polygonVertices.Free();
        return false;
    }
    PolygonRecord* records = m_polygons.GetData();
    // In place, vertex i is written over entry i or one before it, each entry read before.
    int32_t* vertices = inPlace ? entries : m_polygonVertices.GetData();
    int32_t polygon = 0;
    int32_t vertex = 0;
    records[0] = PolygonRecord{0, 0, -1};
    for (size_t i = 0; i < count; ++i) {
        const int32_t entry = entries[i];
        const int32_t point = StoredPolygonPoint(entry);
        if (point < limit) {
            vertices[vertex++] = point;
            ++records[polygon].size;
        } else {
            leftOut = true;
        }
        // The next record opens only if entries follow, so a list ending in a closing entry leaves
        // no empty polygon behind. A left-out closing entry still closes its polygon.
        if (entry < 0 && i + 1 < count) records[++polygon] = PolygonRecord{vertex, 0, -1};
    }
    if (inPlace) {
        // The entries' block becomes the vertices (the caller's array lets it go).
        m_polygonVertices.Adopt(entries, kept, int32_t(count));
        // With every entry left out, the adopted block is freed here. The caller's array still
        // releases it, because the result is true.
        if (kept == 0) m_polygonVertices.Free();
    }
    return true;
}

int32_t FbxMesh::PolygonSize(int32_t polygon) const
{
    if (polygon < 0 || polygon >= m_polygons.GetCount()) return -1;
    return m_polygons[polygon].size;
}

int32_t FbxMesh::GetPolygonGroup(int32_t polygon) const
{
    if (polygon < 0 || polygon >= m_polygons.GetCount()) return -1;
    return m_polygons[polygon].group;
}

int32_t FbxMesh::PolygonFirstVertexIndex(int32_t polygon) const
{
    if (polygon < 0 || polygon >= m_polygons.GetCount()) return -1;
    return m_polygons[polygon].first;
}

// Hands out the live array even from a const mesh. Writing through it changes the polygons
// directly, while the edge caches stay as they were.
int32_t* FbxMesh::GetPolygonVertices() const
{
    return m_polygonVertices.IsEmpty() ? nullptr : const_cast<int32_t*>(m_polygonVertices.GetData());
}

int32_t FbxMesh::GetPolygonVertex(int32_t polygon, int32_t position) const
{
    if (polygon < 0 || polygon >= m_polygons.GetCount()) return -1;
    const PolygonRecord& r = m_polygons[polygon];
    if (position < 0 || position >= r.size) return -1;
    return m_polygonVertices[r.first + position];
}

bool FbxMesh::IsTriangleMesh() const
{
    for (const PolygonRecord& r : m_polygons) {
        if (r.size != 3) return false;
    }
    return true;
}

// Tests the size first, then the range of every vertex, and only then repeated control points.
bool FbxMesh::CollectBadPolygons(FbxDynArray<int32_t>& out, bool stopAtFirst) const
{
    const int32_t controlPoints = GetControlPointsCount();
    std::vector<int32_t> sorted;
    for (int32_t p = 0; p < m_polygons.GetCount(); ++p) {
        const PolygonRecord& r = m_polygons[p];
        bool bad = r.size < 3;
        const int32_t* v = m_polygonVertices.GetData() + r.first;
        for (int32_t i = 0; !bad && i < r.size; ++i) bad = v[i] < 0 || v[i] >= controlPoints;
        // Up to 16 vertices are compared pair by pair, at most 120 comparisons and no copy; larger
        // polygons are sorted into a reused buffer, where equal points become neighbours.
        if (!bad && r.size <= 16) {
            for (int32_t i = 0; !bad && i < r.size; ++i) {
                for (int32_t j = i + 1; j < r.size; ++j) {
                    if (v[i] == v[j]) {
                        bad = true;
                        break;
                    }
                }
            }
        } else if (!bad) {
            sorted.assign(v, v + r.size);
            std::sort(sorted.begin(), sorted.end());
            bad = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
        }
        if (!bad) continue;
        out.Add(p);
        if (stopAtFirst) return true;
    }
    // The list is not cleared on entry, so entries the caller left in it also make this true.
    return !out.IsEmpty();
}

bool FbxMesh::HasBadPolygons() const
{
    FbxDynArray<int32_t> scratch;
    return CollectBadPolygons(scratch, true);
}

int32_t FbxMesh::RemoveBadPolygons()
{
    FbxDynArray<int32_t> bad;
    CollectBadPolygons(bad, false);
    // Highest first, so the indices still to remove keep their polygons.
    for (int32_t i = bad.GetCount() - 1; i >= 0; --i) RemovePolygon(bad[i]);
    return bad.GetCount();
}

// Works on the old numbering as long as possible: edges are rehomed and layer values removed
// first, and only then are the vertices and record taken out and the later indices shifted down.
int32_t FbxMesh::RemovePolygon(int32_t polygon)
{
    if (polygon < 0 || polygon >= m_polygons.GetCount()) return -1;
    // Done first because the removal of values further down skips Direct material elements.
    for (int32_t l = 0; l < GetLayerCount(); ++l) ConvertMaterialsToIndexToDirect(l);

    // A copy, since the record itself is removed before its first and size are last used.
    const PolygonRecord removed = m_polygons[polygon];
    const int32_t b = removed.first;
    const int32_t n = removed.size;
    const int32_t* cp = m_polygonVertices.GetData();

    // Edges starting in the polygon move to another polygon holding the same two control points, or go.
    FbxDynArray<int32_t> dropped;
    for (int32_t k = 0; k < m_edges.GetCount(); ++k) {
        const int32_t s = m_edges[k];
        if (s < b || s >= b + n) continue;
        const int32_t ea = cp[s];
        // The edge ends at the next vertex, and the last vertex wraps to the polygon's first.
        const int32_t eb = cp[s + 1 < b + n ? s + 1 : b];
        int32_t found = -1;
        for (int32_t q = 0; q < m_polygons.GetCount() && found < 0; ++q) {
            if (q == polygon) continue;
            const PolygonRecord& r = m_polygons[q];
            for (int32_t m = 0; m < r.size; ++m) {
                const int32_t v = r.first + m;
                const int32_t c0 = cp[v];
                const int32_t c1 = cp[m + 1 < r.size ? v + 1 : r.first];
                // Neighbouring polygons often run the shared edge the other way, so both
                // directions count. In the cube of CreateTestMesh, removing polygon 0 moves an
                // edge starting at vertex 1 (points 1 and 3) to vertex 19, where polygon 4 wraps
                // from 3 to 1; the shift below turns 19 into 15.
                if ((c0 == ea && c1 == eb) || (c0 == eb && c1 == ea)) {
                    found = v;
                    break;
                }
            }
        }
        if (found >= 0) {
            m_edges[k] = found;
        } else {
            // Collected in ascending order, which both the loop below and the by-edge value
            // removal rely on as they run backwards.
            dropped.Add(k);
        }
    }
    for (int32_t i = dropped.GetCount() - 1; i >= 0; --i) m_edges.RemoveAt(dropped[i]);

    for (int32_t l = 0; l < GetLayerCount(); ++l) {
        // Only dropped edges lose their by-edge values; a moved edge keeps its index in the edge
        // array and so its values.
        FbxMeshRemovePolygonValues(*GetLayer(l), polygon, b, n, dropped);
    }

    FbxMeshRemoveRange(m_polygonVertices, b, n);
    m_polygons.RemoveAt(polygon);
    for (int32_t q = polygon; q < m_polygons.GetCount(); ++q) m_polygons[q].first -= n;
    for (int32_t& s : m_edges) {
        // No edge starts inside the removed range any more, so every start at or past b lies
        // behind it and moves down by n.
        if (s >= b) s -= n;
    }
    // The caches point at polygons and polygon vertices that have moved.
    EndEdgeBuilding();
    EndEdgeVertexLookup();
    return polygon;
}

} // namespace Tessarine::fbx
