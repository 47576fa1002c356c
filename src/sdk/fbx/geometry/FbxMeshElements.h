#pragma once
// Scoped, typed access to the arrays of layer elements for the mesh's per-polygon-vertex code: one lock for a whole
// pass instead of one transient lock per element.

#include <cstdint>

#include "sdk/fbx/geometry/FbxLayerElementArray.h"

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

} // namespace Tessarine::fbx
