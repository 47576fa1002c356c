#pragma once
// Value copies between layer elements shared by the mesh split and merge: where a component's value sits, and
// one raw value carried from one array to another of the same kind.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"

namespace Tessarine::fbx::MeshValueCopy {

// Bytes of the largest element value of any layer kind (a colour or a four-double vector), with room to spare.
inline constexpr size_t kValueBytes = 128;

inline int32_t ArrayCount(const FbxLayerChannelArray* array) { return array ? std::max(array->GetCount(), 0) : 0; }

// The direct position of component i's value: i itself for a Direct element, else the index array's entry (-1
// past its end).
inline int32_t ValuePosition(const FbxLayerChannel* element, int32_t i)
{
    if (element->GetReferenceMode() == FbxLayerChannel::eDirect) return i;
    const FbxLayerChannelArray* index = element->GetIndexArray();
    if (index == nullptr || i < 0 || i >= ArrayCount(index)) return -1;
    return index->GetIntAt(i);
}

// Appends the value at position `at` of `from` (a zero value outside it) to `to`, both arrays of one value type;
// the new position, or -1.
inline int32_t AppendRawValue(const FbxLayerChannelArray* from, int32_t at, FbxLayerChannelArray* to)
{
    if (to == nullptr) return -1;
    alignas(16) uint8_t value[kValueBytes] = {};
    if (from != nullptr && at >= 0 && at < ArrayCount(from)) from->GetAt(at, value, 0);
    return to->Add(value, 0);
}

} // namespace Tessarine::fbx::MeshValueCopy
