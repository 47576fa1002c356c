// Per-polygon-vertex access to a mesh's layer elements: the addressing rule that turns (polygon, position) into an
// index of an element's direct array, the normal and UV getters built on it, and the set-up of the material,
// texture and UV elements of layer 0 that readers use while they build polygons.

#include "sdk/fbx/geometry/FbxMeshElements.h"

#include <cstdint>

#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"

namespace Tessarine::fbx {

namespace {

// Both bounds belong to the range. A channel number is also the element type handed to
// ElementOfType, so the channel methods use this test to refuse numbers that name no texture or UV
// slot.
bool IsChannel(int32_t channel) { return channel >= kFbxLayerFirstChannel && channel <= kFbxLayerLastChannel; }

// Every polygon vertex's value of an element, in polygon vertex order. False, with no values, when the direct array
// cannot be read, a vertex cannot be addressed or its index falls outside the direct array. A vertex whose index
// array holds -1 fails as well unless `acceptUnmapped`: it then gets a zero value and is listed in `unmapped` when
// that is given.
template <typename T>
bool ReadEveryPolygonVertex(const FbxLayerChannel* element, int32_t code, const FbxPolygonVertexSpace& space,
                            bool acceptUnmapped, FbxDynArray<T>& values, FbxDynArray<int32_t>* unmapped)
{
    // Both views keep their locks until the function returns, so the whole pass costs one lock per
    // array. An index array that cannot be locked holds no elements, which makes each look-up
    // through it fail.
    const FbxElementAddress address(element);
    const FbxLockedElements<T> direct(element->GetDirectArray(), kFbxLockRead, code);
    // A mesh without polygon vertices skips the resize and leaves `values` as it came in. Both
    // callers empty it beforehand, so they then return true with an empty list.
    if (!direct.Valid() || (space.vertexCount > 0 && !values.Resize(space.vertexCount))) return false;
    for (int32_t p = 0; p < space.polygonCount; ++p) {
        const FbxMesh::PolygonRecord& record = space.polygons[p];
        for (int32_t k = 0; k < record.size; ++k) {
            int32_t index = -1;
            const bool addressed = FbxResolveValueIndex(address, space, p, k, index);
            // A successful look-up gives -1 only when the index array itself holds it, because
            // Direct reference yields the non-negative position. Other negative entries, such as
            // -2, are not taken as unmapped and fail in the range test below.
            if (acceptUnmapped && addressed && index == -1) {
                values[record.first + k] = T();
                // The position listed is the polygon vertex's place in the whole mesh: corner 2 of
                // a polygon whose first vertex is 4 is listed as 6. Entries are appended; the list
                // is not emptied here.
                if (unmapped) unmapped->Add(record.first + k);
                continue;
            }
            if (!addressed || !direct.Contains(index)) {
                // Earlier corners may already be filled in, so the list is emptied to keep a
                // caller from using a partial result.
                values.Resize(0);
                return false;
            }
            values[record.first + k] = direct[index];
        }
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- addressing and getters

FbxPolygonVertexSpace FbxMesh::PolygonVertexSpace() const
{
    // The result borrows the mesh's own arrays instead of copying them. Use it at once: adding or
    // removing polygons can move the arrays or change the counts it holds.
    return FbxPolygonVertexSpace{m_polygons.GetData(), m_polygons.GetCount(), m_polygonVertices.GetData(),
                                 m_polygonVertices.GetCount(), GetControlPointsCount()};
}

// Example for ByPolygonVertex with IndexToDirect: a polygon starting at vertex 4 and position 2
// give vertex 6, and if entry 6 of the index array is 3, `index` becomes 3. The result is not
// compared with the size of the direct array, so callers do that themselves.
bool FbxMesh::ElementValueIndex(const FbxLayerChannel* element, int32_t polygon, int32_t position, int32_t& index) const
{
    index = -1;
    if (!element) return false;
    // The null test must come first, since building the address reads the element's modes. It also
    // locks the index array for this one look-up, so reading a whole mesh is cheaper through the
    // getters that return full lists.
    const FbxElementAddress address(element);
    return FbxResolveValueIndex(address, PolygonVertexSpace(), polygon, position, index);
}

bool FbxMesh::GetPolygonVertexElementValue(const FbxLayerChannel* element, int32_t polygon, int32_t position,
                                           FbxVec2d& value, bool acceptUnmapped) const
{
    int32_t index = -1;
    if (!ElementValueIndex(element, polygon, position, index)) return false;
    // For an unmapped vertex the return value is the caller's choice, and `value` keeps what it
    // held before.
    if (index == -1) return acceptUnmapped;
    const FbxLayerChannelArray* direct = element->GetDirectArray();
    if (!direct || index < 0 || index >= direct->GetCount()) return false;
    // Reading into a local keeps the caller's value unchanged when GetAt fails.
    FbxVec2d read;
    if (!direct->GetAt(index, &read, kFbxMeshVec2Code)) return false;
    value = read;
    return true;
}

// Reads the first normal element. Unlike UVs, normals have no unmapped state: an index of -1 is
// caught by the range test and returns false, with `normal` untouched.
bool FbxMesh::GetPolygonVertexNormal(int32_t polygon, int32_t position, FbxVec4d& normal) const
{
    const FbxVec4dChannel* element = NthNormalElement(0);
    int32_t index = -1;
    if (!element || !ElementValueIndex(element, polygon, position, index)) return false;
    const FbxLayerChannelArray* direct = element->GetDirectArray();
    if (!direct || index < 0 || index >= direct->GetCount()) return false;
    FbxVec4d read;
    if (!direct->GetAt(index, &read, kFbxMeshVec4Code)) return false;
    normal = read;
    return true;
}

bool FbxMesh::GetPolygonVertexNormals(FbxDynArray<FbxVec4d>& normals) const
{
    // Emptied before the element is looked up, so a mesh without normals returns false with no
    // stale values left in the list.
    normals.Resize(0);
    const FbxVec4dChannel* element = NthNormalElement(0);
    if (!element) return false;
    const FbxPolygonVertexSpace space{m_polygons.GetData(), m_polygons.GetCount(), m_polygonVertices.GetData(),
                                      m_polygonVertices.GetCount(), GetControlPointsCount()};
    return ReadEveryPolygonVertex(element, kFbxMeshVec4Code, space, false, normals, nullptr);
}

// There are three outcomes: false when nothing could be read, true with `unmapped` set and `uv`
// left alone, and true with `uv` filled in. Check `unmapped` before using `uv`. A null set name
// fails.
bool FbxMesh::GetPolygonVertexUV(int32_t polygon, int32_t position, const char* uvSetName, FbxVec2d& uv,
                                 bool& unmapped) const
{
    unmapped = false;
    const FbxUVChannel* element = uvSetName ? FindUVElementByName(uvSetName) : nullptr;
    int32_t index = -1;
    if (!element || !ElementValueIndex(element, polygon, position, index)) return false;
    if (index == -1) {
        unmapped = true;
        return true;
    }
    // The address is resolved a second time here. Index -1 has been dealt with above, so the final
    // argument just makes any such result a failure.
    return GetPolygonVertexElementValue(element, polygon, position, uv, false);
}

// The list keeps one entry per polygon vertex even where no UV is mapped. Those entries are zero,
// which looks the same as a real (0, 0), so pass `unmappedVertices` to tell them apart.
bool FbxMesh::GetPolygonVertexUVs(const char* uvSetName, FbxDynArray<FbxVec2d>& uvs,
                                  FbxDynArray<int32_t>* unmappedVertices) const
{
    uvs.Resize(0);
    const FbxUVChannel* element = uvSetName ? FindUVElementByName(uvSetName) : nullptr;
    if (!element) return false;
    const FbxPolygonVertexSpace space{m_polygons.GetData(), m_polygons.GetCount(), m_polygonVertices.GetData(),
                                      m_polygonVertices.GetCount(), GetControlPointsCount()};
    return ReadEveryPolygonVertex(element, kFbxMeshVec2Code, space, true, uvs, unmappedVertices);
}

// ---------------------------------------------------------------- set-up of layer 0's elements

namespace {

// Layer 0's element of a type (UV or texture slot for channels), created with the empty name when missing, with
// layer 0 itself when the mesh has none; null when either cannot be had.
FbxLayerChannel* Layer0Element(FbxMesh& mesh, int32_t type, bool uv)
{
    FbxGeometryLayer* layer = mesh.GetLayer(0);
    if (!layer) {
        // The new layer must get index 0, as the element is meant for that layer; any other result
        // counts as failure.
        if (mesh.CreateLayer() != 0) return nullptr;
        layer = mesh.GetLayer(0);
        if (!layer) return nullptr;
    }
    FbxLayerChannel* element = layer->ElementOfType(type, uv);
    return element ? element : layer->CreateElementOfType(type, uv);
}

// Looks up without creating anything, so queries on a const mesh add neither a layer nor an
// element.
const FbxLayerChannel* ExistingLayer0Element(const FbxMesh& mesh, int32_t type, bool uv)
{
    const FbxGeometryLayer* layer = mesh.GetLayer(0);
    return layer ? layer->ElementOfType(type, uv) : nullptr;
}

// Reference IndexToDirect with an index array of `count` zero entries.
void ZeroIndices(FbxLayerChannel* element, int32_t count)
{
    if (FbxLayerChannelArray* index = element->GetIndexArray()) {
        // Clearing before resizing drops the old indices; a resize alone could carry them over
        // into the new set-up.
        index->Clear();
        if (count > 0) index->Resize(count);
    }
}

// Reference IndexToDirect with zero indices: one a polygon for ByPolygon, one a control point for ByVertice when
// `byVertice` allows that mapping (nothing more when the mesh has no points), else a single AllSame index.
void InitZeroIndices(const FbxMesh& mesh, FbxLayerChannel* element, FbxLayerChannel::MappingInformationType mapping,
                     bool byVertice)
{
    element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    // Runs before the mapping is chosen, so the early return for a mesh without points leaves an
    // empty index array and the previous mapping mode.
    ZeroIndices(element, 0);
    if (byVertice && mapping == FbxLayerChannel::eByVertice) {
        const int32_t pointCount = mesh.GetControlPointsCount();
        if (pointCount <= 0) return;
        element->SetMappingMode(FbxLayerChannel::eByVertice);
        ZeroIndices(element, pointCount);
    } else if (mapping == FbxLayerChannel::eByPolygon) {
        element->SetMappingMode(FbxLayerChannel::eByPolygon);
        // Sized by the polygons present now: three polygons give 0, 0, 0, and a mesh that has none
        // yet gets an empty array.
        ZeroIndices(element, mesh.GetPolygonCount());
    } else {
        // Also the fallback for mappings not handled above. A request for ByPolygonVertex ends up
        // here, as does ByVertice when `byVertice` is false.
        element->SetMappingMode(FbxLayerChannel::eAllSame);
        ZeroIndices(element, 1);
    }
}

} // namespace

// Materials may be mapped by control point, hence the final true. Existing material indices are
// discarded, so call this before assigning any.
void FbxMesh::InitMaterialIndices(FbxLayerChannel::MappingInformationType mapping)
{
    FbxLayerChannel* element = Layer0Element(*this, kFbxLayerMaterial, false);
    if (element) InitZeroIndices(*this, element, mapping, true);
}

// Textures do not accept ByVertice: asking for it gives AllSame with a single zero index. A number
// outside the channel range is ignored before any layer or element is created.
void FbxMesh::InitTextureIndices(FbxLayerChannel::MappingInformationType mapping, int32_t channel)
{
    if (!IsChannel(channel)) return;
    FbxLayerChannel* element = Layer0Element(*this, channel, false);
    if (element) InitZeroIndices(*this, element, mapping, false);
}

void FbxMesh::InitTextureUVIndices(FbxLayerChannel::MappingInformationType mapping, int32_t channel)
{
    if (!IsChannel(channel)) return;
    FbxLayerChannel* element = Layer0Element(*this, channel, true);
    if (!element) return;
    // UVs and indices stored earlier are dropped, so this call has to precede InitTextureUV,
    // AddTextureUV and SetTextureUVIndex.
    element->ClearArrays();
    switch (mapping) {
    case FbxLayerChannel::eByVertice:
        element->SetMappingMode(FbxLayerChannel::eByVertice);
        element->SetReferenceMode(FbxLayerChannel::eDirect);
        break;
    // The one case that sets up an index array. GetTextureUVIndex and SetTextureUVIndex depend on
    // exactly this pair of modes and do nothing useful under the others.
    case FbxLayerChannel::eByPolygonVertex:
        element->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
        element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
        break;
    case FbxLayerChannel::eAllSame:
        element->SetMappingMode(FbxLayerChannel::eAllSame);
        element->SetReferenceMode(FbxLayerChannel::eDirect);
        break;
    // ByPolygon lands here too, leaving the element without a mapping, so ElementValueIndex
    // returns false for it.
    default:
        element->SetMappingMode(FbxLayerChannel::eNoMappingInformation);
        element->SetReferenceMode(FbxLayerChannel::eDirect);
        break;
    }
}

// Makes room for `count` UVs to be written by position. AddTextureUV adds to the array instead of
// filling these entries: after a count of 4, one added UV makes 5. Pass 0 when the UVs will come
// through AddTextureUV.
void FbxMesh::InitTextureUV(int32_t count, int32_t channel)
{
    if (!IsChannel(channel)) return;
    FbxLayerChannel* element = Layer0Element(*this, channel, true);
    if (!element || !element->GetDirectArray()) return;
    element->GetDirectArray()->Clear();
    if (count > 0) element->GetDirectArray()->Resize(count);
}

void FbxMesh::AddTextureUV(const FbxVec2d& uv, int32_t channel)
{
    // The element is not created here. Until another call, such as InitTextureUV, has made it, the
    // UV is silently dropped.
    const FbxLayerChannel* element = ExistingLayer0Element(*this, channel, true);
    if (!IsChannel(channel) || !element || !element->GetDirectArray()) return;
    element->GetDirectArray()->Add(&uv, kFbxMeshVec2Code);
}

int32_t FbxMesh::CountUVs(int32_t channel) const
{
    const FbxLayerChannel* element = IsChannel(channel) ? ExistingLayer0Element(*this, channel, true) : nullptr;
    if (!element || !element->GetDirectArray()) return 0;
    const int32_t count = element->GetDirectArray()->GetCount();
    // GetCount can report a negative number when the count is refused, for instance during a write
    // access; callers see 0 then.
    return count > 0 ? count : 0;
}

int32_t FbxMesh::UVLayerCount() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < GetLayerCount(); ++i) {
        // Counts layers, not UV sets: a layer holding two sets adds one.
        if (GetLayer(i)->UVSetCount() > 0) ++count;
    }
    return count;
}

void FbxMesh::GetUVChannels(int32_t layer, FbxDynArray<int32_t>& channels) const
{
    // Emptied first, so a layer index that finds no layer gives an empty list. This accepts any
    // layer, while the channel methods work on layer 0.
    channels.Resize(0);
    if (const FbxGeometryLayer* found = GetLayer(layer)) found->UVChannelList(channels);
}

namespace {

// Layer 0's UV element of the channel when it is ByPolygonVertex with IndexToDirect, else null.
const FbxLayerChannel* IndexedUVElement(const FbxMesh& mesh, int32_t channel)
{
    const FbxLayerChannel* element = IsChannel(channel) ? ExistingLayer0Element(mesh, channel, true) : nullptr;
    // The index array is tested here as well, which lets both callers use it without a null check
    // of their own.
    if (!element || element->GetMappingMode() != FbxLayerChannel::eByPolygonVertex
        || element->GetReferenceMode() != FbxLayerChannel::eIndexToDirect || !element->GetIndexArray()) {
        return nullptr;
    }
    return element;
}

} // namespace

// Returns -1 both when the vertex cannot be looked up and when the stored entry is itself -1, so
// the result alone does not separate the two. For a polygon starting at vertex 8, position 1 reads
// entry 9.
int32_t FbxMesh::GetTextureUVIndex(int32_t polygon, int32_t position, int32_t channel) const
{
    const FbxLayerChannel* element = IndexedUVElement(*this, channel);
    const int32_t first = PolygonFirstVertexIndex(polygon);
    if (!element || first < 0 || position < 0 || position >= PolygonSize(polygon)) return -1;
    const FbxLayerChannelArray* index = element->GetIndexArray();
    const int32_t vertex = first + position;
    // The index array may be shorter than the polygon vertex list, for example before
    // SetTextureUVIndex has grown it.
    if (vertex >= index->GetCount()) return -1;
    return index->GetIntAt(vertex);
}

void FbxMesh::SetTextureUVIndex(int32_t polygon, int32_t position, int32_t uvIndex, int32_t channel)
{
    const FbxLayerChannel* element = IndexedUVElement(*this, channel);
    const int32_t first = PolygonFirstVertexIndex(polygon);
    if (!element || first < 0 || position < 0 || position >= PolygonSize(polygon)) return;
    FbxLayerChannelArray* index = element->GetIndexArray();
    const int32_t vertexCount = GetPolygonVertexCount();
    // Grown to cover the whole mesh in one step, so later calls for other corners need no resize
    // until more polygons are added. A longer array is left as it is.
    if (index->GetCount() < vertexCount) index->Resize(vertexCount);
    // `uvIndex` is stored without comparing it to the number of UVs; the range is tested when a UV
    // is read. Storing -1 marks the corner as unmapped for GetPolygonVertexUV.
    index->SetAt(first + position, &uvIndex, kFbxMeshIntCode);
}

bool FbxMesh::UVDirectArray(FbxLayerChannelArray*& out, int32_t channel) const
{
    const FbxLayerChannel* element = IsChannel(channel) ? ExistingLayer0Element(*this, channel, true) : nullptr;
    // `out` is written on failure too, so it is null whenever the result is false. On success it
    // points to the element's own array, not a copy, and changes made through it change the mesh.
    out = element ? element->GetDirectArray() : nullptr;
    return out != nullptr;
}

bool FbxMesh::MaterialIndexArray(FbxLayerChannelArray*& out) const
{
    const FbxLayerChannel* element = ExistingLayer0Element(*this, kFbxLayerMaterial, false);
    // A Direct element counts as having no index array, since its values are addressed without
    // one.
    out = element && element->GetReferenceMode() != FbxLayerChannel::eDirect ? element->GetIndexArray() : nullptr;
    return out != nullptr;
}

bool FbxMesh::TextureIndexArray(FbxLayerChannelArray*& out, int32_t channel) const
{
    // The final false selects the channel's texture element; UVDirectArray passes true to reach
    // the UV element of the same channel.
    const FbxLayerChannel* element = IsChannel(channel) ? ExistingLayer0Element(*this, channel, false) : nullptr;
    out = element && element->GetReferenceMode() != FbxLayerChannel::eDirect ? element->GetIndexArray() : nullptr;
    return out != nullptr;
}

} // namespace Tessarine::fbx
