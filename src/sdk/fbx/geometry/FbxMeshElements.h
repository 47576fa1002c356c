#pragma once
// Scoped, typed access to the arrays of layer elements for the mesh's per-polygon-vertex code: one lock for a whole
// pass instead of one transient lock per element.

#include <cstdint>

#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"

namespace Tessarine::fbx {

// Base type codes of the values the mesh reads and writes.
inline constexpr int32_t kFbxMeshBoolCode = 9;
inline constexpr int32_t kFbxMeshIntCode = 10;
inline constexpr int32_t kFbxMeshVec2Code = 13;
inline constexpr int32_t kFbxMeshVec4Code = 15;

// The elements of an array locked in one mode for the view's lifetime. A null array, a refused lock or a failed
// conversion leaves the view invalid with no elements; an empty array gives a valid view of none.
template <typename T>
class FbxLockedElements {
public:
    FbxLockedElements(FbxLayerChannelArray* array, uint32_t mode, int32_t code) : m_array(array), m_code(code)
    {
        if (!array) return;
        // The count is read first: it is refused while a write access is out.
        const int32_t count = array->GetCount();
        if (count <= 0) {
            m_valid = count == 0;
            return;
        }
        m_data = static_cast<T*>(array->LockData(mode, code));
        if (m_data) {
            m_count = count;
            m_valid = true;
        }
    }
    ~FbxLockedElements()
    {
        if (m_data) m_array->UnlockData(reinterpret_cast<void**>(&m_data), m_code);
    }
    FbxLockedElements(const FbxLockedElements&) = delete;
    FbxLockedElements& operator=(const FbxLockedElements&) = delete;

    bool Valid() const { return m_valid; }
    int32_t Count() const { return m_count; }
    bool Contains(int32_t index) const { return index >= 0 && index < m_count; }
    T* Data() const { return m_data; }
    T& operator[](int32_t index) const { return m_data[index]; }

private:
    FbxLayerChannelArray* m_array;
    int32_t m_code;
    T* m_data = nullptr;
    int32_t m_count = 0;
    bool m_valid = false;
};

// An element's addressing state, read once for many look-ups: its modes and its index array under a read lock.
struct FbxElementAddress {
    FbxLayerChannel::MappingInformationType mapping;
    FbxLayerChannel::ReferenceInformationType reference;
    FbxLockedElements<int32_t> index;

    explicit FbxElementAddress(const FbxLayerChannel* element)
        : mapping(element->GetMappingMode())
        , reference(element->GetReferenceMode())
        , index(element->GetReferenceMode() == FbxLayerChannel::eDirect ? nullptr : element->GetIndexArray(),
                kFbxLockRead, kFbxMeshIntCode)
    {
    }
};

// The polygons, polygon vertices and control-point count an address is resolved against.
struct FbxPolygonVertexSpace {
    const FbxMesh::PolygonRecord* polygons;
    int32_t polygonCount;
    const int32_t* vertices;
    int32_t vertexCount;
    int32_t pointCount;
};

// The direct-array index of an element's value for polygon vertex (polygon, position): by control point (which must
// be one of the control points), by polygon vertex or by polygon, then through the index array unless Direct. False,
// with -1, when the vertex cannot be addressed; true with -1 where the index array holds -1.
// Inline: readers resolve every corner of a mesh through it.
inline bool FbxResolveValueIndex(const FbxElementAddress& address, const FbxPolygonVertexSpace& space, int32_t polygon,
                                 int32_t position, int32_t& index)
{
    index = -1;
    if (polygon < 0 || polygon >= space.polygonCount) return false;
    const FbxMesh::PolygonRecord& record = space.polygons[polygon];
    if (position < 0 || position >= record.size) return false;
    const int64_t vertex = static_cast<int64_t>(record.first) + position;
    int32_t value = 0;
    switch (address.mapping) {
    case FbxLayerChannel::eByVertice:
        if (vertex < 0 || vertex >= space.vertexCount) return false;
        value = space.vertices[vertex];
        // A vertex outside the control points has no per-control-point value.
        if (value < 0 || value >= space.pointCount) return false;
        break;
    case FbxLayerChannel::eByPolygonVertex:
        if (vertex < 0 || vertex >= space.vertexCount) return false;
        value = static_cast<int32_t>(vertex);
        break;
    case FbxLayerChannel::eByPolygon:
        value = polygon;
        break;
    default:
        return false;
    }
    if (address.reference != FbxLayerChannel::eDirect) {
        if (!address.index.Contains(value)) return false;
        value = address.index[value];
    }
    index = value;
    return true;
}

} // namespace Tessarine::fbx
