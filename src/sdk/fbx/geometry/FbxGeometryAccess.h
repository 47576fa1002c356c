#pragma once

// Small typed helpers the geometry conversions share: checked casts of node attributes, whole-array assignments of
// layer-element arrays, a few animation look-ups, and the ordered maps the conversions keep their working data in.
// The typed element reads themselves are FbxLayerChannelArray's (GetVec4dAt, GetVec2dAt, GetColorAt, GetFloatAt,
// GetDoubleAt, GetBoolAt, GetIntAt, GetReferenceAt); property reads and writes are FbxObjectProperty's.

#include <cstdint>
#include <utility>

#include "sdk/fbx/core/FbxTreeMap.h"

namespace Tessarine::fbx {

class FbxAnimCurveNode;
class FbxGeometry;
class FbxGeometryBase;
class FbxLayerChannel;
class FbxLayerChannelArray;
class FbxMesh;
class FbxNurbs;
class FbxNurbsSurface;
class FbxObject;
class FbxObjectProperty;
class FbxPatch;

// ---- checked casts: null for null or an object of another class ----

FbxGeometry* AsGeometry(FbxObject* object);
const FbxGeometry* AsGeometry(const FbxObject* object);
FbxGeometryBase* AsGeometryBase(FbxObject* object);
const FbxGeometryBase* AsGeometryBase(const FbxObject* object);
FbxMesh* AsMesh(FbxObject* object);
const FbxMesh* AsMesh(const FbxObject* object);
bool IsMesh(const FbxObject* object);
FbxNurbs* AsNurbs(FbxObject* object);
bool IsNurbs(const FbxObject* object);
FbxNurbsSurface* AsNurbsSurface(FbxObject* object);
FbxPatch* AsPatch(FbxObject* object);

// ---- element arrays ----

// Appends an int32 value; its index, or -1 when it cannot be added (null array included).
int32_t AddIntValue(FbxLayerChannelArray* array, int32_t value);
// The destination becomes a copy of the source: same count, every element (as int32 or as FbxVec4d) written under
// the destination's write lock. Nothing for null arrays or when both are the same array.
void AssignIntArray(FbxLayerChannelArray* destination, const FbxLayerChannelArray* source);
void AssignVec4dArray(FbxLayerChannelArray* destination, const FbxLayerChannelArray* source);

// ---- animation ----

// The number of animation layers of an animation stack (0 for null).
int32_t CountAnimLayers(const FbxObject* animStack);
// The index-th animation curve node connected to a property; null when there is none.
FbxAnimCurveNode* GetCurveNodeSource(const FbxObjectProperty& property, int32_t index);

// ---- ordered maps ----

// int32 key to int32 value.
using FbxIntMap = FbxTreeMap<int32_t, int32_t>;
// The existing node and false, or the new node and true (null and false when memory runs out).
std::pair<FbxIntMap::Node*, bool> InsertIntMap(FbxIntMap& map, int32_t key, int32_t value);

// A record (first, second, value) kept once per (first, second), ordered lexicographically by the pair.
struct FbxEdgeKey {
    int32_t first;
    int32_t second;
    bool operator<(const FbxEdgeKey& other) const
    {
        return first < other.first || (first == other.first && second < other.second);
    }
};
using FbxEdgeKeySet = FbxTreeMap<FbxEdgeKey, int32_t>;
// Inserts (first, second, value) unless the pair is there; false when it was there (its value kept) or memory ran
// out.
bool InsertEdgeKey(FbxEdgeKeySet& set, int32_t first, int32_t second, int32_t value);
// The value stored for (first, second) into `value`; false when the pair is not in the set.
bool FindEdgeKey(const FbxEdgeKeySet& set, int32_t first, int32_t second, int32_t& value);

} // namespace Tessarine::fbx
